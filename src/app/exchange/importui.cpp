#include "importui.h"

#include <cstdio>

#include "globals.h"
#include "pmdlg.h"

namespace exchange {

void ShowRecordCount(HWND hWnd, SHORT sID, ULONG ulRecords) {
  if (!hWnd) return;
  char szText[40];
  std::snprintf(szText, sizeof szText, "Records = %lu", static_cast<unsigned long>(ulRecords));
  WinSetDlgItemText(hWnd, ULONG(USHORT(sID)), szText);
}

void ShowImportMessage(PCSZ pszText, PCSZ pszTitle, ULONG flStyle) {
  WinMessageBox(hwndFrame, hwndFrame, pszText, pszTitle, 0, flStyle);
}

}  // namespace exchange
