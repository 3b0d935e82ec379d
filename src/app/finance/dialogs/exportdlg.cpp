/*
 * Runs one export dialog in two forms, which differ in the writer called, the file extension and
 * the captions. WM_INITDLG stores the account's address as text in an item of the dialog, and
 * Export reads it back when the button is pressed. Export checks the file name, then the date
 * range, then the account, and stops at the first one missing. A successful export ends the
 * dialog; a failure shows its reason and leaves the dialog open with the entries in place.
 */
#include "exportdlg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "csvfile.h"
#include "datehelpers.h"
#include "dlg_export.h"
#include "entryvalues.h"
#include "outputfile.h"
#include "pmctl.h"
#include "pmdlg.h"
#include "pmwin.h"
#include "qifwriter.h"
#include "records.h"
#include "store.h"
#include "storewords.h"
#include "texthelpers.h"

namespace finance {

namespace {

// Longest file name the dialog takes (a full path).
constexpr LONG kFileNameMax = 259;
// Longest date text the export takes.
constexpr LONG kDateMax = 19;

// Chosen by the two public procedures and handed down through ExportDlgProc to Export.
enum class Form { kQif, kCsv };

// Gives null when the dialog was created without an account, since the stored text is then "0";
// Export tests for that before it copies the record.
ACCOUNT* AccountOf(HWND hwndDlg) {
  char text[32] = "";
  WinQueryDlgItemText(hwndDlg, IDT_EXPORT_RECORD, sizeof text, text);
  return reinterpret_cast<ACCOUNT*>(std::strtoull(text, nullptr, 10));
}

void Box(HWND hwndDlg, const std::string& text, PCSZ title, ULONG style) {
  WinMessageBox(HWND_DESKTOP, hwndDlg, text.c_str(), title, 0, style);
}

// A date field that lost the focus: a date DateFix reads is written back normalised;
// anything else stays as typed, for the export to name it.
void NormaliseDate(HWND hwndDlg, ULONG id) {
  char text[50] = "";
  WinQueryDlgItemText(hwndDlg, id, sizeof text, text);
  char sortable[16] = "", named[16] = "";
  // DateFix gets its own copy, larger than the text read, and it is this copy that is written
  // back. The sortable and named forms are not used here.
  char date[64];
  std::snprintf(date, sizeof date, "%s", text);
  if (DateFix(date, sortable, 0, named) < DATE_INVALID) WinSetDlgItemText(hwndDlg, id, date);
}

// The range's date fields, read and checked: a blank one or one that is not a date gets its
// box and the focus; false then. The dates come back as MM-DD-YYYY.
bool ReadRange(HWND hwndDlg, char (&start)[kDateMax + 1], char (&end)[kDateMax + 1]) {
  // The arrays are taken by reference with their size, so a caller cannot pass a shorter buffer.
  // Each row ties a field to its messages and to the array its date goes into.
  const struct {
    ULONG id;
    const char* label;
    const char* blank;
    char* date;
  } fields[] = {{IDE_EXPORT_START, "Starting Date", "Starting date can not be blank.", start},
                {IDE_EXPORT_END, "Ending Date", "Ending date can not be blank.", end}};
  for (const auto& f : fields) {
    char text[kDateMax + 1] = "";
    WinQueryDlgItemText(hwndDlg, f.id, sizeof text, text);
    std::string why;
    // Blank is tested first, so an empty field gets its own message instead of being reported as a
    // bad date.
    if (text[0] == '\0')
      why = f.blank;
    else if (!ReadDate(text, f.date))
      why = DateEntryError(f.label, text);
    // An empty reason means the date was read. The first field that fails ends the loop, so the
    // user sees one box at a time.
    if (why.empty()) continue;
    Box(hwndDlg, why, "Date Error", MB_CANCEL);
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwndDlg, f.id));
    return false;
  }
  return true;
}

void Export(HWND hwndDlg, Form form) {
  ACCOUNT* account = AccountOf(hwndDlg);
  char file[kFileNameMax + 1] = "";
  WinQueryDlgItemText(hwndDlg, IDE_EXPORT_FILE, sizeof file, file);
  if (file[0] == '\0') {
    Box(hwndDlg, "A File name is required.", "File Name Error", MB_CANCEL);
    return;
  }
  std::string name = file;
  const char* ext = form == Form::kQif ? ".qif" : ".csv";
  // The extension is added only when the name does not contain it: june becomes june.qif, while
  // june.qif stays as it is.
  if (IndexOf(name.c_str(), ext) < 0) name += ext;

  char start[kDateMax + 1] = "", end[kDateMax + 1] = "";
  const bool bAll =
      SHORT1FROMMR(WinSendDlgItemMsg(hwndDlg, IDC_EXPORT_ALL, BM_QUERYCHECK, MPVOID, MPVOID)) != 0;
  // With everything chosen, the range is not read and both dates go to the writer as empty
  // strings; ReadRange would refuse the blank fields.
  if (!bAll && !ReadRange(hwndDlg, start, end)) return;
  if (account == nullptr) {
    Box(hwndDlg, "No account was chosen for the export.", "User Error",
        MB_CANCEL | MB_INFORMATION);
    return;
  }
  // The writer gets a copy, so whatever it does to the record does not reach the caller's account,
  // which is still needed below for the names in the message.
  ACCOUNT work = *account;
  LONG rc = form == Form::kQif ? ExportQIF(name.c_str(), &work, start, end)
                               : ExportCSV(name.c_str(), &work, start, end);
  if (rc == 0) {
    WinDismissDlg(hwndDlg, 1);
    return;
  }
  // DB_NOT_FOUND is the one result reported as a store failure; other nonzero results are taken as
  // system error codes from writing the file.
  if (rc == DB_NOT_FOUND) {
    Box(hwndDlg,
        StoreFailureText(std::string("The account ") + account->Account_Holder + ":" +
                         account->Account_Name + " could not be read."),
        "Database Error", MB_CANCEL | MB_ERROR);
    return;
  }
  // The file could not be written; the dialog stays so another name can be given.
  Box(hwndDlg,
      "The file " + name + " could not be written.\r\nREASON: " +
          exchange::FileErrorReason(APIRET(rc), name.c_str()),
      "File Error", MB_CANCEL | MB_ERROR);
}

MRESULT ExportDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2, Form form) {
  switch (msg) {
    case WM_INITDLG: {
      char text[32];
      std::snprintf(text, sizeof text, "%llu",
                    static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(mp2)));
      WinSetDlgItemText(hwndDlg, IDT_EXPORT_RECORD, text);
      if (const ACCOUNT* a = static_cast<const ACCOUNT*>(mp2)) {
        char holder[sizeof a->Account_Holder], name[sizeof a->Account_Name];
        // The precision limits how much of the source is read, so a field that fills its array
        // without a null is not read past its end. The local copies always end with one.
        std::snprintf(holder, sizeof holder, "%.*s", int(sizeof holder - 1), a->Account_Holder);
        std::snprintf(name, sizeof name, "%.*s", int(sizeof name - 1), a->Account_Name);
        WinSetDlgItemText(hwndDlg, IDT_EXPORT_ACCOUNT_HOLDER, holder);
        WinSetDlgItemText(hwndDlg, IDT_EXPORT_ACCOUNT_NAME, name);
      }
      // Each field holds what the export reads of it.
      WinSendDlgItemMsg(hwndDlg, IDE_EXPORT_FILE, EM_SETTEXTLIMIT, MPFROMSHORT(kFileNameMax),
                        MPVOID);
      WinSendDlgItemMsg(hwndDlg, IDE_EXPORT_START, EM_SETTEXTLIMIT, MPFROMSHORT(kDateMax), MPVOID);
      WinSendDlgItemMsg(hwndDlg, IDE_EXPORT_END, EM_SETTEXTLIMIT, MPFROMSHORT(kDateMax), MPVOID);
      // Posted rather than done at once, so the new captions are set after WM_INITDLG has
      // finished. The QIF form keeps the texts the dialog was created with.
      if (form == Form::kCsv) WinPostMsg(hwndDlg, WM_USER, MPVOID, MPVOID);
      return 0;
    }
    case WM_USER:
      if (form == Form::kCsv) {
        WinSetDlgItemText(hwndDlg, IDB_EXPORT_RUN, "~Export CSV");
        WinSetWindowText(hwndDlg, "CSV File Export");
      }
      return 0;
    case WM_CONTROL: {
      const USHORT id = SHORT1FROMMP(mp1), code = SHORT2FROMMP(mp1);
      if ((id == IDE_EXPORT_START || id == IDE_EXPORT_END) && code == EN_KILLFOCUS) {
        NormaliseDate(hwndDlg, id);
      } else if (id == IDC_EXPORT_ALL && (code == BN_CLICKED || code == BN_DBLCLICKED)) {
        const bool checked =
            SHORT1FROMMR(WinSendDlgItemMsg(hwndDlg, id, BM_QUERYCHECK, MPVOID, MPVOID)) != 0;
        // The dates are emptied when the box is checked and do not return when it is unchecked;
        // the fields are then enabled but blank.
        if (checked) {
          WinSetDlgItemText(hwndDlg, IDE_EXPORT_START, "");
          WinSetDlgItemText(hwndDlg, IDE_EXPORT_END, "");
        }
        WinEnableWindow(WinWindowFromID(hwndDlg, IDE_EXPORT_START), !checked);
        WinEnableWindow(WinWindowFromID(hwndDlg, IDE_EXPORT_END), !checked);
      }
      return 0;
    }
    case WM_COMMAND:
      switch (SHORT1FROMMP(mp1)) {
        case IDB_EXPORT_RUN:
          Export(hwndDlg, form);
          break;
        case DID_OK:
          WinDismissDlg(hwndDlg, 1);
          break;
        case DID_CANCEL:
          WinDismissDlg(hwndDlg, 0);
          break;
        default:  // "..." and "~No Help" do nothing
          break;
      }
      return 0;
    default:
      return WinDefDlgProc(hwndDlg, msg, mp1, mp2);
  }
}

}  // namespace

// Presentation Manager calls a dialog procedure with four fixed parameters, so the form is bound
// by having one procedure for each.
MRESULT QIFFileExportDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return ExportDlgProc(hwndDlg, msg, mp1, mp2, Form::kQif);
}

MRESULT CSVFileExportDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return ExportDlgProc(hwndDlg, msg, mp1, mp2, Form::kCsv);
}

}  // namespace finance
