// The standard file dialog: a file name field, the current directory, a list of its
// subdirectories (control 264, which a hook procedure may subclass) and a list of the files
// that match the pattern (several may be chosen with FDS_MULTIPLESEL).
#include <fnmatch.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "controls.h"
#include "dialogwatch.h"
#include "pmstddlg.h"
#include "stddialog.h"

namespace fs = std::filesystem;

namespace platform::pm::controls {

namespace {

// Runs a modal file dialog over a caller's record and writes the chosen paths back into it.
// WinFileDlg derives the starting directory, pattern and name through Start, builds the template
// with Layout and hands the state over through g_pending; later messages find it by window in
// FileDialogs. Fill turns directory and pattern into the two lists, FileControl reacts to those
// lists, and Accept either moves to another directory or pattern or passes full paths to Finish.
// An installed watcher may answer in place of the user, and then the window is created but not
// run.
struct FileDlgState {
  PFILEDLG fd = nullptr;
  PFNWP hook = nullptr;
  std::string dir;      // the directory shown, absolute
  std::string pattern;  // e.g. "*.QIF"
  std::string name;     // initial file name for the name field
};

// One table serves every file dialog, so the frame procedure and WinDefFileDlgProc reach the same
// state from the window handle alone. It is built on the first call.
StateTable<FileDlgState>& FileDialogs() {
  static StateTable<FileDlgState> table;
  return table;
}

FileDlgState* g_pending = nullptr;  // the state of the dialog being created

bool HasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// A name that starts with a slash is absolute and replaces dir. Otherwise exactly one slash is put
// between the parts: "/" and "a" give "/a", "/data" and "a" give "/data/a".
std::string Join(const std::string& dir, const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// Cuts src to size - 1 bytes and ends it with a zero. The size must be at least 1, because size -
// 1 would wrap round for 0.
void CopyBounded(char* dst, size_t size, const std::string& src) {
  size_t n = std::min(src.size(), size - 1);
  std::memcpy(dst, src.data(), n);
  dst[n] = '\0';
}

// Where the dialog starts: szFullFile may hold a directory, a pattern or a name, with or
// without a directory in front.
void Start(FileDlgState& s, const std::string& initial) {
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  // Without a readable current directory the dialog starts at the root, so dir is absolute in
  // either case.
  s.dir = ec ? "/" : cwd.string();
  s.pattern = "*";
  std::string rest = initial;
  // The whole text is tried as a directory first, so "/data/old" without a closing slash opens
  // that directory instead of offering "old" as a file name. The pattern then stays "*".
  if (!rest.empty() && fs::is_directory(fs::path(Join(s.dir, rest)), ec)) {
    s.dir = fs::weakly_canonical(fs::path(Join(s.dir, rest)), ec).string();
    return;
  }
  size_t slash = rest.rfind('/');
  if (slash != std::string::npos) {
    std::string d = rest.substr(0, slash + 1);
    fs::path p = fs::weakly_canonical(fs::path(Join(s.dir, d)), ec);
    // weakly_canonical also accepts paths that don't exist, hence the separate test. When it fails
    // the current directory stays, and the part after the slash is still used as pattern or name.
    if (!ec && fs::is_directory(p, ec)) s.dir = p.string();
    rest = rest.substr(slash + 1);
  }
  if (HasWildcard(rest))
    s.pattern = rest;
  else
    s.name = rest;
}

// Rebuilds both texts and both lists from s.dir and s.pattern. Whoever changes either of them must
// call this afterwards, or the lists show names that Join would attach to the wrong directory.
void Fill(HWND dlg, FileDlgState& s) {
  HWND dirs = WinWindowFromID(dlg, DID_DIRECTORY_LB);
  HWND files = WinWindowFromID(dlg, DID_FILES_LB);
  WinSetDlgItemText(dlg, DID_DIRECTORY_TXT, s.dir.c_str());
  WinSetDlgItemText(dlg, DID_FILTER_CB, s.pattern.c_str());
  std::vector<std::string> dnames, fnames;
  std::error_code ec;
  // The error_code forms don't throw. A directory that can't be read ends the loop at once and
  // leaves the lists with at most the ".." entry.
  for (fs::directory_iterator it(s.dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    // A separate code for each entry: a failed query on one name must not end the loop, which
    // tests ec.
    std::error_code e2;
    // Directories are listed whatever the pattern is. The pattern applies to the other entries and
    // ignores case, so "*.QIF" also finds "jan.qif".
    if (it->is_directory(e2))
      dnames.push_back(name);
    else if (fnmatch(s.pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
      fnames.push_back(name);
  }
  std::sort(dnames.begin(), dnames.end());
  std::sort(fnames.begin(), fnames.end());
  // Added after sorting so that it stays on top; directory_iterator itself leaves out "." and
  // "..". The root has no parent to offer.
  if (s.dir != "/") dnames.insert(dnames.begin(), "..");
  WinSendMsg(dirs, LM_DELETEALL, nullptr, nullptr);
  for (const auto& d : dnames)
    WinSendMsg(dirs, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(d.c_str()));
  WinSendMsg(files, LM_DELETEALL, nullptr, nullptr);
  for (const auto& f : fnames)
    WinSendMsg(files, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(f.c_str()));
}

std::string ItemText(HWND list, LONG index) {
  char buf[1024];
  // The high half of the first parameter carries the buffer size, terminator included, so longer
  // texts are cut at 1023 bytes. The buffer isn't preset: the result relies on the list writing a
  // terminator.
  WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(index, sizeof buf), buf);
  return buf;
}

// Writes the chosen files into the record and ends the dialog.
void Finish(HWND dlg, PFILEDLG fd, const std::vector<std::string>& paths) {
  // A list left by an earlier run on the same record is released before it is replaced, so the
  // caller must pass either null or a list made here.
  if (fd->papszFQFilename != nullptr) {
    WinFreeFileDlgList(fd->papszFQFilename);
    fd->papszFQFilename = nullptr;
  }
  CopyBounded(fd->szFullFile, sizeof fd->szFullFile, paths.empty() ? "" : paths.front());
  fd->ulFQFCount = static_cast<ULONG>(paths.size());
  if ((fd->fl & FDS_MULTIPLESEL) && !paths.empty()) {
    // calloc zeroes one slot more than there are paths. That null pointer ends the list, and
    // WinFreeFileDlgList stops at it.
    auto** list = static_cast<PSZ*>(std::calloc(paths.size() + 1, sizeof(PSZ)));
    if (list != nullptr) {
      for (size_t i = 0; i < paths.size(); ++i) list[i] = strdup(paths[i].c_str());
      fd->papszFQFilename = reinterpret_cast<PAPSZ>(list);
    }
  }
  fd->lReturn = DID_OK;
  // There is no handle when a watcher supplied the answer; WinFileDlg destroys the window itself
  // in that case.
  if (dlg != NULLHANDLE) WinDismissDlg(dlg, DID_OK);
}

void Accept(HWND dlg, FileDlgState& s) {
  HWND files = WinWindowFromID(dlg, DID_FILES_LB);
  std::vector<std::string> paths;
  for (LONG i = LIT_FIRST;;) {
    // Each query continues after the index it is given. With items 1 and 4 selected the loop sees
    // 1, then 4, then LIT_NONE, which the cast to SHORT makes negative.
    i = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(files, LM_QUERYSELECTION, MPFROMSHORT(i), nullptr)));
    if (i < 0) break;
    paths.push_back(Join(s.dir, ItemText(files, i)));
  }
  // Files selected in the list take precedence; the name field is read when there are none.
  if (paths.empty()) {
    char buf[CCHMAXPATH];
    WinQueryDlgItemText(dlg, DID_FILENAME_ED, sizeof buf, buf);
    std::string text = buf;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // OK on an empty or blank field leaves the dialog open.
    if (text.empty()) return;
    std::error_code ec;
    std::string full = Join(s.dir, text);
    // A typed directory is entered instead of returned. The pattern is kept and the field cleared
    // for the next name.
    if (fs::is_directory(fs::path(full), ec)) {
      s.dir = fs::weakly_canonical(fs::path(full), ec).string();
      WinSetDlgItemText(dlg, DID_FILENAME_ED, "");
      Fill(dlg, s);
      return;
    }
    if (HasWildcard(text)) {
      Start(s, full);
      Fill(dlg, s);
      return;
    }
    // Existence isn't checked, so a new file can be named.
    paths.push_back(full);
  }
  Finish(dlg, s.fd, paths);
}

void InitFileDialog(HWND hwnd, FileDlgState& s) {
  // One less than CCHMAXPATH, which leaves room for the terminator in the buffer Accept reads the
  // field into.
  WinSendDlgItemMsg(hwnd, DID_FILENAME_ED, EM_SETTEXTLIMIT, MPFROMSHORT(CCHMAXPATH - 1), nullptr);
  WinSetDlgItemText(hwnd, DID_FILENAME_ED, s.name.c_str());
  Fill(hwnd, s);
}

// Runs every message of the dialog through the hook, after setting up at WM_INITDLG.
MRESULT FileDlgFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return StdDialogFrameProc(FileDialogs(), g_pending, InitFileDialog, WinDefFileDlgProc, hwnd,
                            msg, mp1, mp2);
}

platform::pm::DialogTemplate Layout(const FILEDLG& fd, const std::string& title) {
  platform::pm::DialogTemplate t =
      StdDialogFrame(title, 440, 380, (fd.fl & FDS_CENTER) != 0, fd.x, fd.y);
  ULONG vis = WS_VISIBLE;
  ULONG multi = (fd.fl & FDS_MULTIPLESEL) ? LS_MULTIPLESEL : 0;
  // The directory and pattern fields are plain static texts that Fill overwrites, so "Directory:"
  // gives way to the path itself.
  t.items = {
      {WC_STATIC, "Open filename:", DID_FILENAME_TXT, 10, 320, 300, 18, vis | SS_TEXT | DT_LEFT | DT_MNEMONIC},
      {WC_ENTRYFIELD, "", DID_FILENAME_ED, 10, 296, 414, 22, vis | WS_TABSTOP | WS_GROUP | ES_AUTOSCROLL},
      {WC_STATIC, "Type of file:", DID_FILTER_TXT, 10, 272, 100, 18, vis | SS_TEXT | DT_LEFT},
      {WC_STATIC, "", DID_FILTER_CB, 112, 272, 312, 18, vis | SS_TEXT | DT_LEFT},
      {WC_STATIC, "Directory:", DID_DIRECTORY_TXT, 10, 250, 414, 18, vis | SS_TEXT | DT_LEFT},
      {WC_STATIC, "Directories:", 0, 10, 228, 200, 18, vis | SS_TEXT | DT_LEFT},
      {WC_LISTBOX, "", DID_DIRECTORY_LB, 10, 52, 200, 176, vis | WS_TABSTOP | WS_GROUP},
      {WC_STATIC, "Files:", DID_FILES_TXT, 224, 228, 200, 18, vis | SS_TEXT | DT_LEFT},
      {WC_LISTBOX, "", DID_FILES_LB, 224, 52, 200, 176, vis | WS_TABSTOP | WS_GROUP | multi},
      {WC_BUTTON, fd.pszOKButton != nullptr ? fd.pszOKButton : "OK", DID_OK, 10, 10, 90, 28,
       vis | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON | BS_DEFAULT},
      {WC_BUTTON, "Cancel", DID_CANCEL, 110, 10, 90, 28, vis | WS_TABSTOP | BS_PUSHBUTTON},
  };
  if (fd.fl & FDS_HELPBUTTON)
    t.items.push_back({WC_BUTTON, "Help", DID_HELP_PB, 210, 10, 90, 28,
                       vis | WS_TABSTOP | BS_PUSHBUTTON | BS_HELP});
  return t;
}

// What the file dialog does when its lists report: Enter on a directory goes there, a
// chosen file goes into the name field, Enter on a file is OK.
void FileControl(HWND hwnd, FileDlgState& s, USHORT id, USHORT code) {
  if (id == DID_DIRECTORY_LB && code == LN_ENTER) {
    HWND dirs = WinWindowFromID(hwnd, DID_DIRECTORY_LB);
    LONG sel = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(dirs, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)));
    if (sel >= 0) {
      std::error_code ec;
      // Canonicalising resolves "..": from "/data/old" it leads to "/data", so dir doesn't collect
      // "/.." parts.
      fs::path p = fs::weakly_canonical(fs::path(Join(s.dir, ItemText(dirs, sel))), ec);
      // The entry may have vanished since the list was filled; then the dialog stays where it is.
      if (!ec && fs::is_directory(p, ec)) {
        s.dir = p.string();
        Fill(hwnd, s);
      }
    }
    return;
  }
  if (id == DID_FILES_LB && code == LN_SELECT) {
    HWND files = WinWindowFromID(hwnd, DID_FILES_LB);
    LONG sel = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(files, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)));
    // In a multiple selection the first chosen name is shown, and the field empties when the last
    // one is deselected. The temporary string lives until the call returns, so its c_str() stays
    // valid.
    WinSetDlgItemText(hwnd, DID_FILENAME_ED, sel >= 0 ? ItemText(files, sel).c_str() : "");
    return;
  }
  // Posted, not sent: the list is still inside its own mouse or key handling, and the dialog must
  // not end under it.
  if (id == DID_FILES_LB && code == LN_ENTER)
    WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
}

}  // namespace

}  // namespace platform::pm::controls

using namespace platform::pm::controls;

MRESULT WinDefFileDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return StdDefDlgProc(FileDialogs(), FileControl, Accept, hwnd, msg, mp1, mp2);
}

BOOL WinFreeFileDlgList(PAPSZ papszFQFilename) {
  if (papszFQFilename == nullptr) return FALSE;
  auto** list = reinterpret_cast<PSZ*>(papszFQFilename);
  // The strings go before the array that holds their addresses.
  for (size_t i = 0; list[i] != nullptr; ++i) std::free(list[i]);
  std::free(list);
  return TRUE;
}

HWND WinFileDlg(HWND hwndParent, HWND hwndOwner, PFILEDLG pfild) {
  if (pfild == nullptr || !EnterStdDialog(pfild, "WinFileDlg", "FILEDLG")) return NULLHANDLE;
  // Start reads the field as a C string, so it needs a terminator within the array.
  pfild->szFullFile[sizeof pfild->szFullFile - 1] = '\0';  // whatever the caller left there
  std::string title = pfild->pszTitle != nullptr ? pfild->pszTitle
                      : (pfild->fl & FDS_SAVEAS_DIALOG) ? "Save As" : "Open";
  const FileDialogShown shown{title,     pfild->szFullFile, pfild->fl,
                              hwndParent, hwndOwner,        pfild->pfnDlgProc != nullptr};
  FileDlgState pending;
  pending.fd = pfild;
  pending.hook = pfild->pfnDlgProc;
  Start(pending, pfild->szFullFile);
  // Finish is the only place that sets the count again, so a cancelled dialog reports no files.
  pfild->ulFQFCount = 0;
  platform::pm::DialogTemplate tmpl = Layout(*pfild, title);
  HWND dlg = CreateStdDialog(hwndParent, hwndOwner, FileDlgFrameProc, tmpl, pending, g_pending,
                             pfild);
  if (dlg == NULLHANDLE) return NULLHANDLE;
  DialogWatcher* watcher = InstalledDialogWatcher();
  std::optional<FileDialogAnswer> given;
  // The watcher is asked once the window exists. An empty answer means that the user decides.
  if (watcher != nullptr) given = watcher->FileDialogShowing(shown);
  if (given) {
    // DID_OK without files doesn't reach Finish; just the return code is stored then.
    if (given->lReturn == DID_OK && !given->files.empty())
      Finish(NULLHANDLE, pfild, given->files);
    else
      pfild->lReturn = given->lReturn;
    WinDestroyWindow(dlg);
  } else {
    RunStdDialog(dlg, &pfild->lReturn);
  }
  if (watcher != nullptr) watcher->FileDialogAnswered(shown, pfild->lReturn);
  return dlg;
}
