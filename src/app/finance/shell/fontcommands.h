// The font commands of the pop-up menus. Each opens the standard font dialog; only OK changes
// the fonts, which reach cvlft.dat when the window is destroyed.
#pragma once

#include "mainwindowdata.h"

namespace finance {

// Command 402 of a list view (SCREEN_ACCOUNTS, SCREEN_REGISTER): the list's text font, asked
// for red on white, stored in *pfat and *psf; then the layout is redone (WM_SIZE posted) and
// rclList repainted without the child windows.
void ListFontCommand(HWND hwnd, MAINWINDOWDATA* pmwd, FATTRS* pfat, SIZEF* psf,
                     const RECTL& rclList);

// Commands 601 (the accounts heading, black on white) and 611 (the accounts type tabs, black
// on green). Other ids do nothing.
void FontCommand(HWND hwnd, MAINWINDOWDATA* pmwd, USHORT usCommand);

}  // namespace finance
