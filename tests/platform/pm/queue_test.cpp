// Queue order, sending and posting, WM_QUIT, modal loops, destroyed windows and timers.
#include "pmfixture.h"

namespace pmtest {
namespace {

using QueueTest = PmTest;

TEST_F(QueueTest, PostedThenInputThenPaintThenTimer) {
  HWND w = TopWindow(10, 10, 100, 100);
  Pump();  // creation paints
  Log().clear();
  platform::clock::SetFixed(2024, 5, 6, 10, 0, 0);
  ASSERT_NE(WinStartTimer(hab_, w, 1, 50), 0u);
  platform::clock::Advance(60);
  WinInvalidateRect(w, nullptr, FALSE);
  platform::pm::test::Click(1, 20, 20);
  WinPostMsg(w, WM_USER + 1, nullptr, nullptr);
  WinPostMsg(w, WM_USER + 2, nullptr, nullptr);
  Pump();
  std::vector<ULONG> want = {WM_USER + 1,     WM_USER + 2, WM_BUTTON1DOWN, WM_BUTTON1UP,
                             WM_BUTTON1CLICK, WM_PAINT,    WM_TIMER};
  EXPECT_EQ(Messages({WM_USER + 1, WM_USER + 2, WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON1CLICK,
                      WM_PAINT, WM_TIMER},
                     w),
            want);
}

TEST_F(QueueTest, QuitEndsTheLoopAfterEarlierMessages) {
  HWND w = TopWindow(0, 0, 50, 50);
  WinPostMsg(w, WM_USER, nullptr, nullptr);
  WinPostMsg(w, WM_CLOSE, nullptr, nullptr);  // the default procedure posts WM_QUIT
  WinPostMsg(w, WM_USER + 7, nullptr, nullptr);
  QMSG q;
  int loops = 0;
  while (WinGetMsg(hab_, &q, NULLHANDLE, 0, 0)) {
    WinDispatchMsg(hab_, &q);
    ASSERT_LT(++loops, 100);
  }
  EXPECT_EQ(q.msg, static_cast<ULONG>(WM_QUIT));
  // WM_QUIT was posted behind WM_USER + 7, so that one was handled first
  EXPECT_EQ(Messages({WM_USER, WM_CLOSE, WM_USER + 7}, w),
            (std::vector<ULONG>{WM_USER, WM_CLOSE, WM_USER + 7}));
}

TEST_F(QueueTest, FiltersTakeOnlyWhatTheyName) {
  HWND a = TopWindow(0, 0, 50, 50);
  HWND b = TopWindow(60, 0, 50, 50);
  Pump();
  WinPostMsg(a, WM_USER, nullptr, nullptr);
  WinPostMsg(b, WM_USER + 1, nullptr, nullptr);
  WinPostMsg(a, WM_USER + 2, nullptr, nullptr);
  WinInvalidateRect(a, nullptr, FALSE);
  WinInvalidateRect(b, nullptr, FALSE);
  QMSG q;
  ASSERT_TRUE(WinPeekMsg(hab_, &q, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(q.hwnd, b);
  EXPECT_EQ(q.msg, static_cast<ULONG>(WM_USER + 1));
  ASSERT_TRUE(WinPeekMsg(hab_, &q, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(q.msg, static_cast<ULONG>(WM_PAINT));  // b's paint, although a's comes first
  EXPECT_EQ(q.hwnd, b);
  WinDispatchMsg(hab_, &q);
  ASSERT_TRUE(WinPeekMsg(hab_, &q, NULLHANDLE, WM_USER + 2, WM_USER + 2, PM_NOREMOVE));
  EXPECT_EQ(q.msg, static_cast<ULONG>(WM_USER + 2));
  ASSERT_TRUE(WinPeekMsg(hab_, &q, NULLHANDLE, 0, 0, PM_REMOVE));
  EXPECT_EQ(q.msg, static_cast<ULONG>(WM_USER));  // nothing was taken out of order
  EXPECT_FALSE(WinPeekMsg(hab_, &q, b, 0, 0, PM_REMOVE));
}

TEST_F(QueueTest, ModalLoopStillDispatchesOtherWindowsMessages) {
  HWND a = TopWindow(0, 0, 50, 50);
  HWND b = TopWindow(60, 0, 50, 50);
  bool inModal = false, bGotIt = false;
  SetHook([&](HWND hwnd, ULONG msg, MPARAM, MPARAM, MRESULT*) {
    if (hwnd == a && msg == WM_USER) {
      inModal = true;
      QMSG q;
      while (WinGetMsg(hab_, &q, NULLHANDLE, 0, 0)) {
        WinDispatchMsg(hab_, &q);
        if (q.msg == WM_USER + 1) break;  // the modal loop's own end
      }
      inModal = false;
      return true;
    }
    if (hwnd == b && msg == WM_USER + 5) bGotIt = inModal;
    if (hwnd == b && msg == WM_USER + 5) WinPostMsg(a, WM_USER + 1, nullptr, nullptr);
    return false;
  });
  WinPostMsg(a, WM_USER, nullptr, nullptr);
  WinPostMsg(b, WM_USER + 5, nullptr, nullptr);
  Pump();
  EXPECT_TRUE(bGotIt);
  EXPECT_FALSE(inModal);
}

TEST_F(QueueTest, SentMessagesRunAtOnceAndReenter) {
  HWND a = TopWindow(0, 0, 50, 50);
  HWND b = TopWindow(60, 0, 50, 50);
  SetHook([&](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM, MRESULT* r) {
    if (hwnd == a && msg == WM_USER) {
      // a asks b, b asks a again: both answer before WinSendMsg returns
      *r = MRFROMLONG(LONGFROMMR(WinSendMsg(b, WM_USER + 1, mp1, nullptr)) + 1);
      return true;
    }
    if (hwnd == b && msg == WM_USER + 1) {
      *r = MRFROMLONG(LONGFROMMP(mp1) == 0
                          ? 10
                          : 20 + LONGFROMMR(WinSendMsg(a, WM_USER + 2, nullptr, nullptr)));
      return true;
    }
    if (hwnd == a && msg == WM_USER + 2) {
      *r = MRFROMLONG(100);
      return true;
    }
    return false;
  });
  EXPECT_EQ(LONGFROMMR(WinSendMsg(a, WM_USER, MPFROMLONG(0), nullptr)), 11u);
  EXPECT_EQ(LONGFROMMR(WinSendMsg(a, WM_USER, MPFROMLONG(1), nullptr)), 121u);
}

TEST_F(QueueTest, MessagesToADestroyedWindowAreDropped) {
  HWND a = TopWindow(0, 0, 50, 50);
  HWND b = TopWindow(60, 0, 50, 50);
  Pump();
  WinPostMsg(a, WM_USER, nullptr, nullptr);
  WinPostMsg(b, WM_USER, nullptr, nullptr);
  WinStartTimer(hab_, a, 3, 10);
  ASSERT_TRUE(WinDestroyWindow(a));
  Log().clear();
  platform::clock::Advance(100);
  Pump();
  EXPECT_TRUE(Messages({WM_USER, WM_TIMER, WM_PAINT}, a).empty());
  EXPECT_EQ(Messages({WM_USER}, b), std::vector<ULONG>{WM_USER});
  // the stale handle stays dead, even for new windows
  EXPECT_FALSE(WinIsWindow(hab_, a));
  EXPECT_FALSE(WinPostMsg(a, WM_USER, nullptr, nullptr));
  EXPECT_EQ(WinSendMsg(a, WM_USER, nullptr, nullptr), nullptr);
  HWND c = TopWindow(0, 0, 10, 10);
  EXPECT_NE(c, a);
  EXPECT_FALSE(WinIsWindow(hab_, a));
}

TEST_F(QueueTest, DestroySendsWmDestroyParentFirst) {
  HWND a = TopWindow(0, 0, 50, 50);
  HWND child = WinCreateWindow(a, "Recorder", "", WS_VISIBLE, 0, 0, 10, 10, a, HWND_TOP, 5, nullptr,
                               nullptr);
  Log().clear();
  WinDestroyWindow(a);
  ASSERT_EQ(Log().size(), 2u);
  EXPECT_EQ(Log()[0].hwnd, a);
  EXPECT_EQ(Log()[1].hwnd, child);
  EXPECT_FALSE(WinIsWindow(hab_, child));
}

TEST_F(QueueTest, TimerKeepsOnlyOneMessageWaiting) {
  HWND w = TopWindow(0, 0, 50, 50);
  Pump();
  ASSERT_EQ(WinStartTimer(hab_, w, 7, 100), 7u);
  platform::clock::Advance(99);
  Pump();
  EXPECT_TRUE(Messages({WM_TIMER}).empty());
  platform::clock::Advance(1000);  // ten intervals late: still one message
  Pump();
  EXPECT_EQ(Messages({WM_TIMER}).size(), 1u);
  EXPECT_EQ(SHORT1FROMMP(Log().back().mp1), 7);
  EXPECT_TRUE(WinStopTimer(hab_, w, 7));
  platform::clock::Advance(1000);
  Pump();
  EXPECT_EQ(Messages({WM_TIMER}).size(), 1u);
  EXPECT_FALSE(WinStopTimer(hab_, w, 7));
}

// A timer whose handler takes longer than its interval is due again at once; a timer started
// after it still gets its turn (the longest overdue goes first): here about every third
// message, where the order of starting alone would never let it fire.
TEST_F(QueueTest, ATimerSlowerThanItsIntervalDoesNotStarveTheOthers) {
  HWND w = TopWindow(0, 0, 50, 50);
  Pump();
  ASSERT_EQ(WinStartTimer(hab_, w, 1, 50), 1u);
  ASSERT_EQ(WinStartTimer(hab_, w, 2, 50), 2u);
  SetHook([](HWND, ULONG msg, MPARAM mp1, MPARAM, MRESULT*) {
    if (msg == WM_TIMER && SHORT1FROMMP(mp1) == 1) platform::clock::Advance(60);
    return false;
  });
  platform::clock::Advance(50);
  int n = 0;
  platform::pm::test::PumpUntilIdle(&n, 40);
  EXPECT_EQ(n, 40);  // timer 1 keeps the queue busy
  int second = 0;
  for (const auto& q : Log())
    if (q.msg == WM_TIMER && SHORT1FROMMP(q.mp1) == 2) ++second;
  EXPECT_GE(second, 10);
}

TEST_F(QueueTest, SystemTimerIdsAreFreshAndUsableForAWindow) {
  ULONG id1 = WinStartTimer(hab_, NULLHANDLE, 0, 0);
  ULONG id2 = WinStartTimer(hab_, NULLHANDLE, 0, 0);
  EXPECT_GT(id1, static_cast<ULONG>(TID_USERMAX));
  EXPECT_NE(id1, id2);
  HWND w = TopWindow(0, 0, 50, 50);
  // a display time of -1 is an interval that never runs out in practice
  EXPECT_EQ(WinStartTimer(hab_, w, id1, 0xFFFFFFFFu), id1);
  Pump();
  platform::clock::Advance(1000000);
  Pump();
  EXPECT_TRUE(Messages({WM_TIMER}).empty());
  EXPECT_EQ(WinStartTimer(hab_, w, id2, 3000), id2);
  platform::clock::Advance(3000);
  Pump();
  ASSERT_EQ(Messages({WM_TIMER}).size(), 1u);
  EXPECT_EQ(SHORT1FROMMP(Log().back().mp1), id2);
}

TEST_F(QueueTest, ZeroIntervalTimerFiresOncePerMillisecond) {
  HWND w = TopWindow(0, 0, 50, 50);
  WinStartTimer(hab_, w, 2, 0);
  Pump();  // must come back although the timer is always due
  size_t first = Messages({WM_TIMER}).size();
  EXPECT_LE(first, 1u);
  platform::pm::test::PumpFor(5, 1);
  EXPECT_EQ(Messages({WM_TIMER}).size(), first + 5);
}

TEST_F(QueueTest, PumpStopsAtItsLimitWhenAProcedureKeepsPosting) {
  HWND w = TopWindow(0, 0, 50, 50);
  SetHook([](HWND hwnd, ULONG msg, MPARAM, MPARAM, MRESULT*) {
    if (msg == WM_USER) WinPostMsg(hwnd, WM_USER, nullptr, nullptr);
    return false;
  });
  WinPostMsg(w, WM_USER, nullptr, nullptr);
  int n = 0;
  EXPECT_FALSE(platform::pm::test::PumpUntilIdle(&n, 500));
  EXPECT_EQ(n, 500);
}

// An animation that posts its next frame from every frame and moves by the clock: PumpFor
// runs a bounded number of frames per clock step, and the animation reaches its end.
TEST_F(QueueTest, PumpForBoundsTheFramesOfAnAnimationPerClockStep) {
  HWND w = TopWindow(0, 0, 50, 50);
  static ULONG start, frames, finishedAt;
  start = WinGetCurrentTime(hab_);
  frames = 0;
  finishedAt = 0;
  SetHook([](HWND hwnd, ULONG msg, MPARAM, MPARAM, MRESULT*) {
    if (msg != WM_USER) return false;
    ++frames;
    ULONG now = WinGetCurrentTime(0);
    if (now - start < 200)
      WinPostMsg(hwnd, WM_USER, nullptr, nullptr);
    else
      finishedAt = now - start;
    return true;
  });
  WinPostMsg(w, WM_USER, nullptr, nullptr);
  EXPECT_FALSE(platform::pm::test::PumpFor(300, 10, 20));
  EXPECT_EQ(finishedAt, 200u);
  EXPECT_LE(frames, 21u * 20u);
  EXPECT_GE(frames, 20u);
}

TEST_F(QueueTest, IdleWinGetMsgMovesAFixedClockToTheNextTimer) {
  HWND w = TopWindow(0, 0, 50, 50);
  WinStartTimer(hab_, w, 1, 3000);
  ULONG start = WinGetCurrentTime(hab_);
  SetHook([&](HWND hwnd, ULONG msg, MPARAM, MPARAM, MRESULT*) {
    if (msg == WM_TIMER) {
      WinStopTimer(hab_, hwnd, 1);
      WinPostMsg(hwnd, WM_CLOSE, nullptr, nullptr);
    }
    return false;
  });
  QMSG q;
  while (WinGetMsg(hab_, &q, NULLHANDLE, 0, 0)) WinDispatchMsg(hab_, &q);
  EXPECT_EQ(WinGetCurrentTime(hab_) - start, 3000u);
  EXPECT_EQ(Messages({WM_TIMER}, w).size(), 1u);
}

}  // namespace
}  // namespace pmtest
