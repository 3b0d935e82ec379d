// The program's own window messages. The splash client and the main client are different
// windows, so the splash's start message and the main window's slide step may share a value.
#pragma once

#include "pmwin.h"

// Splash client: mp1 holds the display time in ms; starts the splash's timer.
#define WM_SPLASH_START (WM_USER + 1)

// Main client: one step of the slide that carries the accounts panel down out of the window
// before a register opens. Every paint of the sliding panel posts the next one.
#define WM_SLIDE_OPEN_STEP (WM_USER + 1)
// Main client: the mirror step when a register closes and the accounts panel comes back.
#define WM_SLIDE_CLOSE_STEP (WM_USER + 2)
// Main client: posted by WM_CREATE; loads the fonts, builds the boards and loads the bitmaps
// once the frame is shown.
#define WM_MAIN_INIT (WM_USER + 4)

// Timers of the main client: the accounts panel's slide steps and its growing drop shadow.
#define TID_ACCOUNTS_SLIDE 0x0101
#define TID_ACCOUNTS_SHADOW 0x0102
