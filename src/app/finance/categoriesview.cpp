/*
 * Supplies the callbacks that CategoriesView gathers for the category screen; they share the state
 * in p->Category. Mouse moves a drawn button between 0 and 1 and leaves one at -1 alone, while
 * Scrolled flags the slider change and hands back the area to repaint.
 */
#include "categoriesview.h"

#include "globals.h"
#include "pressfeedback.h"
#include "rectl.h"

namespace {

// The scroll bar goes and the view it was opened over is shown again.
void Leave(HWND, MAINWINDOWDATA* p) {
  CATEGORY_STRUCT& c = p->Category;
  if (c.hwndButtons[0] != NULLHANDLE) WinDestroyWindow(c.hwndButtons[0]);
  c.hwndButtons[0] = NULLHANDLE;
  // usScreenSave must still hold the view shown before this one, as it becomes the current view
  // here.
  p->usScreen = c.usScreenSave;
  WinInvalidateRect(hwndFrame, nullptr, TRUE);
}

// Pressed feedback of the drawn buttons; a disabled one sounds the error alarm instead.
void Mouse(HWND hwnd, MAINWINDOWDATA* p, ULONG msg, POINTL pt) {
  CATEGORY_STRUCT& c = p->Category;
  const int count = c.usMaxButtons < 10 ? c.usMaxButtons : 10;
  for (int k = 0; k < count; ++k) {
    if (msg == WM_BUTTON1DOWN) {
      if (!WinPtInRect(hab, &c.rButtons[k], &pt)) continue;
      if (c.sButtonState[k] == -1) {
        WinAlarm(HWND_DESKTOP, WA_ERROR);
        continue;
      }
      c.sButtonState[k] = 1;
    } else if (msg == WM_BUTTON1UP) {
      // The pointer is not tested on release, so a button pressed and then left with the mouse
      // still comes back up.
      if (c.sButtonState[k] != 1) continue;
      c.sButtonState[k] = 0;
    } else {
      return;
    }
    const RECTL r = InflatedRect(c.rButtons[k], 2, 2);
    WinInvalidateRect(hwnd, &r, FALSE);
  }
}

LONG ScrollPage(const MAINWINDOWDATA* p) { return LONG(p->Category.MaxLines); }

BOOL Scrolled(MAINWINDOWDATA* p, RECTL* prclArea) {
  p->Category.bSliderUpdate = TRUE;
  *prclArea = p->Category.rWindowInner;
  return TRUE;
}

}  // namespace

void OpenCategories(HWND, MAINWINDOWDATA*) {}

const VIEW CategoriesView = {
    .pszName = "SCREEN_CATEGORIES",
    .Leave = Leave,
    .Mouse = Mouse,
    .ScrollPage = ScrollPage,
    .Scrolled = Scrolled,
};
