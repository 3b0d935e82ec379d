// A hook for the tests that run the program on a display server (linked only into the test
// build of hookedmain.cpp, never into the shipped editions): when the environment
// variable CVL_SCREENSHOT names a file, the program opens the About dialog once the main
// window is up, writes the composed desktop to that file as PNG while the dialog shows,
// closes the dialog with its button and ends. Without the variable nothing happens.
//
// With CVL_SCREENSHOT_TRIGGER naming a file as well, the program runs on as usual instead:
// whenever that file exists, the desktop is written (to the path the file holds, or else to
// CVL_SCREENSHOT) and the file is removed. The check runs on a timer, which comes only when no
// input, posted message or paint is waiting, so the picture shows what the input sent before
// the trigger file appeared has done. A test driving the program with real input uses it to
// wait for the program and to keep a picture of a chosen moment.
#pragma once

#include "pmwin.h"

namespace finance {

void StartScreenshotHook(HWND hwndClient);

}  // namespace finance
