// A headless desktop for window-system tests, and a window class that records what it gets.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "dosclock.h"
#include "pmresources.h"
#include "pmtest.h"
#include "pmwin.h"

namespace pmtest {

struct Seen {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
};

// Messages the "Recorder" class received, in order (WM_PAINT and WM_MOUSEMOVE included).
std::vector<Seen>& Log();
// Extra handling for the Recorder class (runs after the message is logged); answer true
// when handled, with *result set.
using Hook = std::function<bool(HWND, ULONG, MPARAM, MPARAM, MRESULT*)>;
void SetHook(Hook hook);

MRESULT RecorderProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Only the messages in `which`, in order.
std::vector<ULONG> Messages(const std::vector<ULONG>& which, HWND hwnd = NULLHANDLE);

class PmTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A top-level recorder window at (x, y) of size cx x cy, visible.
  HWND TopWindow(LONG x, LONG y, LONG cx, LONG cy, ULONG style = 0);
  bool Pump() { return platform::pm::test::PumpUntilIdle(); }

  HAB hab_ = NULLHANDLE;
  HMQ hmq_ = NULLHANDLE;
};

}  // namespace pmtest
