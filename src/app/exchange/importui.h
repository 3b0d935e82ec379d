// The readers on the window side: the progress text in a dialog item and their message
// boxes, through the import sink the readers report to.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "fieldtext.h"
#include "importsink.h"
#include "importstore.h"
#include "os2types.h"
#include "pmtypes.h"

namespace exchange {

// Writes "Records = n" into item sID of hWnd; a null hWnd shows nothing.
void ShowRecordCount(HWND hWnd, SHORT sID, ULONG ulRecords);

// A message box owned by the main frame (on standard error while no window system runs).
void ShowImportMessage(PCSZ pszText, PCSZ pszTitle, ULONG flStyle);

// The readers' sink on the window side: progress and status lines in item sID of hWnd
// (nothing shown for a null hWnd), messages in boxes of ShowImportMessage, the import's own
// questions and messages in boxes owned by hWnd.
class WindowSink : public ImportSink {
 public:
  WindowSink(HWND hWnd, SHORT sID) : hWnd_(hWnd), sID_(sID) {}
  void Progress(ULONG records) override;
  void Status(const std::string& text) override;
  void Note(const std::string& text, const std::string& title, NoteKind kind) override;
  bool Ask(const std::string& text, const std::string& title) override;
  void Tell(const std::string& text, const std::string& title, NoteKind kind) override;

 private:
  HWND hWnd_;
  SHORT sID_;
};

// ReportRefused and ReportImageRefused of importsink.h in boxes of ShowImportMessage.
void ReportRefused(PCSZ pszFileName, const std::vector<std::string>& refused);
void ReportImageRefused(const std::string& why);

}  // namespace exchange
