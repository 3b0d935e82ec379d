/*
 * Starts the window system on a headless screen under a fixed clock and shuts it down again,
 * clearing recorded state at both ends so that one test cannot affect the next.
 */
#include "headlessdesktop.h"

#include "dosclock.h"
#include "msgrecorder.h"
#include "pmresources.h"
#include "pmtest.h"

namespace wintest {

bool OpenHeadlessDesktop(LONG cx, LONG cy, HAB* hab, HMQ* hmq) {
  platform::clock::SetFixed(2024, 5, 6, 10, 0, 0);
  platform::pm::test::UseHeadless(cx, cy);
  *hab = WinInitialize(0);
  *hmq = *hab != NULLHANDLE ? WinCreateMsgQueue(*hab, 0) : NULLHANDLE;
  Reset();
  platform::pm::test::ClearRecords();
  return *hmq != NULLHANDLE;
}

void CloseHeadlessDesktop(HAB hab, HMQ hmq) {
  Reset();
  // Removed before the queue goes.
  platform::pm::test::SetIdleHook(nullptr);
  WinDestroyMsgQueue(hmq);
  WinTerminate(hab);
  platform::pm::ClearResources();
  platform::clock::UseSystem();
}

}  // namespace wintest
