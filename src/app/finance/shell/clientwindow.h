// The main window's client: class "My_Window", one window procedure for every view. It asks
// the view shown first (view.h) and does what is common to all views itself: the boards, the
// general sizing and scrolling, the pop-up menus, the fonts and the shell's own commands.
#pragma once

#include "mainwindowdata.h"
#include "modelcommands.h"
#include "pmwin.h"

#include "appmessages.h"
#include "commandids.h"

namespace finance {

#define MAIN_CLASS "My_Window"

MRESULT ClientWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The pop-up menu window the last right click opened (0 when none is alive).
HWND PopupMenuWindow();

}  // namespace finance
