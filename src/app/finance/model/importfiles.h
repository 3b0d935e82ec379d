// The import dialogs' work without their window: the per-file procedure (the import history
// question, the reader, the history record, the counts and the failure messages) run over the
// files of one press of the import button, and the results text. The dialogs call these
// (importdlg.h, which also rebuilds the accounts list afterwards); so do tests and benchmarks,
// with no window at all.
#pragma once

#include <string>
#include <vector>

#include "importsink.h"
#include "os2types.h"
#include "records.h"

namespace finance {

enum class ImportFormat { QIF, CSV };

// What one press of the import button did.
typedef struct _IMPORT_TOTALS {
  // Counts in 32 bits, whatever the names say.
  ULONG usTotDeposits;
  ULONG usTotWithdrawals;
  ULONG usTotChkImgs;
  ULONG usImportedFiles;    // files the reader took (result 0)
  ULONG usFileCount;        // files gone through
  BOOL bGoOn;               // at least one file was let go on (not declined)
} IMPORT_TOTALS;

// Runs the per-file procedure on each of paths, in order, into Account (holder and name; its
// Record_Number must be set). A file that the import history knows for this account is only
// read when the user answers OK to "... was imported on ..., Continue?" (sink.Ask). The
// readers report through sink; so do the failures of a file (sink.Tell). After each file
// sink.Status gets "n of m Imported", n the files imported so far (a declined or failed file
// is not counted) and m the files given. fromFileDialog: the paths came from the file dialog,
// so a short pause between them lets the line be read.
// sCross: the QIF reader's no-cross-posting flag. Returns the totals.
IMPORT_TOTALS ImportFiles(ImportFormat format, ACCOUNT* Account,
                          const std::vector<std::string>& paths, bool fromFileDialog,
                          exchange::ImportSink& sink, SHORT sCross);

// The results box text of a press.
std::string ImportResultsText(ImportFormat format, const IMPORT_TOTALS& totals);

}  // namespace finance
