// SCREEN_EDITENTRY: the form that edits one register entry; Save hands the entry as loaded
// and the new values to the store, which keeps a transfer's pair consistent.
#include "editentryview.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "commandids.h"
#include "datehelpers.h"
#include "entryform.h"
#include "entryformview.h"
#include "fieldtext.h"
#include "globals.h"
#include "pmctl.h"
#include "pmdlg.h"
#include "registerparts.h"
#include "registerview.h"
#include "store.h"
#include "texthelpers.h"

namespace finance {

namespace {

constexpr ULONG kEntryStyle = WS_VISIBLE | WS_TABSTOP | WS_GROUP | ES_AUTOSCROLL;
constexpr ULONG kLeft = 0x0040, kCentre = 0x0140, kRight = 0x0240;
constexpr char kSeparator = '\xFF';  // between holder and name in the transfer list

// An account's line in the transfer list: holder and name without their trailing blanks.
std::string AccountLine(const char* holder, const char* name) {
  // Trimming both parts gives one spelling per account whether or not the store pads its texts, so
  // SaveEditForm can compare a chosen line with a freshly built one.
  return std::string(exchange::TrimRight(holder)) + kSeparator +
         std::string(exchange::TrimRight(name));
}

// Fills the combo box and selects the account whose record number is the loaded entry's CrossAcc.
// It needs the controls built and f->Acc_Info set; without the control it does nothing.
void FillTransferList(const MAINWINDOWDATA* p, const EntryFormState* f) {
  HWND list = FormControl(f, ID_FORM_TRANSFER);
  if (list == NULLHANDLE) return;
  WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("None"));
  LONG shown = LIT_NONE;
  for (ULONG k = 0; p->Session.pAccount != nullptr && k < p->Session.ulNumAcct; ++k) {
    const ACCOUNT& a = p->Session.pAccount[k];
    const std::string line = AccountLine(a.Account_Holder, a.Account_Name);
    WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(line.c_str()));
    // "None" takes index 0, so account k sits at index k + 1: a match at k = 2 selects item 3. The
    // test for 0 keeps an entry without a cross account from matching.
    if (f->Acc_Info.CrossAcc != 0 && a.Record_Number == f->Acc_Info.CrossAcc) shown = LONG(k + 1);
  }
  // The other account of a transfer is the list's choice; an ordinary entry shows none.
  WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(SHORT(shown)), MPFROMSHORT(shown != LIT_NONE));
  // With nothing selected the text is emptied too, so that a save finds no separator and leaves
  // CrossName empty.
  if (shown == LIT_NONE) WinSetWindowText(list, "");
}

// Collects the form into n and passes it to the store beside the entry as loaded. Each failed
// check returns before the store is called and leaves the form open with what was typed.
void SaveEditForm(HWND hwnd, MAINWINDOWDATA* p) {
  EntryFormState* f = p->pEntryForm;
  if (f == nullptr) return;
  ACC_INFO n{};
  const std::string typed = FormText(f, ID_FORM_DATE, 10);
  char date[16];
  std::snprintf(date, sizeof date, "%s", typed.c_str());
  char btrv[16], named[16];
  // DateFix works on the buffer in place, and only date is used afterwards; btrv and named just
  // receive its other outputs.
  if (DateFix(date, btrv, 0, named) >= DATE_INVALID) {
    InvalidDateBox(hwnd, f, typed);
    return;
  }
  const ACCOUNT* account = OpenAccount(&p->AccountsList);
  double amount = 0;
  if (!FormAmount(hwnd, f, account != nullptr ? account->Account_Type : 0, 99, &amount)) return;
  CopyText(n.Acc_Date, date);
  // The loaded date in the same form, so an unchanged date compares equal.
  ACC_INFO loaded = f->Acc_Info;
  char old[16];
  std::snprintf(old, sizeof old, "%s", loaded.Acc_Date);
  // A loaded date that DateFix rejects stays as it was loaded.
  if (DateFix(old, btrv, 0, named) < DATE_INVALID) CopyText(loaded.Acc_Date, old);
  // The new holder and name come from a trimmed list line, so the loaded ones are trimmed as well;
  // padding alone would otherwise look like a changed transfer.
  TrimTrailing(loaded.CrossHolder);
  TrimTrailing(loaded.CrossName);

  CopyText(n.Chk_Num, FormText(f, ID_FORM_CHKNUM, 20));
  // The image name travels to the store as a separate argument, not in n; the string is not const
  // because data() must give a writable pointer.
  std::string image = FormText(f, ID_FORM_IMAGE, 255);
  CopyText(n.Payee, FormText(f, ID_FORM_PAYEE, 60));
  n.Amount = amount;
  CopyText(n.Memo, FormText(f, ID_FORM_MEMO, 60));

  const std::string transfer = FormText(f, ID_FORM_TRANSFER, 99);
  // Text without the separator, such as "None" or an empty field, gives npos: the whole text then
  // goes to CrossHolder and CrossName stays empty.
  const size_t cut = transfer.find(kSeparator);
  CopyText(n.CrossHolder, transfer.substr(0, cut));
  if (cut != std::string::npos) CopyText(n.CrossName, transfer.substr(cut + 1));
  // An account cannot be its own transfer partner; the whole line is compared, so another account
  // of the same holder passes.
  if (account != nullptr && cut != std::string::npos &&
      transfer == AccountLine(account->Account_Holder, account->Account_Name)) {
    SelfTransferBox(hwnd, f);
    return;
  }

  HWND cleared = FormControl(f, ID_FORM_CLEARED);
  const bool isCleared =
      cleared != NULLHANDLE && SHORT1FROMMR(WinSendMsg(cleared, BM_QUERYCHECK, MPVOID, MPVOID)) == 1;
  CopyText(n.Cleared, isCleared ? "X" : "");
  // The category comes from the form's state, not from a control's text.
  n.Category = f->ulCatSel;

  // OpenEditEntryForm already turns away entries with a CrossRec; if one got here, the form would
  // close without a store call.
  if (loaded.CrossRec == 0) {
    const LONG rc = DBUpdateAccountInfo(&loaded, &n, image.data());
    if (rc != 0) {
      // The typed values stay in the form; the user may correct them or cancel.
      StoreErrorBox(hwnd, "", rc, "the changes to the register entry");
      return;
    }
    // The form closes only once the changes are kept.
    if (!KeepSaved(hwnd, "The changes to the register entry")) return;
  }
  CloseEntryForm(hwnd, p);
}

// Handles the image button alone; FALSE tells the caller that the command was not taken.
BOOL Command(HWND hwnd, MAINWINDOWDATA* p, USHORT id) {
  if (id != IDC_ENTRY_IMAGE_BUTTON) return FALSE;
  ChooseImageFile(hwnd, p->pEntryForm);
  return TRUE;
}

// Shared form handling does the work; SaveEditForm is passed in as the save step, here and in
// Mouse, so both routes save alike.
BOOL Message(HWND hwnd, MAINWINDOWDATA* p, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT* pmr) {
  *pmr = 0;
  return EntryFormMessage(hwnd, p, msg, mp1, mp2, SaveEditForm);
}

void Mouse(HWND hwnd, MAINWINDOWDATA* p, ULONG msg, POINTL pt) {
  EntryFormMouse(hwnd, p, msg, pt, SaveEditForm);
}

}  // namespace

// Checks the selection first, then creates the form state, shows the view, builds the controls and
// finally fills those that need more than a starting text.
void OpenEditEntryForm(HWND hwnd, MAINWINDOWDATA* p) {
  const ACC_INFO* sel = SelectedEntry(p);
  const ACCOUNT* account = OpenAccount(&p->AccountsList);
  if (sel == nullptr || account == nullptr) {
    WinAlarm(HWND_DESKTOP, WA_ERROR);
    return;
  }
  if (sel->CrossRec != 0) {
    WinMessageBox(hwndFrame, hwnd,
                  "This record was posted from another account and can not be edited",
                  "Edit Error", 0, MB_CANCEL | MB_ERROR);
    return;
  }
  // A copy, so nothing below depends on the register's own entry staying in place while the views
  // change. The control table also points into it.
  const ACC_INFO e = *sel;
  if (!NewForm(hwnd, &p->pEntryForm, &p->Register, TRUE)) return;
  ShowView(hwnd, p, SCREEN_EDITENTRY);
  EntryFormState* f = p->pEntryForm;
  // SaveEditForm later takes this as the entry before the edit, and FillTransferList reads
  // CrossAcc from it.
  f->Acc_Info = e;
  const USHORT type = account->Account_Type;
  char out[16], in[16], outText[64] = "", inText[64] = "";
  GetCreditHeading(type, out);
  GetDebitHeading(type, in);
  // The sign picks the field and is dropped from the text: -45.5 shows "45.50" under the out
  // heading, 45.5 shows it under the in heading, and 0 leaves both empty.
  if (e.Amount < 0) std::snprintf(outText, sizeof outText, "%4.2f", -e.Amount);
  if (e.Amount > 0) std::snprintf(inText, sizeof inText, "%4.2f", e.Amount);
  // A store may give its texts back padded with blanks to the column's width: a field filled
  // with them would put the caret after the blanks and take nothing more within its limit.
  const std::string chkNum(exchange::TrimRight(e.Chk_Num)), payee(exchange::TrimRight(e.Payee)),
      memo(exchange::TrimRight(e.Memo));
  // The first number is the row, 0 to 5, matching the six entries of rowY and rowEnd. The texts
  // are pointers to locals, which must live until BuildForm returns.
  const FORM_CONTROL controls[] = {
      {0, 0, 10, WC_ENTRYFIELD, kEntryStyle, "Date", kLeft, e.Acc_Date, 10, 1, 0, 0, 0},
      {0, 1, 140, WC_ENTRYFIELD, kEntryStyle, "Chk Num", kCentre, chkNum.c_str(), 20, 2, 0, 0, 0},
      {0, 2, 225, WC_ENTRYFIELD, kEntryStyle,
       type == 3 ? "Receipt Image FileName" : "Check Image FileName", kLeft, "", 255, 0, 1, 1, 0},
      {0, 3, 570, WC_BUTTON, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, "", 0, "...", 0,
       0, 1, 2, 0},
      {1, 0, 10, WC_ENTRYFIELD, kEntryStyle, PayeeHeading(type), kLeft, payee.c_str(), 60, 1, 1, 0, 0},
      {1, 1, 400, WC_ENTRYFIELD, kEntryStyle | ES_RIGHT, out, kRight, outText, 99, 2, 1, 0, 1},
      {1, 2, 500, WC_ENTRYFIELD, kEntryStyle | ES_RIGHT, in, kRight, inText, 99, 0, 2, 1, 1},
      {2, 0, 10, WC_ENTRYFIELD, kEntryStyle, "Memo", kLeft, memo.c_str(), 60, 0, 5, 2, 1},
      {3, 0, 10, WC_COMBOBOX, WS_VISIBLE | WS_GROUP | CBS_DROPDOWNLIST, "Account Transfer", kLeft,
       "", 0, 0, 5, 0, 2},
      {3, 1, 300, WC_STATIC, WS_VISIBLE | WS_GROUP | SS_TEXT | DT_VCENTER, "Categories", 0, "", 0,
       0, 2, 0, 2},
      {4, 0, 300, WC_LISTBOX, WS_VISIBLE | WS_GROUP, "", 0, "", 0, 0, 5, 0, 2},
      {5, 0, 10, WC_BUTTON, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, "", 0, "Cleared", 0, 0, 0, 0,
       2},
  };
  const USHORT rowY[] = {65, 125, 185, 245, 275, 325};
  const USHORT rowEnd[] = {600, 600, 600, 600, 600, 110};
  BuildForm(hwnd, f, controls, sizeof controls / sizeof controls[0], rowY, rowEnd, 6);
  HWND date = FormControl(f, ID_FORM_DATE);
  if (date != NULLHANDLE) WinSetFocus(HWND_DESKTOP, date);
  HWND cleared = FormControl(f, ID_FORM_CLEARED);
  // Only a leading 'X' counts as cleared, the same mark SaveEditForm writes.
  if (cleared != NULLHANDLE)
    WinSendMsg(cleared, BM_SETCHECK, MPFROMSHORT(e.Cleared[0] == 'X' ? 1 : 0), MPVOID);
  if (lDBConnected == 0) {
    // A transfer carries no category: the selection is set to 0, which is what a save then stores,
    // and the list is disabled so it cannot be changed.
    if (e.CrossAcc != 0) {
      f->ulCatSel = 0;
      ShowCategoryLevel(f, 0, FALSE);
      HWND list = FormControl(f, ID_FORM_CATEGORY_LIST);
      if (list != NULLHANDLE) WinEnableWindow(list, FALSE);
    } else {
      f->ulCatSel = e.Category;
      ShowCategoryLevel(f, e.Category, TRUE);
    }
  }
  // Runs after BuildForm, since the combo box must exist before it can be filled.
  FillTransferList(p, f);
  WinInvalidateRect(hwndFrame, nullptr, TRUE);
}

const VIEW EditEntryView = {
    .pszName = "SCREEN_EDITENTRY",
    .Release = ReleaseEntryForm,
    .Size = SizeEntryForm,
    .Paint = PaintEntryForm,
    .Command = Command,
    .Mouse = Mouse,
    .Message = Message,
};

}  // namespace finance
