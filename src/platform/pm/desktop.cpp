// The desktop window: the background every frame stands on.
#include "../gpi/windraw.h"
#include "pmwin.h"
#include "winstate.h"

namespace platform::pm::detail {

namespace {
constexpr LONG kDesktopColour = 0x3A6EA5;
}  // namespace

MRESULT DesktopProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_PAINT) {
    RECTL r;
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &r);
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    WinFillRect(hps, &r, kDesktopColour);
    WinEndPaint(hps);
    return nullptr;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace platform::pm::detail
