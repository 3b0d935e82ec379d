/*
 * Places a standard dialog's frame before creation, then, once the modal run ends, settles the
 * answer in *lReturn, which a cancel may already have written.
 */
#include "stddialog.h"

#include <algorithm>

namespace platform::pm::controls {

platform::pm::DialogTemplate StdDialogFrame(const std::string& title, LONG cx, LONG cy,
                                            bool centre, LONG x, LONG y) {
  platform::pm::DialogTemplate t;
  t.title = title.c_str();
  t.cx = cx;
  t.cy = cy;
  if (centre || (x == 0 && y == 0)) {
    LONG sw = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    LONG sh = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    // A dialog larger than the desktop starts at 0: 700 wide on 640 gives -30, raised to 0, so its
    // left edge stays visible.
    t.x = std::max<LONG>(0, (sw - cx) / 2);
    t.y = std::max<LONG>(0, (sh - cy) / 2);
  } else {
    t.x = x;
    t.y = y;
  }
  t.frameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
  t.style = FS_DLGBORDER;
  return t;
}

void CancelStdDialog(HWND dlg, LONG* lReturn) {
  *lReturn = DID_CANCEL;
  WinDismissDlg(dlg, DID_CANCEL);
}

void RunStdDialog(HWND dlg, LONG* lReturn) {
  ULONG result = WinProcessDlg(dlg);
  if (*lReturn == 0) *lReturn = result == DID_ERROR ? DID_CANCEL : static_cast<LONG>(result);
  WinDestroyWindow(dlg);
}

}  // namespace platform::pm::controls
