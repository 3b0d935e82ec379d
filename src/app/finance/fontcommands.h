// The font commands of the pop-up menus: 402 (list text of the accounts list or register),
// 601 (accounts heading) and 611 (accounts type tabs). Each opens the standard font dialog;
// only OK changes the fonts, which reach cvlft.dat when the window is destroyed.
#pragma once

#include "mainwindowdata.h"

void FontCommand(HWND hwnd, MAINWINDOWDATA* pmwd, USHORT usCommand);
