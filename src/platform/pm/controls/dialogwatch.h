// The one place where something outside the controls may watch the message boxes and the
// standard file and font dialogs: told of each before it shows, it may answer in the user's
// place, and it is told the answer. The programs install no watcher (the boxes and dialogs
// then always ask the user); the tests' scripted answers and records (ctltest.h) are one.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pmdlg.h"
#include "pmstddlg.h"

namespace platform::pm::controls {

// A message box about to show: what WinMessageBox was given.
struct MessageBoxShown {
  std::string text;
  std::string title;
  ULONG style = 0;
  HWND parent = NULLHANDLE;
  HWND owner = NULLHANDLE;
  ULONG id = 0;
};

// A file dialog about to show.
struct FileDialogShown {
  std::string title;
  std::string initialFile;  // szFullFile on entry, e.g. "*.QIF"
  ULONG fl = 0;
  HWND parent = NULLHANDLE;
  HWND owner = NULLHANDLE;
  bool hasHook = false;
};

// A font dialog about to show.
struct FontDialogShown {
  std::string title;
  std::string initialFamily;
  FIXED pointSize = 0;
  ULONG fl = 0;
  LONG clrFore = 0;
  LONG clrBack = 0;
  HWND parent = NULLHANDLE;
  HWND owner = NULLHANDLE;
};

// A file dialog's answer given in the user's place: the dialog is still built (so its hook
// procedure gets WM_INITDLG and can subclass its controls) and then ends with these files.
struct FileDialogAnswer {
  LONG lReturn = DID_OK;
  std::vector<std::string> files;  // full paths, in the order chosen
};

// A font dialog's answer given in the user's place: the caller's record is filled from it.
struct FontDialogAnswer {
  LONG lReturn = DID_OK;
  std::string family;      // a face name of the font catalogue
  LONG pointSize = 10;
  USHORT fsSelection = 0;  // FATTR_SEL_BOLD, FATTR_SEL_ITALIC
};

class DialogWatcher {
 public:
  // Before a box or dialog shows: an answer returned is used instead of the user's (a
  // message box then shows nothing); none lets the user answer.
  virtual std::optional<ULONG> MessageBoxShowing(const MessageBoxShown& box) = 0;
  virtual std::optional<FileDialogAnswer> FileDialogShowing(const FileDialogShown& dialog) = 0;
  virtual std::optional<FontDialogAnswer> FontDialogShowing(const FontDialogShown& dialog) = 0;

  // After it ended, with what the call returns (MBID_ERROR for a box that could not be
  // built) or the record's lReturn.
  virtual void MessageBoxAnswered(const MessageBoxShown& box, ULONG answer) = 0;
  virtual void FileDialogAnswered(const FileDialogShown& dialog, LONG lReturn) = 0;
  virtual void FontDialogAnswered(const FontDialogShown& dialog, LONG lReturn) = 0;

 protected:
  ~DialogWatcher() = default;
};

// Installs the watcher (nullptr: none). It must outlive its installation.
void SetDialogWatcher(DialogWatcher* watcher);
// The watcher installed, or nullptr.
DialogWatcher* InstalledDialogWatcher();

}  // namespace platform::pm::controls
