/*
 * Runs the main window's client area: one window procedure passes each message to a handler, and
 * the handlers choose what to do by p->usScreen. WM_CREATE allocates the shared MAINWINDOWDATA and
 * posts WM_MAIN_INIT, which creates the presentation space, then loads fonts, boards and bitmaps
 * through it. Scrolling and mouse handlers change state in that record and invalidate an area,
 * leaving the drawing to a later WM_PAINT. WM_DESTROY saves the fonts, frees everything and clears
 * MainWindowData, so handlers must cope with a null pointer before creation and after destruction.
 */
#include "clientwindow.h"

#include <algorithm>

#include "aboutdlg.h"
#include "accountreload.h"
#include "boards.h"
#include "dosmemory.h"
#include "fontcommands.h"
#include "fontsettings.h"
#include "importdlg.h"
#include "pmctl.h"
#include "pmdlg.h"
#include "popupchoice.h"
#include "resources.h"

HWND hwndPopupMenu = NULLHANDLE;

namespace {

// Presentation Manager's y axis points up, so growing a rectangle lowers yBottom and raises yTop.
RECTL Inflated(RECTL r, LONG dx, LONG dy) {
  r.xLeft -= dx;
  r.xRight += dx;
  r.yBottom -= dy;
  r.yTop += dy;
  return r;
}

// The left and bottom edges belong to the rectangle, the right and top ones do not: with xRight
// 100, x 99 is inside and 100 is outside.
bool Inside(const RECTL& r, POINTL pt) {
  return pt.x >= r.xLeft && pt.x < r.xRight && pt.y >= r.yBottom && pt.y < r.yTop;
}

// The casts to SHORT keep the sign, so a coordinate of 0xFFFF reads as -1 and not as 65535.
POINTL PointFrom(MPARAM mp1) {
  return POINTL{SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1))};
}

// ---- creation and destruction ----------------------------------------------------------------

MRESULT Create(HWND hwnd) {
  PVOID mem = nullptr;
  // A TRUE answer to WM_CREATE makes the system give up creating the window.
  if (DosAllocMem(&mem, sizeof(MAINWINDOWDATA), fALLOC) != 0) return MRFROMLONG(TRUE);
  // No field is set here, so the test of hps before Initialise counts on the new block reading as
  // zeros.
  MainWindowData = static_cast<MAINWINDOWDATA*>(mem);
  // Posted, not sent, so that WM_CREATE finishes before the longer setup starts.
  WinPostMsg(hwnd, WM_MAIN_INIT, MPVOID, MPVOID);
  return 0;
}

void Initialise(HWND hwnd, MAINWINDOWDATA* p) {
  HDC hdc = WinQueryWindowDC(hwnd);
  // A window has just one window device context, so one is opened only when the query finds none.
  if (hdc == NULLHANDLE) hdc = WinOpenWindowDC(hwnd);
  SIZEL size{0, 0};
  p->hps = GpiCreatePS(hab, hdc, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  LoadFontSettings(p, p->hps);
  const LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  const LONG cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  BuildBoardMap(p, cx, cy);
  LoadBackgroundBitmaps(p->hps);
  // Anything painted before the boards existed is painted again over them.
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

void Destroy(MAINWINDOWDATA* p) {
  // Must come before the frees below, as it reads the settings from the record.
  SaveFontSettings(p);
  DeleteBackgroundBitmaps();
  FreeBoardMap(p);
  DosFreeMem(p->pAcc_InfoNew);
  DosFreeMem(p->AccData.pAccountDisp);
  DosFreeMem(p->AccData.pAccount);
  DosFreeMem(p->AccData.pAccount_Types);
  DosFreeMem(p->Acc_Info.pAcc_Info);
  if (p->hps != NULLHANDLE) GpiDestroyPS(p->hps);
  // The menu may already have been destroyed along with its owner, so the handle is checked before
  // it is used.
  if (hwndPopupMenu != NULLHANDLE && WinIsWindow(hab, hwndPopupMenu))
    WinDestroyWindow(hwndPopupMenu);
  hwndPopupMenu = NULLHANDLE;
  // Cleared before the block is freed, so a message that arrives later finds a null pointer and
  // not a freed record.
  MainWindowData = nullptr;
  DosFreeMem(p);
}

// ---- painting and sizing ---------------------------------------------------------------------

void Paint(HWND hwnd, MAINWINDOWDATA* p) {
  RECTL update{};
  // Begin and end paint run even without a record: they validate the update region, and without
  // them WM_PAINT would keep coming back.
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
  if (p != nullptr) PaintBackground(p, hps, update);
  // The views paint here once they exist; view 0 shows the boards alone.
  WinEndPaint(hps);
}

void Size(HWND hwnd, MAINWINDOWDATA* p) {
  if (p == nullptr) return;
  RECTL client{};
  WinQueryWindowRect(hwnd, &client);
  const LONG cx = client.xRight - client.xLeft;
  const LONG cy = client.yTop - client.yBottom;
  // The desktop may have grown since the boards were laid out: they cover it all again.
  GrowBoardMap(p, std::max<LONG>(cx, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN)),
               std::max<LONG>(cy, WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN)));
  if (p->usScreen == SCREEN_NONE) return;
  RECTL& r = p->AccData.rWindow;
  // The panel covers 5 to 95 percent of the width and 20 to 90 percent of the height, with
  // fractions cut off. A client of 1010 by 808 gives x 50 to 959 and y 161 to 727.
  r.xLeft = SHORT(LONG(0.05 * cx));
  r.yBottom = SHORT(LONG(0.2 * cy));
  r.xRight = SHORT(LONG(0.95 * cx));
  r.yTop = SHORT(LONG(0.9 * cy));
}

// ---- scrolling -------------------------------------------------------------------------------

void Scroll(HWND hwnd, MAINWINDOWDATA* p, MPARAM mp1, MPARAM mp2) {
  if (p == nullptr) return;
  HWND hwndBar = WinWindowFromID(hwnd, SHORT1FROMMP(mp1));
  const USHORT cmd = SHORT2FROMMP(mp2);
  if (hwndBar != NULLHANDLE) {
    const LONG pos = LONG(LONGFROMMR(WinSendMsg(hwndBar, SBM_QUERYPOS, MPVOID, MPVOID)));
    // A page is the number of lines the categories view holds, and 5 lines in the other views.
    const LONG page = p->usScreen == SCREEN_CATEGORIES ? LONG(p->Category.MaxLines) : 5;
    LONG next = pos;
    bool set = true;
    switch (cmd) {
      // Moves up stop at 0: a page up of 5 from position 3 gives -2 and so 0. Moves down have no
      // limit here; a page down from 3 asks for 8.
      case SB_LINEUP: next = pos - 1 < 0 ? 0 : pos - 1; break;
      case SB_LINEDOWN: next = pos + 1; break;
      case SB_PAGEUP: next = pos - page < 0 ? 0 : pos - page; break;
      case SB_PAGEDOWN: next = pos + page; break;
      case SB_SLIDERPOSITION: next = SHORT(SHORT1FROMMP(mp2)); break;
      // Other codes, such as tracking while the slider is dragged, leave the position alone but
      // still reach the repaint below.
      default: set = false; break;
    }
    if (set) WinSendMsg(hwndBar, SBM_SETPOS, MPFROMLONG(next), MPVOID);
  }
  // This code only tells that the scroll action is over; the steps before it have already asked
  // for their repaints.
  if (cmd == SB_ENDSCROLL) return;
  RECTL area{};
  switch (p->usScreen) {
    case SCREEN_ACCOUNTS:
      p->AccData.bSliderUpdate = TRUE;
      area = Inflated(p->AccData.rWindow, p->AccData.InflateX, p->AccData.InflateY);
      break;
    case SCREEN_REGISTER:
      p->Acc_Info.bSliderUpdate = TRUE;
      p->Acc_Info.bRegisterUpdate = TRUE;
      area = Inflated(p->Acc_Info.rWindow, p->Acc_Info.InflateX, p->Acc_Info.InflateY);
      break;
    case SCREEN_OFX:
      p->ImportOFX.bSliderUpdate = TRUE;
      area = p->ImportOFX.rWindow;
      break;
    case SCREEN_CATEGORIES:
      p->Category.bSliderUpdate = TRUE;
      area = p->Category.rWindowInner;
      break;
    default:
      return;
  }
  WinInvalidateRect(hwnd, &area, FALSE);
}

// ---- pop-up menus ------------------------------------------------------------------------------

void PopupMenu(HWND hwnd, MAINWINDOWDATA* p, MPARAM mp1) {
  if (p == nullptr) return;
  const POINTL pt = PointFrom(mp1);
  ULONG idDefault = 0;
  const ULONG idMenu = ChoosePopupMenu(p, pt, &idDefault);
  // Zero means that no menu fits this point, and a menu opened earlier is then left as it is.
  if (idMenu == 0) return;
  // The earlier menu goes before the new one replaces its handle, or that window could no longer
  // be reached from here.
  if (hwndPopupMenu != NULLHANDLE && WinIsWindow(hab, hwndPopupMenu))
    WinDestroyWindow(hwndPopupMenu);
  hwndPopupMenu = WinLoadMenu(hwnd, 0, idMenu);
  if (hwndPopupMenu == NULLHANDLE) return;
  WinPopupMenu(hwnd, hwnd, hwndPopupMenu, pt.x, pt.y, LONG(idDefault),
               PU_POSITIONONITEM | PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_KEYBOARD);
}

// ---- pressed-element feedback ----------------------------------------------------------------

RECTL CloseBox(const RECTL& panel, SHORT inflateY) {
  return RECTL{panel.xRight - 20, panel.yTop + inflateY, panel.xRight, panel.yTop};
}

RECTL SaveButton(const RECTL& form) {
  // Both form buttons are 100 by 40 pels and sit 10 above the form's bottom edge. On a form with x
  // 100 to 500 and yBottom 60, Save covers x 370 to 470 and Cancel x 110 to 210, both with y 70 to
  // 110.
  return RECTL{form.xRight - 130, form.yBottom + 10, form.xRight - 30, form.yBottom + 50};
}

RECTL CancelButton(const RECTL& form) {
  return RECTL{form.xLeft + 10, form.yBottom + 10, form.xLeft + 110, form.yBottom + 50};
}

// Changes the state only for a hit inside r. The pressed value comes from the caller because the
// elements differ: usXval uses 2 for pressed and 1 for normal, the Save and Cancel states 1 and 0.
void Press(HWND hwnd, USHORT& state, USHORT pressed, const RECTL& r, POINTL pt) {
  if (!Inside(r, pt)) return;
  state = pressed;
  WinInvalidateRect(hwnd, &r, FALSE);
}

// Takes no point, so the element returns to normal wherever the mouse button is let go, even after
// the pointer has left it.
void Release(HWND hwnd, USHORT& state, USHORT normal, const RECTL& r) {
  state = normal;
  WinInvalidateRect(hwnd, &r, FALSE);
}

void ButtonDown(HWND hwnd, MAINWINDOWDATA* p, POINTL pt) {
  switch (p->usScreen) {
    case SCREEN_ACCOUNTS:
      Press(hwnd, p->AccData.usXval, 2, CloseBox(p->AccData.rWindow, p->AccData.InflateY), pt);
      break;
    case SCREEN_REGISTER:
      Press(hwnd, p->Acc_Info.usXval, 2, CloseBox(p->Acc_Info.rWindow, p->Acc_Info.InflateY), pt);
      break;
    case SCREEN_WIZARD1:
    case SCREEN_WIZARD2:
      if (p->pAccNew != nullptr)
        Press(hwnd, p->AccData.usSaveSel, 1, SaveButton(p->pAccNew->rWindow), pt);
      break;
    case SCREEN_ADDENTRY:
    case SCREEN_EDITENTRY:
      // The button rectangles are worked out from the form, so there is nothing to hit while no
      // form is allocated.
      if (p->pAcc_InfoNew != nullptr) {
        Press(hwnd, p->Acc_Info.usSaveSel, 1, SaveButton(p->pAcc_InfoNew->rWindow), pt);
        Press(hwnd, p->Acc_Info.usCancelSel, 1, CancelButton(p->pAcc_InfoNew->rWindow), pt);
      }
      break;
    case SCREEN_CATEGORIES: {
      CATEGORY_STRUCT& c = p->Category;
      // No more than ten buttons are served, even if usMaxButtons is larger; ButtonUp uses the
      // same limit.
      const int count = c.usMaxButtons < 10 ? c.usMaxButtons : 10;
      for (int k = 0; k < count; ++k) {
        if (!Inside(c.rButtons[k], pt)) continue;
        // -1 marks a disabled button: it sounds the alarm and keeps its state, so the release
        // skips it too.
        if (c.sButtonState[k] == -1) {
          WinAlarm(HWND_DESKTOP, WA_ERROR);
          continue;
        }
        c.sButtonState[k] = 1;
        // Repaints 2 pels more on every side than the area that takes the click.
        RECTL r = Inflated(c.rButtons[k], 2, 2);
        WinInvalidateRect(hwnd, &r, FALSE);
      }
      break;
    }
    default:
      break;
  }
}

void ButtonUp(HWND hwnd, MAINWINDOWDATA* p) {
  switch (p->usScreen) {
    case SCREEN_ACCOUNTS:
      Release(hwnd, p->AccData.usXval, 1, CloseBox(p->AccData.rWindow, p->AccData.InflateY));
      break;
    case SCREEN_REGISTER:
      Release(hwnd, p->Acc_Info.usXval, 1, CloseBox(p->Acc_Info.rWindow, p->Acc_Info.InflateY));
      break;
    case SCREEN_WIZARD1:
    case SCREEN_WIZARD2:
      if (p->pAccNew != nullptr)
        Release(hwnd, p->AccData.usSaveSel, 0, SaveButton(p->pAccNew->rWindow));
      break;
    case SCREEN_ADDENTRY:
    case SCREEN_EDITENTRY:
      if (p->pAcc_InfoNew != nullptr) {
        Release(hwnd, p->Acc_Info.usSaveSel, 0, SaveButton(p->pAcc_InfoNew->rWindow));
        Release(hwnd, p->Acc_Info.usCancelSel, 0, CancelButton(p->pAcc_InfoNew->rWindow));
      }
      break;
    case SCREEN_CATEGORIES: {
      CATEGORY_STRUCT& c = p->Category;
      const int count = c.usMaxButtons < 10 ? c.usMaxButtons : 10;
      for (int k = 0; k < count; ++k) {
        // Only pressed buttons are reset; setting all of them to 0 would enable the ones at -1.
        if (c.sButtonState[k] != 1) continue;
        c.sButtonState[k] = 0;
        RECTL r = Inflated(c.rButtons[k], 2, 2);
        WinInvalidateRect(hwnd, &r, FALSE);
      }
      break;
    }
    default:
      break;
  }
}

// ---- commands --------------------------------------------------------------------------------

void Command(HWND hwnd, MAINWINDOWDATA* p, USHORT id) {
  switch (id) {
    case 258:  // Files > Exit, F3
      // Posted, so this command is finished before the window starts to close.
      WinPostMsg(hwnd, WM_CLOSE, MPVOID, MPVOID);
      break;
    case 265:  // Help > About
      WinDlgBox(HWND_DESKTOP, hwnd, AboutDlgProc, 0, IDD_ABOUT, nullptr);
      break;
    case 121:  // Files > Import > QIF Format...
    case 132: {  // Files > Import > CSV Comma delimited Format...
      // The dialog only keeps the record's address; it rebuilds the accounts list itself.
      ACCOUNT account{};
      // WinDlgBox returns only after the dialog has ended, so the local record outlives the
      // address the dialog keeps. Id 121 selects the QIF dialog, 132 the CSV one.
      const ULONG result =
          WinDlgBox(HWND_DESKTOP, hwnd, id == 121 ? QIFFileImportDlgProc : CSVFileImportDlgProc,
                    0, id == 121 ? IDD_QIF_IMPORT : IDD_CSV_IMPORT, &account);
      AfterImportDialog(p, result);
      break;
    }
    case 402:
    case 601:
    case 611:
      // Font commands work on the record, so they are dropped while there is none.
      if (p != nullptr) FontCommand(hwnd, p, id);
      break;
    default:
      // The views' commands (accounts, register, entry forms, imports, exports, categories,
      // reports) join here as the views are built; until then they do nothing.
      break;
  }
}

}  // namespace

MRESULT ClientWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  MAINWINDOWDATA* p = MainWindowData;
  switch (msg) {
    case WM_CREATE:
      return Create(hwnd);
    case WM_MAIN_INIT:
      // The test of hps lets the setup run once; a repeated message would otherwise create a
      // second presentation space and lose the first.
      if (p != nullptr && p->hps == NULLHANDLE) Initialise(hwnd, p);
      return 0;
    case WM_SIZE:
      Size(hwnd, p);
      return 0;
    case WM_PAINT:
      Paint(hwnd, p);
      return 0;
    case WM_VSCROLL:
      Scroll(hwnd, p, mp1, mp2);
      return 0;
    case WM_HSCROLL:
      return 0;
    case WM_BUTTON1CLICK:
      return 0;
    case WM_BUTTON1DBLCLK:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON1DOWN:
      if (p != nullptr) ButtonDown(hwnd, p, PointFrom(mp1));
      // The press is recorded first, then the message still gets its default processing.
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON1UP:
      if (p != nullptr) ButtonUp(hwnd, p);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_MOUSEMOVE:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON2CLICK:
      PopupMenu(hwnd, p, mp1);
      return 0;
    case WM_USER + 1:
    case WM_USER + 2:
    case WM_CONTROL:
    case WM_CHAR:
      // The slide animation, the entry forms' controls and the views' keys belong to the
      // views.
      return 0;
    case WM_COMMAND:
      Command(hwnd, p, SHORT1FROMMP(mp1));
      return 0;
    case WM_DESTROY:
      if (p != nullptr) Destroy(p);
      return 0;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}
