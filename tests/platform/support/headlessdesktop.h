// Opening and closing the window system on a headless desktop for a test, with the clock
// held still (2024-05-06 10:00:00) so that timers run only as the test moves it on.
#pragma once

#include "pmwin.h"

namespace wintest {

// False (with nothing opened) when the window system or its queue could not start.
bool OpenHeadlessDesktop(LONG cx, LONG cy, HAB* hab, HMQ* hmq);
// Ends the queue and the window system, forgets the resources, the idle hook and the
// recorder's state, and gives the clock back to the system.
void CloseHeadlessDesktop(HAB hab, HMQ hmq);

}  // namespace wintest
