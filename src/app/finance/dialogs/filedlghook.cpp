/*
 * Adds a context menu to the directory list of a standard file dialog by subclassing that list as
 * the dialog starts. The list's former procedure is kept in one variable for the whole program,
 * and messages not stopped here are passed on to it.
 */
#include "filedlghook.h"

#include "dosprocess.h"
#include "commandids.h"
#include "pmstddlg.h"
#include "popupmenu.h"
#include "resources.h"

namespace finance {

namespace {
PFNWP pfnDirectoryLBWndProc = nullptr;
HWND hwndDirectoryMenu = NULLHANDLE;
}

MRESULT FileSubclassWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_INITDLG) {
    HWND hwndList = WinWindowFromID(hwnd, DID_DIRECTORY_LB);
    if (hwndList != NULLHANDLE) {
      PFNWP previous = WinSubclassWindow(hwndList, FileSubclassDirectoryWndProc);
      // A failed call returns null; the procedure saved earlier is then kept.
      if (previous != nullptr) pfnDirectoryLBWndProc = previous;
    }
  }
  return WinDefFileDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT FileSubclassDirectoryWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_BUTTON2CLICK) {
    DosBeep(440, 100);
    // The SHORT casts keep the sign of coordinates that lie outside the window.
    const POINTL pt{SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1))};
    ShowPopupMenu(hwnd, &hwndDirectoryMenu, IDM_POPUP_FILEDLG_DIR, pt, IDC_DIR_VIEW);
  } else if (msg == WM_COMMAND) {
    // The menu's items (302-309) do nothing; passed on, they would end the file dialog.
    const USHORT id = SHORT1FROMMP(mp1);
    if (id >= IDC_DIR_VIEW && id <= IDC_DIR_PROPERTIES) return 0;
  }
  if (pfnDirectoryLBWndProc != nullptr) return pfnDirectoryLBWndProc(hwnd, msg, mp1, mp2);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

PFNWP DirectoryListProc() { return pfnDirectoryLBWndProc; }

void SetDirectoryListProc(PFNWP pfn) { pfnDirectoryLBWndProc = pfn; }

}  // namespace finance
