/*
 * Edits the selected account in a grid of child controls shown in place of the accounts list.
 * OpenAccountEdit allocates the form, makes its view current, then lays out, creates and fills the
 * controls; Size repeats the layout, and Paint draws headings and frames from the same rectangles.
 * Save reads the controls into a copy of the account, updates and commits it, then posts the
 * reload command that Command takes. All of them share p->pAccountForm, and the hooks test it for
 * null before using it.
 */
#include "accounteditview.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "accountform.h"
#include "accountreload.h"
#include "accountsview.h"
#include "commandids.h"
#include "globals.h"
#include "paint.h"
#include "pmctl.h"
#include "pmdlg.h"
#include "pressfeedback.h"
#include "rectl.h"
#include "store.h"
#include "storewords.h"
#include "texthelpers.h"
#include "windraw.h"
#include "wizardview.h"

namespace finance {

namespace {

// The grid: one control per cell.
struct Cell {
  int row, col;
  USHORT id;
  PCSZ heading;
  bool list;
  USHORT x, next;  // column offset and the next column's offset
  // Also the typing limit OpenAccountEdit gives an entry field. Save passes the same numbers as
  // literals, so a change here must be made there too.
  LONG chars;      // characters read back
};
// The order must match texts in OpenAccountEdit, which is read with a running index; Save finds
// the controls by literal row and column.
constexpr Cell kCells[] = {
    {0, 0, ID_EDIT_HOLDER, "Account Holder", false, 10, 300, 39},
    {0, 1, ID_EDIT_COMMENTS, "Comments", false, 300, 600, 99},
    {1, 0, ID_EDIT_NAME, "Account Name", false, 10, 300, 39},
    {1, 1, ID_EDIT_TYPES, "Account Types", true, 300, 600, 40},
    {2, 0, ID_EDIT_CONTACT, "Contact Name", false, 10, 250, 39},
    {3, 0, ID_EDIT_PHONE, "Contact Phone", false, 10, 250, 19},
    {4, 0, ID_EDIT_NUMBER, "Account Number", false, 130, 300, 39},
};
constexpr USHORT kRowY[5] = {55, 110, 165, 220, 275};

// The light side brightens with the ring number: ring 0 gives (90, 125, 125), ring 1 (140, 175,
// 175) and ring 2 (190, 225, 225), the list's single colour.
LONG EntryLight(int ring) {
  const LONG s = 50 * (2 - ring);
  return Rgb(std::max<LONG>(190 - s, 0), 225 - s, 225 - s);
}
LONG EntryDark(int ring) { return Rgb(30 + 50 * ring, 30 + 50 * ring, 30 + 50 * ring); }
LONG ListLight(int) { return Rgb(190, 225, 225); }
LONG ListDark(int) { return Rgb(30, 30, 30); }


// The minimums hold the right and top edges, not the width and height. With the top at 300, the
// last row, 275 below it, still starts at y 25.
void EditRect(HWND hwnd, AccountFormState& f) {
  f.rWindow = FormRect(hwnd);
  f.rWindow.xRight = std::max<LONG>(f.rWindow.xRight, 650);
  f.rWindow.yTop = std::max<LONG>(f.rWindow.yTop, 300);
}

// The rectangle (x, y, width, height) of each cell for the form's rectangle.
void Place(AccountFormState& f) {
  const LONG width = f.rWindow.xRight - f.rWindow.xLeft;
  for (const Cell& c : kCells) {
    LONG x = c.x, next = c.next;
    // In a form narrower than 600 the right column ends 10 pels before the form does: at width
    // 500, next becomes 490 and the control is 490 - 300 - 5 = 185 wide.
    if (next == 600 && width < 600) next = width - 10;
    if (x == 600 && width < 600) x = width - 10;
    f.usWinPosX[c.row][c.col] = USHORT(x);
    f.usWinPosY[c.row] = kRowY[c.row];
    RECTL& r = f.rHwnd[c.row][c.col];
    r.xLeft = f.rWindow.xLeft + x;
    r.xRight = std::max<LONG>(next - x - 5, 1);
    if (c.list) {
      // The list covers rows 1 to 3 of the right column, where rows 2 and 3 have no cell. It is
      // 220 - 110 + 22 = 132 high, so its top is level with the top of the Account Name field.
      r.yBottom = f.rWindow.yTop - kRowY[3];
      r.yTop = kRowY[3] - kRowY[1] + 22;
    } else {
      r.yBottom = f.rWindow.yTop - kRowY[c.row];
      r.yTop = 22;
    }
  }
}

// Leaves the list as it is when the store is not connected or the cursor does not open. A type
// that matches no row selects the first line, because found starts at 0.
void FillTypes(HWND hwndList, USHORT type) {
  if (lDBConnected != 0 || DBOpenAccount_TypesCursor() != 0) return;
  WinSendMsg(hwndList, LM_DELETEALL, MPVOID, MPVOID);
  SHORT at = 0, found = 0;
  ACCOUNT_TYPES t;
  std::memset(&t, 0, sizeof t);
  while (DBFetchAccount_TypesCursor(&t) == 0) {
    TrimTrailing(t.Description);
    WinSendMsg(hwndList, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(t.Description));
    // A store whose cursor gives no numbers lists the types in number order from 1.
    const ULONG number = t.Record_Number != 0 ? t.Record_Number : ULONG(at) + 1;
    // A third row without a number has at = 2 and counts as type 3; items are appended, so at is
    // also its list index.
    if (number == type) found = at;
    ++at;
    // Cleared before each fetch, so a field the fetch does not fill cannot keep the previous row's
    // value, above all Record_Number, where 0 means no number.
    std::memset(&t, 0, sizeof t);
  }
  DBCloseAccount_TypesCursor();
  if (at > 0) WinSendMsg(hwndList, LM_SELECTITEM, MPFROMSHORT(found), MPFROMSHORT(TRUE));
}

void DestroyControls(AccountFormState& f) {
  for (auto& row : f.hwnd)
    for (HWND& h : row) {
      // Each handle is cleared once its window is destroyed, so a second call finds nothing to do.
      if (h != NULLHANDLE) WinDestroyWindow(h);
      h = NULLHANDLE;
    }
}

// The form's controls, its tax-form list and the form itself go; the accounts list comes back
// with its scroll bar, as when the form is closed.
void Leave(HWND, MAINWINDOWDATA* p) {
  if (p->pAccountForm != nullptr) DestroyControls(*p->pAccountForm);
  // The window handles live in the form, so the controls are destroyed before it is freed.
  FreeAccountNew(&p->pAccountForm);
  if (p->AccountsList.hwndScroll != NULLHANDLE) WinShowWindow(p->AccountsList.hwndScroll, TRUE);
  WinInvalidateRect(hwndClient, nullptr, TRUE);
}

void Save(HWND hwnd, MAINWINDOWDATA* p) {
  ACCOUNT* selected = SelectedAccount(p->AccountsList);
  if (selected == nullptr || p->pAccountForm == nullptr) return;
  AccountFormState& f = *p->pAccountForm;
  // Save changes a copy, so a refused name or a failed update leaves the list's own record as it
  // was.
  ACCOUNT account = *selected;
  char text[ACCNEW_TEXT];
  auto take = [&](int row, int col, PSZ field, size_t size, LONG chars) {
    // Reads no more than the field can hold beside its NUL, even if chars is larger than the
    // field.
    ControlText(f.hwnd[row][col], text, std::min<LONG>(chars, LONG(size) - 1));
    std::snprintf(field, size, "%s", text);
  };
  take(0, 0, account.Account_Holder, sizeof account.Account_Holder, 39);
  take(1, 0, account.Account_Name, sizeof account.Account_Name, 39);
  take(2, 0, account.Contact, sizeof account.Contact, 39);
  take(3, 0, account.Phone, sizeof account.Phone, 19);
  take(0, 1, account.Comments, sizeof account.Comments, 99);
  take(4, 0, account.Account_Number, sizeof account.Account_Number, 39);

  const HWND list = f.hwnd[1][1];
  const SHORT sel = SHORT(SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)));
  // With no line selected the query gives a negative index, and the account keeps its type; it
  // also keeps it when the description is not found in the store.
  if (sel >= 0) {
    ACCOUNT_TYPES t;
    std::memset(&t, 0, sizeof t);
    WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(sel, sizeof t.Description - 1), MPFROMP(t.Description));
    if (lDBConnected == 0 && DBSelectAccount_TypeByDescrip(&t) == 0 && t.Record_Number != 0)
      account.Account_Type = USHORT(t.Record_Number);
  }
  // Renamed to the holder and name of another account: refused, the form stays as typed.
  if (AccountNameTaken(account, selected->Record_Number)) {
    WinSetFocus(HWND_DESKTOP, f.hwnd[0][0]);
    return;
  }
  if (lDBConnected != 0 || DBUpdateAccount(&account) != 0) {
    WinMessageBox(HWND_DESKTOP, hwndFrame,
                  StoreFailureText("Error 2314: ->pRec get latest pointer").c_str(),
                  "Update Record Message", 0, MB_CANCEL | MB_ERROR);
    return;
  }
  // The form goes only once the changes are kept; otherwise it stays with what was typed.
  if (const LONG rc = DBCommit(); rc != 0) {
    const std::string text =
        "The changes to the account could not be kept: " + CommitFailureWords(rc) + ".";
    WinMessageBox(HWND_DESKTOP, hwndFrame, text.c_str(), "Update Record Message", 0,
                  MB_CANCEL | MB_ERROR);
    return;
  }
  // Posted rather than sent, so the reload runs after this function has returned and no longer
  // uses f.
  WinPostMsg(hwndFrame, WM_COMMAND, MPFROMSHORT(IDC_RELOAD_ACCOUNTS),
             MPFROM2SHORT(CMDSRC_OTHER, FALSE));
  (void)hwnd;
}

void Mouse(HWND hwnd, MAINWINDOWDATA* p, ULONG msg, POINTL pt) {
  if (msg != WM_BUTTON1CLICK || p->pAccountForm == nullptr) return;
  // Both buttons are drawn, not child windows; the click is tested against the same rectangles
  // Paint draws.
  const RECTL save = SaveButtonRect(p->pAccountForm->rWindow);
  const RECTL cancel = CancelButtonRect(p->pAccountForm->rWindow);
  if (WinPtInRect(hab, &save, &pt)) {
    Save(hwnd, p);
  } else if (WinPtInRect(hab, &cancel, &pt)) {
    ReturnToAccountsList(hwnd, p, FALSE);
  }
}

BOOL Command(HWND hwnd, MAINWINDOWDATA* p, USHORT id) {
  if (id != IDC_RELOAD_ACCOUNTS) return FALSE;
  ReloadAfterAccountEdit(hwnd, p);
  return TRUE;
}

void Size(HWND hwnd, MAINWINDOWDATA* p, LONG, LONG) {
  if (p->pAccountForm == nullptr) return;
  AccountFormState& f = *p->pAccountForm;
  EditRect(hwnd, f);
  Place(f);
  for (const Cell& c : kCells) {
    const RECTL& r = f.rHwnd[c.row][c.col];
    // Skips a cell whose control was not created. Without SWP_ZORDER the NULLHANDLE passed as the
    // sibling window is ignored.
    if (f.hwnd[c.row][c.col] != NULLHANDLE)
      WinSetWindowPos(f.hwnd[c.row][c.col], NULLHANDLE, r.xLeft, r.yBottom, r.xRight, r.yTop,
                      SWP_MOVE | SWP_SIZE);
  }
}

void Paint(HWND, MAINWINDOWDATA* p, HPS hps, const RECTL&) {
  if (p->pAccountForm == nullptr) return;
  AccountFormState& f = *p->pAccountForm;
  PaintFormBackground(hps, f.rWindow);
  FormFont(hps, &p->fatDisplayFontAccount, p->sfDisplayFontAccount);
  PaintFormButton(hps, CancelButtonRect(f.rWindow), "Cancel", FALSE);
  PaintFormButton(hps, SaveButtonRect(f.rWindow), "Save", FALSE);
  for (const Cell& c : kCells) {
    // Set only after a cell's control has been made, so a paint before that draws no heading or
    // frame for it.
    if (!f.bShowWindow[c.row][c.col]) continue;
    const RECTL& r = f.rHwnd[c.row][c.col];
    GpiSetColor(hps, LONG(f.ulHeadingColor[c.row][c.col]));
    // Above its control, clear of its frame (an entry field's three rings, the list's one),
    // as tall as a line of the font it is drawn in.
    const LONG bottom = r.yBottom + r.yTop + (c.list ? 2 : 3);
    RECTL head{r.xLeft, bottom, r.xLeft + 300, bottom + platform::gpi::LineHeight(hps)};
    platform::gpi::DrawFittedText(
        hps, f.szHeading[c.row][c.col], head, 0, 0,
        (f.ulHeadingAttr[c.row][c.col] & (DT_CENTER | DT_RIGHT)) | DT_TEXTATTRS | DT_BOTTOM);
    // Turns x, y, width, height back into edges. With the form's left at 0 and top at 300, the
    // first cell (10, 245, 285, 22) becomes a box from (10, 245) to (295, 267).
    const RECTL box{r.xLeft, r.yBottom, r.xLeft + r.xRight, r.yBottom + r.yTop};
    if (c.list)
      PaintFrameRings(hps, box, 1, ListLight, ListDark);
    else
      PaintFrameRings(hps, box, 3, EntryLight, EntryDark);
  }
  FormFontDone(hps);
}

}  // namespace

void OpenAccountEdit(HWND hwnd, MAINWINDOWDATA* p) {
  ACCOUNT* account = SelectedAccount(p->AccountsList);
  if (account == nullptr) return;
  FreeAccountNew(&p->pAccountForm);
  // Allocated before ShowView, so when memory runs out the view shown stays current.
  if (!AllocAccountNew(&p->pAccountForm)) {
    WinInvalidateRect(hwndFrame, nullptr, TRUE);
    return;
  }
  // This view has no Enter hook: ShowView leaves the old view and changes the number, and the rest
  // of this function builds the form.
  ShowView(hwnd, p, SCREEN_EDITACCOUNT);
  if (p->AccountsList.hwndScroll != NULLHANDLE) WinShowWindow(p->AccountsList.hwndScroll, FALSE);
  AccountFormState& f = *p->pAccountForm;
  EditRect(hwnd, f);
  f.usHwndNumY = 5;
  const USHORT perRow[5] = {2, 2, 1, 1, 1};
  std::copy(perRow, perRow + 5, f.usHwndNumX);
  // Trims the list's own record in place, since account points into it.
  TrimTrailing(account->Account_Holder);
  TrimTrailing(account->Account_Name);
  TrimTrailing(account->Contact);
  TrimTrailing(account->Phone);
  TrimTrailing(account->Comments);
  TrimTrailing(account->Account_Number);
  PCSZ texts[] = {account->Account_Holder, account->Comments, account->Account_Name, "Types",
                  account->Contact,        account->Phone,    account->Account_Number};
  // Must come before the loop, which creates each control at its rectangle in rHwnd.
  Place(f);
  int n = 0;
  for (const Cell& c : kCells) {
    std::snprintf(f.szHeading[c.row][c.col], sizeof f.szHeading[0][0], "%s", c.heading);
    std::snprintf(f.szInitText[c.row][c.col], sizeof f.szInitText[0][0], "%s", texts[n++]);
    f.ulHeadingColor[c.row][c.col] = 0;
    f.ulHeadingAttr[c.row][c.col] = 64;
    f.ulControlType[c.row][c.col] = c.list ? WC_LISTBOX : WC_ENTRYFIELD;
    f.ulControlFlags[c.row][c.col] =
        WS_VISIBLE | WS_GROUP | WS_TABSTOP | (c.list ? LS_HORZSCROLL : ES_AUTOSCROLL);
    const RECTL& r = f.rHwnd[c.row][c.col];
    HWND h = WinCreateWindow(hwnd, f.ulControlType[c.row][c.col], f.szInitText[c.row][c.col],
                             f.ulControlFlags[c.row][c.col], r.xLeft, r.yBottom, r.xRight, r.yTop,
                             hwnd, HWND_TOP, c.id, nullptr, nullptr);
    if (!c.list) {
      // The limit first, then the text, so a long text is not cut to the default limit.
      WinSendMsg(h, EM_SETTEXTLIMIT, MPFROMSHORT(c.chars), MPVOID);
      WinSetWindowText(h, f.szInitText[c.row][c.col]);
    }
    f.hwnd[c.row][c.col] = h;
    f.bShowWindow[c.row][c.col] = TRUE;
  }
  // Runs after the loop because the list window must exist before its lines can be inserted.
  FillTypes(f.hwnd[1][1], account->Account_Type);
  WinInvalidateRect(hwndFrame, nullptr, TRUE);
}

const VIEW AccountEditView = {
    .pszName = "SCREEN_EDITACCOUNT",
    .Leave = Leave,
    .Below = [](const MAINWINDOWDATA*) { return SCREEN_ACCOUNTS; },
    .Release = ReleaseAccountForm,
    .Size = Size,
    .Paint = Paint,
    .Command = Command,
    .Mouse = Mouse,
};

}  // namespace finance
