#include "importui.h"

#include <cstdio>
#include <string>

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

void WindowSink::Progress(ULONG records) { ShowRecordCount(hWnd_, sID_, records); }

// The line is painted at once: the import goes on without taking messages.
void WindowSink::Status(const std::string& text) {
  if (!hWnd_) return;
  WinSetDlgItemText(hWnd_, ULONG(USHORT(sID_)), text.c_str());
  WinUpdateWindow(WinWindowFromID(hWnd_, ULONG(USHORT(sID_))));
}

namespace {

ULONG NoteStyle(NoteKind kind) {
  return MB_CANCEL | (kind == NoteKind::kError ? MB_ERROR : MB_INFORMATION);
}

}  // namespace

void WindowSink::Note(const std::string& text, const std::string& title, NoteKind kind) {
  ShowImportMessage(text.c_str(), title.c_str(), NoteStyle(kind));
}

bool WindowSink::Ask(const std::string& text, const std::string& title) {
  return WinMessageBox(HWND_DESKTOP, hWnd_, text.c_str(), title.c_str(), 0,
                       MB_OKCANCEL | MB_QUERY) == MBID_OK;
}

void WindowSink::Tell(const std::string& text, const std::string& title, NoteKind kind) {
  WinMessageBox(HWND_DESKTOP, hWnd_, text.c_str(), title.c_str(), 0, NoteStyle(kind));
}

void ReportRefused(PCSZ pszFileName, const std::vector<std::string>& refused) {
  WindowSink sink(NULLHANDLE, 0);
  ReportRefused(sink, pszFileName, refused);
}

void ReportImageRefused(const std::string& why) {
  WindowSink sink(NULLHANDLE, 0);
  ReportImageRefused(sink, why);
}

}  // namespace exchange
