/*
 * Passes each request to the current view through the global MainWindowData, doing nothing while
 * that is null. UnRegisterWindow reads usScreen after LeaveView, because leaving can switch to
 * another view.
 */
#include "childwindows.h"

#include "globals.h"
#include "view.h"

namespace finance {

USHORT UnRegisterWindow(void) {
  MAINWINDOWDATA* p = MainWindowData;
  if (p == nullptr) return 0;
  LeaveView(hwndClient, p);
  return p->usScreen;
}

void HideChildButtons(void) {
  MAINWINDOWDATA* p = MainWindowData;
  if (p == nullptr) return;
  const VIEW& view = CurrentView(p);
  if (view.ShowChildren) view.ShowChildren(p, FALSE);
}

void ShowChildButtons(void) {
  MAINWINDOWDATA* p = MainWindowData;
  if (p == nullptr) return;
  const VIEW& view = CurrentView(p);
  if (view.ShowChildren) view.ShowChildren(p, TRUE);
}

}  // namespace finance
