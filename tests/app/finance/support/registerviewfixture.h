// SCREEN_REGISTER in the running program: its pels for helpers outside the fixture, and the
// range of its scroll bar.
#pragma once

#include <gtest/gtest.h>

#include "globals.h"
#include "mainwindowdata.h"
#include "pmctl.h"
#include "pmtest.h"
#include "pmwin.h"
#include "registerfixture.h"

namespace finance {

class RegisterView_ : public RegisterFixture {
 public:
  static uint32_t Pel(LONG x, LONG y) { return ClientPel(x, y); }
  // Drags with mouse button 1 from client point `from` to client point `to`.
  static void Drag(POINTL from, POINTL to) {
    const POINTL d = ToDesktop(from.x, from.y), m = ToDesktop(to.x, to.y);
    platform::pm::test::MouseDown(1, d.x, d.y);
    platform::pm::test::MouseMove(m.x, m.y);
    platform::pm::test::MouseUp(1, m.x, m.y);
  }
};

inline LONG RangeLast() {
  LONG first = -1, last = -1;
  WinSendMsg(MainWindowData->Register.hwndScroll, SBM_QUERYRANGE32, MPFROMP(&first),
             MPFROMP(&last));
  EXPECT_EQ(first, 0);
  return last;
}

}  // namespace finance
