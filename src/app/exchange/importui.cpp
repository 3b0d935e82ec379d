#include "importui.h"

#include <cstdio>

#include "globals.h"
#include "pmdlg.h"
#include "pmwin.h"

namespace exchange {

void ShowRecordCount(HWND hWnd, SHORT sID, ULONG ulRecords) {
  if (!hWnd) return;
  char szText[40];
  std::snprintf(szText, sizeof szText, "Records = %lu", static_cast<unsigned long>(ulRecords));
  WinSetDlgItemText(hWnd, ULONG(USHORT(sID)), szText);
  // The reader runs without taking messages: the count is painted now, a few times a second
  // (painting it for every record would cost more than the record).
  static ULONG ulLastPaint = 0;
  static bool bPainted = false;
  const ULONG ulNow = WinGetCurrentTime(hab);
  if (!bPainted || ulNow - ulLastPaint >= 100) {
    WinUpdateWindow(WinWindowFromID(hWnd, ULONG(USHORT(sID))));
    ulLastPaint = ulNow;
    bPainted = true;
  }
}

void ShowImportMessage(PCSZ pszText, PCSZ pszTitle, ULONG flStyle) {
  WinMessageBox(hwndFrame, hwndFrame, pszText, pszTitle, 0, flStyle);
}

}  // namespace exchange
