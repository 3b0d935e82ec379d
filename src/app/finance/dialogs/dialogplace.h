// Where the program's dialogs stand on the desktop.
#pragma once

#include "pmwin.h"

namespace finance {

// Moves the dialog frame hwnd so that it is centred over the window hwndOver (HWND_DESKTOP:
// the middle of the desktop), then into the desktop where it would stand past an edge; a
// dialog larger than the desktop keeps its top left corner on it.
void CentreDialog(HWND hwnd, HWND hwndOver = HWND_DESKTOP);

}  // namespace finance
