#include "entryformview.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commandids.h"
#include "datehelpers.h"
#include "doserror.h"
#include "dosprocess.h"
#include "entryform.h"
#include "fieldtext.h"
#include "texthelpers.h"
#include "globals.h"
#include "pmctl.h"
#include "pmdlg.h"
#include "registerparts.h"
#include "resources.h"
#include "store.h"
#include "storewords.h"

namespace finance {

namespace {

constexpr ULONG kEntryStyle = WS_VISIBLE | WS_TABSTOP | WS_GROUP | ES_AUTOSCROLL;
constexpr ULONG kLeft = 0x0040, kCentre = 0x0140, kRight = 0x0240;

void FillTransferList(const MAINWINDOWDATA* p, const EntryFormState* f) {
  HWND list = FormControl(f, ID_FORM_TRANSFER);
  if (list == NULLHANDLE || p->Session.pAccount == nullptr) return;
  for (ULONG k = 0; k < p->Session.ulNumAcct; ++k) {
    const ACCOUNT& a = p->Session.pAccount[k];
    const std::string line = std::string(exchange::TrimRight(a.Account_Holder)) + " " +
                             std::string(exchange::TrimRight(a.Account_Name));
    WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(line.c_str()));
  }
}

void ClearTypedFields(const EntryFormState* f) {
  for (USHORT id : {ID_FORM_CHKNUM, ID_FORM_PAYEE, ID_FORM_MONEY_OUT, ID_FORM_MONEY_IN,
                    ID_FORM_MEMO})
    SetFormText(f, id, "");
}

// The image file named in the form becomes the new entry's image; the name is cleared once
// it is attached, and kept (with a box) when the store cannot take the file.
void AttachImage(const EntryFormState* f, ULONG ulEntry) {
  std::string name = FormText(f, ID_FORM_IMAGE, 255);
  if (name.empty()) return;
  std::error_code ec;
  const auto size = std::filesystem::file_size(name, ec);
  const LONG rc = ec ? LONG(ERROR_FILE_NOT_FOUND)
                     : DBInsertChkImg(name.data(), ULONG(std::min<uintmax_t>(size, 0xFFFFFFFFu)),
                                      ulEntry);
  std::string text;
  if (rc == 0) {
    const LONG lKept = DBCommit();
    if (lKept == 0) {
      SetFormText(f, ID_FORM_IMAGE, "");
      return;
    }
    text = "The entry was stored, but the image " + name + " could not be kept: " +
           CommitFailureWords(lKept) + ".";
  } else {
    text = "The entry was stored, but the image " + name + " could not be attached (error " +
           std::to_string(rc) + ").";
  }
  WinMessageBox(hwndFrame, hwndFrame, text.c_str(), "Image Error", 0, MB_CANCEL | MB_INFORMATION);
}

// The typed date, number, payee, amount and memo of the add form into its entry, for the
// open account; false (with the box said) when the date or the amount is not valid.
bool ReadTypedEntry(HWND hwnd, EntryFormState* f, const ACCOUNT& account, char (&date)[64]) {
  ACC_INFO& e = f->Acc_Info;
  e = ACC_INFO{};
  const std::string typed = FormText(f, ID_FORM_DATE, 49);
  std::snprintf(date, sizeof date, "%s", typed.c_str());
  char btrv[16], named[16];
  if (DateFix(date, btrv, 0, named) >= DATE_INVALID) {
    InvalidDateBox(hwnd, f, typed);
    return false;
  }
  double amount = 0;
  if (!FormAmount(hwnd, f, account.Account_Type, 49, &amount)) return false;
  CopyText(e.Acc_Date, date);
  CopyText(e.Chk_Num, FormText(f, ID_FORM_CHKNUM, 20));
  CopyText(e.Payee, FormText(f, ID_FORM_PAYEE, 60));
  e.Amount = amount;
  CopyText(e.Memo, FormText(f, ID_FORM_MEMO, 60));
  e.Account_Ref = account.Record_Number;
  return true;
}

// The other half of a stored transfer entry e, in the account other, linked both ways. When
// that fails, e stays as an ordinary entry and a box says so.
void StoreTransferMirror(ACC_INFO& e, const ACCOUNT& other) {
  ACC_INFO mirror = e;
  mirror.CrossAcc = e.Account_Ref;
  mirror.CrossNum = e.Record_Number;
  mirror.Account_Ref = other.Record_Number;
  mirror.Amount = -e.Amount;
  if (mirror.Amount == 0) mirror.Amount = 0;
  mirror.CrossRec = 1;
  char errorB[512] = "";
  std::string notKept;
  LONG rc = DBInsertAccountInfo(&mirror, 1, errorB);
  if (rc == 0) {
    e.CrossNum = mirror.Record_Number;
    rc = DBUpdateAccountInfoCross(&e);
    if (rc == 0) {
      rc = DBCommit();
      if (rc == 0) return;
      // The store did not keep the mirror and the link (their unit is undone).
      notKept = CommitFailureWords(rc);
    } else {
      // The pair could not be linked: the mirror goes again, so no entry is left that its
      // own register refuses to delete.
      DBDeleteAccountInfo(&mirror);
      DBCommit();
    }
  }
  // The entry is stored but without its other half: it stays as an ordinary entry.
  e.CrossAcc = 0;
  e.CrossNum = 0;
  if (DBUpdateAccountInfoCross(&e) == 0) DBCommit();
  char text[700];
  if (!notKept.empty())
    std::snprintf(text, sizeof text,
                  "The entry was stored, but the transfer could not be kept: %s.",
                  notKept.c_str());
  else
    std::snprintf(text, sizeof text,
                  "The entry was stored, but the transfer could not be made (error %ld)%s%s",
                  long(rc), errorB[0] ? ": " : ".", errorB);
  WinMessageBox(hwndFrame, hwndFrame,
                notKept.empty() && !errorB[0] ? StoreFailureText(text).c_str() : text,
                "Database Error", 0, MB_CANCEL | MB_INFORMATION);
}

// Save of the add form: the entry, its image when one is named, and for a transfer its mirror
// in the other account. The typed values are cleared only once the entry is stored; the date
// and the category choice stay for the next entry. Answers whether an entry was stored.
bool SaveNewEntry(HWND hwnd, MAINWINDOWDATA* p) {
  EntryFormState* f = p->pEntryForm;
  const ACCOUNT* account = OpenAccount(&p->AccountsList);
  if (f == nullptr || account == nullptr) return false;
  ACC_INFO& e = f->Acc_Info;
  char date[64];
  if (!ReadTypedEntry(hwnd, f, *account, date)) return false;

  HWND transfer = FormControl(f, ID_FORM_TRANSFER);
  const LONG k = transfer == NULLHANDLE
                     ? -1
                     : LONG(SHORT(SHORT1FROMMR(WinSendMsg(transfer, LM_QUERYSELECTION,
                                                          MPFROMSHORT(LIT_FIRST), MPVOID))));
  const bool isTransfer = k >= 0 && ULONG(k) < p->Session.ulNumAcct && p->Session.pAccount;
  if (isTransfer && p->Session.pAccount[k].Record_Number == account->Record_Number) {
    SelfTransferBox(hwnd, f);
    return false;
  }
  if (isTransfer) {
    e.CrossAcc = p->Session.pAccount[k].Record_Number;
  } else {
    e.Category = f->ulCatSel;
  }

  char error[512] = "";
  LONG rc = DBInsertAccountInfo(&e, 1, error);
  if (rc != 0) {
    StoreErrorBox(hwnd, error, rc, "the new register entry");
    return false;
  }
  // The typed values are cleared only once the entry is kept.
  if (!KeepSaved(hwnd, "The new register entry")) return false;
  SetFormText(f, ID_FORM_DATE, date);
  ClearTypedFields(f);
  AttachImage(f, e.Record_Number);
  if (!isTransfer) return true;

  WinSetWindowText(transfer, "");
  WinSendMsg(transfer, LM_SELECTITEM, MPFROMSHORT(LIT_NONE), MPFROMSHORT(FALSE));
  StoreTransferMirror(e, p->Session.pAccount[k]);
  return true;
}

void SaveAddForm(HWND hwnd, MAINWINDOWDATA* p) {
  if (SaveNewEntry(hwnd, p)) {
    HWND payee = FormControl(p->pEntryForm, ID_FORM_PAYEE);
    if (payee != NULLHANDLE) WinSetFocus(HWND_DESKTOP, payee);
  }
}

void Paste(MAINWINDOWDATA* p) {
  EntryFormState* f = p->pEntryForm;
  if (f == nullptr) return;
  const ACC_INFO& c = Acc_Info_Temp;
  char money[64];
  SetFormText(f, ID_FORM_DATE, c.Acc_Date);
  SetFormText(f, ID_FORM_PAYEE, c.Payee);
  if (c.Amount < 0) {
    std::snprintf(money, sizeof money, "%4.2f", -c.Amount);
    SetFormText(f, ID_FORM_MONEY_OUT, money);
  } else {
    std::snprintf(money, sizeof money, "%4.2f", c.Amount);
    SetFormText(f, ID_FORM_MONEY_IN, money);
  }
  SetFormText(f, ID_FORM_MEMO, c.Memo);
  DosBeep(2000, 100);
  DosBeep(2400, 100);
}

BOOL Command(HWND hwnd, MAINWINDOWDATA* p, USHORT id) {
  switch (id) {
    case IDC_PASTE_ENTRY:
      Paste(p);
      return TRUE;
    case IDC_ENTRY_IMAGE_BUTTON:
      ChooseImageFile(hwnd, p->pEntryForm);
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL Message(HWND hwnd, MAINWINDOWDATA* p, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT* pmr) {
  *pmr = 0;
  return EntryFormMessage(hwnd, p, msg, mp1, mp2, SaveAddForm);
}

void Mouse(HWND hwnd, MAINWINDOWDATA* p, ULONG msg, POINTL pt) {
  EntryFormMouse(hwnd, p, msg, pt, SaveAddForm);
}

// What a key or a click on either form asked for.
void DoFormRequest(HWND hwnd, MAINWINDOWDATA* p, FORM_REQUEST request,
                   void (*save)(HWND, MAINWINDOWDATA*)) {
  if (request == FORM_SAVE) save(hwnd, p);
  if (request == FORM_CLOSE) CloseEntryForm(hwnd, p);
}

ULONG PopupChoice(MAINWINDOWDATA*, POINTL, ULONG* pulDefault) {
  *pulDefault = IDC_PASTE_ENTRY;
  return IDM_POPUP_ADD_ENTRY;
}

}  // namespace

void ReleaseEntryForm(MAINWINDOWDATA* p) { ReleaseForm(&p->pEntryForm); }

void SizeEntryForm(HWND, MAINWINDOWDATA* p, LONG cx, LONG cy) {
  FormSize(p->pEntryForm, p->Register.hwndScroll, cx, cy);
}

void PaintEntryForm(HWND, MAINWINDOWDATA* p, HPS hps, const RECTL&) {
  if (p->pEntryForm == nullptr) return;
  const ACCOUNT* account = OpenAccount(&p->AccountsList);
  FormPaint(hps, p->pEntryForm, p->Register, account ? account->Account_Type : 0,
            &p->fatDisplayFontAccount, p->sfDisplayFontAccount);
}

BOOL EntryFormMessage(HWND hwnd, MAINWINDOWDATA* p, ULONG msg, MPARAM mp1, MPARAM mp2,
                      void (*save)(HWND, MAINWINDOWDATA*)) {
  FORM_REQUEST request = FORM_NOTHING;
  const BOOL taken = FormMessage(p->pEntryForm, msg, mp1, mp2, &request);
  DoFormRequest(hwnd, p, request, save);
  return taken;
}

void EntryFormMouse(HWND hwnd, MAINWINDOWDATA* p, ULONG msg, POINTL pt,
                    void (*save)(HWND, MAINWINDOWDATA*)) {
  DoFormRequest(hwnd, p, FormMouse(hwnd, p->pEntryForm, &p->Register, msg, pt), save);
}

void CloseEntryForm(HWND hwnd, MAINWINDOWDATA* p) {
  CloseForm(&p->pEntryForm, &p->Register, OpenAccount(&p->AccountsList));
  ShowView(hwnd, p, SCREEN_REGISTER, SHOW_AS_PREPARED);
  WinPostMsg(hwnd, WM_SIZE, MPVOID, MPVOID);
  WinInvalidateRect(hwndFrame, nullptr, TRUE);
}

void OpenAddEntryForm(HWND hwnd, MAINWINDOWDATA* p) {
  const ACCOUNT* account = OpenAccount(&p->AccountsList);
  if (account == nullptr || !NewForm(hwnd, &p->pEntryForm, &p->Register, FALSE)) return;
  ShowView(hwnd, p, SCREEN_ADDENTRY);
  EntryFormState* f = p->pEntryForm;
  const USHORT type = account->Account_Type;
  char today[64] = "Today", btrv[16], named[16];
  DateFix(today, btrv, 0, named);
  char out[16], in[16];
  GetCreditHeading(type, out);
  GetDebitHeading(type, in);
  const FORM_CONTROL controls[] = {
      {0, 0, 10, WC_ENTRYFIELD, kEntryStyle, "Date", kLeft, today, 49, 1, 0, 0, 0},
      {0, 1, 140, WC_ENTRYFIELD, kEntryStyle, "Chk Num", kCentre, "", 20, 2, 0, 0, 0},
      {0, 2, 225, WC_ENTRYFIELD, kEntryStyle,
       type == 3 ? "Receipt Image FileName" : "Check Image FileName", kLeft, "", 255, 0, 1, 1, 0},
      {0, 3, 570, WC_BUTTON, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON, "", 0, "...", 0,
       0, 1, 2, 0},
      {1, 0, 10, WC_ENTRYFIELD, kEntryStyle, PayeeHeading(type), kLeft, "", 60, 1, 1, 0, 0},
      {1, 1, 400, WC_ENTRYFIELD, kEntryStyle, out, kRight, "", 49, 2, 1, 0, 1},
      {1, 2, 500, WC_ENTRYFIELD, kEntryStyle, in, kRight, "", 49, 0, 2, 1, 1},
      {2, 0, 10, WC_ENTRYFIELD, kEntryStyle, "Memo", kLeft, "", 60, 0, 3, 2, 1},
      {3, 0, 10, WC_COMBOBOX, WS_VISIBLE | CBS_DROPDOWNLIST, "Account Transfer", kLeft, "", 0, 0,
       0, 0, 2},
      {3, 1, 300, WC_STATIC, WS_VISIBLE | SS_TEXT | DT_VCENTER, "Category", 0, "", 0, 0, 0, 0, 2},
      {4, 0, 300, WC_LISTBOX, WS_VISIBLE, "", 0, "", 0, 0, 0, 0, 2},
  };
  const USHORT rowY[] = {65, 125, 185, 245, 275};
  const USHORT rowEnd[] = {600, 600, 600, 600, 600};
  BuildForm(hwnd, f, controls, sizeof controls / sizeof controls[0], rowY, rowEnd, 5);
  HWND payee = FormControl(f, ID_FORM_PAYEE);
  if (payee != NULLHANDLE) WinSetFocus(HWND_DESKTOP, payee);
  if (lDBConnected == 0) {
    f->ulCatSel = 0;
    ShowCategoryLevel(f, 0, TRUE);
  }
  FillTransferList(p, f);
  WinInvalidateRect(hwndFrame, nullptr, TRUE);
}

const VIEW AddEntryView = {
    .pszName = "SCREEN_ADDENTRY",
    .Release = ReleaseEntryForm,
    .Size = SizeEntryForm,
    .Paint = PaintEntryForm,
    .Command = Command,
    .Mouse = Mouse,
    .PopupChoice = PopupChoice,
    .Message = Message,
};

}  // namespace finance
