// System values, alarms, the string table and the window list.
#include <algorithm>
#include <cstring>

#include "../gpi/windraw.h"
#include "pmresources.h"
#include "pmwin.h"
#include "winstate.h"

using namespace platform::pm::detail;

namespace {
constexpr LONG kScrollBarSize = 16;
constexpr LONG kDoubleClickTime = 500;
constexpr LONG kDoubleClickDistance = 4;
constexpr LONG kSizeBorder = 4;
}  // namespace

// The screen size is read from the desktop window at the time of the call, so callers should ask
// again instead of keeping it. An unknown index answers 0.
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
      return kSizeBorder;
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

// A type above WA_ERROR is refused before it is recorded. An accepted one is recorded first,
// whether or not a tone can then be heard.
BOOL WinAlarm(HWND, ULONG rgfType) {
  if (rgfType > WA_ERROR) return FALSE;
  S().records.alarms.push_back(rgfType);
  AlarmTone(rgfType);
  return TRUE;
}

// The result counts the copied characters without the terminator: "Hello" with cchMax 3 gives "He"
// and 2. A missing string leaves the buffer empty and returns 0.
LONG WinLoadString(HAB, HMODULE, ULONG idString, LONG cchMax, PSZ pchBuffer) {
  if (pchBuffer == nullptr || cchMax <= 0) return 0;
  pchBuffer[0] = '\0';
  const std::string* text = platform::pm::FindString(idString);
  if (text == nullptr) return 0;
  size_t n = std::min<size_t>(text->size(), static_cast<size_t>(cchMax - 1));
  std::memcpy(pchBuffer, text->data(), n);
  pchBuffer[n] = '\0';
  return static_cast<LONG>(n);
}

// The entry holds its own copy of the caller's data, with the title's last byte set to zero so
// that later readers find an end.
HSWITCH WinAddSwitchEntry(const SWCNTRL* pswctl) {
  State& s = S();
  if (pswctl == nullptr || !s.initialized) return NULLHANDLE;
  SwitchEntry e;
  e.handle = s.nextSwitch++;
  e.data = *pswctl;
  e.data.szSwtitle[sizeof e.data.szSwtitle - 1] = '\0';
  s.switchList.push_back(e);
  return e.handle;
}

// Success is 0 and an unknown handle gives 1, so the result must not be tested like a BOOL.
ULONG WinRemoveSwitchEntry(HSWITCH hsw) {
  auto& l = S().switchList;
  auto it = std::find_if(l.begin(), l.end(), [&](const SwitchEntry& e) { return e.handle == hsw; });
  if (it == l.end()) return 1;
  l.erase(it);
  return 0;
}

namespace platform::pm::detail {

constexpr LONG kDesktopColour = 0x3A6EA5;

// Handles painting itself and leaves the other messages to the default procedure.
MRESULT DesktopProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_PAINT) {
    RECTL r;
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &r);
    // Switches the presentation space to RGB colours; without it the fill colour below would be
    // taken as a colour index.
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    WinFillRect(hps, &r, kDesktopColour);
    WinEndPaint(hps);
    return nullptr;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace platform::pm::detail
