// The accounts list's layout on its own: the list area, the rows that fit and their height for
// a panel and a font, and hit tests that land on the rows the paint draws.
#include <gtest/gtest.h>

#include "accountslayout.h"

namespace finance {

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

// The tab scrolling arrows' boxes sit at the ends of the panel's bottom strip, at least 20
// pels wide and wide enough for the arrow's text and its embossing; a click lands on a box
// exactly where it is drawn.
TEST(AccountsLayout, ArrowBoxesHoldTheirTextAndTakeTheClicksOnThem) {
  const RECTL panel{50, 144, 950, 648};
  struct Case {
    LONG arrow;  // the arrow's text width
    LONG width;  // the box's
  } cases[] = {{0, 20}, {12, 20}, {16, 20}, {17, 21}, {27, 31}, {60, 64}};
  for (const Case& c : cases) {
    for (int side : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "arrow " << c.arrow << " side " << side);
      const RECTL r = AccountsArrowBox(panel, c.arrow, side);
      EXPECT_EQ(r.xRight - r.xLeft, c.width);
      EXPECT_GE(r.xRight - r.xLeft, c.arrow + 4) << "no room for the embossed copies";
      EXPECT_EQ(side == 0 ? r.xLeft : r.xRight, side == 0 ? panel.xLeft : panel.xRight);
      EXPECT_EQ(r.yBottom, panel.yBottom + 2);
      EXPECT_EQ(r.yTop, panel.yBottom + 26);
      const LONG y = (r.yBottom + r.yTop) / 2;
      for (LONG x : {r.xLeft, (r.xLeft + r.xRight) / 2, r.xRight})
        EXPECT_TRUE(AccountsArrowHit(panel, c.arrow, side, {x, y})) << x;
      EXPECT_TRUE(AccountsArrowHit(panel, c.arrow, side, {r.xLeft, r.yBottom}));
      EXPECT_TRUE(AccountsArrowHit(panel, c.arrow, side, {r.xRight, r.yTop}));
      for (POINTL out : {POINTL{r.xLeft - 1, y}, POINTL{r.xRight + 1, y},
                         POINTL{r.xLeft + 2, r.yBottom - 1}, POINTL{r.xLeft + 2, r.yTop + 1}})
        EXPECT_FALSE(AccountsArrowHit(panel, c.arrow, side, out)) << out.x << "," << out.y;
      // Neither arrow takes the other's clicks.
      EXPECT_FALSE(AccountsArrowHit(panel, c.arrow, 1 - side, {(r.xLeft + r.xRight) / 2, y}));
    }
  }
}

}  // namespace

}  // namespace finance
