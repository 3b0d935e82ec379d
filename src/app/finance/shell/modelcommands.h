// The window side of the model's work: the shell's calls that run a windowless model step
// (model/accountreload.h, model/budgetreport.h) and then repaint the views or show its box.
#pragma once

#include "mainwindowdata.h"
#include "pmwin.h"

namespace finance {

// Called with the import dialog's result: when it is 1, the accounts list holds accounts and
// a view is shown, reloads the list (ReloadAccountList).
void AfterImportDialog(MAINWINDOWDATA* pmwd, ULONG ulResult);

// Reads the accounts list again in place (ReloadAccounts): the accounts, the display list of
// the selected tab and the selection. When it was read, the current view's child windows are
// torn down (UnRegisterWindow) and the frame is repainted; a list that is not there or a
// cursor that cannot be opened leaves everything as it was.
void ReloadAccountList(MAINWINDOWDATA* pmwd);

// Command IDC_MONTHLY_BUDGET (Reports > Home > "Monthly Budget..."): writes budget.txt
// (SaveBudgetReport). A file that cannot be created or written is reported in words in a box
// owned by hwnd. The view shown stays as it is.
void WriteBudgetReport(HWND hwnd, MAINWINDOWDATA* p);

}  // namespace finance
