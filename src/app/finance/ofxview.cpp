/*
 * Gives the main window the SCREEN_OFX view as a table of functions, which all work on the control
 * handles and the area kept in p->ImportOFX.
 */
#include "ofxview.h"

namespace {

// Nulling the handle makes a second call do nothing and lets ShowChildren skip the control.
void Destroy(HWND* phwnd) {
  if (*phwnd != NULLHANDLE) WinDestroyWindow(*phwnd);
  *phwnd = NULLHANDLE;
}

// The preview's scroll bar, account list, both date fields and both buttons go; the view
// stays shown.
void Leave(HWND, MAINWINDOWDATA* p) {
  IMPORT_OFX& o = p->ImportOFX;
  Destroy(&o.hwndScroll);
  Destroy(&o.hwndAccountList);
  Destroy(&o.hwndEdit[0]);
  Destroy(&o.hwndEdit[1]);
  Destroy(&o.hwndButton[0]);
  Destroy(&o.hwndButton[1]);
}

void ShowChildren(MAINWINDOWDATA* p, BOOL fShow) {
  const IMPORT_OFX& o = p->ImportOFX;
  const HWND children[] = {o.hwndScroll, o.hwndAccountList, o.hwndEdit[0], o.hwndEdit[1],
                          o.hwndButton[0], o.hwndButton[1]};
  for (HWND h : children)
    if (h != NULLHANDLE) WinShowWindow(h, fShow);
}

BOOL Scrolled(MAINWINDOWDATA* p, RECTL* prclArea) {
  // Sets the slider flag and hands back the whole preview area, not just a strip of it.
  p->ImportOFX.bSliderUpdate = TRUE;
  *prclArea = p->ImportOFX.rWindow;
  return TRUE;
}

}  // namespace

void OpenOfxPreview(HWND, MAINWINDOWDATA*, USHORT) {}

const VIEW OfxView = {
    .pszName = "SCREEN_OFX",
    .Leave = Leave,
    .ShowChildren = ShowChildren,
    .Scrolled = Scrolled,
};
