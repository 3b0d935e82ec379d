#include "splash.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "featuretext.h"
#include "globals.h"
#include "paint.h"
#include "searchfont.h"
#include "splashtesting.h"
#include "version.h"

namespace finance {

namespace {

HPS hPSSplash = NULLHANDLE;

constexpr ULONG kPanelGreen = 0x42BF42;  // (66, 191, 66)
constexpr LONG kBevelLight = 0x82FF82;  // (130, 255, 130)
constexpr LONG kBevelDark = 0x007D00;   // (0, 125, 0)
constexpr ULONG kTitleOrange = 0xFFAF32; // (255, 175, 50)

ULONG ulSplashTimer = 0;   // id of the running display timer, 0 when none
BOOL bSplashClosing = FALSE;

// A raised outer bevel on the panel's edge and a sunken one two pels inside it.
void PaintBevels(HPS hps, const RECTL& r) {
  Edges(hps, r.xLeft, r.yBottom, r.xRight - 1, r.yTop - 1, kBevelLight, kBevelDark);
  Edges(hps, r.xLeft + 2, r.yBottom + 2, r.xRight - 3, r.yTop - 3, kBevelDark, kBevelLight);
}

}  // namespace

ULONG ulSplashTimerInterval = 0;

SIZEF FitCharBox(HPS hps, const char* pszText, LONG lRoom, SIZEF box) {
  GpiSetCharBox(hps, &box);
  const LONG width = platform::gpi::TextWidth(hps, pszText);
  if (width <= lRoom || width <= 0 || lRoom <= 0) return box;
  // Scaled by the room over the width, then a pel narrower at a time (the height in the
  // box's proportion) while the font's rounding still leaves it too wide.
  const double ratio = double(box.cy) / std::max<double>(box.cx, 1);
  SIZEF smaller = box;
  for (LONG cx = LONG((box.cx >> 16) * double(lRoom) / width); cx >= 1; --cx) {
    smaller = SIZEF{MAKEFIXED(cx, 0), MAKEFIXED(std::max<LONG>(1, LONG(cx * ratio)), 0)};
    GpiSetCharBox(hps, &smaller);
    if (platform::gpi::TextWidth(hps, pszText) <= lRoom) break;
  }
  return smaller;
}

namespace {

void PaintTexts(HWND hwnd) {
  if (hPSSplash == NULLHANDLE) return;
  HPS hps = hPSSplash;
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  FATTRS fat = FontAttrsByName(hps, "Times New Roman");
  GpiCreateLogFont(hps, nullptr, 1, &fat);
  GpiSetCharSet(hps, 1);

  RECTL client{};
  WinQueryWindowRect(hwnd, &client);
  const LONG cx = client.xRight - client.xLeft;
  const LONG cy = client.yTop - client.yBottom;
  SIZEF box{MAKEFIXED(cx / 20, 0), MAKEFIXED(cy / 8, 0)};
  GpiSetCharBox(hps, &box);
  const LONG u = cy / 8;

  const std::string version = VersionText();
  struct Item {
    const char* text;
    LONG x, row;
  } items[] = {{"Corvala", 20, 6}, {"Finances", 50, 5}, {"Exclusively for OS/2", 20, 3},
               {version.c_str(), cx / 2 + 50, 1}};
  for (const Item& item : items) {
    // Each line ends inside the inner bevel: a face wider than the box allows is drawn
    // smaller, keeping its proportions, rather than losing its last characters.
    RECTL r{item.x, item.row * u, cx - 4, (item.row + 1) * u};
    SIZEF lineBox = FitCharBox(hps, item.text, r.xRight - r.xLeft - 2, box);
    GpiSetCharBox(hps, &lineBox);
    DrawFeatureText1(r, item.text, &hps, DT_LEFT | DT_VCENTER, FEATURE_RAISED, 0, kTitleOrange, 55,
                     kTitleOrange);
    GpiSetCharBox(hps, &box);
  }
}

void Paint(HWND hwnd) {
  RECTL update{};
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  WinFillRect(hps, &update, LONG(kPanelGreen));
  RECTL r{};
  WinQueryWindowRect(hwnd, &r);
  PaintBevels(hps, r);
  WinEndPaint(hps);
  PaintTexts(hwnd);
}

void StartDisplayTimer(HWND hwnd, ULONG ulLogoTime) {
  const ULONG id = WinStartTimer(hab, NULLHANDLE, 0, 0);
  if (id != 0 && ulLogoTime != 0 && WinStartTimer(hab, hwnd, id, ulLogoTime) != 0) {
    ulSplashTimer = id;
    ulSplashTimerInterval = ulLogoTime;
  }
}

}  // namespace

MRESULT SplashWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE: {
      bSplashClosing = FALSE;
      ulSplashTimer = 0;
      ulSplashTimerInterval = 0;
      HDC hdc = WinQueryWindowDC(hwnd);
      if (hdc == NULLHANDLE) hdc = WinOpenWindowDC(hwnd);
      SIZEL size{0, 0};
      hPSSplash = GpiCreatePS(hab, hdc, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
      return 0;
    }
    case WM_SPLASH_START:
      StartDisplayTimer(hwnd, LONGFROMMP(mp1));
      return 0;
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_TIMER:
      WinStopTimer(hab, hwnd, LONGFROMMP(mp1));
      if (LONGFROMMP(mp1) == ulSplashTimer) ulSplashTimer = 0;
      WinPostMsg(hwnd, WM_CLOSE, MPVOID, MPVOID);
      return 0;
    case WM_CHAR:
      WinPostMsg(hwnd, WM_CLOSE, MPVOID, MPVOID);
      return 0;
    case WM_CLOSE:
      // The timer and a key may both ask to close; only the first request ends the splash,
      // so the main window's message loop does not meet a second WM_QUIT.
      if (bSplashClosing) return 0;
      bSplashClosing = TRUE;
      if (ulSplashTimer != 0) {
        WinStopTimer(hab, hwnd, ulSplashTimer);
        ulSplashTimer = 0;
      }
      if (hPSSplash != NULLHANDLE) {
        GpiDestroyPS(hPSSplash);
        hPSSplash = NULLHANDLE;
      }
      WinPostMsg(hwnd, WM_QUIT, MPVOID, MPVOID);
      return 0;
    case WM_COMMAND:
    case WM_CONTROL:
    case WM_HELP:
      return 0;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

HPS SplashPS() { return hPSSplash; }

ULONG SplashTimerInterval() { return ulSplashTimerInterval; }

}  // namespace finance
