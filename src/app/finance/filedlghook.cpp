/*
 * Adds a right-click menu to the directory list of the standard file dialog. The dialog procedure
 * subclasses the list during WM_INITDLG and keeps the list's former procedure in a global, to
 * which the list's new procedure hands on what it does not swallow.
 */
#include "filedlghook.h"

#include "dosprocess.h"
#include "pmstddlg.h"

PFNWP pfnDirectoryLBWndProc = nullptr;

namespace {
HWND hwndDirectoryMenu = NULLHANDLE;
}

MRESULT FileSubclassWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) {
    HWND hwndList = WinWindowFromID(hwnd, DID_DIRECTORY_LB);
    if (hwndList != NULLHANDLE) {
      PFNWP previous = WinSubclassWindow(hwndList, FileSubclassDirectoryWndProc);
      if (previous != nullptr) pfnDirectoryLBWndProc = previous;
    }
  }
  return WinDefFileDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT FileSubclassDirectoryWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_BUTTON2CLICK) {
    DosBeep(440, 100);
    // The last menu is destroyed before another is loaded, so they do not pile up; WinIsWindow
    // covers a handle whose window has already gone.
    if (hwndDirectoryMenu != NULLHANDLE && WinIsWindow(0, hwndDirectoryMenu))
      WinDestroyWindow(hwndDirectoryMenu);
    hwndDirectoryMenu = WinLoadMenu(hwnd, 0, 300);
    if (hwndDirectoryMenu != NULLHANDLE)
      WinPopupMenu(hwnd, hwnd, hwndDirectoryMenu, SHORT(SHORT1FROMMP(mp1)),
                   SHORT(SHORT2FROMMP(mp1)), 301,
                   PU_POSITIONONITEM | PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 |
                       PU_KEYBOARD);
  } else if (msg == WM_COMMAND) {
    // The menu's items (302-309) do nothing; passed on, they would end the file dialog.
    const USHORT id = SHORT1FROMMP(mp1);
    if (id >= 301 && id <= 309) return 0;
  }
  // A right click also comes through here after the menu is shown.
  if (pfnDirectoryLBWndProc != nullptr) return pfnDirectoryLBWndProc(hwnd, msg, mp1, mp2);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
