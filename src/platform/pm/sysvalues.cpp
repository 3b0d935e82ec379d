// System values: the sizes and times the window system works with.
#include "look.h"
#include "pmwin.h"
#include "winstate.h"

using namespace platform::pm::detail;

namespace {
constexpr LONG kScrollBarSize = 16;
constexpr LONG kDoubleClickTime = 500;
constexpr LONG kDoubleClickDistance = 4;
}  // namespace

// Width and height come from the desktop window at the time of the call, while the times and
// distances are fixed. An unknown index gives 0, which a caller cannot tell from a real zero.
LONG WinQuerySysValue(HWND, LONG iSysValue) {
  State& s = S();
  switch (iSysValue) {
    case SV_CXSCREEN:
      return s.desktop.cx;
    case SV_CYSCREEN:
      return s.desktop.cy;
    case SV_CXVSCROLL:
    case SV_CYHSCROLL:
    case SV_CYVSCROLLARROW:
    case SV_CXHSCROLLARROW:
      return kScrollBarSize;
    case SV_DBLCLKTIME:
      return kDoubleClickTime;
    case SV_CXDBLCLK:
    case SV_CYDBLCLK:
    case SV_CXMOTIONSTART:
    case SV_CYMOTIONSTART:
      return kDoubleClickDistance;
    case SV_CXSIZEBORDER:
    case SV_CYSIZEBORDER:
      // Taken from BorderWidth so that callers measuring a sizable frame get the same width as the
      // shared look code.
      return platform::pm::BorderWidth(FCF_SIZEBORDER);
    case SV_CXBORDER:
    case SV_CYBORDER:
      return 1;
    case SV_CYTITLEBAR:
      return TitleBarHeight();
    case SV_CYMENU:
      return MenuBarHeight();
    default:
      return 0;
  }
}
