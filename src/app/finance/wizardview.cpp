/*
 * Defines the wizard's three pages as tables of hooks: the first two share one mouse handler for
 * the button, and only the first names a popup menu.
 */
#include "wizardview.h"

#include "commandids.h"
#include "pressfeedback.h"
#include "resources.h"

namespace {

// Pages 1 and 2 have the drawn Next button.
void NextButtonMouse(HWND hwnd, MAINWINDOWDATA* p, ULONG msg, POINTL pt) {
  // The button's rectangle is worked out from this record's rWindow, so without the record the
  // click is dropped.
  if (p->pAccNew == nullptr) return;
  const RECTL next = SaveButtonRect(p->pAccNew->rWindow);
  if (msg == WM_BUTTON1DOWN) PressElement(hwnd, &p->AccData.usSaveSel, 1, next, pt);
  if (msg == WM_BUTTON1UP) ReleaseElement(hwnd, &p->AccData.usSaveSel, 0, next);
}

ULONG FirstPagePopup(MAINWINDOWDATA*, POINTL, ULONG* pulDefault) {
  *pulDefault = IDC_CLOSE_ACCOUNTS;
  return IDM_POPUP_WIZARD;
}

}  // namespace

const VIEW Wizard1View = {
    .pszName = "SCREEN_WIZARD1",
    .Mouse = NextButtonMouse,
    .PopupChoice = FirstPagePopup,
};

const VIEW Wizard2View = {
    .pszName = "SCREEN_WIZARD2",
    .Mouse = NextButtonMouse,
};

const VIEW Wizard3View = {
    .pszName = "SCREEN_WIZARD3",
};
