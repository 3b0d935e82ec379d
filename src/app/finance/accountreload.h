// The accounts list reloaded in place after an import dialog stored accounts or entries.
#pragma once

#include "mainwindowdata.h"

// Called with the import dialog's result: when it is 1, the accounts list holds accounts and
// a view is shown, reloads the list (ReloadAccountList).
void AfterImportDialog(MAINWINDOWDATA* pmwd, ULONG ulResult);

// Fetches the store's accounts again into the existing account array (at most ulNumAcct of
// them), rebuilds the display list and its total for the selected type tab (tab 0: every
// account), refreshes each account's entry count, finds the selected account again by its
// record number (the selection is dropped when it is no longer listed), then tears down the current view's child
// windows (UnRegisterWindow) and repaints the frame. A cursor that cannot be opened leaves
// everything as it was.
void ReloadAccountList(MAINWINDOWDATA* pmwd);
