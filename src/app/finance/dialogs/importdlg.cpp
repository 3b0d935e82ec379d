/*
 * Runs the QIF and CSV import dialogs: the user picks an account holder and name from the store,
 * chooses files or types a path, and the import goes into that account. Both dialogs share one
 * procedure and differ through a DialogKind. The creation parameter and the file dialog record are
 * kept as decimal addresses in items 600 and 601; the record is allocated at WM_INITDLG and given
 * back when the dialog ends. The holder list is subclassed for its context menu, whose command
 * returns to the dialog as a WM_CONTROL message and adds an account.
 */
#include "texthelpers.h"
#include "importdlg.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "accountreload.h"
#include "accountsview.h"
#include "addholderdlg.h"
#include "datehelpers.h"
#include "dialogplace.h"
#include "dosmemory.h"
#include "dosprocess.h"
#include "fieldtext.h"
#include "filedlghook.h"
#include "globals.h"
#include "importui.h"
#include "importfiles.h"
#include "mainwindowdata.h"
#include "pmctl.h"
#include "pmdlg.h"
#include "pmstddlg.h"
#include "resources.h"
#include "store.h"
#include "storewords.h"

namespace finance {

namespace {

// The holder list's own procedure, saved when an import dialog subclasses it.
PFNWP pfnAccountHolderMenuWndProc = nullptr;

constexpr ULONG kParamItem = 600;
// Holds the address of the FILEDLG record this dialog owns; an empty text means there is none.
constexpr ULONG kFileDlgItem = 601;
constexpr ULONG kHolders = 104;
constexpr ULONG kNames = 106;
// The menu's command for adding an account. It reaches the dialog as the notification code of a
// WM_CONTROL message from the holder list.
constexpr USHORT kAddCommand = 460;

// What separates the two imports: the format passed to the importer, the box titles and the
// pattern the file dialog starts with.
struct DialogKind {
  ImportFormat format;
  const char* errorTitle;
  const char* resultsTitle;
  const char* pattern;
};

const DialogKind kQif{ImportFormat::QIF, "QIF Import Error", "QIF Import Results", "*.QIF"};
const DialogKind kCsv{ImportFormat::CSV, "CSV Import Error", "CSV Import Results", "*.CSV"};

char szOpenFile[] = "Open File";
HWND hwndHolderMenu = NULLHANDLE;

void SetAddress(HWND hwnd, ULONG id, const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "%" PRIuPTR, reinterpret_cast<uintptr_t>(p));
  WinSetDlgItemText(hwnd, id, text);
}

// An empty item converts to 0 and so gives null, which callers take as no record.
FILEDLG* FileDlgOf(HWND hwnd) {
  char text[32] = "";
  WinQueryDlgItemText(hwnd, kFileDlgItem, sizeof text, text);
  return reinterpret_cast<FILEDLG*>(uintptr_t(std::strtoull(text, nullptr, 10)));
}

// Gives back the file dialog record and the list of files it holds.
void FreeFileDlg(HWND hwnd) {
  // May be called more than once: emptying the item at the end makes a later call return at once.
  // OK, Cancel and a finished import call it before the dialog goes, and WM_DESTROY calls it
  // again. The file list is released first, because its pointer is inside the record.
  FILEDLG* fd = FileDlgOf(hwnd);
  if (fd == nullptr) return;
  if (fd->papszFQFilename != nullptr) WinFreeFileDlgList(fd->papszFQFilename);
  DosFreeMem(fd);
  WinSetDlgItemText(hwnd, kFileDlgItem, "");
}

// Empties the record but keeps it allocated for the next use. The list has to be freed before
// memset wipes the only pointer to it.
void ClearFileDlg(FILEDLG* fd) {
  if (fd->papszFQFilename != nullptr) WinFreeFileDlgList(fd->papszFQFilename);
  std::memset(fd, 0, sizeof *fd);
}

ULONG Box(HWND hwnd, const char* text, const char* title, ULONG style) {
  return WinMessageBox(HWND_DESKTOP, hwnd, text, title, 0, style);
}

// The cast makes LIT_NONE, which arrives as 65535, into -1, so callers can test for a negative
// value.
SHORT Selection(HWND hwnd, ULONG list) {
  return SHORT(SHORT1FROMMR(
      WinSendDlgItemMsg(hwnd, list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)));
}

SHORT ItemCount(HWND hwnd, ULONG list) {
  return SHORT(SHORT1FROMMR(WinSendDlgItemMsg(hwnd, list, LM_QUERYITEMCOUNT, MPVOID, MPVOID)));
}

// The text of the selected item of a list, at most size - 1 characters.
void SelectedText(HWND hwnd, ULONG list, SHORT index, char* text, SHORT size) {
  // Set first, so the text is an empty string if the query stores nothing.
  text[0] = '\0';
  WinSendDlgItemMsg(hwnd, list, LM_QUERYITEMTEXT, MPFROM2SHORT(index, size), MPFROMP(text));
}

void FillHolders(HWND hwnd) {
  // The store is used only while lDBConnected is 0. The cursor is opened before the lists are
  // cleared, so when it cannot be opened the entries already shown remain.
  if (lDBConnected != 0 || DBOpenAccountHolderCursor() != 0) return;
  WinSendDlgItemMsg(hwnd, kHolders, LM_DELETEALL, MPVOID, MPVOID);
  // The names belonged to a holder whose selection is lost with the old list, so they go too.
  WinSendDlgItemMsg(hwnd, kNames, LM_DELETEALL, MPVOID, MPVOID);
  ACCOUNT account;
  std::memset(&account, 0, sizeof account);
  while (DBFetchAccountHolderCursor(&account) == 0) {
    // The list reads up to a null, so one is forced into the last byte in case the stored name
    // fills the field.
    account.Account_Holder[sizeof account.Account_Holder - 1] = '\0';
    WinSendDlgItemMsg(hwnd, kHolders, LM_INSERTITEM, MPFROMSHORT(LIT_END),
                      MPFROMP(account.Account_Holder));
  }
  DBCloseAccountHolderCursor();
}

void InitDialog(HWND hwnd, MPARAM mp2) {
  SetAddress(hwnd, kParamItem, mp2);
  PVOID fd = nullptr;
  // When the allocation fails no address is stored here. Without a record, ChooseFiles does
  // nothing and Import works from the path in item 102.
  if (DosAllocMem(&fd, sizeof(FILEDLG), fALLOC) == 0) SetAddress(hwnd, kFileDlgItem, fd);
  WinSendDlgItemMsg(hwnd, 102, EM_SETTEXTLIMIT, MPFROMSHORT(256), MPVOID);
  for (ULONG id : {109u, 111u, 118u, 114u}) WinSetDlgItemText(hwnd, id, "");
  WinSendDlgItemMsg(hwnd, 112, BM_SETCHECK, MPFROMSHORT(0), MPVOID);
  FillHolders(hwnd);
  HWND list = WinWindowFromID(hwnd, kHolders);
  // AccountHolderMenuWndProc reads this number back to say which control a menu command came from,
  // so it is stored before the list is subclassed.
  WinSetWindowULong(list, QWL_USER, kHolders);
  pfnAccountHolderMenuWndProc = WinSubclassWindow(list, AccountHolderMenuWndProc);
  CentreDialog(hwnd);
}

void ShowNames(HWND hwnd) {
  const SHORT holder = Selection(hwnd, kHolders);
  if (holder < 0 || lDBConnected != 0) return;
  // One record serves as key and as buffer: the holder is filled in before the cursor opens, and
  // each fetch then puts a name beside it. The old names are cleared only once the cursor is open.
  ACCOUNT account;
  std::memset(&account, 0, sizeof account);
  SelectedText(hwnd, kHolders, holder, account.Account_Holder, sizeof account.Account_Holder);
  if (DBOpenAccountNameByHolderCursor(&account) != 0) return;
  WinSendDlgItemMsg(hwnd, kNames, LM_DELETEALL, MPVOID, MPVOID);
  while (DBFetchAccountNameByHolderCursor(&account) == 0) {
    account.Account_Name[sizeof account.Account_Name - 1] = '\0';
    WinSendDlgItemMsg(hwnd, kNames, LM_INSERTITEM, MPFROMSHORT(LIT_END),
                      MPFROMP(account.Account_Name));
  }
  DBCloseAccountNameByHolderCursor();
}

// The chosen holder and name into *account; false when either is not chosen.
bool ChosenAccount(HWND hwnd, ACCOUNT* account) {
  const SHORT holder = Selection(hwnd, kHolders);
  const SHORT name = Selection(hwnd, kNames);
  // Both selections are tested before *account is touched, so on false the caller's record is
  // unchanged.
  if (holder < 0 || name < 0) return false;
  std::memset(account, 0, sizeof *account);
  SelectedText(hwnd, kHolders, holder, account->Account_Holder, sizeof account->Account_Holder);
  SelectedText(hwnd, kNames, name, account->Account_Name, sizeof account->Account_Name);
  return true;
}

void ShowAccount(HWND hwnd) {
  ACCOUNT account;
  if (!ChosenAccount(hwnd, &account) || lDBConnected != 0) return;
  // The holder and name are the key, and the lookup fills in the other fields. If it fails, the
  // details shown before stay on screen.
  if (DBSelectAccount(&account) != 0) return;
  account.Active_From[sizeof account.Active_From - 1] = '\0';
  account.Active_To[sizeof account.Active_To - 1] = '\0';
  account.Account_Number[sizeof account.Account_Number - 1] = '\0';
  WinSetDlgItemText(hwnd, 109, account.Active_From);
  WinSetDlgItemText(hwnd, 111, account.Active_To);
  WinSetDlgItemText(hwnd, 118, account.Account_Number);
  char szBalance[40];
  // As money everywhere else: 10 shows as 10.00, like 3304.33 beside it.
  std::snprintf(szBalance, sizeof szBalance, "%.2f", double(account.Account_Balance));
  WinSetDlgItemText(hwnd, 114, szBalance);
  WinSendDlgItemMsg(hwnd, 112, BM_SETCHECK, MPFROMSHORT(account.Expired[0] == 'Y' ? 1 : 0),
                    MPVOID);
}

// Works in a fixed order: ask, add defaults, look for a duplicate, insert, commit, and only then
// refill the list. Each failure returns before the refill, so the list never shows an account that
// was not committed.
void AddAccount(HWND hwnd, const DialogKind& kind) {
  DosBeep(2400, 100);
  DosBeep(2600, 100);
  ACCOUNT account;
  std::memset(&account, 0, sizeof account);
  if (WinDlgBox(HWND_DESKTOP, hwnd, AddHolderDlgProc, 0, IDD_ADD_ACCOUNT, &account) != 1) return;
  CopyText(account.Comments, "Quick Insert");
  // An account added for a CSV import is given a date range from today to 01/01/2100.
  if (kind.format == ImportFormat::CSV) {
    CopyText(account.Active_To, "01/01/2100");
    CopyText(account.Active_From, GetCurrentDate());
  }
  if (lDBConnected != 0) return;
  // A second account of a holder and name is refused in both dialogs: accounts are found by
  // holder and name, so the second could never be told from the first.
  ACCOUNT existing = account;
  if (DBSelectAccount(&existing) == 0) {
    char szText[160];
    std::snprintf(szText, sizeof szText, "%s already exists with name %s",
                  account.Account_Holder, account.Account_Name);
    Box(hwnd, szText, "Insert Error", MB_OKCANCEL | MB_QUERY);
    return;
  }
  if (const LONG rc = DBInsertAccount(&account); rc != 0) {
    char szText[400];
    std::snprintf(szText, sizeof szText, "Account %s with name %s could not be stored: %s",
                  account.Account_Holder, account.Account_Name, InsertRefusalText(rc).c_str());
    Box(hwnd, StoreFailureText(szText).c_str(), "Database Error", MB_OK | MB_ERROR);
    return;
  }
  if (const LONG rc = DBCommit(); rc != 0) {
    const std::string text = std::string("Account ") + account.Account_Holder + " with name " +
                             account.Account_Name + " could not be kept: " +
                             CommitFailureWords(rc) + ".";
    Box(hwnd, text.c_str(), "Database Error", MB_OK | MB_ERROR);
    return;
  }
  FillHolders(hwnd);
}

void ChooseFiles(HWND hwnd, const DialogKind& kind) {
  FILEDLG* fd = FileDlgOf(hwnd);
  if (fd == nullptr) return;
  // Releases the list of an earlier choice before the dialog runs again. It also zeroes the
  // record, so the fields have to be set after it.
  ClearFileDlg(fd);
  fd->cbSize = sizeof(FILEDLG);
  // With FDS_MULTIPLESEL several files may be chosen; they come back as a list in papszFQFilename
  // with their count in ulFQFCount, which Import reads.
  fd->fl = FDS_CENTER | FDS_HELPBUTTON | FDS_INCLUDE_EAS | FDS_OPEN_DIALOG | FDS_MULTIPLESEL;
  fd->pszTitle = szOpenFile;
  fd->pfnDlgProc = FileSubclassWndProc;
  CopyText(fd->szFullFile, kind.pattern);
  WinFileDlg(HWND_DESKTOP, hwndFrame, fd);
  // After Cancel the path in item 102 stays as it was.
  if (fd->lReturn == DID_OK) WinSetDlgItemText(hwnd, 102, fd->szFullFile);
}

// Rebuilds the main window's accounts list from the store when its accounts view was set up
// (usScreen not 0), then shows it (ShowRebuiltAccountsList): the current view's child windows
// are torn down, the accounts list becomes the view and the frame is repainted. Does nothing
// for a null p or view 0; a load that fails or finds no accounts leaves the list empty and
// the view as it is.
void RebuildAccountsList(MAINWINDOWDATA* p) {
  if (p == nullptr || p->usScreen == SCREEN_NONE) return;
  if (!RebuildAccounts(&p->Session, &p->AccountsList)) return;
  ShowRebuiltAccountsList(hwndClient, p);
}

void Import(HWND hwnd, const DialogKind& kind) {
  FILEDLG* fd = FileDlgOf(hwnd);
  // The holder is checked before the name, because names are listed only for a chosen holder. Each
  // message names the next step: an empty name list asks for a double click, a filled one for a
  // selection.
  if (Selection(hwnd, kHolders) < 0) {
    const char* text = kind.format == ImportFormat::QIF && ItemCount(hwnd, kHolders) == 0
                           ? "Please right click in the account holder window to Quick add an "
                             "account"
                           : "Please select an account holder";
    Box(hwnd, text, kind.errorTitle, MB_OK | MB_ERROR);
    return;
  }
  if (Selection(hwnd, kNames) < 0) {
    const char* text = ItemCount(hwnd, kNames) == 0
                           ? "Please double click an account holder to see account names"
                           : "Please select an account name";
    Box(hwnd, text, kind.errorTitle, MB_OK | MB_ERROR);
    return;
  }
  ACCOUNT account;
  if (!ChosenAccount(hwnd, &account) || DBSelectAccount(&account) != 0) return;
  // Only the QIF dialog asks its check box 120; a CSV import passes 0. Comparing with 1 turns the
  // answer into exactly 0 or 1.
  const SHORT sCross =
      kind.format == ImportFormat::QIF
          ? SHORT(SHORT1FROMMR(WinSendDlgItemMsg(hwnd, 120, BM_QUERYCHECK, MPVOID, MPVOID)) == 1)
          : SHORT(0);
  DBSelectAccountRecNum(&account);

  IMPORT_TOTALS totals;
  // Files chosen in the file dialog take precedence over the text in item 102, which is read only
  // when no such choice is waiting.
  if (fd != nullptr && fd->ulFQFCount > 0) {
    std::vector<std::string> paths;
    if (fd->papszFQFilename != nullptr) {
      // The paths are copied into strings, so they do not depend on the list that ClearFileDlg
      // frees further down. The loop ends at the count or at a null entry, whichever comes first.
      PSZ* list = reinterpret_cast<PSZ*>(fd->papszFQFilename);
      for (ULONG i = 0; i < fd->ulFQFCount && list[i] != nullptr; ++i) paths.push_back(list[i]);
    } else {
      // A choice that came back without a list has its one path in szFullFile.
      paths.push_back(fd->szFullFile);
    }
    totals = ImportFiles(kind.format, &account, paths, true, hwnd, sCross);
    RebuildAccountsList(MainWindowData);
    // Further presses work from the path in item 102.
    ClearFileDlg(fd);
  } else {
    char szPath[1024] = "";
    WinQueryDlgItemText(hwnd, 102, sizeof szPath, szPath);
    totals = ImportFiles(kind.format, &account, {szPath}, false, hwnd, sCross);
    if (totals.bGoOn) RebuildAccountsList(MainWindowData);
  }
  // The account's dates, number and balance as the import left them, before the results.
  ShowAccount(hwnd);

  Box(hwnd, ImportResultsText(kind.format, totals).c_str(), kind.resultsTitle,
      MB_OK | MB_INFORMATION);
  // One imported file is enough to end the dialog. With none it stays open, so another file or
  // account can be tried.
  if (totals.usImportedFiles > 0) {
    FreeFileDlg(hwnd);
    WinDismissDlg(hwnd, 1);
  }
}

// Both public dialog procedures end up here, and kind is passed on to the steps where the formats
// differ.
MRESULT ImportDlgProc(const DialogKind& kind, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
      InitDialog(hwnd, mp2);
      return 0;
    case WM_CONTROL: {
      const USHORT id = SHORT1FROMMP(mp1);
      const USHORT code = SHORT2FROMMP(mp1);
      // A single click on a holder only empties the names, since those shown may belong to another
      // holder. The double click (LN_ENTER) loads the new ones.
      if (id == kHolders && code == LN_SELECT) {
        WinSendDlgItemMsg(hwnd, kNames, LM_DELETEALL, MPVOID, MPVOID);
      } else if (id == kHolders && code == LN_ENTER) {
        ShowNames(hwnd);
      } else if (id == kNames && code == LN_SELECT) {
        ShowAccount(hwnd);
      } else if (id == kHolders && code == kAddCommand) {
        AddAccount(hwnd, kind);
      }
      return 0;
    }
    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case 103:
          ChooseFiles(hwnd, kind);
          break;
        case 115:
          Import(hwnd, kind);
          break;
        case DID_OK:
          // Has to come before the dialog is dismissed, while item 601 can still be read for the
          // record's address.
          FreeFileDlg(hwnd);
          WinDismissDlg(hwnd, 1);
          break;
        case DID_CANCEL:
          FreeFileDlg(hwnd);
          WinDismissDlg(hwnd, 0);
          break;
        default:
          break;  // "~No Help" and anything else: nothing
      }
      return 0;
    case WM_DESTROY:
      FreeFileDlg(hwnd);  // a dialog ended some other way gives its record back too
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
    default:
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace

IMPORT_TOTALS ImportFiles(ImportFormat format, ACCOUNT* Account,
                          const std::vector<std::string>& paths, bool fromFileDialog, HWND hwndDlg,
                          SHORT sCross) {
  // The sink directs progress to item 119 and lives just for this call. The work is done by the
  // overload that takes a sink, which does not need to know about the dialog.
  exchange::WindowSink sink(hwndDlg, 119);  // the dialog's progress item
  return ImportFiles(format, Account, paths, fromFileDialog, sink, sCross);
}

MRESULT QIFFileImportDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return ImportDlgProc(kQif, hwnd, msg, mp1, mp2);
}

MRESULT CSVFileImportDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return ImportDlgProc(kCsv, hwnd, msg, mp1, mp2);
}

// Replaces the holder list's procedure to offer the menu on a right click. Messages handled here
// still go on to the saved procedure afterwards, so the list keeps its usual behaviour.
MRESULT AccountHolderMenuWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_BUTTON2CLICK) {
    DosBeep(440, 100);
    // The menu of the previous click is destroyed before a new one is loaded, so repeated clicks
    // do not pile up windows. WinIsWindow guards against a handle whose window has already gone.
    if (hwndHolderMenu != NULLHANDLE && WinIsWindow(0, hwndHolderMenu))
      WinDestroyWindow(hwndHolderMenu);
    hwndHolderMenu = WinLoadMenu(hwnd, 0, IDM_POPUP_HOLDER);
    // The list is the menu's owner, so the chosen command arrives in this procedure as WM_COMMAND.
    // If the menu could not be loaded, nothing is shown.
    if (hwndHolderMenu != NULLHANDLE)
      WinPopupMenu(hwnd, hwnd, hwndHolderMenu, SHORT(SHORT1FROMMP(mp1)), SHORT(SHORT2FROMMP(mp1)),
                   kAddCommand,
                   PU_POSITIONONITEM | PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 |
                       PU_KEYBOARD);
  } else if (msg == WM_COMMAND) {
    // Turns the command into a notification for the dialog: command 460 from list 104 becomes
    // WM_CONTROL with id 104 and code 460, which ImportDlgProc answers with AddAccount. It is
    // posted, so the menu message is finished before the add dialog opens.
    const USHORT id = USHORT(WinQueryWindowULong(hwnd, QWL_USER));
    WinPostMsg(WinQueryWindow(hwnd, QW_PARENT), WM_CONTROL,
               MPFROM2SHORT(id, SHORT1FROMMP(mp1)), MPVOID);
  } else if (msg == WM_DESTROY) {
    if (hwndHolderMenu != NULLHANDLE && WinIsWindow(0, hwndHolderMenu))
      WinDestroyWindow(hwndHolderMenu);
    // The handle outlives the dialog, so it is reset for the next one.
    hwndHolderMenu = NULLHANDLE;
  }
  if (pfnAccountHolderMenuWndProc != nullptr)
    return pfnAccountHolderMenuWndProc(hwnd, msg, mp1, mp2);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace finance
