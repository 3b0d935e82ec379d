// The test interface of the controls and dialogs: scripted answers for message boxes and the
// standard file and font dialogs, and records of what the program showed (text, title,
// style, owner).
//
// A scripted answer is used by the next box or dialog of its kind: a message box then shows
// nothing and answers at once; a file dialog is still built (so its hook procedure gets
// WM_INITDLG and can subclass its controls) and then ends with the scripted files at once;
// a font dialog fills its record from the scripted font. Without a scripted answer the real
// dialog runs modally (on the headless desktop, input comes from the test's idle hook).
//
// Only tests use this header.
#pragma once

#include <string>
#include <vector>

#include "pmdlg.h"
#include "pmstddlg.h"

namespace platform::pm::test {

struct MessageBoxRecord {
  std::string text;
  std::string title;
  ULONG style = 0;
  HWND parent = NULLHANDLE;
  HWND owner = NULLHANDLE;
  ULONG id = 0;
  ULONG answer = 0;  // what the call returned
};

struct FileDialogAnswer {
  LONG lReturn = DID_OK;
  std::vector<std::string> files;  // full paths, in the order chosen
};

struct FileDialogRecord {
  std::string title;
  std::string initialFile;  // szFullFile on entry, e.g. "*.QIF"
  ULONG fl = 0;
  HWND parent = NULLHANDLE;
  HWND owner = NULLHANDLE;
  bool hasHook = false;
  LONG lReturn = 0;
};

struct FontDialogAnswer {
  LONG lReturn = DID_OK;
  std::string family;    // a face name of the font catalogue
  LONG pointSize = 10;
  USHORT fsSelection = 0;  // FATTR_SEL_BOLD, FATTR_SEL_ITALIC
};

struct FontDialogRecord {
  std::string title;
  std::string initialFamily;
  FIXED pointSize = 0;
  ULONG fl = 0;
  LONG clrFore = 0;
  LONG clrBack = 0;
  HWND parent = NULLHANDLE;
  HWND owner = NULLHANDLE;
  LONG lReturn = 0;
};

// Queues answers; each is used once, oldest first.
void ScriptMessageBox(ULONG answer);
void ScriptFileDialog(FileDialogAnswer answer);
void ScriptFontDialog(FontDialogAnswer answer);

std::vector<MessageBoxRecord> MessageBoxes();
std::vector<FileDialogRecord> FileDialogs();
std::vector<FontDialogRecord> FontDialogs();

// Forgets the records and any answers not used yet.
void ClearDialogRecords();

}  // namespace platform::pm::test
