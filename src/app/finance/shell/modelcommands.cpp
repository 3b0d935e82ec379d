/*
 * Runs a model step first and touches windows only when its result calls for it: a reloaded list
 * resets the view, a report message opens a box.
 */
#include "modelcommands.h"

#include <string>

#include "accountreload.h"
#include "budgetreport.h"
#include "childwindows.h"
#include "globals.h"
#include "pmdlg.h"

namespace finance {

void AfterImportDialog(MAINWINDOWDATA* p, ULONG ulResult) {
  // The null test comes first because the next line reads through p.
  if (p == nullptr || ulResult != 1) return;
  if (p->Session.ulNumAcct == 0 || p->usScreen == SCREEN_NONE) return;
  ReloadAccountList(p);
}

void ReloadAccountList(MAINWINDOWDATA* p) {
  if (!ReloadAccounts(&p->Session, &p->AccountsList)) return;
  UnRegisterWindow();
  WinInvalidateRect(hwndFrame, nullptr, TRUE);
}

void WriteBudgetReport(HWND hwnd, MAINWINDOWDATA*) {
  const std::string message = SaveBudgetReport();
  if (message.empty()) return;
  WinMessageBox(HWND_DESKTOP, hwnd, message.c_str(), "File Error", 0,
                MB_CANCEL | MB_ERROR | MB_MOVEABLE);
}

}  // namespace finance
