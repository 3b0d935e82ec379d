/*
 * Fills in the version text and centres the About dialog when it opens, then waits for the Ok
 * command to dismiss it.
 */
#include "aboutdlg.h"

#include "pmdlg.h"
#include "resources.h"
#include "version.h"

namespace finance {

MRESULT AboutDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG: {
      WinSetDlgItemText(hwnd, IDT_ABOUT_VERSION, VersionText().c_str());
      // In the middle of the desktop.
      SWP swp{};
      WinQueryWindowPos(hwnd, &swp);
      const LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
      const LONG cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
      // With SWP_MOVE alone the zero sizes are ignored. A dialog 400 wide on a 1024 desktop starts
      // at x 312.
      WinSetWindowPos(hwnd, HWND_TOP, (cx - swp.cx) / 2, (cy - swp.cy) / 2, 0, 0, SWP_MOVE);
      return 0;
    }
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == DID_OK) WinDismissDlg(hwnd, 1);
      // Other commands stop here, because WinDefDlgProc would dismiss the dialog on them.
      return 0;
    default:
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace finance
