// The batch import list named on the command line: each line (ended by CR LF or LF) holds
// comma-separated fields, taken as written: a QIF file, an account holder, an account name
// and the QIF reader's two flags (no cross posting, ignore deposits). Runs before the window
// system starts, echoing every line, followed by CR LF, on standard output.
#pragma once

#include "os2types.h"

// Imports every line of the list file pszListFile into the account it names, creating that
// account with its holder and name alone when it does not exist. A line without a comma is
// echoed and skipped; a list that cannot be read or is empty is skipped without a message.
// The caller runs it only on a connected store.
void RunBatchImport(PCSZ pszListFile);
