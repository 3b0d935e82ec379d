#include "registerview.h"

#include "commandids.h"
#include "fontcommands.h"
#include "pressfeedback.h"
#include "resources.h"

namespace {

void ShowChildren(MAINWINDOWDATA* p, BOOL fShow) {
  if (p->Acc_Info.hwndScroll != NULLHANDLE) WinShowWindow(p->Acc_Info.hwndScroll, fShow);
}

BOOL Command(HWND hwnd, MAINWINDOWDATA* p, USHORT id) {
  switch (id) {
    case IDC_FONT:
      ListFontCommand(hwnd, p, &p->fatDisplayFontRegister, &p->sfDisplayFontRegister,
                      p->Acc_Info.rWindow);
      return TRUE;
    default:
      return FALSE;
  }
}

void Mouse(HWND hwnd, MAINWINDOWDATA* p, ULONG msg, POINTL pt) {
  ACC_INFODATA& r = p->Acc_Info;
  const RECTL close = CloseBoxRect(r.rWindow, r.InflateY);
  if (msg == WM_BUTTON1DOWN) PressElement(hwnd, &r.usXval, 2, close, pt);
  if (msg == WM_BUTTON1UP) ReleaseElement(hwnd, &r.usXval, 1, close);
}

BOOL Scrolled(MAINWINDOWDATA* p, RECTL* prclArea) {
  ACC_INFODATA& r = p->Acc_Info;
  r.bSliderUpdate = TRUE;
  r.bRegisterUpdate = TRUE;
  *prclArea = InflatedRect(r.rWindow, r.InflateX, r.InflateY);
  return TRUE;
}

ULONG PopupChoice(MAINWINDOWDATA*, POINTL, ULONG* pulDefault) {
  // The check-number column of a line with an image (menu 403) is found by the register
  // view; until it is there every click in the register gets menu 401.
  *pulDefault = IDC_ADD_ENTRY;
  return IDM_POPUP_REGISTER;
}

}  // namespace

const VIEW RegisterView = {
    .pszName = "SCREEN_REGISTER",
    .ShowChildren = ShowChildren,
    .Command = Command,
    .Mouse = Mouse,
    .Scrolled = Scrolled,
    .PopupChoice = PopupChoice,
};
