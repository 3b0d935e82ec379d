// Showing one of the program's pop-up menus at the pointer.
#pragma once

#include "pmwin.h"

namespace finance {

// Destroys the menu *phwndMenu still holds from an earlier click, loads menu idMenu owned by
// hwnd into *phwndMenu and pops it up at pt (hwnd's coordinates) on its item idDefault, kept on
// the screen and operable with mouse button 1 and the keyboard. *phwndMenu is 0 when the menu
// cannot be loaded.
void ShowPopupMenu(HWND hwnd, HWND* phwndMenu, ULONG idMenu, POINTL pt, ULONG idDefault);

}  // namespace finance
