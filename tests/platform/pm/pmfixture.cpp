#include "pmfixture.h"

#include "dostest.h"

namespace pmtest {

namespace {
Hook g_hook;
}

std::vector<Seen>& Log() {
  static std::vector<Seen> log;
  return log;
}

void SetHook(Hook hook) { g_hook = std::move(hook); }

MRESULT RecorderProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Log().push_back({hwnd, msg, mp1, mp2});
  if (g_hook) {
    MRESULT r = nullptr;
    if (g_hook(hwnd, msg, mp1, mp2, &r)) return r;
  }
  if (msg == WM_PAINT) {
    RECTL r;
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &r);
    WinEndPaint(hps);
    return nullptr;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

std::vector<ULONG> Messages(const std::vector<ULONG>& which, HWND hwnd) {
  std::vector<ULONG> out;
  for (const auto& s : Log()) {
    if (hwnd != NULLHANDLE && s.hwnd != hwnd) continue;
    for (ULONG m : which)
      if (s.msg == m) out.push_back(m);
  }
  return out;
}

void PmTest::SetUp() {
  platform::clock::SetFixed(2024, 5, 6, 10, 0, 0);
  platform::pm::test::UseHeadless(640, 480);
  hab_ = WinInitialize(0);
  ASSERT_NE(hab_, NULLHANDLE);
  hmq_ = WinCreateMsgQueue(hab_, 0);
  ASSERT_NE(hmq_, NULLHANDLE);
  ASSERT_TRUE(WinRegisterClass(hab_, "Recorder", RecorderProc, 0, 16));
  Log().clear();
  g_hook = nullptr;
  platform::pm::test::ClearRecords();
  platform::dos::test::ClearRecords();
}

void PmTest::TearDown() {
  g_hook = nullptr;
  WinDestroyMsgQueue(hmq_);
  WinTerminate(hab_);
  platform::pm::ClearResources();
  platform::pm::test::SetIdleHook(nullptr);
  Log().clear();
  platform::clock::UseSystem();
}

HWND PmTest::TopWindow(LONG x, LONG y, LONG cx, LONG cy, ULONG style) {
  return WinCreateWindow(HWND_DESKTOP, "Recorder", "", WS_VISIBLE | style, x, y, cx, cy, NULLHANDLE,
                         HWND_TOP, 1, nullptr, nullptr);
}

}  // namespace pmtest
