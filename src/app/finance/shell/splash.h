// The splash window: a borderless green panel with the product's name and version in
// embossed text, shown before the main window for the profile's logo time.
#pragma once

#include "appmessages.h"
#include "gpi.h"
#include "pmwin.h"

namespace finance {

#define SPLASH_CLASS "Splash_Screen"

// The splash client's own presentation space while it exists, else 0.
HPS SplashPS();

// The splash client's window procedure. The timer, or any key (press or release), closes
// the splash: its presentation space goes and WM_QUIT ends the splash's message loop. A
// second close request (timer and key together) is ignored. Clicks do nothing.
MRESULT SplashWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The character box for pszText in the font selected in hps: `box` when the text fits lRoom
// pels at that size, else the largest box of the same proportions at which it fits (one pel
// wide at the least). Leaves the box returned selected.
SIZEF FitCharBox(HPS hps, const char* pszText, LONG lRoom, SIZEF box);

// The interval the splash's display timer was last started with, 0 when none was started
// since the last splash was created (or since the tests forgot it: splashtesting.h).
ULONG SplashTimerInterval();

}  // namespace finance
