#include "ctlfixture.h"

#include <deque>

#include "display.h"

namespace ctltest {

namespace {
std::deque<std::function<void()>> g_steps;

MRESULT OwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_PAINT && msg != WM_MOUSEMOVE) Log().push_back({hwnd, msg, mp1, mp2});
  if (msg == WM_PAINT) {
    RECTL r;
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &r);
    WinEndPaint(hps);
    return nullptr;
  }
  if (msg == WM_CHAR || msg == WM_CONTROL || msg == WM_COMMAND) return MRFROMLONG(TRUE);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
}  // namespace

std::vector<Seen>& Log() {
  static std::vector<Seen> log;
  return log;
}

std::vector<USHORT> Notifications(USHORT id) {
  std::vector<USHORT> out;
  for (const auto& s : Log())
    if (s.msg == WM_CONTROL && SHORT1FROMMP(s.mp1) == id) out.push_back(SHORT2FROMMP(s.mp1));
  return out;
}

std::vector<USHORT> Commands() {
  std::vector<USHORT> out;
  for (const auto& s : Log())
    if (s.msg == WM_COMMAND) out.push_back(SHORT1FROMMP(s.mp1));
  return out;
}

void Script(std::vector<std::function<void()>> steps) {
  g_steps.assign(steps.begin(), steps.end());
  platform::pm::test::SetIdleHook([] {
    if (g_steps.empty()) return false;
    auto step = std::move(g_steps.front());
    g_steps.pop_front();
    step();
    return true;
  });
}

void CtlTest::SetUp() {
  platform::clock::SetFixed(2024, 5, 6, 10, 0, 0);
  platform::pm::test::UseHeadless(800, 600);
  hab_ = WinInitialize(0);
  ASSERT_NE(hab_, NULLHANDLE);
  hmq_ = WinCreateMsgQueue(hab_, 0);
  ASSERT_TRUE(RegisterControlClasses(hab_));
  ASSERT_TRUE(WinRegisterClass(hab_, "CtlOwner", OwnerProc, 0, 16));
  owner_ = WinCreateWindow(HWND_DESKTOP, "CtlOwner", "", WS_VISIBLE, 0, 0, 800, 600, NULLHANDLE,
                           HWND_TOP, 1, nullptr, nullptr);
  ASSERT_NE(owner_, NULLHANDLE);
  Pump();
  Log().clear();
  platform::pm::test::ClearDialogRecords();
  platform::pm::test::ClearRecords();
}

void CtlTest::TearDown() {
  platform::pm::test::SetIdleHook(nullptr);
  g_steps.clear();
  WinDestroyMsgQueue(hmq_);
  WinTerminate(hab_);
  platform::pm::ClearResources();
  platform::pm::test::ClearDialogRecords();
  Log().clear();
  platform::clock::UseSystem();
}

HWND CtlTest::Make(PCSZ cls, const char* text, ULONG style, LONG x, LONG y, LONG cx, LONG cy,
                   USHORT id) {
  HWND h = WinCreateWindow(owner_, cls, text, style, x, y, cx, cy, owner_, HWND_TOP, id, nullptr,
                           nullptr);
  EXPECT_NE(h, NULLHANDLE);
  return h;
}

void CtlTest::ClickAt(HWND hwnd, LONG x, LONG y, bool twice) {
  POINTL p{x, y};
  WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
  platform::pm::test::MouseMove(p.x, p.y);
  platform::pm::test::Click(1, p.x, p.y);
  if (twice) platform::pm::test::Click(1, p.x, p.y);
  Pump();
}

void CtlTest::Key(int key, unsigned mods, const std::string& text) {
  platform::pm::test::Press(key, mods, text);
  Pump();
}

void CtlTest::Type(const std::string& text) {
  platform::pm::test::Type(text);
  Pump();
}

std::string CtlTest::TextOf(HWND hwnd) {
  char buf[512];
  WinQueryWindowText(hwnd, sizeof buf, buf);
  return buf;
}

}  // namespace ctltest
