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
// The records and answers are kept by a dialog watcher (dialogwatch.h) that the test library
// installs before main runs; only tests use this header.
#pragma once

#include <vector>

#include "dialogwatch.h"

namespace platform::pm::test {

// What a box or dialog was shown with, and what it answered.
struct MessageBoxRecord : controls::MessageBoxShown {
  ULONG answer = 0;  // what the call returned
};
struct FileDialogRecord : controls::FileDialogShown {
  LONG lReturn = 0;
};
struct FontDialogRecord : controls::FontDialogShown {
  LONG lReturn = 0;
};

using controls::FileDialogAnswer;
using controls::FontDialogAnswer;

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
