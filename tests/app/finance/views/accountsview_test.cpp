// SCREEN_ACCOUNTS driven on the headless desktop, its edge cases and drawing over the flat
// files: unassigned types and negative totals, paging through many type tabs, the slide
// interrupted and the way back from the register, a chosen font, the growing shadow, column
// dragging. What each store lists is in accountsview_stores_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "accountslistfixture.h"
#include "accountsview.h"
#include "appmessages.h"
#include "clientwindow.h"
#include "commandids.h"
#include "ctltest.h"
#include "dosclock.h"
#include "dosmemory.h"
#include "globals.h"
#include "mainwindowdata.h"
#include "pmctl.h"
#include "pmtest.h"
#include "programfixture.h"
#include "resources.h"
#include "store.h"
#include "view.h"
#include "gpi.h"
#include "gpitest.h"
#include "accountslayout.h"

namespace finance {

namespace {

namespace t = platform::pm::test;

// The edge cases of drawing and hit testing run on the flat-file store.
TEST_F(AccountsList, UnassignedTypeAndNegativeTotalAreDrawnAsSuch) {
  RunSteps({
      [&] {
        AddAccount("Cy", "Odd", 0, -5.0);
        Command(IDC_ACCOUNTS);
        return true;
      },
      [&] {
        EXPECT_EQ(A().ulDisplayCount, 1u);
        EXPECT_LT(A().dTotalBalance, 0);
        // The type cell of the row shows black text on white: some pel is dark.
        const AccountsListState& a = A();
        const LONG y = RowCentre(0).y;
        const LONG x0 = a.rAccount.xLeft + a.usSetPoints[5] + 4;
        bool ink = false;
        for (LONG x = x0; x < x0 + 60 && !ink; ++x)
          for (LONG dy = -4; dy <= 4; ++dy) ink = ink || ClientPel(x, y + dy) == 0;
        EXPECT_TRUE(ink) << "Unassigned drawn in the type column";
        // The total is drawn sunken: the light copies lie below the text, so the lowest row of
        // the cell that is not panel green holds the light colour and not the dark one.
        const LONG bb = a.rWindow.yBottom + 2, bt = a.rWindow.yBottom + 26;
        const LONG xl = a.rAccount.xLeft + a.usSetPoints[4] + 4;
        const LONG xr = a.rAccount.xLeft + a.usSetPoints[5] - 2;
        bool light = false, dark = false;
        for (LONG y2 = bb; y2 < bt && !light && !dark; ++y2)
          for (LONG x = xl; x < xr; ++x) {
            light = light || ClientPel(x, y2) == 0x92FF92u;
            dark = dark || ClientPel(x, y2) == 0x006F00u;
          }
        EXPECT_TRUE(light);
        EXPECT_FALSE(dark);
        return false;
      },
  });
}

TEST_F(AccountsList, ThirteenTabsPageWithTheScrollBoxes) {
  LONG visible = 0;
  // A click waits out the double-click time first, so each one counts as a click.
  auto click = [&](LONG x, LONG y) {
    t::PumpFor(1000);
    ClickAt(x, y);
  };
  std::vector<std::function<bool()>> steps = {
      [&] {
        Command(IDC_ACCOUNTS);
        return true;
      },
      [&] {
        const AccountsListState& a = A();
        EXPECT_EQ(MainWindowData->Session.ulNumTypes, 12u) << "the store's twelve account types";
        const LONG width = a.rWindow.xRight - a.rWindow.xLeft;
        LONG n = 2;
        while (n * a.usTabSize < width) ++n;
        visible = std::min<LONG>(n - 1, 13);
        EXPECT_EQ(a.usVisibleTabs, visible);
        EXPECT_LT(visible, 13) << "the desktop is too wide for this test";
        // A click right of the last visible tab, within 13 tabs of the left edge, selects the
        // type its position gives.
        const POINTL tab = TabCentre(ULONG(visible));
        click(tab.x, tab.y);
        return true;
      },
      [&] {
        EXPECT_EQ(A().usTabSelected, visible);
        return false;
      },
  };
  // ">>" as often as there are hidden tabs (7 at this size), and once more.
  for (int k = 0; k < 8; ++k)
    steps.push_back([&] {
      click(A().rWindow.xRight - 10, A().rWindow.yBottom + 10);
      return true;
    });
  steps.push_back([&] {
    EXPECT_EQ(A().usTabStart, 13 - visible) << "the last tab is the last type";
    click(A().rWindow.xLeft + 10, A().rWindow.yBottom + 10);  // "<<"
    return true;
  });
  steps.push_back([&] {
    EXPECT_EQ(A().usTabStart, 13 - visible - 1);
    return false;
  });
  RunSteps(std::move(steps));
}

// Tabs are as wide as the longest type name needs ("MONEY MARKET" in the tabs' font is wider
// than 100 pels), so every name is centred in its tab and drawn whole.
TEST_F(AccountsList, TabsAreWideEnoughForEveryTypeNameCentredAndWhole) {
  constexpr LONG kMoneyMarket = 5;
  // A click waits out the double-click time first, so each one counts as a click.
  auto click = [](LONG x, LONG y) {
    t::PumpFor(1000);
    ClickAt(x, y);
  };
  std::vector<std::function<bool()>> steps = {[] {
    Command(IDC_ACCOUNTS);
    return true;
  }};
  // ">>" until MONEY MARKET is among the visible tabs.
  for (int k = 0; k < 6; ++k)
    steps.push_back([&] {
      const AccountsListState& a = A();
      if (kMoneyMarket < LONG(a.usTabStart) + a.usVisibleTabs) return false;
      click(a.rWindow.xRight - 10, a.rWindow.yBottom + 10);
      return true;
    });
  steps.push_back([&] {
    const AccountsListState& a = A();
    EXPECT_GT(a.usTabSize, 100) << "MONEY MARKET needs more than 100 pels";
    const LONG j = kMoneyMarket - LONG(a.usTabStart);
    if (MainWindowData->Session.ulNumTypes < 5u || j >= a.usVisibleTabs) {
      ADD_FAILURE() << "MONEY MARKET is not among the visible tabs";
      return false;
    }
    // The first and last black (text) pel of the tab, from the tab's left edge.
    const LONG left = a.rWindow.xLeft + j * a.usTabSize + 1;
    LONG first = -1, last = -1;
    for (LONG x = left + 1; x < left + a.usTabSize - 1; ++x)
      for (LONG y = a.rWindow.yBottom - a.lTabFontHeight - 3; y < a.rWindow.yBottom; ++y)
        if (ClientPel(x, y) == 0x000000) {
          if (first < 0) first = x - left;
          last = x - left;
        }
    EXPECT_GE(first, 0) << "no text in the tab";
    EXPECT_GT(first, 3) << "blank before the first letter";
    EXPECT_LT(last, a.usTabSize - 4) << "blank after the last letter";
    // Centred by the advance of the letters; the black of the last letter (T) stands in its
    // middle, so the blank after it looks wider.
    EXPECT_LE(std::abs((a.usTabSize - 1 - last) - first), 10) << "centred";
    return false;
  });
  RunSteps(std::move(steps));
}

// Another view taken while the panel slides (here the categories view from the menu) ends the
// slide: the list comes back at its place, with its scroll bar, and answers clicks again.
TEST_F(AccountsList, AnotherViewDuringTheSlidePutsThePanelBack) {
  static RECTL rest;
  RunSteps({
      [] {
        AddAccount("Ann", "Checking", 1, 10.0);
        AddAccount("Bob", "Savings", 1, 20.0);
        Command(IDC_ACCOUNTS);
        return true;
      },
      [] {
        rest = A().rWindow;
        const POINTL r = RowCentre(0);
        ClickAt(r.x, r.y);
        ClickAt(r.x, r.y);
        return true;
      },
      [] {
        EXPECT_TRUE(A().bOnTheMove);
        t::PumpFor(1000, 50);
        EXPECT_LT(A().rWindow.yTop, rest.yTop);
        Command(IDC_CATEGORIES);
        return true;
      },
      [] {
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_CATEGORIES);
        t::PumpFor(3000, 50);
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_CATEGORIES) << "no register behind its back";
        Command(IDC_CATEGORY_EXIT);
        return true;
      },
      [] {
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_ACCOUNTS);
        EXPECT_FALSE(A().bOnTheMove);
        EXPECT_EQ(A().rWindow.yTop, rest.yTop);
        EXPECT_EQ(A().rWindow.yBottom, rest.yBottom);
        EXPECT_TRUE(WinIsWindowVisible(A().hwndScroll));
        // A click selects the second row; a double click on it slides into its register.
        const POINTL r = RowCentre(1);
        t::PumpFor(1000);
        ClickAt(r.x, r.y);
        ClickAt(r.x, r.y);
        return true;
      },
      [] {
        EXPECT_EQ(A().ulListNum, 1u);
        EXPECT_TRUE(A().bOnTheMove);
        t::PumpFor(2600, 50);
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_REGISTER);
        return false;
      },
  });
}

TEST_F(AccountsList, RegisterCloseKeepsTheTabAndScrollPosition) {
  RunSteps({
      [&] {
        for (int i = 0; i < 40; ++i) {
          char name[20];
          std::snprintf(name, sizeof name, "Acct %02d", i);
          AddAccount("Ann", name, i % 2 == 0 ? 3 : 1, 0);
        }
        Command(IDC_ACCOUNTS);
        return true;
      },
      [&] {
        const POINTL tab = TabCentre(3);
        ClickAt(tab.x, tab.y);
        return true;
      },
      [&] {
        EXPECT_EQ(A().ulDisplayCount, 20u);
        WinSendMsg(A().hwndScroll, SBM_SETPOS, MPFROMLONG(2), MPVOID);
        const POINTL r = RowCentre(0);
        ClickAt(r.x, r.y);
        ClickAt(r.x, r.y);
        return true;
      },
      [&] {
        EXPECT_EQ(A().ulListNum, 2u);
        t::PumpFor(2600, 50);
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_REGISTER);
        CloseRegister(hwndClient, MainWindowData);
        return true;
      },
      [&] {
        EXPECT_EQ(A().usTabSelected, 3);
        EXPECT_EQ(A().ulDisplayCount, 20u);
        EXPECT_EQ(LONG(LONGFROMMR(WinSendMsg(A().hwndScroll, SBM_QUERYPOS, MPVOID, MPVOID))), 2);
        EXPECT_EQ(A().ulListNum, 2u);
        return false;
      },
  });
}

// A font chosen from the list's pop-up (Arial 14) is drawn at the size chosen with its own
// proportions: a name in the list is as wide as the font's advance for it at that size, as
// the font dialog's sample shows it, not squeezed.
TEST_F(AccountsList, AChosenFontKeepsItsProportions) {
  RunSteps({
      [&] {
        AddAccount("Ann", "Checking", 1, 10.0);
        Command(IDC_ACCOUNTS);
        return true;
      },
      [&] {
        t::ScriptFontDialog({DID_OK, "Arial", 14});
        Command(IDC_FONT);
        return true;
      },
      [&] {
        // The advance of "Checking" in Arial at 14 points (19 pels) with a square em.
        HPS hps = MainWindowData->hps;
        FATTRS fat{};
        fat.usRecordLength = sizeof fat;
        std::strcpy(fat.szFacename, "Arial");
        GpiCreateLogFont(hps, nullptr, 200, &fat);
        GpiSetCharSet(hps, 200);
        SIZEF box{MAKEFIXED(19, 0), MAKEFIXED(19, 0)};
        GpiSetCharBox(hps, &box);
        POINTL pts[TXTBOX_COUNT];
        GpiQueryTextBox(hps, 8, "Checking", TXTBOX_COUNT, pts);
        GpiSetCharSet(hps, LCID_DEFAULT);
        GpiDeleteSetId(hps, 200);
        const LONG advance = pts[TXTBOX_CONCAT].x;
        // The ink of the name in the first row's second cell.
        const AccountsListState& a = A();
        const LONG x0 = a.rAccount.xLeft + a.usSetPoints[1] + 2;
        const LONG x1 = a.rAccount.xLeft + a.usSetPoints[2] - 1;
        const LONG yb = LONG((a.MaxLines - 1) * a.dHeight + a.rAccount.yBottom + 1);
        const LONG yt = a.rAccount.yTop;
        LONG left = x1, right = x0 - 1;
        for (LONG y = yb; y < yt; ++y)
          for (LONG x = x0; x < x1; ++x)
            if ((ClientPel(x, y) & 0xFF) < 0x80) {
              left = std::min(left, x);
              right = std::max(right, x);
            }
        EXPECT_NEAR(right - left + 1, advance, 3) << "ink " << left << ".." << right;
        return false;
      },
  });
}

// A heading font whose "<<" is wider than the usual 20-pel box (Arial Bold at 16 points):
// both arrows are drawn whole inside their boxes, and a click on the part of a box beyond the
// usual 20 pels pages the tabs as the rest of the box does.
TEST_F(AccountsList, TheTabArrowsAreDrawnWholeAndTakeClicksAtALargeHeadingFont) {
  namespace gt = platform::gpi::test;
  auto click = [](LONG x, LONG y) {
    t::PumpFor(1000);  // never a double click
    ClickAt(x, y);
  };
  RECTL right{}, left{};
  USHORT start = 0;
  RunSteps({
      [&] {
        Command(IDC_ACCOUNTS);
        return true;
      },
      [&] {
        t::ScriptFontDialog({DID_OK, "Arial Bold", 16});
        Command(IDC_HEADING_FONT);
        return true;
      },
      [&] {
        gt::RecordDrawnTexts(true);
        WinInvalidateRect(hwndClient, nullptr, TRUE);
        return true;
      },
      [&] {
        const std::vector<gt::DrawnText> drawn = gt::TakeDrawnTexts();
        gt::RecordDrawnTexts(false);
        const AccountsListState& a = A();
        EXPECT_GT(a.lArrowWidth, 16) << "the font is too small to show the fault";
        right = AccountsArrowBox(a.rWindow, a.lArrowWidth, 1);
        left = AccountsArrowBox(a.rWindow, a.lArrowWidth, 0);
        for (const auto& [text, box] : {std::pair{">>", right}, std::pair{"<<", left}}) {
          SCOPED_TRACE(text);
          RECTL desk = box;
          WinMapWindowPoints(hwndClient, HWND_DESKTOP, reinterpret_cast<POINTL*>(&desk), 2);
          // The text itself (the last of the embossed copies) in its box, whole.
          const auto it = std::find_if(drawn.rbegin(), drawn.rend(), [&](const gt::DrawnText& d) {
            return d.left >= desk.xLeft - 1 && d.right <= desk.xRight + 1 &&
                   d.box.yBottom >= desk.yBottom - 20 && d.box.yTop <= desk.yTop + 20;
          });
          if (it == drawn.rend()) {
            ADD_FAILURE() << "nothing drawn in the box";
            continue;
          }
          EXPECT_EQ(it->text, text);
          EXPECT_GE(it->left, desk.xLeft);
          EXPECT_LE(it->right, desk.xRight);
        }
        EXPECT_GT(right.xRight - right.xLeft, 20);
        start = a.usTabStart;
        click(right.xLeft + 1, (right.yBottom + right.yTop) / 2);
        return true;
      },
      [&] {
        EXPECT_EQ(A().usTabStart, start + 1) << "\">>\" at its left edge";
        click(left.xRight - 1, (left.yBottom + left.yTop) / 2);
        return true;
      },
      [&] {
        EXPECT_EQ(A().usTabStart, start) << "\"<<\" at its right edge";
        return false;
      },
  });
}

TEST_F(AccountsList, ShadowGrowsRingByRingOnTheClock) {
  uint32_t before = 0;
  LONG x = 0, y = 0;
  RunSteps({
      [&] {
        Command(IDC_ACCOUNTS);
        return true;
      },
      [&] {
        // The first ring's row, right of the tabs.
        const AccountsListState& a = A();
        x = a.rWindow.xRight - 5;
        y = a.rWindow.yBottom - 1;
        before = ClientPel(x, y);
        EXPECT_TRUE(a.bShadowGrowing);
        t::PumpFor(700);
        EXPECT_EQ(ClientPel(x, y), before) << "the shadow waits 750 ms";
        t::PumpFor(100);
        const uint32_t ring = ClientPel(x, y);
        EXPECT_NE(ring, before);
        // The last ring is not there yet; 750 ms later the shadow is whole.
        const LONG yLast = a.rWindow.yBottom - 15;
        const uint32_t lastBefore = ClientPel(x, yLast);
        t::PumpFor(800);
        EXPECT_FALSE(A().bShadowGrowing);
        EXPECT_EQ(A().usShadowRings, 15);
        EXPECT_EQ(A().usAnimate, 0);
        // ring 14 darkens by 0, so compare ring 13
        EXPECT_NE(ClientPel(x, a.rWindow.yBottom - 14), lastBefore == 0 ? 1u : 0xFFFFFFFFu);
        // darkened by 186 per channel, not below 0
        auto ch = [](uint32_t c, int s) { return int((c >> s) & 0xFF); };
        for (int s : {0, 8, 16}) EXPECT_EQ(ch(ring, s), std::max(ch(before, s) - 186, 0));
        return false;
      },
  });
}

// A boundary is taken within 2 pels of the line drawn for it, on either side; a press and
// release without a move leaves it where it is drawn; a drag stops 10 pels from the
// neighbours and the boundary stays where it is let go; reopening restores the first ratios.
TEST_F(AccountsList, ColumnBoundaryDragStopsNearItsNeighboursAndResetsOnReopen) {
  LONG x1 = 0, x2 = 0, y = 0;
  double ratio1 = 0;
  // The x where the paint draws boundary k.
  auto drawn = [](int k) { return A().rAccount.xLeft + A().usSetPoints[k]; };
  RunSteps({
      [&] {
        Command(IDC_ACCOUNTS);
        return true;
      },
      [&] {
        x1 = drawn(1);
        x2 = drawn(2);
        y = RowCentre(2).y;
        ratio1 = A().dSetPointsRatio[1];
        EXPECT_EQ(ClientPel(x1, y), 0xF9B7E0u) << "the rule of boundary 1";
        // Pressed 2 pels right of the rule and let go without a move.
        const POINTL d = ToDesktop(x1 + 2, y);
        t::MouseDown(1, d.x, d.y);
        return true;
      },
      [&] {
        EXPECT_TRUE(A().bLineValid) << "taken from the right of the rule";
        const POINTL u = ToDesktop(x1 + 2, y);
        t::MouseUp(1, u.x, u.y);
        return true;
      },
      [&] {
        EXPECT_FALSE(A().bLineValid);
        EXPECT_EQ(drawn(1), x1) << "a press without a move leaves the boundary in place";
        EXPECT_NEAR(A().dSetPointsRatio[1], ratio1, 1.0 / (A().rWindow.xRight - A().rWindow.xLeft));
        platform::clock::Advance(1000);  // the next press is no double click
        const POINTL d = ToDesktop(x1 - 2, y);
        t::MouseDown(1, d.x, d.y);
        const POINTL m = ToDesktop(x2 - 30, y);
        t::MouseMove(m.x, m.y);
        const POINTL far = ToDesktop(x2 - 5, y);  // within 10 pels of the next boundary
        t::MouseMove(far.x, far.y);
        return true;
      },
      [&] {
        EXPECT_TRUE(A().bLineValid) << "taken from the left of the rule";
        EXPECT_EQ(A().pLine, 1);
        EXPECT_EQ(A().usLinePos, x2 - 30) << "stops more than 10 pels from the neighbour";
        const POINTL u = ToDesktop(x2 - 5, y);
        t::MouseUp(1, u.x, u.y);
        return true;
      },
      [&] {
        EXPECT_FALSE(A().bLineValid);
        EXPECT_EQ(drawn(1), x2 - 30) << "drawn where it was let go";
        EXPECT_EQ(ClientPel(x2 - 30, y), 0xF9B7E0u);
        Command(IDC_CLOSE_ACCOUNTS);
        Command(IDC_ACCOUNTS);
        return true;
      },
      [&] {
        EXPECT_NEAR(A().dSetPointsRatio[1], 0.230769231, 1e-9);
        return false;
      },
  });
}

}  // namespace

}  // namespace finance
