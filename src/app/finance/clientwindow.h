// The main window's client: class "My_Window", one window procedure for every view.
#pragma once

#include "mainwindowdata.h"
#include "pmwin.h"

#define MAIN_CLASS "My_Window"
#define WM_MAIN_INIT (WM_USER + 4)  // posted by WM_CREATE: fonts, boards, bitmaps

// Ids of the list scroll bars that WM_VSCROLL serves.
#define ID_SCROLL_ACCOUNTS 150
#define ID_SCROLL_REGISTER 151
#define ID_SCROLL_CATEGORIES 194
#define ID_SCROLL_OFX 195

MRESULT ClientWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The pop-up menu window the last right click opened (0 when none is alive).
extern HWND hwndPopupMenu;
