// The About dialog (260): the program's name, its version line and "~Ok".
#pragma once

#include "pmwin.h"

namespace finance {

// Sets the version line at WM_INITDLG; only the button "~Ok" (id 1) ends the dialog, with 1.
MRESULT AboutDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace finance
