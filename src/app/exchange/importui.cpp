#include "importui.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <cstring>

#include "doserror.h"
#include "globals.h"
#include "pmdlg.h"
#include "pmwin.h"
#include "store.h"
#include "storewords.h"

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

namespace {
ULONG g_messagesShown = 0;
}  // namespace

void ShowImportMessage(PCSZ pszText, PCSZ pszTitle, ULONG flStyle) {
  ++g_messagesShown;
  WinMessageBox(hwndFrame, hwndFrame, pszText, pszTitle, 0, flStyle);
}

bool KeepImportedEntries(PCSZ pszFileName) {
  const LONG rc = DBCommit();
  if (rc == 0) return true;
  const std::string text = std::string("The entries read from ") +
                           (pszFileName ? pszFileName : "") + " could not be kept: " +
                           CommitFailureWords(rc) + ".";
  ShowImportMessage(text.c_str(), "Database Error", MB_CANCEL | MB_INFORMATION);
  return false;
}

ULONG ImportMessagesShown() { return g_messagesShown; }

std::string Refusal(std::string_view where, std::string_view why, std::string_view value) {
  return std::string(where) + ": " + std::string(why) + ": " + std::string(value.substr(0, 80));
}

std::string StoreRefusal(const char* pszStoreText, LONG rc) {
  size_t n = pszStoreText != nullptr ? strnlen(pszStoreText, 512) : 0;
  // A store's text is a sentence; in the report the refused value follows it after a colon.
  while (n > 0 && (pszStoreText[n - 1] == '.' || pszStoreText[n - 1] == ' ')) --n;
  if (n > 0) return std::string(pszStoreText, n);
  // The cause in words where the code names one, else the code alone.
  const std::string code = StoreCodeText(rc);
  if (code.rfind("store code", 0) == 0) return "the store refused it (" + code + ")";
  return code;
}

void ReportRefused(PCSZ pszFileName, const std::vector<std::string>& refused) {
  if (refused.empty()) return;
  const bool one = refused.size() == 1;
  std::string text = std::to_string(refused.size()) + (one ? " record" : " records") + " of " +
                     pszFileName + " could not be stored and " + (one ? "was" : "were") +
                     " skipped:";
  const size_t shown = std::min<size_t>(refused.size(), 10);
  for (size_t i = 0; i < shown; ++i) text += "\r\n" + refused[i];
  if (shown < refused.size()) text += "\r\n...";
  ShowImportMessage(text.c_str(), "Import Error", MB_CANCEL | MB_INFORMATION);
}

}  // namespace exchange
