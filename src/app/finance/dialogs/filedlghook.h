// The hook of every standard file dialog the program opens: the dialog's directory list gets
// a context menu (300) that only beeps and shows; none of its items does anything.
#pragma once

#include "pmwin.h"

namespace finance {

// The directory list's procedure before FileSubclassWndProc subclassed it (nullptr: none);
// FileSubclassDirectoryWndProc passes what it does not take on to it.
PFNWP DirectoryListProc();
void SetDirectoryListProc(PFNWP pfn);

// Set as FILEDLG.pfnDlgProc. At WM_INITDLG subclasses the directory list (control 264) with
// FileSubclassDirectoryWndProc; every message then goes to WinDefFileDlgProc.
MRESULT FileSubclassWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// On a right click: a 440 Hz beep of 100 ms and menu 300 at the pointer (default item 301);
// the click then goes on to the saved procedure. The menu's commands stop here.
MRESULT FileSubclassDirectoryWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace finance
