#include "fontcommands.h"

#include "commandids.h"
#include "pmstddlg.h"
#include "pmwin.h"

namespace finance {

namespace {

// Runs the font dialog; TRUE with the chosen font and character box on OK.
BOOL AskFont(HWND hwnd, HPS hps, LONG clrFore, LONG clrBack, FATTRS* pfat, SIZEF* psf) {
  CHAR szFamily[32] = "";
  FONTDLG fd{};
  fd.cbSize = sizeof(FONTDLG);
  fd.hpsScreen = hps;
  fd.pszFamilyname = szFamily;
  fd.usFamilyBufLen = sizeof szFamily;
  fd.fxPointSize = MAKEFIXED(10, 0);
  fd.fl = FNTS_CENTER | FNTS_HELPBUTTON;
  fd.clrFore = clrFore;
  fd.clrBack = clrBack;
  fd.fAttrs.usRecordLength = sizeof(FATTRS);
  fd.fAttrs.usCodePage = 437;
  if (WinFontDlg(HWND_DESKTOP, hwnd, &fd) == NULLHANDLE || fd.lReturn != DID_OK) return FALSE;
  *pfat = fd.fAttrs;
  pfat->szFacename[FACESIZE - 1] = '\0';
  // The character box is the chosen size's em square, so the face is drawn with its own
  // proportions, as the dialog's sample shows it. A box as wide as the font's x-height would
  // squeeze every character to about half its width.
  psf->cx = MAKEFIXED(fd.lEmHeight, 0);
  psf->cy = MAKEFIXED(fd.lEmHeight, 0);
  return TRUE;
}

constexpr LONG kRed = 0xFF0000, kWhite = 0xFFFFFF, kBlack = 0x000000, kGreen = 0x00FF00;

}  // namespace

void ListFontCommand(HWND hwnd, MAINWINDOWDATA* p, FATTRS* pfat, SIZEF* psf,
                     const RECTL& rclList) {
  FATTRS fat{};
  SIZEF sf{};
  if (!AskFont(hwnd, p->hps, kRed, kWhite, &fat, &sf)) return;
  *pfat = fat;
  *psf = sf;
  WinPostMsg(hwnd, WM_SIZE, MPVOID, MPVOID);
  WinInvalidateRect(hwnd, &rclList, FALSE);
}

void FontCommand(HWND hwnd, MAINWINDOWDATA* p, USHORT usCommand) {
  FATTRS fat{};
  SIZEF sf{};
  AccountsListState& a = p->AccountsList;
  switch (usCommand) {
    case IDC_HEADING_FONT:
      if (!AskFont(hwnd, p->hps, kBlack, kWhite, &fat, &sf)) return;
      p->fatHeadingTextAccount = fat;
      p->sfHeadingTextAccount = sf;
      a.sfAccountHeading = sf;
      WinInvalidateRect(hwnd, &a.rWindow, TRUE);
      if (a.hwndScroll != NULLHANDLE) WinInvalidateRect(a.hwndScroll, nullptr, TRUE);
      WinPostMsg(hwnd, WM_SIZE, MPVOID, MPVOID);
      return;
    case IDC_TABS_FONT: {
      if (!AskFont(hwnd, p->hps, kBlack, kGreen, &fat, &sf)) return;
      p->fatDisplayFontAccountTabs = fat;
      p->sfDisplayFontAccountTabs = sf;
      a.rTab.xLeft = a.rWindow.xLeft + 1;
      a.rTab.xRight =
          a.rTab.xLeft + a.usShadowX + LONG(a.usTabSize) * LONG(p->Session.ulNumTypes + 1);
      a.rTab.yBottom = 0;
      a.rTab.yTop = a.rWindow.yTop;
      WinInvalidateRect(hwnd, &a.rTab, TRUE);
      WinPostMsg(hwnd, WM_SIZE, MPVOID, MPVOID);
      return;
    }
    default:
      return;
  }
}

}  // namespace finance
