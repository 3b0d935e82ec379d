// The batch import list named on the command line: each line (ended by CR LF, LF or CR) holds
// comma-separated fields, taken as written: a QIF file, an account holder, an account name
// and the QIF reader's two flags (no cross posting, ignore deposits). Runs before the window
// system starts, echoing every line, followed by CR LF, on standard output.
#pragma once

#include "importsink.h"
#include "os2types.h"

// Imports every line of the list file pszListFile into the account it names, creating that
// account with its holder and name alone when it does not exist. An empty line is
// echoed and skipped; any other line without a comma is echoed, named on standard error with
// its line number and counts as a failure (a line with two to four fields takes the missing
// ones as empty or 0); an empty list does nothing. A list that cannot be read, every file that
// cannot be imported (missing, unreadable, not a QIF file, too large, a transfer account that
// cannot be made) and every file imported only in part (records refused, a store that stopped
// taking them, a full disk) are reported on standard error with the file's name and the
// reason. Answers the number of failures (the list itself counts as one), 0 when all went in
// whole. The caller runs it only on a connected store. The failures and the readers' messages
// go to sink.
namespace exchange {
ULONG RunBatchImport(PCSZ pszListFile, ImportSink& sink);
}  // namespace exchange

// The same with the messages in boxes (exchange::WindowSink: on standard error while no
// window system runs).
ULONG RunBatchImport(PCSZ pszListFile);
