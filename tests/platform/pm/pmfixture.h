// A headless desktop for window-system tests, with the recording window class "Recorder".
#pragma once

#include <gtest/gtest.h>

#include "dosclock.h"
#include "msgrecorder.h"
#include "pmresources.h"
#include "pmtest.h"
#include "pmwin.h"

namespace pmtest {

// The recording window class "Recorder" (WM_PAINT and WM_MOUSEMOVE included in its log).
using wintest::Hook;
using wintest::Log;
using wintest::Messages;
using wintest::RecorderProc;
using wintest::Seen;
using wintest::SetHook;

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
