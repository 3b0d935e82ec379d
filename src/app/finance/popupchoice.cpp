#include "popupchoice.h"

namespace {

bool Inside(const RECTL& r, POINTL pt) {
  return pt.x >= r.xLeft && pt.x < r.xRight && pt.y >= r.yBottom && pt.y < r.yTop;
}

ULONG Choose(ULONG menu, ULONG item, ULONG* pulDefault) {
  if (pulDefault) *pulDefault = item;
  return menu;
}

}  // namespace

ULONG ChoosePopupMenu(const MAINWINDOWDATA* pmwd, POINTL pt, ULONG* pulDefault) {
  if (pulDefault) *pulDefault = 0;
  switch (pmwd->usScreen) {
    case SCREEN_ACCOUNTS: {
      const ACCOUNT_DATA& a = pmwd->AccData;
      if (Inside(a.rAccount, pt))
        return a.bAccountSelected ? Choose(451, 463, pulDefault) : Choose(452, 460, pulDefault);
      const RECTL heading{a.rWindow.xLeft, a.rWindow.yTop + a.InflateY, a.rWindow.xRight,
                          a.rWindow.yTop};
      if (Inside(heading, pt)) return Choose(600, 601, pulDefault);
      RECTL tabs = a.rTab;
      tabs.xRight = a.rWindow.xLeft + 1 + LONG(a.usTabSize) * LONG(a.ulNumTypes + 1);
      if (Inside(tabs, pt)) return Choose(610, 611, pulDefault);
      return 0;
    }
    case SCREEN_REGISTER:
      // The check-number column of a line with an image (menu 403) is found by the register
      // view; until it is there every click in the register gets menu 401.
      return Choose(401, 404, pulDefault);
    case SCREEN_WIZARD1:
      return Choose(615, 407, pulDefault);
    case SCREEN_ADDENTRY:
      return Choose(620, 412, pulDefault);
    default:
      return 0;
  }
}
