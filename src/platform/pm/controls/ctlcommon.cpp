/*
 * Gives the controls their shared means of talking to the owner, reading window data and drawing.
 * Painting starts with a Paint object, which readies the presentation space that the drawing
 * helpers then use, and ends when that object goes out of scope. Rectangles exclude their right
 * and top edges.
 */
#include "ctlcommon.h"

#include <algorithm>

#include "look.h"

namespace platform::pm::controls {

// Sent, not posted: the owner's code runs before this returns, so callers must look up their state
// again. Without data the control's own handle is passed.
MRESULT Notify(HWND hwnd, USHORT code, MPARAM data) {
  HWND owner = WinQueryWindow(hwnd, QW_OWNER);
  if (owner == NULLHANDLE) return nullptr;
  return WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(ControlId(hwnd), code),
                    data != nullptr ? data : MPFROMHWND(hwnd));
}

USHORT ControlId(HWND hwnd) { return WinQueryWindowUShort(hwnd, QWS_ID); }
ULONG Style(HWND hwnd) { return WinQueryWindowULong(hwnd, QWL_STYLE); }

std::string WindowText(HWND hwnd) {
  LONG n = WinQueryWindowTextLength(hwnd);
  // One extra byte holds the terminator, and the string is then cut to the length really copied.
  std::string s(static_cast<size_t>(n) + 1, '\0');
  LONG got = WinQueryWindowText(hwnd, n + 1, s.data());
  s.resize(static_cast<size_t>(std::max<LONG>(got, 0)));
  return s;
}

// The null test matters because a null handle would otherwise match when no window has the focus.
bool HasFocus(HWND hwnd) { return hwnd != NULLHANDLE && WinQueryFocus(HWND_DESKTOP) == hwnd; }

bool IsOwnerKey(MPARAM mp1, MPARAM mp2) {
  USHORT fs = SHORT1FROMMP(mp1);
  // Releases go to the owner whichever key they belong to.
  if (fs & KC_KEYUP) return true;
  USHORT ch = SHORT1FROMMP(mp2), vk = SHORT2FROMMP(mp2);
  if (fs & KC_VIRTUALKEY) {
    switch (vk) {
      case VK_TAB:
      case VK_BACKTAB:
      case VK_ESC:
      case VK_NEWLINE:
      case VK_ENTER:
        return true;
      default:
        break;
    }
  }
  return (fs & KC_CHAR) && (ch == '\t' || ch == '\r' || ch == 0x1B);
}

MRESULT ToOwner(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  HWND owner = WinQueryWindow(hwnd, QW_OWNER);
  if (owner == NULLHANDLE) return MRFROMLONG(FALSE);
  return WinSendMsg(owner, WM_CHAR, mp1, mp2);
}

Paint::Paint(HWND hwnd) {
  RECTL upd;
  hps_ = WinBeginPaint(hwnd, NULLHANDLE, &upd);
  // Switches to RGB mode before any drawing, as the colours are given as RGB values.
  GpiCreateLogColorTable(hps_, 0, LCOLF_RGB, 0, 0, nullptr);
  ApplyFont(hps_, hwnd);
  WinQueryWindowRect(hwnd, &rect_);
}

Paint::~Paint() { WinEndPaint(hps_); }

void Fill(HPS hps, RECTL r, LONG color) {
  if (r.xRight > r.xLeft && r.yTop > r.yBottom) WinFillRect(hps, &r, color);
}

void Frame(HPS hps, RECTL r, LONG color) {
  if (r.xRight <= r.xLeft || r.yTop <= r.yBottom) return;
  GpiSetColor(hps, color);
  // GpiBox includes its far corner, so a right edge of 10 is drawn at 9.
  POINTL a{r.xLeft, r.yBottom}, b{r.xRight - 1, r.yTop - 1};
  GpiMove(hps, &a);
  GpiBox(hps, DRO_OUTLINE, &b, 0, 0);
}

void Bevel(HPS hps, RECTL r, bool raised) { platform::pm::DrawBevel(hps, r, raised); }

void Text(HPS hps, RECTL r, const std::string& text, LONG color, ULONG flags) {
  if (text.empty() || r.xRight <= r.xLeft) return;
  WinDrawText(hps, static_cast<LONG>(text.size()), text.data(), &r, color, 0,
              flags & ~DT_ERASERECT);
}

LONG TextWidth(HPS hps, const std::string& text) { return platform::gpi::TextWidth(hps, text); }

LONG LineHeight() {
  static LONG height = 0;
  if (height == 0) {
    HPS hps = WinGetPS(HWND_DESKTOP);
    FONTMETRICS fm{};
    if (hps != NULLHANDLE && GpiQueryFontMetrics(hps, sizeof fm, &fm)) height = fm.lMaxBaselineExt;
    if (hps != NULLHANDLE) WinReleasePS(hps);
    // The fallback is not stored, so a later call can still obtain the real height.
    if (height <= 0) return 16;
  }
  return height;
}

void FocusFrame(HPS hps, RECTL r) {
  GpiSetLineType(hps, LINETYPE_ALTERNATE);
  Frame(hps, r, kText);
  // Restored so that later lines in the same space are solid again.
  GpiSetLineType(hps, LINETYPE_DEFAULT);
}

}  // namespace platform::pm::controls
