// Invalid areas, the update rectangle, clipping to the visible area, children over parents,
// and drawing outside WM_PAINT reaching the screen.
#include "dosprocess.h"
#include "gpi.h"
#include "pmfixture.h"
#include "windraw.h"

namespace pmtest {
namespace {

// Each window paints its whole rectangle in the colour kept in its QWL_USER word, and
// records the update rectangle it was given.
std::vector<std::pair<HWND, RECTL>> g_updates;

MRESULT PainterProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_PAINT) {
    RECTL upd;
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &upd);
    g_updates.push_back({hwnd, upd});
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    RECTL all;
    WinQueryWindowRect(hwnd, &all);
    WinFillRect(hps, &all, static_cast<LONG>(WinQueryWindowULong(hwnd, QWL_USER)));
    WinEndPaint(hps);
    return nullptr;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class PaintTest : public PmTest {
 protected:
  void SetUp() override {
    PmTest::SetUp();
    ASSERT_TRUE(WinRegisterClass(hab_, "Painter", PainterProc, 0, 8));
    g_updates.clear();
  }
  HWND Make(HWND parent, LONG x, LONG y, LONG cx, LONG cy, ULONG colour, ULONG style = 0) {
    HWND h = WinCreateWindow(parent, "Painter", "", style, x, y, cx, cy, NULLHANDLE, HWND_TOP, 1,
                             nullptr, nullptr);
    WinSetWindowULong(h, QWL_USER, colour);
    WinShowWindow(h, TRUE);
    return h;
  }
  uint32_t Pel(LONG x, LONG y) { return platform::pm::test::Picture().Pel(x, y); }
};

TEST_F(PaintTest, UpdateRectangleAndClipToIt) {
  HWND w = Make(HWND_DESKTOP, 100, 100, 200, 100, 0xFF0000);
  Pump();
  EXPECT_EQ(Pel(150, 150), 0xFF0000u);
  WinSetWindowULong(w, QWL_USER, 0x00FF00);
  g_updates.clear();
  RECTL r{10, 10, 50, 40};
  WinInvalidateRect(w, &r, FALSE);
  Pump();
  ASSERT_EQ(g_updates.size(), 1u);
  EXPECT_EQ(g_updates[0].second.xLeft, 10);
  EXPECT_EQ(g_updates[0].second.yBottom, 10);
  EXPECT_EQ(g_updates[0].second.xRight, 50);
  EXPECT_EQ(g_updates[0].second.yTop, 40);
  EXPECT_EQ(Pel(110, 110), 0x00FF00u);  // inside the update rectangle
  EXPECT_EQ(Pel(149, 139), 0x00FF00u);
  EXPECT_EQ(Pel(150, 140), 0xFF0000u);  // just outside: the paint was clipped
  EXPECT_EQ(Pel(250, 180), 0xFF0000u);
  // nothing invalid: no WM_PAINT
  g_updates.clear();
  Pump();
  EXPECT_TRUE(g_updates.empty());
}

TEST_F(PaintTest, CoveredPartsStayCovered) {
  HWND below = Make(HWND_DESKTOP, 100, 100, 200, 100, 0x0000FF);
  HWND above = Make(HWND_DESKTOP, 150, 150, 100, 100, 0xFFFF00);
  Pump();
  WinInvalidateRect(below, nullptr, FALSE);
  Pump();
  EXPECT_EQ(Pel(160, 160), 0xFFFF00u);  // the upper window still shows
  EXPECT_EQ(Pel(110, 110), 0x0000FFu);
  // bring the lower one up: now it covers the other
  WinSetWindowPos(below, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
  Pump();
  EXPECT_EQ(Pel(160, 160), 0x0000FFu);
  EXPECT_EQ(Pel(200, 240), 0xFFFF00u);  // the part of it above the lower window
  (void)above;
}

TEST_F(PaintTest, ChildrenPaintOverTheirParent) {
  struct Case {
    const char* name;
    ULONG parentStyle;
    BOOL includeChildren;
    bool childRepainted;
  };
  const Case cases[] = {
      {"no CLIPCHILDREN: the child is repainted after its parent", 0, FALSE, true},
      {"CLIPCHILDREN without children: the child is left alone", WS_CLIPCHILDREN, FALSE, false},
      {"CLIPCHILDREN with children: both are repainted", WS_CLIPCHILDREN, TRUE, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HWND parent = Make(HWND_DESKTOP, 100, 100, 200, 100, 0x112233, c.parentStyle);
    HWND child = Make(parent, 20, 20, 40, 40, 0x445566);
    Pump();
    EXPECT_EQ(Pel(130, 130), 0x445566u);
    g_updates.clear();
    WinInvalidateRect(parent, nullptr, c.includeChildren);
    Pump();
    ASSERT_FALSE(g_updates.empty());
    EXPECT_EQ(g_updates[0].first, parent);  // parents before children
    bool childPainted = false;
    for (auto& u : g_updates) childPainted |= u.first == child;
    EXPECT_EQ(childPainted, c.childRepainted);
    EXPECT_EQ(Pel(130, 130), 0x445566u);  // the child is on top either way
    EXPECT_EQ(Pel(110, 110), 0x112233u);
    WinDestroyWindow(parent);
    Pump();
  }
}

TEST_F(PaintTest, DrawingOutsidePaintReachesTheScreenWithinTheVisibleArea) {
  HWND w = Make(HWND_DESKTOP, 100, 100, 200, 100, 0x000000);
  Make(HWND_DESKTOP, 250, 100, 100, 100, 0xFFFFFF);  // covers the right part of w
  Pump();
  HPS hps = WinGetPS(w);
  ASSERT_NE(hps, NULLHANDLE);
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  RECTL all{0, 0, 200, 100};
  WinFillRect(hps, &all, 0xABCDEF);
  WinReleasePS(hps);
  Pump();
  EXPECT_EQ(Pel(120, 120), 0xABCDEFu);
  EXPECT_EQ(Pel(260, 120), 0xFFFFFFu);  // the covering window is untouched
  EXPECT_FALSE(WinReleasePS(hps));      // released once only
}

TEST_F(PaintTest, WindowDeviceContextSpaceFollowsTheWindow) {
  HWND w = Make(HWND_DESKTOP, 100, 100, 50, 50, 0x000000);
  Pump();
  SIZEL page{0, 0};
  HPS hps = GpiCreatePS(hab_, WinOpenWindowDC(w), &page, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  ASSERT_NE(hps, NULLHANDLE);
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  WinSetWindowPos(w, NULLHANDLE, 300, 300, 0, 0, SWP_MOVE);
  Pump();
  POINTL p{5, 5};
  GpiSetColor(hps, 0x123456);
  GpiSetPel(hps, &p);
  EXPECT_EQ(Pel(305, 305), 0x123456u);
  EXPECT_NE(Pel(105, 105), 0x123456u);
  GpiDestroyPS(hps);
}

TEST_F(PaintTest, ProgramsOwnSpaceIsClippedToTheUpdateAreaWhilePainting) {
  HWND w = Make(HWND_DESKTOP, 100, 100, 100, 100, 0x000000);
  Pump();
  SIZEL page{0, 0};
  HPS own = GpiCreatePS(hab_, WinOpenWindowDC(w), &page, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  GpiCreateLogColorTable(own, 0, LCOLF_RGB, 0, 0, nullptr);
  RECTL part{0, 0, 10, 10};
  WinInvalidateRect(w, &part, FALSE);
  RECTL upd;
  ASSERT_EQ(WinBeginPaint(w, own, &upd), own);
  RECTL all{0, 0, 100, 100};
  WinFillRect(own, &all, 0x00FFFF);
  WinEndPaint(own);
  EXPECT_EQ(Pel(105, 105), 0x00FFFFu);
  EXPECT_EQ(Pel(150, 150), 0x000000u);
  // after WinEndPaint the space reaches the whole window again
  WinFillRect(own, &all, 0x00FFFF);
  EXPECT_EQ(Pel(150, 150), 0x00FFFFu);
  GpiDestroyPS(own);
}

TEST_F(PaintTest, DrawingIsShownWhenTheProgramSleeps) {
  HWND w = Make(HWND_DESKTOP, 100, 100, 50, 50, 0x000000);
  Pump();
  platform::pm::test::TakePresented();
  HPS hps = WinGetPS(w);
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  RECTL r{0, 0, 10, 10};
  WinFillRect(hps, &r, 0xFF00FF);
  WinReleasePS(hps);
  EXPECT_TRUE(platform::pm::test::TakePresented().IsEmpty());
  DosSleep(50);  // an animation step inside a paint
  EXPECT_TRUE(platform::pm::test::TakePresented().Contains(105, 105));
}

// A program busy inside a command paints and shows a window with WinUpdateWindow, without
// taking a message.
TEST_F(PaintTest, UpdateWindowPaintsAndShowsAtOnce) {
  HWND w = Make(HWND_DESKTOP, 100, 100, 50, 50, 0x000000);
  Pump();
  platform::pm::test::TakePresented();
  WinInvalidateRect(w, nullptr, FALSE);
  EXPECT_TRUE(platform::pm::test::TakePresented().IsEmpty());
  ASSERT_TRUE(WinUpdateWindow(w));
  EXPECT_TRUE(platform::pm::test::TakePresented().Contains(120, 120));
  EXPECT_EQ(Pel(120, 120), 0x000000u);
  EXPECT_FALSE(WinUpdateWindow(NULLHANDLE));
}

// A real display takes a picture at most every 16 ms. A program busy drawing without taking
// messages has what it drew between two pictures shown with the next one; a picture due goes
// out at once.
TEST_F(PaintTest, UpdatesFasterThanTheDisplayRateGoOutWithTheNextPicture) {
  namespace t = platform::pm::test;
  t::SetPresentInterval(16);
  HWND w = Make(HWND_DESKTOP, 100, 100, 50, 50, 0x000000);
  Pump();
  platform::clock::Advance(16);
  t::TakePresented();
  t::TakePresentCount();

  WinInvalidateRect(w, nullptr, FALSE);
  ASSERT_TRUE(WinUpdateWindow(w));
  EXPECT_EQ(t::TakePresentCount(), 1u) << "the first picture is due";
  t::TakePresented();

  platform::clock::Advance(5);
  WinSetWindowULong(w, QWL_USER, 0x0000FF);
  WinInvalidateRect(w, nullptr, FALSE);
  ASSERT_TRUE(WinUpdateWindow(w));
  EXPECT_EQ(Pel(120, 120), 0x0000FFu) << "painted at once";
  EXPECT_EQ(t::TakePresentCount(), 0u) << "5 ms after the last picture";
  EXPECT_TRUE(t::TakePresented().IsEmpty());

  platform::clock::Advance(11);
  ASSERT_TRUE(WinUpdateWindow(w));  // nothing left to paint: the picture held back goes out
  EXPECT_EQ(t::TakePresentCount(), 1u);
  EXPECT_TRUE(t::TakePresented().Contains(120, 120));
}

// Messages that keep coming without the queue running dry (an animation of posted messages)
// reach the display about once per interval of the clock; what a short chain of messages
// draws goes out in one picture when the queue runs dry.
TEST_F(PaintTest, AnAnimationShowsAtTheDisplayRateAShortChainInOnePicture) {
  namespace t = platform::pm::test;
  // Each step moves the clock on and invalidates the window; its paint posts the next step.
  struct Step {
    static int& Left() {
      static int left = 0;
      return left;
    }
    static ULONG& Ms() {
      static ULONG ms = 0;
      return ms;
    }
    static MRESULT Proc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
      if (msg == WM_USER) {
        platform::clock::Advance(Ms());
        RECTL r{0, 0, 10, 10};
        WinInvalidateRect(hwnd, &r, FALSE);
        return nullptr;
      }
      MRESULT mr = PainterProc(hwnd, msg, mp1, mp2);
      if (msg == WM_PAINT && Left() > 0) {
        --Left();
        WinPostMsg(hwnd, WM_USER, MPVOID, MPVOID);
      }
      return mr;
    }
  };
  ASSERT_TRUE(WinRegisterClass(hab_, "Stepper", Step::Proc, 0, 8));
  HWND w = WinCreateWindow(HWND_DESKTOP, "Stepper", "", WS_VISIBLE, 100, 100, 50, 50, NULLHANDLE,
                           HWND_TOP, 1, nullptr, nullptr);
  Pump();
  t::SetPresentInterval(16);
  platform::clock::Advance(100);
  t::TakePresentCount();

  // 100 steps of 4 ms each: 400 ms of animation.
  Step::Left() = 100;
  Step::Ms() = 4;
  WinPostMsg(w, WM_USER, MPVOID, MPVOID);
  Pump();
  const size_t pictures = t::TakePresentCount();
  EXPECT_GE(pictures, 20u);
  EXPECT_LE(pictures, 27u);

  // Three steps that take no time: one picture, when the queue runs dry.
  platform::clock::Advance(100);
  Step::Left() = 3;
  Step::Ms() = 0;
  WinPostMsg(w, WM_USER, MPVOID, MPVOID);
  Pump();
  EXPECT_EQ(t::TakePresentCount(), 1u);
}

TEST_F(PaintTest, DestroyingAWindowUncoversWhatWasBelow) {
  HWND below = Make(HWND_DESKTOP, 100, 100, 200, 100, 0x00AA00);
  HWND above = Make(HWND_DESKTOP, 120, 120, 50, 50, 0xAA0000);
  Pump();
  EXPECT_EQ(Pel(130, 130), 0xAA0000u);
  WinDestroyWindow(above);
  Pump();
  EXPECT_EQ(Pel(130, 130), 0x00AA00u);
  WinShowWindow(below, FALSE);
  Pump();
  EXPECT_NE(Pel(130, 130), 0x00AA00u);  // the desktop shows again
  EXPECT_FALSE(WinIsWindowVisible(below));
}

}  // namespace
}  // namespace pmtest
