/*
 * Opens a form of child windows on a drawn panel, lays it out, paints it and closes it, and turns
 * keys and clicks into requests. NewForm comes first, since BuildForm fills the zeroed record it
 * allocates with the control table, the placements and the created windows. That record is the
 * shared state from then on: FormSize computes the placements anew from it, FormPaint draws
 * headings and frames around the same rectangles, and FormControl finds a window by its id for the
 * text, category and error helpers. FormMessage and FormMouse save and close nothing themselves,
 * but hand FORM_SAVE or FORM_CLOSE back to the caller. CloseForm destroys the windows before it
 * frees the record that holds their handles.
 */
#include "entryform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "commandids.h"
#include "dosmemory.h"
#include "entryvalues.h"
#include "featuretext.h"
#include "fieldtext.h"
#include "texthelpers.h"
#include "globals.h"
#include "paint.h"
#include "pmctl.h"
#include "pmdlg.h"
#include "pmstddlg.h"
#include "pressfeedback.h"
#include "rectl.h"
#include "registerparts.h"
#include "store.h"
#include "storewords.h"
#include "windraw.h"

namespace finance {

namespace {

// The panel leaves a margin of 5% on each side: a client of 1000 by 600 pels gives left 50, bottom
// 30, right 950 and top 570.
void FormRect(HWND hwnd, EntryFormState* f) {
  RECTL client{};
  WinQueryWindowRect(hwnd, &client);
  const LONG cx = client.xRight - client.xLeft, cy = client.yTop - client.yBottom;
  f->rWindow = RECTL{LONG(0.05 * cx), LONG(0.05 * cy), LONG(0.95 * cx), LONG(0.95 * cy)};
}

// Window classes are names ("#7"); the same literal may lie at different addresses.
bool IsKind(PCSZ cls, PCSZ kind) { return cls != nullptr && std::strcmp(cls, kind) == 0; }

// Placement of control (r, c): x, y, width, height.
void PlaceControl(EntryFormState* f, int r, int c) {
  const LONG x = f->rWindow.xLeft + f->usWinPosX[r][c];
  // The width runs up to the next column less a gap of 5 pels, so usWinPosX[r][c + 1] must be set
  // before: for the last control of a row that is the row end. Columns at 20 and 120 give a width
  // of 95.
  const LONG cx = LONG(f->usWinPosX[r][c + 1]) - LONG(f->usWinPosX[r][c]) - 5;
  const bool tall = IsKind(f->ulControlType[r][c], WC_COMBOBOX) ||
                    IsKind(f->ulControlType[r][c], WC_LISTBOX);
  // A list hangs down from its row: 80 pels lower but 102 high, its top lies 22 pels above the
  // row's line, just as that of a field 22 high.
  const LONG bottom = f->rWindow.yTop - f->usWinPosY[r] - (tall ? 80 : 0);
  // The RECTL is used as x, y, width and height, not as four edges: xRight holds the width and
  // yTop the height. Code that needs the right edge has to add xLeft, as FormPaint does.
  f->rHwnd[r][c] = RECTL{x, bottom, std::max<LONG>(cx, 1), tall ? 102 : 22};
}


// Takes the same amount from red, green and blue, in signed arithmetic so that a channel falling
// below 0 stops there instead of wrapping: 0x40BF80 darkened by 90 gives 0x006526.
ULONG Darker(ULONG color, LONG by) {
  auto ch = [&](int shift) {
    const LONG v = LONG((color >> shift) & 0xFF) - by;
    return ULONG(std::max<LONG>(v, 0)) << shift;
  };
  return ch(16) | ch(8) | ch(0);
}

ULONG Grey(LONG v) {
  const ULONG c = ULONG(std::clamp<LONG>(v, 0, 255));
  return (c << 16) | (c << 8) | c;
}

void DrawButton(HPS hps, const RECTL& r, const char* text, bool pressed) {
  POINTL a{r.xLeft, r.yBottom}, b{r.xRight, r.yTop};
  GpiMove(hps, &a);
  GpiSetColor(hps, pressed ? 0xDD9E60 : 0xBF8042);
  GpiBox(hps, DRO_FILL, &b, 20, 100);
  GpiMove(hps, &a);
  GpiSetColor(hps, 0xE7A86A);
  GpiBox(hps, DRO_OUTLINE, &b, 20, 100);
  RECTL t = r;
  // The y axis points up, so raising the left and bottom edges by 2 moves the centred text about 1
  // pel right and up while the box stays in place.
  if (pressed) {
    t.xLeft += 2;
    t.yBottom += 2;
  }
  WinDrawText(hps, -1, text, &t, pressed ? 0xF5F544 : 0x000000, 0,
              DT_CENTER | DT_VCENTER | DT_WORDBREAK);
}

}  // namespace

BOOL NewForm(HWND hwnd, EntryFormState** ppForm, RegisterState* r, BOOL bEdit) {
  PVOID mem = nullptr;
  // The new record is allocated before the old one is freed, so when memory runs out *ppForm is
  // left as it was. BuildForm counts on the zeroed memory: its column counts grow from 0, and
  // cells without a control keep a null class and handle.
  if (DosAllocMem(&mem, sizeof(EntryFormState), fALLOC) != 0) return FALSE;
  DosFreeMem(*ppForm);
  *ppForm = static_cast<EntryFormState*>(mem);
  (*ppForm)->bEdit = bEdit;
  FormRect(hwnd, *ppForm);
  if (r->hwndScroll != NULLHANDLE) WinShowWindow(r->hwndScroll, FALSE);
  r->usSaveSel = r->usCancelSel = 0;
  return TRUE;
}

// Works in three passes, because a control's width depends on the x of its right neighbour: the
// table is copied, then the row ends are set, and only then are windows placed and created. Rows
// and columns must stay below FORM_ROWS and FORM_COLS, which is not checked here. A row's columns
// should follow each other without a gap, as a skipped column keeps x 0 and leaves the control
// before it 1 pel wide.
void BuildForm(HWND hwnd, EntryFormState* f, const FORM_CONTROL* controls, size_t count,
               const USHORT* rowY, const USHORT* rowEnd, USHORT rows) {
  f->usHwndNumY = rows;
  for (USHORT r = 0; r < rows; ++r) f->usWinPosY[r] = rowY[r];
  for (size_t i = 0; i < count; ++i) {
    const FORM_CONTROL& c = controls[i];
    f->ulControlType[c.row][c.col] = c.cls;
    f->ulControlFlags[c.row][c.col] = c.style;
    f->usTextLimit[c.row][c.col] = c.limit;
    f->usWinPosX[c.row][c.col] = c.x;
    CopyText(f->szHeading[c.row][c.col], c.heading ? c.heading : "");
    CopyText(f->szInitText[c.row][c.col], c.init ? c.init : "");
    f->ulHeadingColor[c.row][c.col] = 0x000000;
    f->ulHeadingAttr[c.row][c.col] = c.headingAttr;
    f->ptlNextWin[c.row][c.col] = POINTL{c.nextCol, c.nextRow};
    f->ptlPrevWin[c.row][c.col] = POINTL{c.prevCol, c.prevRow};
    // The highest column seen decides the count, so the table may list its controls in any order.
    f->usHwndNumX[c.row] = std::max<USHORT>(f->usHwndNumX[c.row], USHORT(c.col + 1));
  }
  // The row end goes in the slot after the last control, which is why usWinPosX has one column
  // more than the other arrays.
  for (USHORT r = 0; r < rows; ++r) f->usWinPosX[r][f->usHwndNumX[r]] = rowEnd[r];
  for (USHORT r = 0; r < rows; ++r) {
    for (USHORT c = 0; c < f->usHwndNumX[r]; ++c) {
      if (f->ulControlType[r][c] == nullptr) continue;
      PlaceControl(f, r, c);
      const RECTL& pl = f->rHwnd[r][c];
      HWND h = WinCreateWindow(hwnd, f->ulControlType[r][c], f->szInitText[r][c],
                               f->ulControlFlags[r][c], pl.xLeft, pl.yBottom, pl.xRight, pl.yTop,
                               hwnd, HWND_TOP, FORM_ID(r, c), nullptr, nullptr);
      f->hwnd[r][c] = h;
      f->bShowWindow[r][c] = h != NULLHANDLE;
      if (h != NULLHANDLE && IsKind(f->ulControlType[r][c], WC_ENTRYFIELD) &&
          f->usTextLimit[r][c] != 0) {
        WinSendMsg(h, EM_SETTEXTLIMIT, MPFROMSHORT(f->usTextLimit[r][c]), MPVOID);
        // The limit may be set after the first text: set the text again within it.
        WinSetWindowText(h, f->szInitText[r][c]);
      }
    }
  }
}

HWND FormControl(const EntryFormState* f, USHORT id) {
  if (f == nullptr || id < 190) return NULLHANDLE;
  // Reverses FORM_ID: 230 gives row 4, column 0. Ids from 290 on give row 10 or more and are
  // refused by the row test; the column is always 0 to 9.
  const int r = (id - 190) / 10, c = (id - 190) % 10;
  return r < FORM_ROWS ? f->hwnd[r][c] : NULLHANDLE;
}

std::string FormText(const EntryFormState* f, USHORT id, LONG cchMax) {
  HWND h = FormControl(f, id);
  if (h == NULLHANDLE) return {};
  // One character more than cchMax leaves room for the closing NUL, which the query counts in its
  // buffer length. The resize then cuts the string to the characters read.
  std::string text(size_t(cchMax) + 1, '\0');
  const LONG n = WinQueryWindowText(h, cchMax + 1, text.data());
  text.resize(size_t(std::clamp<LONG>(n, 0, cchMax)));
  return text;
}

void SetFormText(const EntryFormState* f, USHORT id, const char* text) {
  HWND h = FormControl(f, id);
  if (h != NULLHANDLE) WinSetWindowText(h, text);
}

// ---- category chooser ------------------------------------------------------------------------

void ShowCategoryLevel(EntryFormState* f, ULONG t, BOOL bName) {
  HWND list = FormControl(f, ID_FORM_CATEGORY_LIST);
  CATEGORY cat{};
  cat.Record_Number = t;
  // A category that cannot be read is treated like 0, so the list falls back to the top level.
  if (t == 0 || DBSelectCategory(&cat) != 0) cat = CATEGORY{};
  if (bName) {
    const std::string name = t != 0 ? CategoryFullName(t, 256) : std::string();
    SetFormText(f, ID_FORM_CATEGORY_NAME, name.c_str());
  }
  const ULONG level = cat.Record_Number;  // 0 when t was not found
  CATEGORY key{};
  key.Record_Number = level;
  ULONG n = 0;
  if (DBSelectNumCategory(&key, &n) != 0) n = 0;
  // The old line table goes before the new one is allocated. If that fails, the pointer is null
  // and the line count 0, so CategoryDrillDown ignores the lines still in the list.
  DosFreeMem(f->pulCatNum);
  f->pulCatNum = nullptr;
  f->ulCatLines = 0;
  PVOID mem = nullptr;
  if (DosAllocMem(&mem, (n + 1) * sizeof(ULONG), fALLOC) != 0) return;
  f->pulCatNum = static_cast<ULONG*>(mem);
  f->ulCatLines = 1;
  f->pulCatNum[0] = level != 0 ? cat.Parent : 0;
  if (list == NULLHANDLE) return;
  WinSendMsg(list, LM_DELETEALL, MPVOID, MPVOID);
  WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END),
             MPFROMP(level != 0 ? "<-BACK" : "NONE"));
  CATEGORY parent{};
  parent.Record_Number = level;
  if (DBOpenCategoryCursor(&parent) != 0) return;
  CATEGORY child{};
  // The table has room for n + 1 lines, so the bound on ulCatLines holds even if the cursor yields
  // more children than were counted. Each child is appended to the list and the table together,
  // which keeps list line s and pulCatNum[s] the same category.
  while (f->ulCatLines < n + 1 && DBFetchCategoryCursor(&child) == 0) {
    std::string name(exchange::TrimRight(child.Name));
    WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(name.c_str()));
    f->pulCatNum[f->ulCatLines++] = child.Record_Number;
    child = CATEGORY{};
  }
  DBCloseCategoryCursor();
}

void CategoryDrillDown(EntryFormState* f) {
  HWND list = FormControl(f, ID_FORM_CATEGORY_LIST);
  if (list == NULLHANDLE) return;
  // With no line selected the list answers LIT_NONE, which is -1 in 16 bits. The cast to SHORT
  // restores the sign; without it the value would be 65535 and pass the test for s < 0.
  const LONG s = LONG(SHORT(SHORT1FROMMR(
      WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID))));
  if (s < 0 || f->pulCatNum == nullptr || ULONG(s) >= f->ulCatLines) return;
  // The number is copied out first, since ShowCategoryLevel frees pulCatNum and builds another.
  const ULONG t = f->pulCatNum[s];
  f->ulCatSel = t;
  ShowCategoryLevel(f, t, TRUE);
}

// ---- closing ---------------------------------------------------------------------------------

void ReleaseForm(EntryFormState** ppForm) {
  EntryFormState* f = *ppForm;
  if (f == nullptr) return;
  // The line table is reached through the record, so it has to be freed before the record.
  DosFreeMem(f->pulCatNum);
  DosFreeMem(f);
  *ppForm = nullptr;
}

void CloseForm(EntryFormState** ppForm, RegisterState* r, const ACCOUNT* account) {
  if (EntryFormState* f = *ppForm) {
    for (auto& row : f->hwnd)
      for (HWND& h : row)
        if (h != NULLHANDLE) {
          WinDestroyWindow(h);
          h = NULLHANDLE;
        }
    ReleaseForm(ppForm);
  }
  r->usSaveSel = r->usCancelSel = 0;
  // lDBConnected is 0 while the store is connected, so this is the connected case.
  if (lDBConnected == 0) LoadRegister(r, account, FALSE);
  r->bSelValid = FALSE;
}

BOOL AskCancelForm(const EntryFormState* f) {
  const bool edit = f->bEdit;
  const ULONG answer = WinMessageBox(
      hwndFrame, hwndFrame, edit ? "Cancel editing register entry?" : "Cancel adding register entry?",
      "Are you Sure?", 0, MB_OKCANCEL | MB_QUERY);
  return answer == MBID_OK;
}

void StoreErrorBox(HWND, const char* pszStoreText, LONG rc, const char* pszWhat) {
  // Longer texts are cut to fit the buffer. The text passes through "%s", so a percent sign in a
  // store's message is shown and not read as a format.
  char text[600];
  if (pszStoreText != nullptr && pszStoreText[0] != '\0')
    std::snprintf(text, sizeof text, "%s", pszStoreText);
  else
    std::snprintf(text, sizeof text, "%s",
                  StoreFailureText("The store refused " + std::string(pszWhat) + " (error " +
                                   std::to_string(rc) + ").")
                      .c_str());
  WinMessageBox(hwndFrame, hwndFrame, text, "Database Error", 0, MB_CANCEL | MB_INFORMATION);
}

bool KeepSaved(HWND hwnd, const char* pszWhat) {
  const LONG rc = DBCommit();
  if (rc == 0) return true;
  const std::string text =
      std::string(pszWhat) + " could not be kept: " + CommitFailureWords(rc) + ".";
  StoreErrorBox(hwnd, text.c_str(), rc, pszWhat);
  return false;
}

namespace {

// An "Entry Error" box; the focus goes to the field id.
void EntryErrorBox(HWND hwnd, const EntryFormState* f, USHORT id, const char* text) {
  WinMessageBox(hwndFrame, hwnd, text, "Entry Error", 0, MB_CANCEL | MB_ERROR);
  // The focus is set once the box has been answered, as the box holds it while it is up.
  HWND field = FormControl(f, id);
  if (field != NULLHANDLE) WinSetFocus(HWND_DESKTOP, field);
}

}  // namespace

void InvalidDateBox(HWND hwnd, const EntryFormState* f, const std::string& typed) {
  char text[64];
  std::snprintf(text, sizeof text, "Date: Invalid Date - %.10s", typed.c_str());
  EntryErrorBox(hwnd, f, ID_FORM_DATE, text);
}

void SelfTransferBox(HWND hwnd, const EntryFormState* f) {
  EntryErrorBox(hwnd, f, ID_FORM_TRANSFER,
                "Account Transfer: an entry cannot be a transfer to its own account. Choose "
                "another account or None.");
}

// Both fields are read before either is judged, and a refused amount is reported before the check
// for two filled fields, so the user is told of the bad field first; if both are bad, money out is
// named. With 12.5 in the money-out field and the other empty the result is -12.5. When the answer
// is FALSE, *pdAmount is not written.
BOOL FormAmount(HWND hwnd, const EntryFormState* f, USHORT usType, LONG cchMax, double* pdAmount) {
  char outName[16], inName[16];
  GetCreditHeading(usType, outName);
  GetDebitHeading(usType, inName);
  const std::string out = FormText(f, ID_FORM_MONEY_OUT, cchMax);
  const std::string in = FormText(f, ID_FORM_MONEY_IN, cchMax);
  double outAmount = 0, inAmount = 0;
  const AmountCheck outCheck = ReadAmount(out, &outAmount);
  const AmountCheck inCheck = ReadAmount(in, &inAmount);
  const struct {
    AmountCheck check;
    const std::string& typed;
    const char* name;
    USHORT id;
  } fields[] = {{outCheck, out, outName, ID_FORM_MONEY_OUT},
                {inCheck, in, inName, ID_FORM_MONEY_IN}};
  for (const auto& field : fields) {
    if (!AmountRefused(field.check)) continue;
    const std::string text = AmountEntryError(field.name, field.typed, field.check);
    EntryErrorBox(hwnd, f, field.id, text.c_str());
    return FALSE;
  }
  if (outCheck == AMOUNT_OK && inCheck == AMOUNT_OK) {
    const std::string text = std::string("Both ") + outName + " and " + inName +
                             " are filled in. An entry is one or the other: empty one of them.";
    EntryErrorBox(hwnd, f, ID_FORM_MONEY_IN, text.c_str());
    return FALSE;
  }
  *pdAmount = outCheck == AMOUNT_OK ? 0.0 - outAmount : inAmount;  // no negative zero
  return TRUE;
}

// ---- hooks -----------------------------------------------------------------------------------

void FormSize(EntryFormState* f, HWND hwndScroll, LONG cx, LONG cy) {
  if (f == nullptr) return;
  // The minimums apply to the right and top edges, not to the panel's size: a client of 600 by 280
  // gives left 30, bottom 14, right 650 and top 300, so the panel then runs past the client and is
  // clipped instead of squeezing the controls.
  f->rWindow = RECTL{LONG(0.05 * cx), LONG(0.05 * cy), std::max<LONG>(LONG(0.95 * cx), 650),
                     std::max<LONG>(LONG(0.95 * cy), 300)};
  if (hwndScroll != NULLHANDLE) WinShowWindow(hwndScroll, FALSE);
  for (int r = 0; r < f->usHwndNumY; ++r)
    for (int c = 0; c < f->usHwndNumX[r]; ++c) {
      if (f->hwnd[r][c] == NULLHANDLE) continue;
      PlaceControl(f, r, c);
      const RECTL& pl = f->rHwnd[r][c];
      WinSetWindowPos(f->hwnd[r][c], HWND_TOP, pl.xLeft, pl.yBottom, pl.xRight, pl.yTop,
                      SWP_MOVE | SWP_SIZE | SWP_SHOW);
      f->bShowWindow[r][c] = TRUE;
    }
}

void FormPaint(HPS hps, const EntryFormState* f, const RegisterState& r, USHORT usAccountType,
               FATTRS* pfat, const SIZEF& sf) {
  if (f == nullptr) return;
  // RGB mode makes the colour values below count as 0xRRGGBB instead of indexes, so it has to be
  // set before anything is drawn.
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  const ULONG base = GetRegisteryColor(usAccountType, 0);
  RECTL panel = f->rWindow;
  WinFillRect(hps, &panel, LONG(base));
  // Four nested frames from the outside in: the base colour darkened by 90, 60, 30 and 0, paired
  // with greys 30, 60, 90 and 120. The extra 1 keeps the lines inside the panel, whose right and
  // top edges are exclusive.
  for (LONG i = 0; i < 4; ++i)
    Edges(hps, panel.xLeft + i, panel.yBottom + i, panel.xRight - 1 - i, panel.yTop - 1 - i,
          Darker(base, 30 * (3 - i)), Grey(30 + 30 * i));

  GpiCreateLogFont(hps, nullptr, 1, pfat);
  GpiSetCharSet(hps, 1);
  SIZEF box = sf;
  GpiSetCharBox(hps, &box);
  const LONG line = platform::gpi::LineHeight(hps);
  // Inside these loops r is the row and hides the RegisterState parameter of the same name; the
  // buttons drawn after them use the parameter again.
  for (int r = 0; r < f->usHwndNumY; ++r)
    for (int c = 0; c < f->usHwndNumX[r]; ++c) {
      if (!f->bShowWindow[r][c]) continue;
      const LONG x = panel.xLeft + f->usWinPosX[r][c];
      const LONG next = panel.xLeft + f->usWinPosX[r][c + 1];
      const LONG y = panel.yTop - f->usWinPosY[r];
      if (f->szHeading[r][c][0] != '\0') {
        // The heading stands on its control's frame (3 pels above the control's top), as tall
        // as a line of the font it is drawn in.
        RECTL h{x, y + 25, next - 5, y + 25 + line};
        // Only the horizontal flags of the heading are kept, as it always stands on the bottom of
        // its rectangle; with neither flag set it is drawn from the left.
        const ULONG across = f->ulHeadingAttr[r][c] & (DT_CENTER | DT_RIGHT);
        platform::gpi::DrawFittedText(hps, f->szHeading[r][c], h, LONG(f->ulHeadingColor[r][c]),
                                      0, across | DT_BOTTOM);
      }
      PCSZ cls = f->ulControlType[r][c];
      const bool framed = IsKind(cls, WC_ENTRYFIELD) || IsKind(cls, WC_STATIC) ||
                          (f->bEdit && IsKind(cls, WC_BUTTON));
      if (!framed) continue;
      const RECTL& pl = f->rHwnd[r][c];
      const LONG right = pl.xLeft + pl.xRight, bottom = pl.yBottom;
      // Three rings growing outwards. The last one has its top line at bottom + 24, right below
      // the heading, which starts at bottom + 25.
      for (LONG z = 0; z < 3; ++z)
        Edges(hps, pl.xLeft - z - 1, bottom - z, right + z + 1, bottom + 22 + z,
              Darker(base, 50 * (2 - z)), Grey(30 + 50 * z));
    }
  // The font must be deselected before its id can be deleted, so the buttons below are drawn with
  // the default font.
  GpiSetCharSet(hps, LCID_DEFAULT);
  GpiDeleteSetId(hps, 1);

  DrawButton(hps, CancelButtonRect(panel), "Cancel", r.usCancelSel == 1);
  DrawButton(hps, SaveButtonRect(panel), "Save", r.usSaveSel == 1);
}

BOOL FormMessage(EntryFormState* f, ULONG msg, MPARAM mp1, MPARAM mp2, FORM_REQUEST* pRequest) {
  *pRequest = FORM_NOTHING;
  if (f == nullptr) return FALSE;
  if (msg == WM_CONTROL) {
    if (SHORT1FROMMP(mp1) == ID_FORM_CATEGORY_LIST && SHORT2FROMMP(mp1) == LN_ENTER)
      CategoryDrillDown(f);
    return TRUE;
  }
  if (msg != WM_CHAR) return FALSE;
  const USHORT fs = SHORT1FROMMP(mp1);
  const USHORT ch = SHORT1FROMMP(mp2), vk = SHORT2FROMMP(mp2);
  const bool up = fs & KC_KEYUP;
  const bool enter = ch == '\r' || vk == VK_NEWLINE || vk == VK_ENTER;
  // Tested before the plain Enter further down, which would otherwise take Ctrl+Enter as a move to
  // the next control. The save is asked for on the press; the release is taken without effect.
  if ((fs & KC_CTRL) && enter) {
    if (!up) *pRequest = FORM_SAVE;
    return TRUE;
  }
  if ((ch == 0x1B || vk == VK_ESC)) {
    if (up && AskCancelForm(f)) *pRequest = FORM_CLOSE;
    return TRUE;
  }
  // The grid control that has the focus.
  const HWND focus = WinQueryFocus(HWND_DESKTOP);
  // Stays -1 when the focus is on no control of the grid; Tab, Enter and Shift+Tab are then taken
  // but move nothing.
  int fr = -1, fc = -1;
  for (int r = 0; r < f->usHwndNumY && fr < 0; ++r)
    for (int c = 0; c < f->usHwndNumX[r]; ++c)
      if (f->hwnd[r][c] != NULLHANDLE && f->hwnd[r][c] == focus) {
        fr = r;
        fc = c;
        break;
      }
  const bool shift = fs & KC_SHIFT;
  const bool tab = ch == '\t' || vk == VK_TAB;
  if ((tab || enter) && !shift) {
    if (fr < 0) return TRUE;
    if (IsKind(f->ulControlType[fr][fc], WC_ENTRYFIELD))
      WinSendMsg(focus, EM_SETSEL, MPFROM2SHORT(0, 0), MPVOID);
    if (!up) {
      // x is the column and y the row, so the indexes are swapped here. The targets come straight
      // from the control table and must lie inside the grid; one without a window leaves the focus
      // where it is.
      const POINTL n = f->ptlNextWin[fr][fc];
      if (f->hwnd[n.y][n.x] != NULLHANDLE) WinSetFocus(HWND_DESKTOP, f->hwnd[n.y][n.x]);
    }
    return TRUE;
  }
  if (shift && vk == VK_BACKTAB) {
    if (fr < 0) return TRUE;
    if (IsKind(f->ulControlType[fr][fc], WC_ENTRYFIELD))
      WinSendMsg(focus, EM_SETSEL, MPFROM2SHORT(0, 0), MPVOID);
    const POINTL pv = f->ptlPrevWin[fr][fc];
    HWND prev = f->hwnd[pv.y][pv.x];
    // Shift+Tab moves on the release, unlike Tab, which moves on the press. The target's text is
    // selected on both, with 0x7FFF standing past the end of any text the field holds.
    if (up && prev != NULLHANDLE) WinSetFocus(HWND_DESKTOP, prev);
    if (prev != NULLHANDLE && IsKind(f->ulControlType[pv.y][pv.x], WC_ENTRYFIELD))
      WinSendMsg(prev, EM_SETSEL, MPFROM2SHORT(0, 0x7FFF), MPVOID);
    return TRUE;
  }
  // Other keys count as taken too, with FORM_NOTHING as the request, so while a form is open no
  // WM_CHAR is answered with FALSE.
  return TRUE;
}

FORM_REQUEST FormMouse(HWND hwnd, const EntryFormState* f, RegisterState* pr, ULONG msg,
                       POINTL pt) {
  if (f == nullptr) return FORM_NOTHING;
  RegisterState& r = *pr;
  // The buttons are drawn, not windows, so clicks are matched against rectangles computed from the
  // same panel as in FormPaint; both must use the same functions or the clickable area leaves the
  // picture.
  const RECTL saveRect = SaveButtonRect(f->rWindow);
  const RECTL cancelRect = CancelButtonRect(f->rWindow);
  switch (msg) {
    case WM_BUTTON1DOWN:
      PressElement(hwnd, &r.usSaveSel, 1, saveRect, pt);
      PressElement(hwnd, &r.usCancelSel, 1, cancelRect, pt);
      break;
    case WM_BUTTON1UP:
      ReleaseElement(hwnd, &r.usSaveSel, 0, saveRect);
      ReleaseElement(hwnd, &r.usCancelSel, 0, cancelRect);
      break;
    case WM_BUTTON1CLICK:
      if (WinPtInRect(hab, &saveRect, &pt)) return FORM_SAVE;
      // No question is put here, whereas Esc goes through AskCancelForm before it asks for
      // closing.
      if (WinPtInRect(hab, &cancelRect, &pt)) return FORM_CLOSE;
      break;
    default:
      break;
  }
  return FORM_NOTHING;
}

void ChooseImageFile(HWND hwnd, EntryFormState* f) {
  if (f == nullptr) return;
  FILEDLG fd{};
  fd.cbSize = sizeof fd;
  fd.fl = FDS_OPEN_DIALOG | FDS_CENTER;
  std::snprintf(fd.szFullFile, sizeof fd.szFullFile, "*.jpg");
  // The dialog returns a handle on Cancel as well, so lReturn decides; unless it is DID_OK the
  // image field keeps its text. On OK, szFullFile holds the chosen name in place of the "*.jpg"
  // pattern.
  if (WinFileDlg(HWND_DESKTOP, hwnd, &fd) == NULLHANDLE || fd.lReturn != DID_OK) return;
  SetFormText(f, ID_FORM_IMAGE, fd.szFullFile);
}

}  // namespace finance
