// A headless desktop with the control classes, and an owner window that records what its
// controls tell it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ctltest.h"
#include "dosclock.h"
#include "msgrecorder.h"
#include "pmctl.h"
#include "pmdlg.h"
#include "pmresources.h"
#include "pmtest.h"
#include "pmwin.h"

namespace ctltest {

// The owner "CtlOwner" records what its controls tell it (WM_PAINT and mouse movement left
// out) and answers WM_CHAR, WM_CONTROL and WM_COMMAND itself.
using wintest::Commands;
using wintest::Log;
using wintest::Notifications;
using wintest::Script;
using wintest::Seen;

class CtlTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A control that is a child of and owned by owner_.
  HWND Make(PCSZ cls, const char* text, ULONG style, LONG x, LONG y, LONG cx, LONG cy, USHORT id);
  // Button 1 click (or double click) at (x, y) of the window, then the queue pumped.
  void ClickAt(HWND hwnd, LONG x, LONG y, bool twice = false);
  void Key(int key, unsigned mods = 0, const std::string& text = "");
  void Type(const std::string& text);
  bool Pump() { return platform::pm::test::PumpUntilIdle(); }
  std::string TextOf(HWND hwnd);

  HAB hab_ = NULLHANDLE;
  HMQ hmq_ = NULLHANDLE;
  HWND owner_ = NULLHANDLE;
};

}  // namespace ctltest
