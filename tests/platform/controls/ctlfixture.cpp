/*
 * Gives each test an 800 by 600 headless desktop covered by one recording owner window, and closes
 * the desktop again afterwards. Make creates controls as children of that owner, so their
 * notifications land in its log. The input helpers pump the queue before they return, so a test
 * can look at Log() or TextOf() straight after a key or click.
 */
#include "ctlfixture.h"

#include "display.h"
#include "headlessdesktop.h"

namespace ctltest {

void CtlTest::SetUp() {
  ASSERT_TRUE(wintest::OpenHeadlessDesktop(800, 600, &hab_, &hmq_));
  ASSERT_TRUE(RegisterControlClasses(hab_));
  wintest::LeaveOut({WM_PAINT, WM_MOUSEMOVE});
  wintest::AnswerTrue({WM_CHAR, WM_CONTROL, WM_COMMAND});
  ASSERT_TRUE(wintest::RegisterRecorder(hab_, "CtlOwner"));
  owner_ = WinCreateWindow(HWND_DESKTOP, "CtlOwner", "", WS_VISIBLE, 0, 0, 800, 600, NULLHANDLE,
                           HWND_TOP, 1, nullptr, nullptr);
  ASSERT_NE(owner_, NULLHANDLE);
  // Creating the owner produces messages of its own; they are drained and dropped so that Log()
  // starts empty for the test.
  Pump();
  Log().clear();
  platform::pm::test::ClearDialogRecords();
}

void CtlTest::TearDown() {
  wintest::CloseHeadlessDesktop(hab_, hmq_);
  platform::pm::test::ClearDialogRecords();
}

HWND CtlTest::Make(PCSZ cls, const char* text, ULONG style, LONG x, LONG y, LONG cx, LONG cy,
                   USHORT id) {
  HWND h = WinCreateWindow(owner_, cls, text, style, x, y, cx, cy, owner_, HWND_TOP, id, nullptr,
                           nullptr);
  EXPECT_NE(h, NULLHANDLE);
  return h;
}

void CtlTest::ClickAt(HWND hwnd, LONG x, LONG y, bool twice) {
  // Callers pass window coordinates, but injected mouse input is in desktop coordinates.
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
  // Longer texts come back cut to 511 characters.
  char buf[512];
  WinQueryWindowText(hwnd, sizeof buf, buf);
  return buf;
}

}  // namespace ctltest
