/*
 * Supplies the accounts list's behaviour to the window through the AccountsView table, whose
 * functions work on the shared AccData. They choose how much background a paint needs, pass mouse
 * presses on to the close box's state, and pick the popup menu for a point.
 */
#include "accountsview.h"

#include "commandids.h"
#include "fontcommands.h"
#include "globals.h"
#include "pressfeedback.h"
#include "rectl.h"
#include "resources.h"

namespace {

void ShowChildren(MAINWINDOWDATA* p, BOOL fShow) {
  if (p->AccData.hwndScroll != NULLHANDLE) WinShowWindow(p->AccData.hwndScroll, fShow);
}

VIEW_BACKGROUND Background(const MAINWINDOWDATA* p, RECTL* prclStrip) {
  const ACCOUNT_DATA& a = p->AccData;
  // A click repaints part of the list over what is already there.
  if (a.usNeedsUpdate) return BACKGROUND_NONE;
  if (a.bOnTheMove) {
    // Only the boards under the strip the sliding panel has left.
    *prclStrip = RECTL{a.rWindowMove.xLeft, a.rWindow.yTop, a.rWindowMove.xRight,
                       a.rWindowMove.yTop};
    return BACKGROUND_STRIP;
  }
  return BACKGROUND_ALL;
}

BOOL Command(HWND hwnd, MAINWINDOWDATA* p, USHORT id) {
  switch (id) {
    case IDC_FONT:
      ListFontCommand(hwnd, p, &p->fatDisplayFontAccount, &p->sfDisplayFontAccount,
                      p->AccData.rWindow);
      return TRUE;
    default:
      return FALSE;
  }
}

void Mouse(HWND hwnd, MAINWINDOWDATA* p, ULONG msg, POINTL pt) {
  ACCOUNT_DATA& a = p->AccData;
  const RECTL close = CloseBoxRect(a.rWindow, a.InflateY);
  if (msg == WM_BUTTON1DOWN) PressElement(hwnd, &a.usXval, 2, close, pt);
  if (msg == WM_BUTTON1UP) ReleaseElement(hwnd, &a.usXval, 1, close);
}

BOOL Scrolled(MAINWINDOWDATA* p, RECTL* prclArea) {
  ACCOUNT_DATA& a = p->AccData;
  // ListOnlyUpdate reads this flag, so the next background paint leaves the boards alone;
  // PaintBackground then clears it.
  a.bSliderUpdate = TRUE;
  *prclArea = InflatedRect(a.rWindow, a.InflateX, a.InflateY);
  return TRUE;
}

ULONG Choose(ULONG menu, ULONG item, ULONG* pulDefault) {
  *pulDefault = item;
  return menu;
}

// The first area that holds the point wins: the account area, the heading, then the tabs. Outside
// them the result is 0 and *pulDefault stays as it was.
ULONG PopupChoice(MAINWINDOWDATA* p, POINTL pt, ULONG* pulDefault) {
  const ACCOUNT_DATA& a = p->AccData;
  if (WinPtInRect(hab, &a.rAccount, &pt))
    return a.bAccountSelected ? Choose(IDM_POPUP_ACCOUNT_SELECTED, IDC_EDIT_ACCOUNT, pulDefault)
                              : Choose(IDM_POPUP_ACCOUNT_NONE, IDC_NEW_ACCOUNT, pulDefault);
  // y grows upwards, so a negative InflateY makes this the strip just under the panel's top edge:
  // yTop 500 and InflateY -25 give 475 to 500.
  const RECTL heading{a.rWindow.xLeft, a.rWindow.yTop + a.InflateY, a.rWindow.xRight,
                      a.rWindow.yTop};
  if (WinPtInRect(hab, &heading, &pt)) return Choose(IDM_POPUP_ACCOUNT_HEADING, IDC_HEADING_FONT, pulDefault);
  RECTL tabs = a.rTab;
  // There is one tab more than there are types, as tab 0 shows every account: with xLeft 10,
  // usTabSize 60 and 4 types the row ends at 10 + 1 + 60 * 5 = 311.
  tabs.xRight = a.rWindow.xLeft + 1 + LONG(a.usTabSize) * LONG(a.ulNumTypes + 1);
  if (WinPtInRect(hab, &tabs, &pt)) return Choose(IDM_POPUP_ACCOUNT_TABS, IDC_TABS_FONT, pulDefault);
  return 0;
}

}  // namespace

void OpenAccountsList(HWND, MAINWINDOWDATA*) {}

void CloseRegister(HWND, MAINWINDOWDATA*) {}

const VIEW AccountsView = {
    .pszName = "SCREEN_ACCOUNTS",
    .ShowChildren = ShowChildren,
    .Background = Background,
    .Command = Command,
    .Mouse = Mouse,
    .Scrolled = Scrolled,
    .PopupChoice = PopupChoice,
};
