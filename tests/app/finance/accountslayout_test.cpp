// The accounts list's layout on its own: the list area, the rows that fit and their height for
// a panel and a font, and hit tests that land on the rows the paint draws.
#include <gtest/gtest.h>

#include "accountslayout.h"

namespace {

AccountsListState LaidOut(RECTL panel, LONG fontHeight) {
  AccountsListState a{};
  a.rWindow = panel;
  LayOutAccountsList(a, fontHeight);
  return a;
}

TEST(AccountsLayout, RowsFitThePanelAndNeverDropToNone) {
  struct Case {
    RECTL panel;
    LONG font;
    RECTL area;
    USHORT lines;
  };
  const Case cases[] = {
      // 1000 x 720 client: the panel at 5 %-95 % across, 20 %-90 % up.
      {{50, 144, 950, 648}, 16, {77, 171, 923, 621}, 27},
      {{50, 144, 950, 648}, 30, {77, 171, 923, 621}, 15},
      // A font taller than the panel, and a panel lower than its own border band.
      {{50, 144, 950, 648}, 900, {77, 171, 923, 621}, 1},
      {{0, 0, 100, 40}, 40, {27, 27, 73, 13}, 1},
  };
  for (const Case& c : cases) {
    const AccountsListState a = LaidOut(c.panel, c.font);
    const RECTL& I = a.rAccount;
    EXPECT_EQ(I.xLeft, c.area.xLeft);
    EXPECT_EQ(I.yBottom, c.area.yBottom);
    EXPECT_EQ(I.xRight, c.area.xRight);
    EXPECT_EQ(I.yTop, c.area.yTop);
    EXPECT_EQ(a.MaxLines, c.lines) << c.font;
    EXPECT_EQ(AccountsListLines(c.panel, c.font), c.lines);
    EXPECT_DOUBLE_EQ(a.dHeight, double(I.yTop - I.yBottom - 2) / c.lines);
  }
}

TEST(AccountsLayout, AClickInARowsBandHitsThatRow) {
  for (LONG font : {12L, 16L, 23L, 40L}) {
    const AccountsListState a = LaidOut({50, 144, 950, 648}, font);
    const RECTL& I = a.rAccount;
    for (LONG i = 0; i < a.MaxLines; ++i) {
      const RECTL band = AccountsRowRect(a, i);
      EXPECT_LT(band.yBottom, band.yTop);
      const POINTL middle{(I.xLeft + I.xRight) / 2, (band.yBottom + band.yTop) / 2};
      EXPECT_EQ(AccountsRowAt(a, middle), i) << "font " << font << " row " << i;
    }
    // The rows follow one another from the top down, the top one reaching above the area.
    EXPECT_EQ(AccountsRowRect(a, 0).yTop, I.yTop + 1);
    EXPECT_LE(AccountsRowRect(a, a.MaxLines - 1).yBottom, I.yBottom);
    EXPECT_EQ(AccountsRowAt(a, {I.xLeft, I.yBottom}), a.MaxLines - 1);
  }
}

TEST(AccountsLayout, PointsOutsideTheListHitNoRow) {
  const AccountsListState a = LaidOut({50, 144, 950, 648}, 16);
  const RECTL& I = a.rAccount;
  for (POINTL pt : {POINTL{I.xLeft - 1, I.yBottom + 5}, POINTL{I.xRight, I.yBottom + 5},
                    POINTL{I.xLeft + 5, I.yTop}, POINTL{I.xLeft + 5, I.yBottom - 1}})
    EXPECT_EQ(AccountsRowAt(a, pt), -1) << pt.x << "," << pt.y;
  // A list never laid out (no rows, an empty area) takes no clicks.
  const AccountsListState none{};
  EXPECT_EQ(AccountsRowAt(none, {0, 0}), -1);
}

}  // namespace
