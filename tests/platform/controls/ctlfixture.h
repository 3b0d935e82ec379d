// A headless desktop with the control classes, and an owner window that records what its
// controls tell it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ctltest.h"
#include "dosclock.h"
#include "pmctl.h"
#include "pmdlg.h"
#include "pmresources.h"
#include "pmtest.h"
#include "pmwin.h"

namespace ctltest {

struct Seen {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
};

// Messages the "CtlOwner" class received (WM_PAINT and mouse movement left out).
std::vector<Seen>& Log();
// WM_CONTROL notification codes from control `id`, in order.
std::vector<USHORT> Notifications(USHORT id);
// WM_COMMAND ids, in order.
std::vector<USHORT> Commands();

// Steps of input that the idle hook feeds, one per empty queue, while a modal loop runs.
void Script(std::vector<std::function<void()>> steps);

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
