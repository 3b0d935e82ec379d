/*
 * Gives each test its own 640 by 480 headless desktop with the class "Recorder", from which
 * TopWindow creates windows, clears the recorded DOS calls and closes the desktop afterwards.
 */
#include "pmfixture.h"

#include "dostest.h"
#include "headlessdesktop.h"

namespace pmtest {

void PmTest::SetUp() {
  ASSERT_TRUE(wintest::OpenHeadlessDesktop(640, 480, &hab_, &hmq_));
  ASSERT_TRUE(wintest::RegisterRecorder(hab_, "Recorder"));
  platform::dos::test::ClearRecords();
}

void PmTest::TearDown() {
  wintest::CloseHeadlessDesktop(hab_, hmq_);
}

HWND PmTest::TopWindow(LONG x, LONG y, LONG cx, LONG cy, ULONG style) {
  return WinCreateWindow(HWND_DESKTOP, "Recorder", "", WS_VISIBLE | style, x, y, cx, cy, NULLHANDLE,
                         HWND_TOP, 1, nullptr, nullptr);
}

}  // namespace pmtest
