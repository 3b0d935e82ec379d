#include "dialogplace.h"

#include <algorithm>

namespace finance {

void CentreDialog(HWND hwnd, HWND hwndOver) {
  SWP dlg{};
  if (!WinQueryWindowPos(hwnd, &dlg)) return;
  const LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  const LONG cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  // The area to centre over, in desktop coordinates.
  LONG left = 0, bottom = 0, width = cx, height = cy;
  RECTL r{};
  if (hwndOver != HWND_DESKTOP && hwndOver != NULLHANDLE && WinQueryWindowRect(hwndOver, &r)) {
    POINTL corner{0, 0};
    WinMapWindowPoints(hwndOver, HWND_DESKTOP, &corner, 1);
    left = corner.x;
    bottom = corner.y;
    width = r.xRight - r.xLeft;
    height = r.yTop - r.yBottom;
  }
  const LONG x = std::max<LONG>(0, std::min(left + (width - dlg.cx) / 2, cx - dlg.cx));
  // Taller than the desktop, its title bar stays on it.
  const LONG y = std::min(std::max<LONG>(0, bottom + (height - dlg.cy) / 2), cy - dlg.cy);
  WinSetWindowPos(hwnd, NULLHANDLE, x, y, 0, 0, SWP_MOVE);
}

}  // namespace finance
