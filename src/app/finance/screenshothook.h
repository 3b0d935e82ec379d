// A hook for the test that runs a real edition on a display server: when the environment
// variable CVL_SCREENSHOT names a file, the program opens the About dialog once the main
// window is up, writes the composed desktop to that file as PNG while the dialog shows,
// closes the dialog with its button and ends. When CVL_SCREENSHOT_EVERY names a file instead,
// the program runs as usual and writes the composed desktop to that file four times a second
// (for tests that drive it with real input). Without either variable nothing happens.
#pragma once

#include "pmwin.h"

void StartScreenshotHook(HWND hwndClient);
