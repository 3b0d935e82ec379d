/*
 * Runs a three-page sequence that adds an account: pick its type, type its details and choose tax
 * forms, then look everything over and save. One AccountFormState, reached through
 * p->pAccountForm, carries the data from page to page; the page views only paint, lay out and pass
 * on input. OpenWizard allocates it, FirstPageNext and SecondPageNext fill its Account, Save
 * writes that to the store, and EndWizard frees it and goes back to the accounts list. Each page's
 * child windows must be destroyed when the page is left, and a refused save recreates those of the
 * second page from the texts kept in szTyped.
 */
#include "wizardview.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "accountform.h"
#include "accountsview.h"
#include "commandids.h"
#include "datehelpers.h"
#include "dosclock.h"
#include "dosmemory.h"
#include "dosprocess.h"
#include "entryvalues.h"
#include "globals.h"
#include "pmctl.h"
#include "pmdlg.h"
#include "pressfeedback.h"
#include "rectl.h"
#include "resources.h"
#include "store.h"
#include "storewords.h"
#include "windraw.h"

namespace finance {

namespace {

// The tax forms the second page offers (none unless something fills them).
TAX_FORM_STRUCT* TaxForms = nullptr;
// Goes with TaxForms: the loops here test both the pointer and this count before they index the
// array.
ULONG ulTaxFormCount = 0;

// The second page's fields: label, characters read.
struct Field {
  // The character count serves twice, as the control's text limit and as the length given to
  // ControlText, so typing and reading back keep to the same bound.
  PCSZ label;
  LONG chars;
};
// The order is shared by the F_ indexes, hwndEntry, szTyped and the values array in PaintPage3; a
// field that is added or moved must change in all of them.
constexpr Field kFields[ACCNEW_FIELDS] = {
    {"Account Holder", 39}, {"Account Name", 39}, {"Account Number", 39},
    {"Contact", 39},        {"Phone", 19},        {"Comments", 99},
    {"Creation Date", 48},  {"Initial Balance", 49}, {"Interest Rate", 49},
};
enum { F_HOLDER, F_NAME, F_NUMBER, F_CONTACT, F_PHONE, F_COMMENTS, F_DATE, F_BALANCE, F_RATE };

// PaintPage1 joins the three pieces into one text, so the blank at the end of a piece is what
// keeps two words apart.
constexpr PCSZ kHelpText[3] = {
    "Select from the drop down list the account type. If an account type does ",
    "exist, select back and from the administration menu add the approprate ",
    "account type."};

// Presentation Manager counts y upwards from the bottom, so later rows get smaller values. With
// yTop 400, row 0 sits at 350 and row 8 at 110; fields are 20 high, which leaves 10 between rows.
LONG FieldBottom(const RECTL& w, int row) { return w.yTop - 50 - 30 * row; }

void ErrorBox(PCSZ text, PCSZ title) {
  WinMessageBox(HWND_DESKTOP, hwndFrame, text, title, 0, MB_CANCEL | MB_ERROR);
}

// ---- page 1 ----------------------------------------------------------------------------------

void PlaceDropDown(HWND hwnd, AccountFormState& f) {
  // In rDropDown, xRight holds a width and yTop a height, as WinCreateWindow takes them, not
  // edges. For a form from x 0 to 600 with yTop 400 this gives left 180, width 215, bottom 200 and
  // height 180.
  f.rWindow = FormRect(hwnd);
  const LONG width = f.rWindow.xRight - f.rWindow.xLeft;
  f.rDropDown.xLeft = f.rWindow.xLeft + LONG(0.3 * width);
  f.rDropDown.xRight = f.rDropDown.xLeft + 35;
  f.rDropDown.yBottom = LONG(0.5 * f.rWindow.yTop);
  f.rDropDown.yTop = LONG(0.95 * f.rWindow.yTop) - f.rDropDown.yBottom;
}

void FillTypes(HWND hwndList) {
  // With no connection (a nonzero lDBConnected) or no cursor the list stays empty. Nothing can be
  // selected then, so FirstPageNext keeps the user on the first page.
  if (lDBConnected != 0 || DBOpenAccount_TypesCursor() != 0) return;
  ACCOUNT_TYPES t;
  std::memset(&t, 0, sizeof t);
  while (DBFetchAccount_TypesCursor(&t) == 0) {
    const LONG at = LONGFROMMR(WinSendMsg(hwndList, LM_INSERTITEM, MPFROMSHORT(LIT_END),
                                          MPFROMP(t.Description)));
    // The type's number travels with its line: the list's order need not be gapless.
    if (at >= 0)
      WinSendMsg(hwndList, LM_SETITEMHANDLE, MPFROMSHORT(SHORT(at)), MPFROMLONG(t.Record_Number));
    std::memset(&t, 0, sizeof t);
  }
  DBCloseAccount_TypesCursor();
}

void CreateFirstPage(HWND hwnd, AccountFormState& f) {
  // Must come first: the control is created from the rectangle this computes.
  PlaceDropDown(hwnd, f);
  f.hwndDropDown = WinCreateWindow(hwnd, WC_COMBOBOX, "", CBS_DROPDOWNLIST | WS_VISIBLE,
                                   f.rDropDown.xLeft, f.rDropDown.yBottom, f.rDropDown.xRight,
                                   f.rDropDown.yTop, hwnd, HWND_TOP, ID_WIZARD_TYPES, nullptr,
                                   nullptr);
  FillTypes(f.hwndDropDown);
}

// The wizard ends early or after saving: back to the accounts list.
void EndWizard(HWND hwnd, MAINWINDOWDATA* p, BOOL fReload) {
  // Serves every page, because handles the current page does not use are null and skipped. The
  // windows go before the form is freed, since their handles are stored in it.
  if (AccountFormState* f = p->pAccountForm) {
    if (f->hwndDropDown != NULLHANDLE) WinDestroyWindow(f->hwndDropDown);
    for (HWND& h : f->hwndEntry) {
      if (h != NULLHANDLE) WinDestroyWindow(h);
      h = NULLHANDLE;
    }
    if (f->hwndList != NULLHANDLE) WinDestroyWindow(f->hwndList);
  }
  FreeAccountNew(&p->pAccountForm);
  p->AccountsList.usSaveSel = 0;
  ReturnToAccountsList(hwnd, p, fReload);
}

// Declared here because CreateSecondPage calls it ahead of its definition.
void LayOutSecondPage(HWND hwnd, AccountFormState& f);

// The second page's entry fields (showing what was typed before, if anything) and the tax-form
// list; the focus goes to the first field.
void CreateSecondPage(HWND hwnd, AccountFormState& f) {
  f.usMaxEntry = ACCNEW_FIELDS;
  // The width of every entry field in pels. LayOutSecondPage and the frames in PaintPage2 read it,
  // so it is set before the layout runs.
  f.usEntrySize = 200;
  for (int i = 0; i < ACCNEW_FIELDS; ++i) {
    f.hwndEntry[i] = WinCreateWindow(hwnd, WC_ENTRYFIELD, f.szTyped[i],
                                     WS_VISIBLE | ES_AUTOSCROLL | ES_MARGIN, f.rWindow.xLeft + 145,
                                     FieldBottom(f.rWindow, i), f.usEntrySize, 20, hwnd, HWND_TOP,
                                     ID_WIZARD_FIELD0 + i, nullptr, nullptr);
    // The limit first, then the text, so a long text is not cut to the default limit.
    WinSendMsg(f.hwndEntry[i], EM_SETTEXTLIMIT, MPFROMSHORT(kFields[i].chars), MPVOID);
    WinSetWindowText(f.hwndEntry[i], f.szTyped[i]);
  }
  // The position and the 10 by 10 size are placeholders; LayOutSecondPage below gives the list its
  // real place.
  f.hwndList = WinCreateWindow(hwnd, WC_LISTBOX, "", WS_VISIBLE | LS_MULTIPLESEL | LS_HORZSCROLL,
                               0, 0, 10, 10, hwnd, HWND_TOP, ID_WIZARD_TAXFORMS, nullptr, nullptr);
  // The length counts the closing null: six characters of "7.Helv" plus one.
  WinSetPresParam(f.hwndList, PP_FONTNAMESIZE, 7, (PVOID) "7.Helv");
  // Each line is appended, so a line's index in the list equals its index in TaxForms.
  // SecondPageNext depends on this, and sorting the list would make it pick the wrong forms.
  for (ULONG i = 0; i < ulTaxFormCount && TaxForms != nullptr; ++i) {
    char line[100];
    std::snprintf(line, sizeof line, "%s %s", TaxForms[i].szFormID, TaxForms[i].szFormDesc);
    WinSendMsg(f.hwndList, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(line));
  }
  LayOutSecondPage(hwnd, f);
  f.usEntrySelect = 0;
  WinSetFocus(HWND_DESKTOP, f.hwndEntry[0]);
  WinInvalidateRect(hwndFrame, nullptr, TRUE);
}

void FirstPageNext(HWND hwnd, MAINWINDOWDATA* p) {
  AccountFormState& f = *p->pAccountForm;
  // The list answers LIT_NONE when nothing is selected. The cast to a signed SHORT turns that
  // 0xFFFF into -1, which the test below catches.
  const SHORT sel = SHORT(SHORT1FROMMR(
      WinSendMsg(f.hwndDropDown, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)));
  if (sel < 0) {
    DosBeep(1200, 100);
    WinMessageBox(HWND_DESKTOP, hwndFrame, "Please Select an Account Type", "User Error", 0,
                  MB_CANCEL | MB_INFORMATION);
    return;
  }
  const ULONG type = LONGFROMMR(WinSendMsg(f.hwndDropDown, LM_QUERYITEMHANDLE, MPFROMSHORT(sel), MPVOID));
  // A handle of 0 means no type number was attached to the line, and the position counted from 1
  // stands in for it: the third line, sel 2, gives type 3.
  f.Account.Account_Type = USHORT(type != 0 ? type : ULONG(sel) + 1);
  WinDestroyWindow(f.hwndDropDown);
  // Cleared so that EndWizard and SizePage1 do not touch a destroyed window.
  f.hwndDropDown = NULLHANDLE;
  // f is used again after the switch, so changing from one wizard page to another must not free
  // the form the way leaving the wizard does.
  ShowView(hwnd, p, SCREEN_WIZARD2);
  p->AccountsList.usSaveSel = 0;
  CreateSecondPage(hwnd, f);
}

// ---- page 2 ----------------------------------------------------------------------------------

void LayOutSecondPage(HWND hwnd, AccountFormState& f) {
  f.rWindow = FormRect(hwnd);
  // Keeps room for the list in a narrow window: with xLeft 0 the list starts at 365, and a right
  // edge of 610 leaves it 610 - 365 - 20 = 225 wide.
  f.rWindow.xRight = std::max<LONG>(f.rWindow.xRight, 610);
  for (int i = 0; i < ACCNEW_FIELDS; ++i) {
    if (f.hwndEntry[i] == NULLHANDLE) continue;
    const LONG y = FieldBottom(f.rWindow, i);
    WinSetWindowPos(f.hwndEntry[i], NULLHANDLE, f.rWindow.xLeft + 145, y, f.usEntrySize, 20,
                    SWP_MOVE | SWP_SIZE);
    // A field too near the bottom is hidden, not squeezed. With yBottom 0 and yTop 300, row 6 at
    // 70 is shown and row 7 at 40 is not. The paint functions repeat this test so that labels and
    // frames disappear with their fields.
    WinShowWindow(f.hwndEntry[i], y > f.rWindow.yBottom + 50);
  }
  RECTL& l = f.rListBox;
  l.xLeft = f.rWindow.xLeft + 365;
  l.xRight = f.rWindow.xRight - l.xLeft - 20;  // width
  l.yBottom = f.rWindow.yTop - 330;
  l.yTop = 300;  // height
  // In a low window the list stands on a fixed bottom margin and takes the height that is left.
  // With yBottom 0 and yTop 350 the first bottom would be 20, so it becomes 65 with height 260,
  // and the top ends at 325.
  if (!(l.yBottom > f.rWindow.yBottom + 50)) {
    l.yBottom = f.rWindow.yBottom + 65;
    l.yTop = f.rWindow.yTop - l.yBottom - 25;
  }
  f.usListBoxSize = USHORT(std::max<LONG>(l.xRight, 0));
  // The subtractions above can go below zero in a small window, so the control gets at least 1 by
  // 1.
  if (f.hwndList != NULLHANDLE)
    WinSetWindowPos(f.hwndList, NULLHANDLE, l.xLeft, l.yBottom, std::max<LONG>(l.xRight, 1),
                    std::max<LONG>(l.yTop, 1), SWP_MOVE | SWP_SIZE);
}

// Handles are nulled as their windows go, so calling EndWizard afterwards, as the Esc key does,
// destroys nothing twice.
void DestroySecondPage(AccountFormState& f) {
  for (HWND& h : f.hwndEntry) {
    if (h != NULLHANDLE) WinDestroyWindow(h);
    h = NULLHANDLE;
  }
  if (f.hwndList != NULLHANDLE) WinDestroyWindow(f.hwndList);
  f.hwndList = NULLHANDLE;
}

// Cuts a text that is too long and still ends it with a null. Source and destination must not
// overlap.
void Copy(PSZ dst, size_t size, PCSZ src) { std::snprintf(dst, size, "%s", src); }

void EntryErrorBox(const std::string& text) {
  WinMessageBox(HWND_DESKTOP, hwndFrame, text.c_str(), "Entry Error", 0, MB_CANCEL | MB_ERROR);
}

// A number field of the second page by the amount rule; an empty field is 0. A refused one
// gets the "Entry Error" box naming it and the focus.
BOOL PageAmount(const AccountFormState& f, int field, double* pdValue) {
  const AmountCheck check = ReadAmount(f.szTyped[field], pdValue);
  if (!AmountRefused(check)) return TRUE;
  EntryErrorBox(AmountEntryError(kFields[field].label, f.szTyped[field], check));
  WinSetFocus(HWND_DESKTOP, f.hwndEntry[field]);
  return FALSE;
}

// Reads the page, then checks it field by field and stops at the first refusal with the focus on
// the field concerned. Each refusal returns before ShowView, so the page and its windows stay as
// they were; only a page that passes every check moves on.
void SecondPageNext(HWND hwnd, MAINWINDOWDATA* p) {
  AccountFormState& f = *p->pAccountForm;
  // Read into szTyped before anything else, so the checks, the error texts and a later
  // ReopenSecondPage all work from the same copy.
  for (int i = 0; i < ACCNEW_FIELDS; ++i) ControlText(f.hwndEntry[i], f.szTyped[i], kFields[i].chars);
  ACCOUNT& a = f.Account;
  Copy(a.Account_Holder, sizeof a.Account_Holder, f.szTyped[F_HOLDER]);
  Copy(a.Account_Name, sizeof a.Account_Name, f.szTyped[F_NAME]);
  Copy(a.Account_Number, sizeof a.Account_Number, f.szTyped[F_NUMBER]);
  Copy(a.Contact, sizeof a.Contact, f.szTyped[F_CONTACT]);
  Copy(a.Phone, sizeof a.Phone, f.szTyped[F_PHONE]);
  Copy(a.Comments, sizeof a.Comments, f.szTyped[F_COMMENTS]);
  // An account without a holder or a name could never be picked in the import dialogs.
  const struct {
    int field;
    PCSZ refusal;
  } names[] = {{F_HOLDER, "Account Holder: an account needs the name of its holder."},
               {F_NAME, "Account Name: an account needs a name."}};
  for (const auto& n : names) {
    const char* typed = f.szTyped[n.field];
    // Equal lengths mean the text is empty or all blanks: three blanks give 3 and 3 and are
    // refused, while " A" gives 1 and 2 and passes.
    if (std::strspn(typed, " ") != std::strlen(typed)) continue;
    EntryErrorBox(n.refusal);
    WinSetFocus(HWND_DESKTOP, f.hwndEntry[n.field]);
    return;
  }

  char date[64];
  if (f.szTyped[F_DATE][0] == '\0') {
    DATETIME now{};
    DosGetDateTime(&now);
    // An empty date means today, in the order month, day, year. The %2d pads with a blank, not a
    // zero, so month 3 is written as " 3".
    std::snprintf(date, sizeof date, "%2d/%2d/%4d", now.month, now.day, now.year);
  } else {
    Copy(date, sizeof date, f.szTyped[F_DATE]);
  }
  char btrv[16], name[16];
  // The two output buffers are not read afterwards; it is the text in date that goes into
  // Active_From.
  if (DateFix(date, btrv, 0, name) >= DATE_INVALID) {
    // Refused, not stored as typed: the page stays with what was typed.
    char text[120];
    std::snprintf(text, sizeof text, "%s: Invalid Date - %s", kFields[F_DATE].label,
                  f.szTyped[F_DATE]);
    WinMessageBox(HWND_DESKTOP, hwndFrame, text, "Entry Error", 0, MB_CANCEL | MB_ERROR);
    WinSetFocus(HWND_DESKTOP, f.hwndEntry[F_DATE]);
    return;
  }
  double balance = 0, rate = 0;
  // The || stops at the first refusal, so a bad balance gives one box and the rate is not looked
  // at until the balance is good.
  if (!PageAmount(f, F_BALANCE, &balance) || !PageAmount(f, F_RATE, &rate)) return;
  if (AccountNameTaken(a, 0)) {
    WinSetFocus(HWND_DESKTOP, f.hwndEntry[F_HOLDER]);
    return;
  }
  Copy(a.Active_From, sizeof a.Active_From, date);
  Copy(a.Active_To, sizeof a.Active_To, a.Active_From);
  // Kept apart from the account record because Save sets Account_Balance to zero before the insert
  // and still needs the typed amount.
  f.dInitialBalance = balance;
  a.Account_Balance = f.dInitialBalance;
  a.Interest_Rate = rate;

  // The chosen tax forms, in list order.
  DosFreeMem(f.Taxes);
  // Pointer and count are reset together, since this page can be passed more than once. With
  // nothing chosen or no memory the count stays 0, and neither the third page nor Save reads
  // Taxes.
  f.Taxes = nullptr;
  f.usTaxCount = 0;
  std::vector<SHORT> chosen;
  SHORT at = LIT_FIRST;
  while (f.hwndList != NULLHANDLE) {
    at = SHORT(SHORT1FROMMR(WinSendMsg(f.hwndList, LM_QUERYSELECTION, MPFROMSHORT(at), MPVOID)));
    if (at < 0) break;
    chosen.push_back(at);
  }
  if (!chosen.empty()) {
    PVOID mem = nullptr;
    // Sized for every chosen line. The count rises only for indexes inside TaxForms, so it cannot
    // pass what was allocated.
    if (DosAllocMem(&mem, chosen.size() * sizeof(TAX_FORM_STRUCT), fALLOC) == 0) {
      f.Taxes = static_cast<TAX_FORM_STRUCT*>(mem);
      for (SHORT i : chosen)
        if (TaxForms != nullptr && ULONG(i) < ulTaxFormCount) f.Taxes[f.usTaxCount++] = TaxForms[i];
    }
  }
  ShowView(hwnd, p, SCREEN_WIZARD3);
  p->AccountsList.usSaveSel = 0;
  DestroySecondPage(f);
  WinInvalidateRect(hwndFrame, nullptr, TRUE);
}

// Back to the second page with what was typed (a refused save).
void ReopenSecondPage(HWND hwnd, MAINWINDOWDATA* p) {
  // The entry fields fill themselves from szTyped. The tax-form list starts with nothing selected,
  // and the next pass through SecondPageNext builds Taxes again from it.
  ShowView(hwnd, p, SCREEN_WIZARD2);
  CreateSecondPage(hwnd, *p->pAccountForm);
}

BOOL SecondPageKey(HWND hwnd, MAINWINDOWDATA* p, MPARAM mp1, MPARAM mp2) {
  const USHORT fs = SHORT1FROMMP(mp1);
  // Acts when the key is released, and only on virtual keys; key presses and ordinary characters
  // are reported as not handled.
  if (!(fs & KC_KEYUP) || !(fs & KC_VIRTUALKEY)) return FALSE;
  AccountFormState& f = *p->pAccountForm;
  const USHORT vk = SHORT2FROMMP(mp2);
  int focus = -1;
  // The field is found from the real focus, not from usEntrySelect, because a mouse click can move
  // the focus without updating that.
  const HWND hwndFocus = WinQueryFocus(HWND_DESKTOP);
  for (int i = 0; i < ACCNEW_FIELDS; ++i)
    if (f.hwndEntry[i] != NULLHANDLE && f.hwndEntry[i] == hwndFocus) focus = i;
  switch (vk) {
    case VK_TAB:
    case VK_NEWLINE:
    case VK_ENTER:
      // There is no wrapping: on the last field, or with the focus outside the fields (focus is
      // -1), the key is taken but nothing moves.
      if (focus >= 0 && focus + 1 < ACCNEW_FIELDS) {
        f.usEntrySelect = USHORT(focus + 1);
        WinSetFocus(HWND_DESKTOP, f.hwndEntry[focus + 1]);
      }
      return TRUE;
    case VK_BACKTAB:
      if (focus > 0) {
        f.usEntrySelect = USHORT(focus - 1);
        WinSetFocus(HWND_DESKTOP, f.hwndEntry[focus - 1]);
      }
      return TRUE;
    case VK_ESC:
      DestroySecondPage(f);
      // This frees the form, so f must not be used after it.
      EndWizard(hwnd, p, FALSE);
      return TRUE;
    default:
      return FALSE;
  }
}

// ---- page 3 ----------------------------------------------------------------------------------

void Save(HWND hwnd, MAINWINDOWDATA* p) {
  AccountFormState& f = *p->pAccountForm;
  if (lDBConnected != 0) {
    EndWizard(hwnd, p, FALSE);
    return;
  }
  // Checked again as it is stored: nothing is stored for a holder and name that exist.
  if (AccountNameTaken(f.Account, 0)) {
    ReopenSecondPage(hwnd, p);
    return;
  }
  // The account row goes in with a balance of zero, and the typed amount goes in separately as the
  // account's first entry below.
  const double initial = f.dInitialBalance;
  f.Account.Account_Balance = 0.0;
  char text[700];
  if (LONG rc = DBInsertAccount(&f.Account); rc != 0) {
    // Nothing was stored: the second page comes back with what was typed.
    std::snprintf(text, sizeof text, "The account could not be added: %s",
                  InsertRefusalText(rc).c_str());
    ErrorBox(StoreFailureText(text).c_str(), "Database Error");
    ReopenSecondPage(hwnd, p);
    return;
  }
  // Past the account's insert a failure keeps the account: it is committed, so that every
  // store keeps the same (the flat files cannot take an insert back), and the box says what
  // is missing.
  if (LONG rc = DBSelectAccountRecNum(&f.Account); rc != 0) {
    // The new account cannot be found again: no entry and no tax form goes to a wrong number.
    DBCommit();
    std::snprintf(text, sizeof text,
                  "The new account was added but could not be read back (error %d); its initial "
                  "balance and tax forms were not added.",
                  int(rc));
    ErrorBox(StoreFailureText(text).c_str(), "Database Error");
    EndWizard(hwnd, p, TRUE);
    return;
  }
  // The opening entry is tied to the account by the record number just read back, which is why the
  // insert and the reading back have to come first.
  ACC_INFO entry;
  std::memset(&entry, 0, sizeof entry);
  entry.Account_Ref = f.Account.Record_Number;
  Copy(entry.Acc_Date, sizeof entry.Acc_Date, f.Account.Active_From);
  // As the first entry, its running balance equals its own amount: an opening 250 is stored as
  // amount 250 and balance 250.
  entry.Amount = initial;
  entry.Balance = initial;
  Copy(entry.Payee, sizeof entry.Payee, "Initial Balance");
  // Starts empty so that the test at the message box can tell whether the insert supplied words of
  // its own; if it did not, StoreFailureText completes the message.
  char error[512] = "";
  if (LONG rc = DBInsertAccountInfo(&entry, 1, error); rc != 0) {
    DBCommit();
    std::snprintf(text, sizeof text,
                  "The new account was added but its initial balance could not be (error %d). %s",
                  int(rc), error);
    ErrorBox(error[0] ? text : StoreFailureText(text).c_str(), "Database Error");
    EndWizard(hwnd, p, TRUE);
    return;
  }
  // The account and its opening entry are committed before any tax form is inserted, so trouble
  // with the forms cannot take them back. This is also the last failure that reopens the second
  // page.
  if (LONG rc = DBCommit(); rc != 0) {
    // The store did not keep the account: the second page comes back with what was typed.
    std::snprintf(text, sizeof text, "The new account could not be kept: %s.",
                  CommitFailureWords(rc).c_str());
    ErrorBox(text, "Database Error");
    ReopenSecondPage(hwnd, p);
    return;
  }
  // Only the account number and the form's ID are filled in; the rest of each row stays zero from
  // the memset.
  for (USHORT i = 0; i < f.usTaxCount; ++i) {
    TAXFORMS t;
    std::memset(&t, 0, sizeof t);
    t.Account_Ref = f.Account.Record_Number;
    Copy(t.Form_Num, sizeof t.Form_Num, f.Taxes[i].szFormID);
    DBInsertTaxForm(&t);
  }
  // A second commit covers just the tax forms. If it fails the user is told, and the wizard still
  // ends with the account in place.
  if (f.usTaxCount > 0) {
    if (LONG rc = DBCommit(); rc != 0) {
      std::snprintf(text, sizeof text,
                    "The new account was added but its tax forms could not be kept: %s.",
                    CommitFailureWords(rc).c_str());
      ErrorBox(text, "Database Error");
    }
  }
  // Reloads the list so that it includes the new account.
  EndWizard(hwnd, p, TRUE);
}

// ---- painting --------------------------------------------------------------------------------

LONG Rgb(LONG r, LONG g, LONG b) { return (r << 16) | (g << 8) | b; }
// The ring number is ignored, so all rings share one colour; the parameter is there because
// PaintFrameRings takes both colour functions in the same form.
LONG FieldLight(int) { return Rgb(30, 225, 235); }
// A grey that gets 50 lighter with each ring: 30, 80, 130. From ring 5 on the value would be 280
// and spill into the neighbouring colour byte, so it suits frames of few rings.
LONG FieldDark(int ring) { return Rgb(30 + 50 * ring, 30 + 50 * ring, 30 + 50 * ring); }

// Borrows the button places of the account form. The right button is drawn pressed while usSaveSel
// is 1, which PageMouse sets; the third page passes FALSE, so its Save has no pressed look.
void PaintButtons(HPS hps, MAINWINDOWDATA* p, PCSZ caption, BOOL fPressable) {
  const RECTL& w = p->pAccountForm->rWindow;
  PaintFormButton(hps, CancelButtonRect(w), "< Back", FALSE);
  PaintFormButton(hps, SaveButtonRect(w), caption, fPressable && p->AccountsList.usSaveSel == 1);
}

void PaintLabels(HPS hps, const AccountFormState& f) {
  for (int i = 0; i < ACCNEW_FIELDS; ++i) {
    const LONG y = FieldBottom(f.rWindow, i);
    // Must stay the same test as in LayOutSecondPage, or a label would appear beside a hidden
    // field.
    if (y <= f.rWindow.yBottom + 50) continue;
    FormText(hps,
             platform::gpi::FitLineHeight(
                 hps, RECTL{f.rWindow.xLeft + 5, y, f.rWindow.xLeft + 140, y + 20}),
             kFields[i].label, DT_RIGHT | DT_VCENTER);
  }
}

// Turns the stored left, bottom, width and height into true edges: left 365 with width 225 gives a
// right edge of 590.
RECTL ListArea(const AccountFormState& f) {
  return RECTL{f.rListBox.xLeft, f.rListBox.yBottom, f.rListBox.xLeft + f.rListBox.xRight,
               f.rListBox.yBottom + f.rListBox.yTop};
}

void PaintPage1(HWND, MAINWINDOWDATA* p, HPS hps, const RECTL&) {
  if (p->pAccountForm == nullptr) return;
  AccountFormState& f = *p->pAccountForm;
  PaintFormBackground(hps, f.rWindow);
  FormFont(hps, &p->fatDisplayFontAccount, p->sfDisplayFontAccount);
  PaintButtons(hps, p, "Next >", TRUE);
  // The help text, word-wrapped.
  char help[300];
  std::snprintf(help, sizeof help, "%s%s%s", kHelpText[0], kHelpText[1], kHelpText[2]);
  // Places the help text in the middle half of the page, low down. For a form from 0 to 600 with
  // yBottom 0 and yTop 400, the area runs from x 150 to 450 and from y 40 to 100.
  const LONG bottom = f.rWindow.yBottom + LONG(0.1 * f.rWindow.yTop);
  RECTL r{f.rWindow.xLeft + LONG(0.25 * f.rWindow.xRight), bottom,
          f.rWindow.xRight - LONG(0.25 * f.rWindow.xRight), LONG(2.5 * bottom)};
  // Whole lines of the font drawn: the area grows upwards (into the empty middle of the page)
  // when the text needs more lines than it holds.
  const LONG step = platform::gpi::LineHeight(hps) + 2;
  // A measuring pass: DT_QUERYEXTENT draws nothing, and the return value says how many characters
  // fit on the line. The limit of 50 lines bounds the loop.
  int lines = 0;
  for (PCSZ rest = help; *rest != '\0' && lines < 50; ++lines) {
    RECTL line = r;
    const LONG n = WinDrawText(hps, -1, rest, &line, 0, 0,
                               DT_LEFT | DT_TOP | DT_WORDBREAK | DT_QUERYEXTENT);
    if (n <= 0) break;
    rest += n;
  }
  const LONG dropDownBottom = f.rDropDown.yBottom - 5;
  // Raises the top to fit all lines, but stops 5 below the drop-down and never goes under the
  // starting height. With bottom 40, top 100, step 18 and a limit of 195, five lines give 130,
  // while twelve would need 256 and get 195.
  r.yTop = std::min(std::max(r.yTop, r.yBottom + lines * step), std::max(r.yTop, dropDownBottom));
  PCSZ rest = help;
  // The drawing pass breaks lines as the measuring pass did and stops once less than one line's
  // height remains (step without its 2 pels of spacing).
  for (int guard = 0; *rest != '\0' && guard < 50 && r.yTop - r.yBottom >= step - 2; ++guard) {
    RECTL line = r;
    const LONG n = WinDrawText(hps, -1, rest, &line, 0, 0, DT_LEFT | DT_TOP | DT_WORDBREAK);
    if (n <= 0) break;
    rest += n;
    r.yTop -= step;
  }
  const RECTL& d = f.rDropDown;
  // yTop is a height here, so the sum is the upper edge. The label takes the top 20 pels, level
  // with the part of the control that shows when the list is closed.
  const LONG listTop = d.yBottom + d.yTop;
  FormText(hps,
           platform::gpi::FitLineHeight(hps,
                                        RECTL{d.xLeft - 160, listTop - 20, d.xLeft - 5, listTop}),
           "Account Types", DT_RIGHT | DT_VCENTER);
  FormFontDone(hps);
  // Only the stacking order changes; the zero position and size are ignored without SWP_MOVE and
  // SWP_SIZE.
  if (f.hwndDropDown != NULLHANDLE)
    WinSetWindowPos(f.hwndDropDown, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
}

void PaintPage2(HWND, MAINWINDOWDATA* p, HPS hps, const RECTL&) {
  if (p->pAccountForm == nullptr) return;
  AccountFormState& f = *p->pAccountForm;
  PaintFormBackground(hps, f.rWindow);
  FormFont(hps, &p->fatDisplayFontAccount, p->sfDisplayFontAccount);
  PaintButtons(hps, p, "Next >", TRUE);
  PaintLabels(hps, f);
  for (int i = 0; i < ACCNEW_FIELDS; ++i) {
    const LONG y = FieldBottom(f.rWindow, i);
    if (f.hwndEntry[i] == NULLHANDLE || y <= f.rWindow.yBottom + 50) continue;
    // The offset of 145, the width and the height repeat those of LayOutSecondPage, so the frame
    // follows the field's edges.
    PaintFrameRings(hps, RECTL{f.rWindow.xLeft + 145, y, f.rWindow.xLeft + 145 + f.usEntrySize, y + 20},
                    2, FieldLight, FieldDark);
  }
  const RECTL list = ListArea(f);
  PaintFrameRings(hps, list, 3, FieldLight, FieldDark);
  FormText(hps,
           RECTL{list.xLeft, list.yTop + 5, list.xRight,
                 list.yTop + 5 + std::max<LONG>(20, platform::gpi::LineHeight(hps))},
           "Tax Forms", DT_CENTER | DT_VCENTER);
  FormFontDone(hps);
}

void PaintPage3(HWND, MAINWINDOWDATA* p, HPS hps, const RECTL&) {
  if (p->pAccountForm == nullptr) return;
  AccountFormState& f = *p->pAccountForm;
  // Shows the values from the account record, not the typed texts, so a date left empty appears
  // here as the day that was filled in.
  const ACCOUNT& a = f.Account;
  PaintFormBackground(hps, f.rWindow);
  FormFont(hps, &p->fatDisplayFontAccount, p->sfDisplayFontAccount);
  PaintButtons(hps, p, "Save", FALSE);
  PaintLabels(hps, f);
  char balance[40], rate[40];
  std::snprintf(balance, sizeof balance, "%6.2f", f.dInitialBalance);
  std::snprintf(rate, sizeof rate, "%6.4f", a.Interest_Rate);
  // Same order as kFields, because PaintLabels draws the label for each index.
  PCSZ values[ACCNEW_FIELDS] = {a.Account_Holder, a.Account_Name, a.Account_Number,
                                a.Contact,        a.Phone,        a.Comments,
                                a.Active_From,    balance,        rate};
  for (int i = 0; i < ACCNEW_FIELDS; ++i) {
    const LONG y = FieldBottom(f.rWindow, i);
    if (y <= f.rWindow.yBottom + 50) continue;
    const RECTL r{f.rWindow.xLeft + 145, y, f.rWindow.xLeft + 275, y + 20};
    PaintFrameRings(hps, r, 2, FieldLight, FieldDark);
    FormText(hps, RECTL{r.xLeft + 2, r.yBottom, r.xRight - 2, r.yTop}, values[i],
             DT_LEFT | DT_VCENTER);
  }
  const RECTL list = ListArea(f);
  FONTMETRICS fm{};
  GpiQueryFontMetrics(hps, sizeof fm, &fm);
  // At least 1, so that the loop below always moves down.
  const LONG h = std::max<LONG>(fm.lMaxBaselineExt, 1);
  LONG top = list.yTop;
  // Draws from the top down while a whole line still fits. An area from 70 to 370 with lines of 16
  // holds 18; forms beyond that are not drawn but are still saved.
  for (USHORT i = 0; i < f.usTaxCount && top - h > list.yBottom; ++i, top -= h)
    FormText(hps, RECTL{list.xLeft, top - h, list.xRight, top}, f.Taxes[i].szFormID,
             DT_LEFT | DT_VCENTER);
  FormFontDone(hps);
}

// ---- hooks -----------------------------------------------------------------------------------

// Pages 1 and 2 have the drawn Next button; page 3 its Save.
void PageMouse(HWND hwnd, MAINWINDOWDATA* p, ULONG msg, POINTL pt) {
  if (p->pAccountForm == nullptr) return;
  // The same rectangle PaintButtons draws, so the area that reacts matches the picture.
  const RECTL next = SaveButtonRect(p->pAccountForm->rWindow);
  const bool pressable = p->usScreen != SCREEN_WIZARD3;
  if (msg == WM_BUTTON1DOWN && pressable) PressElement(hwnd, &p->AccountsList.usSaveSel, 1, next, pt);
  if (msg == WM_BUTTON1UP && pressable) ReleaseElement(hwnd, &p->AccountsList.usSaveSel, 0, next);
  // Button down and up only change the pressed look; the step itself runs on the click message,
  // and only when that falls inside the button.
  if (msg != WM_BUTTON1CLICK || !WinPtInRect(hab, &next, &pt)) return;
  // A page's step may free the form, so nothing after this switch may use it.
  switch (p->usScreen) {
    case SCREEN_WIZARD1: FirstPageNext(hwnd, p); break;
    case SCREEN_WIZARD2: SecondPageNext(hwnd, p); break;
    case SCREEN_WIZARD3: Save(hwnd, p); break;
    default: break;
  }
}

// The default choice is the command FirstPageCommand answers by ending the wizard without saving.
ULONG FirstPagePopup(MAINWINDOWDATA*, POINTL, ULONG* pulDefault) {
  *pulDefault = IDC_CLOSE_ACCOUNTS;
  return IDM_POPUP_WIZARD;
}

BOOL FirstPageCommand(HWND hwnd, MAINWINDOWDATA* p, USHORT id) {
  if (id != IDC_CLOSE_ACCOUNTS) return FALSE;
  EndWizard(hwnd, p, FALSE);
  return TRUE;
}

void SizePage1(HWND hwnd, MAINWINDOWDATA* p, LONG, LONG) {
  if (p->pAccountForm == nullptr) return;
  AccountFormState& f = *p->pAccountForm;
  // Recomputes the form's rectangle as well as the drop-down's, so the next paint uses the new
  // size even if the control is gone.
  PlaceDropDown(hwnd, f);
  if (f.hwndDropDown != NULLHANDLE)
    WinSetWindowPos(f.hwndDropDown, NULLHANDLE, f.rDropDown.xLeft, f.rDropDown.yBottom,
                    f.rDropDown.xRight, f.rDropDown.yTop, SWP_MOVE | SWP_SIZE);
}

void SizePage2(HWND hwnd, MAINWINDOWDATA* p, LONG, LONG) {
  if (p->pAccountForm != nullptr) LayOutSecondPage(hwnd, *p->pAccountForm);
}

BOOL Page2Message(HWND hwnd, MAINWINDOWDATA* p, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT* pmr) {
  if (msg != WM_CHAR || p->pAccountForm == nullptr) return FALSE;
  *pmr = MRFROMLONG(TRUE);
  return SecondPageKey(hwnd, p, mp1, mp2);
}

}  // namespace

// The view is switched before the form exists, which works because the paint, size and mouse hooks
// return at once on a null form. A form left from an earlier run is freed before a new one is
// allocated, and if that fails the user is taken back to the accounts list.
void OpenWizard(HWND hwnd, MAINWINDOWDATA* p) {
  ShowView(hwnd, p, SCREEN_WIZARD1);
  if (p->AccountsList.hwndScroll != NULLHANDLE) WinShowWindow(p->AccountsList.hwndScroll, FALSE);
  FreeAccountNew(&p->pAccountForm);
  if (!AllocAccountNew(&p->pAccountForm)) {
    WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Failed to allocate enough memory.",
                  "Memory Allocation Error", 0, MB_CANCEL);
    ReturnToAccountsList(hwnd, p, FALSE);
    return;
  }
  // Clears any pressed state left over from the list, which shares this field; otherwise Next
  // could be drawn pressed at once.
  p->AccountsList.usSaveSel = 0;
  CreateFirstPage(hwnd, *p->pAccountForm);
  WinInvalidateRect(hwndFrame, nullptr, TRUE);
}

void ReleaseAccountForm(MAINWINDOWDATA* p) { FreeAccountNew(&p->pAccountForm); }

const VIEW Wizard1View = {
    .pszName = "SCREEN_WIZARD1",
    .Release = ReleaseAccountForm,
    .Size = SizePage1,
    .Paint = PaintPage1,
    .Command = FirstPageCommand,
    .Mouse = PageMouse,
    .PopupChoice = FirstPagePopup,
};

// The only wizard page with a Message hook, which it needs to move between its entry fields by
// key.
const VIEW Wizard2View = {
    .pszName = "SCREEN_WIZARD2",
    .Release = ReleaseAccountForm,
    .Size = SizePage2,
    .Paint = PaintPage2,
    .Mouse = PageMouse,
    .Message = Page2Message,
};

// Has no child windows and no Size hook; it paints with the rectangles that the second page's
// layout left in the form.
const VIEW Wizard3View = {
    .pszName = "SCREEN_WIZARD3",
    .Release = ReleaseAccountForm,
    .Paint = PaintPage3,
    .Mouse = PageMouse,
};

}  // namespace finance
