// Scroll bars: ranges and clamping, and WM_VSCROLL for arrows, paging and the thumb.
#include "ctlfixture.h"

namespace ctltest {
namespace {

class ScrollBarTest : public CtlTest {
 protected:
  HWND Bar() { return Make(WC_SCROLLBAR, "", WS_VISIBLE | SBS_VERT, 700, 100, 16, 300, 150); }
  LONG Pos(HWND bar) { return static_cast<LONG>(LONGFROMMR(WinSendMsg(bar, SBM_QUERYPOS, nullptr, nullptr))); }
  // (position, command) of every WM_VSCROLL the owner got
  std::vector<std::pair<SHORT, USHORT>> Scrolls() {
    std::vector<std::pair<SHORT, USHORT>> out;
    for (const auto& s : Log())
      if (s.msg == WM_VSCROLL) {
        EXPECT_EQ(SHORT1FROMMP(s.mp1), 150);
        out.push_back({static_cast<SHORT>(SHORT1FROMMP(s.mp2)), SHORT2FROMMP(s.mp2)});
      }
    return out;
  }
};

TEST_F(ScrollBarTest, PositionStaysWithinTheRange) {
  struct Case {
    MPARAM range;
    LONG set;
    LONG expected;
  };
  const Case cases[] = {
      {MPFROM2SHORT(0, 100), 50, 50},
      {MPFROM2SHORT(0, 100), 150, 100},
      {MPFROM2SHORT(0, 100), -5, 0},
      {MPFROM2SHORT(10, 20), 0, 10},
      {MPFROM2SHORT(0, static_cast<USHORT>(-15)), 3, 0},  // an empty range (fewer items than rows)
      {MPFROM2LONG(0, 200000), 150000, 150000},            // beyond 16 bits
      {MPFROM2LONG(0, 200000), 250000, 200000},
      {MPFROM2LONG(-70000, 70000), -100000, -70000},
  };
  HWND bar = Bar();
  for (const auto& c : cases) {
    WinSendMsg(bar, SBM_SETSCROLLBAR, MPFROMLONG(0), c.range);
    WinSendMsg(bar, SBM_SETPOS, MPFROMLONG(static_cast<ULONG>(c.set)), nullptr);
    EXPECT_EQ(Pos(bar), c.expected) << "set " << c.set;
  }
  LONG first = 1, last = 1;
  WinSendMsg(bar, SBM_QUERYRANGE32, &first, &last);
  EXPECT_EQ(first, -70000);
  EXPECT_EQ(last, 70000);
  // setting the bar clamps the position it is given too
  WinSendMsg(bar, SBM_SETSCROLLBAR, MPFROMLONG(500), MPFROM2SHORT(0, 40));
  EXPECT_EQ(Pos(bar), 40);
}

TEST_F(ScrollBarTest, ArrowsPagesAndThumbTellTheOwnerWhichSetsThePosition) {
  HWND bar = Bar();
  WinSendMsg(bar, SBM_SETSCROLLBAR, MPFROMLONG(10), MPFROM2SHORT(0, 100));
  WinSendMsg(bar, SBM_SETTHUMBSIZE, MPFROM2SHORT(10, 110), nullptr);
  Pump();
  Log().clear();
  ClickAt(bar, 8, 295);  // the up arrow at the top
  ClickAt(bar, 8, 5);    // the down arrow at the bottom
  ClickAt(bar, 8, 30);   // the track below the thumb
  std::vector<std::pair<SHORT, USHORT>> expected{{10, SB_LINEUP},   {10, SB_ENDSCROLL},
                                                 {10, SB_LINEDOWN}, {10, SB_ENDSCROLL},
                                                 {10, SB_PAGEDOWN}, {10, SB_ENDSCROLL}};
  EXPECT_EQ(Scrolls(), expected);
  EXPECT_EQ(Pos(bar), 10);  // the bar waits for its owner to move it

  // dragging the thumb to the middle tracks and then positions
  Log().clear();
  // thumb: track 268 pels from y 16 to 284, thumb 24 pels, position 10 of 100
  LONG thumbTop = 284 - (268 - 24) * 10 / 100;
  POINTL p{8, thumbTop - 5};
  WinMapWindowPoints(bar, HWND_DESKTOP, &p, 1);
  platform::pm::test::MouseMove(p.x, p.y);
  platform::pm::test::MouseDown(1, p.x, p.y);
  platform::pm::test::MouseMove(p.x, p.y - 122);
  platform::pm::test::MouseUp(1, p.x, p.y - 122);
  Pump();
  auto got = Scrolls();
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got[got.size() - 3].second, SB_SLIDERTRACK);
  EXPECT_EQ(got[got.size() - 2].second, SB_SLIDERPOSITION);
  EXPECT_EQ(got.back().second, SB_ENDSCROLL);
  EXPECT_EQ(got[got.size() - 2].first, 60);  // 122 of 244 pels of travel: half-way more
}

TEST_F(ScrollBarTest, HoldingAnArrowRepeatsUntilReleased) {
  HWND bar = Bar();
  WinSendMsg(bar, SBM_SETSCROLLBAR, MPFROMLONG(0), MPFROM2SHORT(0, 100));
  Pump();
  Log().clear();
  POINTL p{8, 5};  // the down arrow
  WinMapWindowPoints(bar, HWND_DESKTOP, &p, 1);
  platform::pm::test::MouseMove(p.x, p.y);
  platform::pm::test::MouseDown(1, p.x, p.y);
  Pump();
  platform::clock::Advance(399);
  Pump();
  EXPECT_EQ(Scrolls().size(), 1u);  // not yet
  platform::clock::Advance(1);
  Pump();
  platform::clock::Advance(80);
  Pump();
  platform::clock::Advance(80);
  Pump();
  platform::pm::test::MouseUp(1, p.x, p.y);
  Pump();
  platform::clock::Advance(1000);
  Pump();
  auto got = Scrolls();
  std::vector<std::pair<SHORT, USHORT>> expected{{0, SB_LINEDOWN}, {0, SB_LINEDOWN}, {0, SB_LINEDOWN},
                                                 {0, SB_LINEDOWN}, {0, SB_ENDSCROLL}};
  EXPECT_EQ(got, expected);
}

TEST_F(ScrollBarTest, TheThumbTellsPositionsBeyond16Bits) {
  HWND bar = Bar();
  WinSendMsg(bar, SBM_SETSCROLLBAR, MPFROMLONG(0), MPFROM2LONG(0, 100000));
  WinSendMsg(bar, SBM_SETTHUMBSIZE, MPFROM2LONG(10, 100010), nullptr);
  Pump();
  Log().clear();
  // The thumb sits at the top of the track (y 16 to 284); drag it to the very bottom.
  POINTL p{8, 280};
  WinMapWindowPoints(bar, HWND_DESKTOP, &p, 1);
  platform::pm::test::MouseMove(p.x, p.y);
  platform::pm::test::MouseDown(1, p.x, p.y);
  platform::pm::test::MouseMove(p.x, p.y - 400);
  platform::pm::test::MouseUp(1, p.x, p.y - 400);
  Pump();
  LONG last = -1;
  for (const auto& s : Log())
    if (s.msg == WM_VSCROLL && SHORT2FROMMP(s.mp2) == SB_SLIDERPOSITION)
      last = ScrollPosFromMP(s.mp2);
  EXPECT_EQ(last, 100000);
  // Other senders give the 16-bit half, with its sign.
  EXPECT_EQ(ScrollPosFromMP(MPFROM2SHORT(40, SB_SLIDERPOSITION)), 40);
  EXPECT_EQ(ScrollPosFromMP(MPFROM2SHORT(static_cast<USHORT>(-3), SB_SLIDERPOSITION)), -3);
}

// A wheel step over a window that owns a vertical scroll bar, over a window that holds one,
// or over the bar itself, sends the owner the line step the bar's arrow would send.
TEST_F(ScrollBarTest, WheelStepsScrollByLines) {
  HWND bar = Bar();
  WinSendMsg(bar, SBM_SETSCROLLBAR, MPFROMLONG(10), MPFROM2SHORT(0, 100));
  Make(WC_STATIC, "", WS_VISIBLE | SS_TEXT, 100, 100, 300, 300, 151);
  Pump();
  struct Case {
    LONG x, y;  // in the owner (the desktop here)
    int steps;
    std::vector<std::pair<SHORT, USHORT>> expected;
  };
  const Case cases[] = {
      {200, 200, -2, {{10, SB_LINEDOWN}, {10, SB_LINEDOWN}}},  // a child of the bar's owner
      {708, 200, 1, {{10, SB_LINEUP}}},                        // the bar itself
      {500, 200, 3, {{10, SB_LINEUP}, {10, SB_LINEUP}, {10, SB_LINEUP}}},  // the owner
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    Log().clear();
    platform::pm::test::Wheel(c.x, c.y, c.steps);
    Pump();
    EXPECT_EQ(Scrolls(), c.expected);
  }
  // a disabled bar has nothing to scroll
  WinEnableWindow(bar, FALSE);
  Log().clear();
  platform::pm::test::Wheel(200, 200, -1);
  Pump();
  EXPECT_TRUE(Scrolls().empty());
}

}  // namespace
}  // namespace ctltest
