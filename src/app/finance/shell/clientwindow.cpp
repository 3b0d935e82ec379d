#include "clientwindow.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>

#include "aboutdlg.h"
#include "accountreload.h"
#include "appmessages.h"
#include "accountsview.h"
#include "boards.h"
#include "budgetreport.h"
#include "categoriesview.h"
#include "categorytree.h"
#include "commandids.h"
#include "dlg_export.h"
#include "dlg_generate.h"
#include "dosmemory.h"
#include "exportdlg.h"
#include "fontcommands.h"
#include "fontsettings.h"
#include "importdlg.h"
#include "ofxstatement.h"
#include "ofxview.h"
#include "pmctl.h"
#include "pmdlg.h"
#include "popupchoice.h"
#include "popupmenu.h"
#include "qifgendlg.h"
#include "resources.h"
#include "view.h"

namespace finance {

namespace {

HWND hwndPopupMenu = NULLHANDLE;

POINTL PointFrom(MPARAM mp1) {
  return POINTL{SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1))};
}

// ---- creation and destruction ----------------------------------------------------------------

MRESULT Create(HWND hwnd) {
  PVOID mem = nullptr;
  if (DosAllocMem(&mem, sizeof(MAINWINDOWDATA), fALLOC) != 0) return MRFROMLONG(TRUE);
  MainWindowData = static_cast<MAINWINDOWDATA*>(mem);
  WinPostMsg(hwnd, WM_MAIN_INIT, MPVOID, MPVOID);
  return 0;
}

void Initialise(HWND hwnd, MAINWINDOWDATA* p) {
  HDC hdc = WinQueryWindowDC(hwnd);
  if (hdc == NULLHANDLE) hdc = WinOpenWindowDC(hwnd);
  SIZEL size{0, 0};
  p->hps = GpiCreatePS(hab, hdc, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  // What memory does not allow is left out: the fonts keep their defaults, the boards or
  // their bitmaps are not drawn; the window comes up all the same.
  try {
    LoadFontSettings(p, p->hps);
  } catch (const std::exception&) {
    std::fputs("Not enough memory for the fonts: the default font is used.\n", stderr);
  }
  const LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
  const LONG cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  try {
    BuildBoardMap(p, cx, cy);
  } catch (const std::exception&) {
    std::fputs("Not enough memory for the background: it is left out.\n", stderr);
  }
  LoadBackgroundBitmaps(p->hps);
  // Anything painted before the boards existed is painted again over them.
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

void Destroy(MAINWINDOWDATA* p) {
  SaveFontSettings(p);
  DeleteBackgroundBitmaps();
  FreeBoardMap(p);
  ReleaseViews(p);
  if (p->hps != NULLHANDLE) GpiDestroyPS(p->hps);
  if (hwndPopupMenu != NULLHANDLE && WinIsWindow(hab, hwndPopupMenu))
    WinDestroyWindow(hwndPopupMenu);
  hwndPopupMenu = NULLHANDLE;
  MainWindowData = nullptr;
  DosFreeMem(p);
}

// ---- painting and sizing ---------------------------------------------------------------------

void Paint(HWND hwnd, MAINWINDOWDATA* p) {
  RECTL update{};
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
  if (p != nullptr) {
    PaintBackground(p, hps, update);
    const VIEW& view = CurrentView(p);
    if (view.Paint) view.Paint(hwnd, p, hps, update);
  }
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
  RECTL& r = p->AccountsList.rWindow;
  r.xLeft = SHORT(LONG(0.05 * cx));
  r.yBottom = SHORT(LONG(0.2 * cy));
  r.xRight = SHORT(LONG(0.95 * cx));
  r.yTop = SHORT(LONG(0.9 * cy));
  const VIEW& view = CurrentView(p);
  if (view.Size) view.Size(hwnd, p, cx, cy);
}

// ---- scrolling -------------------------------------------------------------------------------

void Scroll(HWND hwnd, MAINWINDOWDATA* p, MPARAM mp1, MPARAM mp2) {
  if (p == nullptr) return;
  const VIEW& view = CurrentView(p);
  HWND hwndBar = WinWindowFromID(hwnd, SHORT1FROMMP(mp1));
  const USHORT cmd = SHORT2FROMMP(mp2);
  if (hwndBar != NULLHANDLE) {
    const LONG pos = LONG(LONGFROMMR(WinSendMsg(hwndBar, SBM_QUERYPOS, MPVOID, MPVOID)));
    const LONG page = view.ScrollPage ? view.ScrollPage(p) : 5;
    LONG next = pos;
    bool set = true;
    switch (cmd) {
      case SB_LINEUP: next = pos - 1 < 0 ? 0 : pos - 1; break;
      case SB_LINEDOWN: next = pos + 1; break;
      case SB_PAGEUP: next = pos - page < 0 ? 0 : pos - page; break;
      case SB_PAGEDOWN: next = pos + page; break;
      case SB_SLIDERPOSITION: next = ScrollPosFromMP(mp2); break;
      default: set = false; break;
    }
    if (set) WinSendMsg(hwndBar, SBM_SETPOS, MPFROMLONG(next), MPVOID);
  }
  if (cmd == SB_ENDSCROLL) return;
  RECTL area{};
  if (view.Scrolled && view.Scrolled(p, &area)) WinInvalidateRect(hwnd, &area, FALSE);
}

// ---- pop-up menus ------------------------------------------------------------------------------

void PopupMenu(HWND hwnd, MAINWINDOWDATA* p, MPARAM mp1) {
  if (p == nullptr) return;
  const POINTL pt = PointFrom(mp1);
  ULONG idDefault = 0;
  const ULONG idMenu = ChoosePopupMenu(p, pt, &idDefault);
  if (idMenu != 0) ShowPopupMenu(hwnd, &hwndPopupMenu, idMenu, pt, idDefault);
}

// ---- mouse -----------------------------------------------------------------------------------

void Mouse(HWND hwnd, MAINWINDOWDATA* p, ULONG msg, MPARAM mp1) {
  if (p == nullptr) return;
  const VIEW& view = CurrentView(p);
  if (view.Mouse) view.Mouse(hwnd, p, msg, PointFrom(mp1));
}

// ---- commands --------------------------------------------------------------------------------

// Export > "~QIF" / "~CSV" of the accounts pop-up: the export dialog for the selected account.
void ExportAccount(HWND hwnd, MAINWINDOWDATA* p, USHORT id) {
  ACCOUNT* account = SelectedAccount(p->AccountsList);
  if (account == nullptr) return;
  WinDlgBox(HWND_DESKTOP, hwnd, id == IDC_EXPORT_QIF ? QIFFileExportDlgProc : CSVFileExportDlgProc,
            0, IDD_FILEEXPORT, account);
}

void Command(HWND hwnd, MAINWINDOWDATA* p, USHORT id) {
  // The view shown answers first: ids that two views share go to the one shown.
  if (p != nullptr) {
    const VIEW& view = CurrentView(p);
    if (view.Command && view.Command(hwnd, p, id)) return;
  }
  switch (id) {
    case IDC_EXIT:
      WinPostMsg(hwnd, WM_CLOSE, MPVOID, MPVOID);
      break;
    case IDC_ABOUT:
      WinDlgBox(HWND_DESKTOP, hwnd, AboutDlgProc, 0, IDD_ABOUT, nullptr);
      break;
    case IDC_IMPORT_QIF:
    case IDC_IMPORT_CSV: {
      // The dialog only keeps the record's address; it rebuilds the accounts list itself,
      // and the list is reloaded once more when it ends with 1.
      ACCOUNT account{};
      const bool qif = id == IDC_IMPORT_QIF;
      const ULONG result =
          WinDlgBox(HWND_DESKTOP, hwnd, qif ? QIFFileImportDlgProc : CSVFileImportDlgProc, 0,
                    qif ? IDD_QIF_IMPORT : IDD_CSV_IMPORT, &account);
      AfterImportDialog(p, result);
      break;
    }
    case IDC_HEADING_FONT:
    case IDC_TABS_FONT:
      if (p != nullptr) FontCommand(hwnd, p, id);
      break;
    case IDC_ACCOUNTS:
      if (p != nullptr) OpenAccountsList(hwnd, p);
      break;
    case IDC_IMPORT_OFX:
    case IDC_IMPORT_QFX:
      if (p != nullptr) OpenOfxPreview(hwnd, p, id);
      break;
    case IDC_CATEGORIES:
      if (p != nullptr) OpenCategories(hwnd, p);
      break;
    case IDC_MONTHLY_BUDGET:
      if (p != nullptr) WriteBudgetReport(hwnd, p);
      break;
    case IDC_EXPORT_QIF:
    case IDC_EXPORT_CSV:
      if (p != nullptr) ExportAccount(hwnd, p, id);
      break;
    case IDC_GENERATE_QIF:
      WinDlgBox(HWND_DESKTOP, hwnd, QIFGenDlgProc, 0, IDD_QIFGEN, nullptr);
      break;
    default:
      // Ids of items that have nothing behind them (and of views not shown) do nothing.
      break;
  }
}

MRESULT Dispatch(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  MAINWINDOWDATA* p = MainWindowData;
  if (p != nullptr && msg != WM_CREATE && msg != WM_DESTROY) {
    const VIEW& view = CurrentView(p);
    MRESULT mr = 0;
    if (view.Message && view.Message(hwnd, p, msg, mp1, mp2, &mr)) return mr;
  }
  switch (msg) {
    case WM_CREATE:
      return Create(hwnd);
    case WM_MAIN_INIT:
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
      Mouse(hwnd, p, msg, mp1);
      return 0;
    case WM_BUTTON1DBLCLK:
    case WM_BUTTON1DOWN:
    case WM_BUTTON1UP:
    case WM_MOUSEMOVE:
      Mouse(hwnd, p, msg, mp1);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    case WM_BUTTON2CLICK:
      PopupMenu(hwnd, p, mp1);
      return 0;
    case WM_SLIDE_OPEN_STEP:
    case WM_SLIDE_CLOSE_STEP:
    case WM_CONTROL:
    case WM_CHAR:
      // The slide animation, the entry forms' controls and the views' keys belong to the
      // views; what the view shown does not take ends here.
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

// A message whose handling failed for want of memory (or another failure of the library):
// what it would have drawn or done is left out, said once on standard error and, for an
// action of the user, in a box; the window stays and the program goes on.
MRESULT AfterFailure(HWND hwnd, ULONG msg, const char* what) {
  static bool bToldPaint = false;
  switch (msg) {
    case WM_CREATE:
      return MRFROMLONG(TRUE);  // the window cannot be made: start-up says so
    case WM_PAINT:
      // Nothing more is asked of this update: the next change paints again.
      try {
        WinValidateRect(hwnd, nullptr, FALSE);
      } catch (const std::exception&) {
      }
      if (!bToldPaint) {
        bToldPaint = true;
        std::fprintf(stderr, "Part of the window could not be drawn (%s); it is left out.\n",
                     what);
      }
      return 0;
    case WM_DESTROY:
      return 0;
    default: {
      std::fprintf(stderr, "Memory Allocation Error: %s; the action was left undone.\n", what);
      char szText[200];
      std::snprintf(szText, sizeof szText,
                    "The action could not be done: %s. Close other programs and try again.",
                    what);
      try {
        WinMessageBox(HWND_DESKTOP, hwnd, szText, "Memory Allocation Error", 0,
                      MB_CANCEL | MB_ERROR);
      } catch (const std::exception&) {
        // Not even the box could be shown: standard error has said it.
      }
      return 0;
    }
  }
}

}  // namespace

HWND PopupMenuWindow() { return hwndPopupMenu; }

MRESULT ClientWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  try {
    return Dispatch(hwnd, msg, mp1, mp2);
  } catch (const std::bad_alloc&) {
    return AfterFailure(hwnd, msg, "not enough memory");
  } catch (const std::exception& e) {
    return AfterFailure(hwnd, msg, e.what());
  }
}

}  // namespace finance
