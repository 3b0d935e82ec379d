// The import dialogs' work without their window: the per-file procedure (the import history
// question, the reader, the history record, the counts and the failure messages) run over the
// files of one press of the import button, and the rebuild of the main window's accounts list
// afterwards. The dialogs call these; so do tests and benchmarks, with no window at all.
#pragma once

#include <string>
#include <vector>

#include "importsink.h"
#include "os2types.h"
#include "pmtypes.h"
#include "records.h"

struct _MAINWINDOWDATA;

enum class ImportFormat { QIF, CSV };

// What one press of the import button did.
typedef struct _IMPORT_TOTALS {
  USHORT usTotDeposits;     // 16-bit, wrapping, as the readers count
  USHORT usTotWithdrawals;
  USHORT usTotChkImgs;
  USHORT usImportedFiles;   // files the reader took (result 0)
  USHORT usFileCount;       // files gone through
  BOOL bGoOn;               // at least one file was let go on (not declined)
} IMPORT_TOTALS;

namespace exchange {
// Runs the per-file procedure on each of paths, in order, into Account (holder and name; its
// Record_Number must be set). A file that the import history knows for this account is only
// read when the user answers OK to "... was imported on ..., Continue?" (sink.Ask). The
// readers report through sink; so do the failures of a file (sink.Tell). fromFileDialog: the
// paths came from the file dialog, so "n of m Imported" follows each file (sink.Status).
// sCross: the QIF reader's no-cross-posting flag. Returns the totals.
IMPORT_TOTALS ImportFiles(ImportFormat format, ACCOUNT* Account,
                          const std::vector<std::string>& paths, bool fromFileDialog,
                          ImportSink& sink, SHORT sCross);
}  // namespace exchange

// The same for the dialog hwndDlg, which owns the boxes and shows the progress in item 119
// (NULLHANDLE: no progress shown, boxes owned by the desktop; exchange::WindowSink).
IMPORT_TOTALS ImportFiles(ImportFormat format, ACCOUNT* Account,
                          const std::vector<std::string>& paths, bool fromFileDialog,
                          HWND hwndDlg, SHORT sCross);

// The results box text of a press.
std::string ImportResultsText(ImportFormat format, const IMPORT_TOTALS& totals);

// Rebuilds the main window's accounts list from the store when its accounts view was set up
// (usScreen not 0): every account, the display list of the selected type tab with its total,
// each account's entry count; the selected account is found again by its number. Then the
// current view's child windows are torn down (UnRegisterWindow), the accounts list becomes
// the view and the frame is repainted. Does nothing for a null p or view 0; a load that fails
// or finds no accounts leaves the list empty and the view as it is.
void RebuildAccountsList(struct _MAINWINDOWDATA* p);
