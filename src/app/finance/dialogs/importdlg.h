// The import dialogs 259 "QIF File Import" and 264 "CSV File Import": pick files, an account
// holder and one of its accounts, import, see the counts. A right click in the holder list
// offers "~Add" (menu 450), which runs the Add Account dialog 257 and stores the account.
#pragma once

#include <string>
#include <vector>

#include "importfiles.h"
#include "pmwin.h"

namespace finance {

MRESULT QIFFileImportDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT CSVFileImportDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Subclass of the holder list (104): a right click beeps and pops up menu 450; a command
// from that menu goes to the dialog as WM_CONTROL (the list's id, the command number).
MRESULT AccountHolderMenuWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The import procedure (ImportFiles, importfiles.h) for the dialog hwndDlg, which owns the boxes
// and shows the progress in item 119 (NULLHANDLE: no progress shown, boxes owned by the
// desktop; exchange::WindowSink).
IMPORT_TOTALS ImportFiles(ImportFormat format, ACCOUNT* Account,
                          const std::vector<std::string>& paths, bool fromFileDialog,
                          HWND hwndDlg, SHORT sCross);

}  // namespace finance
