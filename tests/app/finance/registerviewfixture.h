// SCREEN_REGISTER in the running program: its pels for helpers outside the fixture, and the
// range of its scroll bar.
#pragma once

#include <gtest/gtest.h>

#include "globals.h"
#include "mainwindowdata.h"
#include "pmctl.h"
#include "pmwin.h"
#include "registerfixture.h"

class RegisterView_ : public RegisterFixture {
 public:
  static uint32_t Pel(LONG x, LONG y) { return ClientPel(x, y); }
};

inline LONG RangeLast() {
  LONG first = -1, last = -1;
  WinSendMsg(MainWindowData->Register.hwndScroll, SBM_QUERYRANGE32, MPFROMP(&first),
             MPFROMP(&last));
  EXPECT_EQ(first, 0);
  return last;
}
