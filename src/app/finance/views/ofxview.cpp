#include "ofxview.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "accountreload.h"
#include "childwindows.h"
#include "columnfit.h"
#include "commandids.h"
#include "datehelpers.h"
#include "doserror.h"
#include "entryvalues.h"
#include "filedlghook.h"
#include "globals.h"
#include "importui.h"
#include "ofxlayout.h"
#include "modelcommands.h"
#include "ofxpost.h"
#include "ofxreader.h"
#include "ofxstatement.h"
#include "paint.h"
#include "pmctl.h"
#include "pmdlg.h"
#include "pmstddlg.h"
#include "store.h"
#include "storewords.h"
#include "texthelpers.h"
#include "view.h"
#include "windraw.h"

namespace finance {

namespace {

// Control ids of the preview (the buttons send their command ids).
constexpr ULONG kIdAccountList = 200;
constexpr ULONG kIdBeginDate = 201;
constexpr ULONG kIdEndDate = 202;

constexpr LONG kBase = 0x009BAA;       // RGB(0, 155, 170)

const char* const kHeadings[OFX_COLUMNS] = {"TRNTYPE", "DTPOSTED", "TRNAMT", "FITID",
                                            "REFNUM",  "CHECKNUM", "NAME",   "MEMO"};

LONG Clamp(LONG v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// The base colour with each channel moved by d.
LONG Shade(LONG d) {
  return Clamp(((kBase >> 16) & 0xFF) + d) << 16 | Clamp(((kBase >> 8) & 0xFF) + d) << 8 |
         Clamp((kBase & 0xFF) + d);
}

// A text wider than its rectangle ends in "...".
void Text(HPS hps, PCSZ text, LONG x1, LONG y1, LONG x2, LONG y2, LONG fore, LONG back,
          ULONG flags) {
  RECTL r{x1, y1, x2, y2};
  if (r.xRight <= r.xLeft || r.yTop <= r.yBottom) return;
  platform::gpi::DrawFittedText(hps, text, r, fore, back, flags);
}

// The amount column's text of a transaction: the amount with two decimals, or, for an amount
// the import would refuse, the text as the file writes it.
std::string AmountText(const STMTTRN_STRUCT* t) {
  CHAR amount[64];
  double value = 0;
  if (OfxAmount(t->TRNAMT, &value) != AMOUNT_OK) return OfxCellText(t->TRNAMT);
  std::snprintf(amount, sizeof amount, "%6.2f", value);
  return amount;
}

// The texts of a transaction's cells, column by column; a value the reader cut to its field
// ends in "...".
std::array<std::string, OFX_COLUMNS> CellTexts(const STMTTRN_STRUCT* t) {
  return {OfxCellText(t->TRNTYPE), OfxCellText(t->DTPOSTED), AmountText(t),
          OfxCellText(t->FITID),   OfxCellText(t->REFNUM),   OfxCellText(t->CHECKNUM),
          OfxCellText(t->NAME),    OfxCellText(t->MEMO)};
}

// The columns of the pane in the font selected in hps: the shares of the
// ratios, then room moved to every transaction type, date, amount and check number that would
// be cut, from the columns whose texts end in "..." (ids, names and memos), then, from what is
// still spare, to the headings.
void PlaceColumns(HPS hps, OfxPreviewState& o) {
  WidestText cells[OFX_COLUMNS] = {WidestText(hps), WidestText(hps), WidestText(hps),
                                   WidestText(hps), WidestText(hps), WidestText(hps),
                                   WidestText(hps), WidestText(hps)};
  // An amount's text is no narrower than that of a smaller one of the same sign: of those
  // the import takes, only the largest each way is formatted.
  double most[2] = {-1, -1};  // the largest amount out and in, as positive numbers
  for (ULONG i = 0; o.Statement.StmtTrn != nullptr && i < o.Statement.usStmtCount; ++i) {
    const STMTTRN_STRUCT* t = o.Statement.StmtTrn[i];
    cells[0].Add(OfxCellText(t->TRNTYPE).c_str());
    cells[1].Add(OfxCellText(t->DTPOSTED).c_str());
    cells[5].Add(OfxCellText(t->CHECKNUM).c_str());
    double value = 0;
    if (OfxAmount(t->TRNAMT, &value) == AMOUNT_OK)
      most[value < 0 ? 0 : 1] = std::max(most[value < 0 ? 0 : 1], value < 0 ? -value : value);
    else
      cells[2].Add(OfxCellText(t->TRNAMT).c_str());
  }
  CHAR amount[64];
  for (int k = 0; k < 2; ++k)
    if (most[k] >= 0) {
      std::snprintf(amount, sizeof amount, "%6.2f", k == 0 ? -most[k] : most[k]);
      cells[2].Add(amount);
    }
  // Cells lie 1 pel right of their boundary and hold their text 2 pels in from each side;
  // headings start 4 pels right of it and end 2 before the next.
  static constexpr int kRank[OFX_COLUMNS] = {2, 3, 0, 4, 4, 1, 4, 4};
  COLUMNFIT cols[OFX_COLUMNS];
  // Ids, names and memos keep room for a character and "...".
  const LONG least = platform::gpi::TextWidth(hps, "M...") + 5;
  for (int c = 0; c < OFX_COLUMNS; ++c) {
    const LONG head = platform::gpi::TextWidth(hps, kHeadings[c]) + 6;
    const LONG cell = cells[c].Width() > 0 ? cells[c].Width() + 5 : 0;
    cols[c] = COLUMNFIT{0, cell, std::max(cell, least), kRank[c], head};
  }
  PlaceOfxColumns(o, cols);
}

void Box(PCSZ text, PCSZ title, ULONG style, HWND owner = hwndFrame) {
  WinMessageBox(owner, owner, text, title, 0, style);
}

// ---- layout ----------------------------------------------------------------------------------

// Rows of the pane in font 1 at the character box sf (in the space hps).
void SetRows(HPS hps, const MAINWINDOWDATA* p, const SIZEF& sf, OfxPreviewState* o) {
  FATTRS fat = p->fatDisplayFontAccount;
  GpiCreateLogFont(hps, nullptr, 1, &fat);
  GpiSetCharSet(hps, 1);
  SIZEF box = sf;
  GpiSetCharBox(hps, &box);
  FONTMETRICS fm{};
  GpiQueryFontMetrics(hps, sizeof fm, &fm);
  LayOutOfxRows(*o, fm.lMaxBaselineExt);
}

// The scroll bar back at the first row, its range ending where the last row is at the bottom
// (nothing to scroll when every row fits).
void ResetScrollBar(OfxPreviewState* o) {
  if (o->hwndScroll == NULLHANDLE) return;
  const LONG last = OfxLastScrollPos(*o);
  WinSendMsg(o->hwndScroll, SBM_SETSCROLLBAR, MPFROMLONG(0), MPFROM2LONG(0, last));
  WinSendMsg(o->hwndScroll, SBM_SETTHUMBSIZE,
             MPFROM2LONG(o->MaxLines, LONG(o->Statement.usStmtCount)), MPVOID);
}

// The pane, the scroll bar's and the list box's and date fields' places for a client of cx
// by cy pels, and the rows that fit.
void Layout(HWND hwnd, MAINWINDOWDATA* p, LONG cx, LONG cy) {
  OfxPreviewState& o = p->OfxPreview;
  LayOutOfxPreview(o, cx, cy);
  HPS hps = p->hps != NULLHANDLE ? p->hps : WinGetPS(hwnd);
  SetRows(hps, p, p->AccountsList.sfAccount, &o);
  if (hps != p->hps) WinReleasePS(hps);
}

void Place(HWND h, const RECTL& r) {
  if (h != NULLHANDLE) WinSetWindowPos(h, NULLHANDLE, r.xLeft, r.yBottom, r.xRight, r.yTop,
                                       SWP_MOVE | SWP_SIZE);
}

HWND Control(HWND hwnd, PCSZ cls, PCSZ text, ULONG style, const RECTL& r, ULONG id) {
  return WinCreateWindow(hwnd, cls, text, style, r.xLeft, r.yBottom, r.xRight, r.yTop, hwnd,
                         HWND_TOP, id, nullptr, nullptr);
}

// ---- the account list ------------------------------------------------------------------------

void TrimRight(std::string* s) {
  while (!s->empty() && s->back() == ' ') s->pop_back();
}

LONG ItemCount(HWND list) {
  return list == NULLHANDLE ? 0 : LONG(LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, 0, 0)));
}

// One item per account in cursor order ("holder-name"), its record number as the item's
// handle; the account whose number (without trailing blanks) is the statement's account id
// is selected (none when pszAcctID is null). A list that cannot be read because the
// connection to the database server was lost says so in a box.
void FillAccountList(OfxPreviewState* o, PCSZ pszAcctID) {
  HWND list = o->hwndAccountList;
  WinSendMsg(list, LM_DELETEALL, MPVOID, MPVOID);
  if (lDBConnected != 0) return;
  if (DBOpenAllAccountCursor() != 0) {
    if (StoreConnectionLost())
      Box(StoreFailureText("The accounts could not be read.").c_str(), "Database Error",
          MB_CANCEL);
    return;
  }
  ACCOUNT a;
  LONG selected = LIT_NONE;
  for (;;) {
    std::memset(&a, 0, sizeof a);
    if (DBFetchAllAccountsCursor(&a) != 0) break;
    a.Account_Holder[sizeof a.Account_Holder - 1] = '\0';
    a.Account_Name[sizeof a.Account_Name - 1] = '\0';
    a.Account_Number[sizeof a.Account_Number - 1] = '\0';
    std::string holder = a.Account_Holder;
    TrimRight(&holder);
    std::string item = holder + "-" + a.Account_Name;
    TrimRight(&item);
    const LONG index =
        LONG(LONGFROMMR(WinSendMsg(list, LM_INSERTITEM, MPFROMLONG(LIT_END), MPFROMP(item.c_str()))));
    if (index < 0) continue;
    WinSendMsg(list, LM_SETITEMHANDLE, MPFROMLONG(index), MPFROMLONG(a.Record_Number));
    std::string number = a.Account_Number;
    TrimRight(&number);
    if (selected == LIT_NONE && pszAcctID != nullptr && number == pszAcctID) selected = index;
  }
  DBCloseAllAccountCursor();
  if (selected != LIT_NONE) WinSendMsg(list, LM_SELECTITEM, MPFROMLONG(selected), MPFROMLONG(TRUE));
}

// ---- the date fields -------------------------------------------------------------------------

constexpr PCSZ kDateFieldNames[2] = {"Begin Date", "End Date"};

// Field k (0: begin date 201, 1: end date 202) takes its typed date, normalised. A text that
// is no date stays as typed and changes nothing: the range keeps its previous date, and the
// import refuses to run until the field holds a date (DateFieldRefused).
void CheckDateField(OfxPreviewState* o, int k) {
  HWND field = o->hwndEdit[k];
  if (field == NULLHANDLE) return;
  PSZ szDate = o->Statement.szDates[k == 0 ? OFX_DATE_BEGIN : OFX_DATE_END];
  CHAR text[51] = "";
  WinQueryWindowText(field, sizeof text, text);
  CHAR date[11];
  if (!ReadDate(text, date)) return;
  std::snprintf(szDate, 20, "%s", date);
  if (std::strcmp(text, szDate) != 0) WinSetWindowText(field, szDate);
}

// A date field whose text is not the date of the range (a text that is no date): the
// "Entry Error" box naming the field, and the focus goes to it. FALSE when both are dates.
BOOL DateFieldRefused(OfxPreviewState* o) {
  for (int k = 0; k < 2; ++k) {
    HWND field = o->hwndEdit[k];
    if (field == NULLHANDLE) continue;
    CHAR text[51] = "";
    WinQueryWindowText(field, sizeof text, text);
    if (std::strcmp(text, o->Statement.szDates[k == 0 ? OFX_DATE_BEGIN : OFX_DATE_END]) == 0)
      continue;
    Box(DateEntryError(kDateFieldNames[k], text).c_str(), "Entry Error", MB_CANCEL | MB_ERROR);
    WinSetFocus(HWND_DESKTOP, field);
    return TRUE;
  }
  return FALSE;
}

// ---- leaving ---------------------------------------------------------------------------------

void Destroy(HWND* phwnd) {
  // The handle is cleared first: a focused field that goes away still reports losing the
  // focus, and that late notice must find no field to read.
  const HWND h = *phwnd;
  *phwnd = NULLHANDLE;
  if (h != NULLHANDLE) WinDestroyWindow(h);
}

// Back to the view the preview was opened over.
void ReturnToSavedView(HWND hwnd, MAINWINDOWDATA* p) {
  OfxPreviewState& o = p->OfxPreview;
  UnRegisterWindow();
  o.bSliderUpdate = FALSE;
  ShowView(hwnd, p, SCREEN(o.usSaveScreen), SHOW_AS_PREPARED);
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

// ---- posting ---------------------------------------------------------------------------------

void Post(HWND hwnd, MAINWINDOWDATA* p) {
  OfxPreviewState& o = p->OfxPreview;
  // A date typed but not yet checked (the focus never left its field) counts.
  CheckDateField(&o, 0);
  CheckDateField(&o, 1);
  if (DateFieldRefused(&o)) return;

  // A list the store could not give when the preview opened (its connection was lost) is
  // read again now; the account is then chosen from it.
  if (o.hwndAccountList != NULLHANDLE && ItemCount(o.hwndAccountList) == 0) {
    FillAccountList(&o, nullptr);
    if (StoreConnectionLost()) return;  // its box said why
  }
  const LONG sel = o.hwndAccountList == NULLHANDLE
                       ? LIT_NONE
                       : LONG(LONGFROMMR(WinSendMsg(o.hwndAccountList, LM_QUERYSELECTION,
                                                    MPFROMLONG(LIT_FIRST), MPVOID)));
  if (sel < 0) {
    Box("No Account Selected", "ACCOUNT Select Error!", MB_CANCEL);
    return;
  }
  const USHORT usRecord = USHORT(LONGFROMMR(
      WinSendMsg(o.hwndAccountList, LM_QUERYITEMHANDLE, MPFROMLONG(sel), MPVOID)));
  ACCOUNT account;
  LONG rcLookup = 0;
  switch (FindOfxAccount(usRecord, &account, &rcLookup)) {
    case OfxAccountLookup::kFound:
      break;
    case OfxAccountLookup::kGone:
      Box("The selected account no longer exists.\r\nChoose the account again.",
          "ACCOUNT Select Error!", MB_CANCEL | MB_ERROR);
      FillAccountList(&o, nullptr);
      return;
    case OfxAccountLookup::kUnread: {
      // Not read is not gone: the list and the choice stay, so the import can be asked for
      // again (a lost connection is made again by then).
      const std::string text =
          StoreConnectionLost()
              ? std::string("The accounts could not be read; nothing was posted.")
              : "The accounts could not be read (" + StoreCodeText(rcLookup) +
                    "); nothing was posted.";
      Box(StoreFailureText(text).c_str(), "Database Error", MB_CANCEL);
      return;
    }
  }

  LONG begin = 0, end = 0;
  OfxRange(&o.Statement, &begin, &end);
  exchange::WindowSink sink(NULLHANDLE, 0);
  const OfxPostResult posted = PostOfxStatement(o.Statement, account, begin, end, sink);
  // When the posted entries could not be kept, the preview stays as it is, so the statement
  // can be posted again.
  if (posted.lCommit != 0) {
    Box(OfxCommitFailureText(o.Statement.szFileName, posted).c_str(), "Database Error",
        MB_CANCEL, HWND_DESKTOP);
    return;
  }
  exchange::ReportRefused(o.Statement.szFileName, posted.refused);

  ReleaseOfxStatement(&o.Statement);
  Box(OfxResultsText(posted).c_str(), "OFX Import Results", MB_OK | MB_INFORMATION);
  // The accounts' balances and entry counts changed.
  ReloadAccountList(p);
  ReturnToSavedView(hwnd, p);
}

// ---- hooks -----------------------------------------------------------------------------------

// The preview's scroll bar, account list, both date fields and both buttons go; the view
// stays shown.
void Leave(HWND, MAINWINDOWDATA* p) {
  OfxPreviewState& o = p->OfxPreview;
  Destroy(&o.hwndScroll);
  Destroy(&o.hwndAccountList);
  Destroy(&o.hwndEdit[0]);
  Destroy(&o.hwndEdit[1]);
  Destroy(&o.hwndButton[0]);
  Destroy(&o.hwndButton[1]);
}

void ShowChildren(MAINWINDOWDATA* p, BOOL fShow) {
  const OfxPreviewState& o = p->OfxPreview;
  const HWND children[] = {o.hwndScroll, o.hwndAccountList, o.hwndEdit[0], o.hwndEdit[1],
                          o.hwndButton[0], o.hwndButton[1]};
  for (HWND h : children)
    if (h != NULLHANDLE) WinShowWindow(h, fShow);
}

void Size(HWND hwnd, MAINWINDOWDATA* p, LONG cx, LONG cy) {
  OfxPreviewState& o = p->OfxPreview;
  Layout(hwnd, p, cx, cy);
  Place(o.hwndScroll, o.rScroll);
  ResetScrollBar(&o);
  Place(o.hwndAccountList, o.rListBox);
  Place(o.hwndEdit[0], o.rEdit[0]);
  Place(o.hwndEdit[1], o.rEdit[1]);
}

// The preview fills the whole client itself.
VIEW_BACKGROUND Background(const MAINWINDOWDATA*, RECTL*) { return BACKGROUND_NONE; }

// The background and the three rings around the pane: raised outer, flat middle, sunken inner.
void PaintFrame(HWND hwnd, HPS hps, const OfxPreviewState& o) {
  const RECTL& w = o.rWindow;
  if (!o.bSliderUpdate) {
    RECTL client{};
    WinQueryWindowRect(hwnd, &client);
    WinFillRect(hps, &client, kBase);
  }
  const LONG adjust[3] = {40, 0, -40};
  for (LONG i = 0; i < 3; ++i) {
    const LONG l = w.xLeft - i, b = w.yBottom - i, r = w.xRight + i, t = w.yTop + i;
    Line(hps, l, b, l, t, Shade(adjust[i]));
    Line(hps, l, t, r, t, Shade(adjust[i]));
    Line(hps, r, t, r, b, Shade(-adjust[i]));
    Line(hps, r, b, l, b, Shade(-adjust[i]));
  }
  if (!o.bSliderUpdate) {
    RECTL pane{w.xLeft + 1, w.yBottom + 1, w.xRight, w.yTop};
    WinFillRect(hps, &pane, kWhite);
  }
}

// Row rules, column rules and the headings above the pane.
void PaintGrid(HPS hps, const OfxPreviewState& o) {
  const RECTL& w = o.rWindow;
  for (LONG i = 0; i < o.MaxLines; ++i) {
    const LONG y = w.yBottom + LONG(i * o.dHeight);
    Line(hps, w.xLeft + 1, y, w.xRight - 1, y, kRowRule);
  }
  for (int c = 1; c < OFX_COLUMNS; ++c)
    Line(hps, OfxColumnLeft(o, c), w.yBottom + 1, OfxColumnLeft(o, c), w.yTop - 1, kBase);

  const LONG headBottom = w.yTop + 5, headTop = w.yTop + 5 + LONG(o.dHeight);
  for (int c = 0; c < OFX_COLUMNS; ++c) {
    const LONG right = c + 1 < OFX_COLUMNS ? OfxColumnLeft(o, c + 1) - 2 : w.xRight - 2;
    Text(hps, kHeadings[c], OfxColumnLeft(o, c) + 4, headBottom, right, headTop, kBlack, kBase,
         DT_LEFT | DT_VCENTER);
  }
}

// The statement's rows from the scroll position; those in the date range are selected.
void PaintRows(HPS hps, OfxPreviewState& o) {
  LONG top = 0;
  if (o.hwndScroll != NULLHANDLE)
    top = LONG(LONGFROMMR(WinSendMsg(o.hwndScroll, SBM_QUERYPOS, MPVOID, MPVOID)));
  if (top < 0) top = 0;
  LONG begin = 0, end = 0;
  OfxRange(&o.Statement, &begin, &end);
  for (LONG j = 0; j < o.MaxLines; ++j) {
    RECTL band = OfxRowRect(o, j);
    const LONG y1 = band.yBottom, y2 = band.yTop;
    const ULONG row = ULONG(top + j);
    if (o.Statement.StmtTrn == nullptr || row >= o.Statement.usStmtCount) {
      // Rows past the end stay white (a scroll does not refill the pane).
      WinFillRect(hps, &band, kWhite);
      continue;
    }
    const STMTTRN_STRUCT* t = o.Statement.StmtTrn[row];
    const bool in = OfxInRange(t, begin, end);
    const LONG back = in ? kSelectionBlue : kWhite, fore = in ? kWhite : kBlack;
    const std::array<std::string, OFX_COLUMNS> cells = CellTexts(t);
    for (int c = 0; c < OFX_COLUMNS; ++c) {
      RECTL cell{OfxColumnLeft(o, c) + 1, y1, OfxColumnRight(o, c), y2};
      WinFillRect(hps, &cell, back);
      Text(hps, cells[c].c_str(), cell.xLeft + 2, y1, cell.xRight - 2, y2, fore, back,
           (c == 2 ? DT_RIGHT : DT_LEFT) | DT_VCENTER);
    }
  }
}

void Paint(HWND hwnd, MAINWINDOWDATA* p, HPS hps, const RECTL&) {
  OfxPreviewState& o = p->OfxPreview;
  FATTRS fat = p->fatDisplayFontAccount;
  GpiCreateLogFont(hps, nullptr, 1, &fat);
  GpiSetCharSet(hps, 1);
  SIZEF box = p->sfDisplayFontAccount;
  GpiSetCharBox(hps, &box);
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  PaintFrame(hwnd, hps, o);

  // Rows and columns for this font.
  FONTMETRICS fm{};
  GpiQueryFontMetrics(hps, sizeof fm, &fm);
  LayOutOfxRows(o, fm.lMaxBaselineExt);
  PlaceColumns(hps, o);

  PaintGrid(hps, o);
  PaintRows(hps, o);
  for (int k = 0; k < 2; ++k) {
    const RECTL label = OfxDateLabelRect(o, k);
    Text(hps, kDateFieldNames[k], label.xLeft, label.yBottom, label.xRight, label.yTop, kBlack,
         kBase, DT_RIGHT | DT_VCENTER);
  }
  o.bSliderUpdate = FALSE;
}

BOOL Command(HWND hwnd, MAINWINDOWDATA* p, USHORT id) {
  switch (id) {
    case IDC_OFX_IMPORT:
      Post(hwnd, p);
      return TRUE;
    case IDC_OFX_CANCEL:
      ReleaseOfxStatement(&p->OfxPreview.Statement);
      ReturnToSavedView(hwnd, p);
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL Scrolled(MAINWINDOWDATA* p, RECTL* prclArea) {
  p->OfxPreview.bSliderUpdate = TRUE;
  *prclArea = p->OfxPreview.rWindow;
  return TRUE;
}

BOOL Message(HWND hwnd, MAINWINDOWDATA* p, ULONG msg, MPARAM mp1, MPARAM, MRESULT* pmr) {
  if (msg != WM_CONTROL) return FALSE;
  const USHORT id = SHORT1FROMMP(mp1);
  if ((id != kIdBeginDate && id != kIdEndDate) || SHORT2FROMMP(mp1) != EN_KILLFOCUS)
    return FALSE;
  *pmr = 0;
  OfxPreviewState& o = p->OfxPreview;
  const int k = id == kIdBeginDate ? 0 : 1;
  if (p->usScreen != SCREEN_OFX || o.hwndEdit[k] == NULLHANDLE) return TRUE;
  CheckDateField(&o, k);
  // The highlighting follows the new range.
  o.bSliderUpdate = TRUE;
  WinInvalidateRect(hwnd, &o.rWindow, FALSE);
  return TRUE;
}

// Asks for the statement file; empty when none was chosen.
std::string AskOfxFile(BOOL bQFX) {
  FILEDLG fd;
  std::memset(&fd, 0, sizeof fd);
  fd.cbSize = sizeof fd;
  fd.fl = FDS_CENTER | FDS_OPEN_DIALOG | FDS_MULTIPLESEL | FDS_HELPBUTTON | FDS_INCLUDE_EAS;
  CHAR szTitle[] = "Open File";
  fd.pszTitle = szTitle;
  std::strcpy(fd.szFullFile, bQFX ? "*.QFX" : "*.OFX");
  fd.pfnDlgProc = FileSubclassWndProc;
  if (WinFileDlg(HWND_DESKTOP, hwndFrame, &fd) == NULLHANDLE || fd.lReturn != DID_OK) return {};
  std::string file;
  if (fd.papszFQFilename != nullptr && fd.ulFQFCount > 0 && (*fd.papszFQFilename)[0] != nullptr)
    file = (*fd.papszFQFilename)[0];
  else
    file = fd.szFullFile;
  if (fd.papszFQFilename != nullptr) WinFreeFileDlgList(fd.papszFQFilename);
  return file;
}

// Reads the file into the preview's statement; says why and keeps nothing when it cannot.
bool ReadOfxStatement(OfxPreviewState& o, const std::string& file, BOOL bQFX) {
  ReleaseOfxStatement(&o.Statement);
  const LONG rc = ImportOFX(file.c_str(), &o.Statement.OFX_File);
  if (rc != 0) {
    ReleaseOfxStatement(&o.Statement);
    CHAR text[700];
    std::snprintf(text, sizeof text, "The file %.400s could not be read.\r\n%s", file.c_str(),
                  OfxOpenFailureText(rc).c_str());
    Box(text, "Import Error", MB_CANCEL | MB_ERROR);
    return false;
  }
  // A longer path is not kept cut short: no image could be found beside it.
  if (file.size() < sizeof o.Statement.szFileName)
    std::snprintf(o.Statement.szFileName, sizeof o.Statement.szFileName, "%s", file.c_str());
  else
    o.Statement.szFileName[0] = '\0';
  if (!CollectOfxRows(&o.Statement, bQFX)) {
    ReleaseOfxStatement(&o.Statement);
    Box("There is not enough memory to show the statement.", "Memory Allocation Error",
        MB_CANCEL);
    return false;
  }
  SetDefaultOfxDates(&o.Statement, bQFX);
  return true;
}

// The preview's scroll bar, account list, date fields and buttons.
void CreateOfxControls(HWND hwnd, OfxPreviewState& o, LONG cx) {
  o.hwndScroll = Control(hwnd, WC_SCROLLBAR, "", WS_VISIBLE | SBS_VERT, o.rScroll, ID_SCROLL_OFX);
  ResetScrollBar(&o);
  o.hwndAccountList = Control(hwnd, WC_LISTBOX, "", WS_VISIBLE | WS_TABSTOP | WS_GROUP,
                              o.rListBox, kIdAccountList);
  const ULONG fieldStyle = WS_VISIBLE | WS_TABSTOP | WS_GROUP | ES_MARGIN | ES_AUTOSCROLL;
  o.hwndEdit[0] = Control(hwnd, WC_ENTRYFIELD, o.Statement.szDates[OFX_DATE_BEGIN], fieldStyle,
                          o.rEdit[0], kIdBeginDate);
  o.hwndEdit[1] = Control(hwnd, WC_ENTRYFIELD, o.Statement.szDates[OFX_DATE_END], fieldStyle,
                          o.rEdit[1], kIdEndDate);
  for (HWND field : o.hwndEdit)
    WinSendMsg(field, EM_SETTEXTLIMIT, MPFROMSHORT(sizeof o.Statement.szDates[0] - 1), MPVOID);
  const ULONG buttonStyle = WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON;
  LayOutOfxButtons(o, cx);
  o.hwndButton[0] = Control(hwnd, WC_BUTTON, "~Import", buttonStyle, o.rButton[0], IDC_OFX_IMPORT);
  o.hwndButton[1] = Control(hwnd, WC_BUTTON, "~Exit", buttonStyle, o.rButton[1], IDC_OFX_CANCEL);
}

}  // namespace

void OpenOfxPreview(HWND hwnd, MAINWINDOWDATA* p, USHORT idCommand) {
  const BOOL bQFX = idCommand == IDC_IMPORT_QFX;
  if (p->Session.bAccountOpened) {
    Box(bQFX ? "It is not possible to import an .QFX while the Accounts Window is open"
             : "It is not possible to import an .OFX while the Accounts Window is open",
        "Import Error", MB_CANCEL);
    return;
  }
  const std::string file = AskOfxFile(bQFX);
  if (file.empty()) return;
  OfxPreviewState& o = p->OfxPreview;
  if (!ReadOfxStatement(o, file, bQFX)) return;

  RECTL client{};
  WinQueryWindowRect(hwnd, &client);
  const LONG cx = client.xRight - client.xLeft, cy = client.yTop - client.yBottom;
  UnRegisterWindow();
  if (p->usScreen != SCREEN_OFX) o.usSaveScreen = SHORT(p->usScreen);
  ShowView(hwnd, p, SCREEN_OFX, SHOW_AS_PREPARED);
  o.usNumSetPoints = OFX_COLUMNS;
  for (int c = 0; c < OFX_COLUMNS; ++c) o.dSetPointsRatio[c] = kOfxColumnRatios[c];
  o.usSlideRings = 1;
  o.lcxBorder = WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
  o.lcyBorder = WinQuerySysValue(HWND_DESKTOP, SV_CYHSCROLL);
  o.bSliderUpdate = FALSE;
  Layout(hwnd, p, cx, cy);
  CreateOfxControls(hwnd, o, cx);
  // Filled once the view is whole: a box about the store may show over it.
  FillAccountList(&o, OfxStatementAcctID(&o.Statement, bQFX));
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

const VIEW OfxView = {
    .pszName = "SCREEN_OFX",
    .Leave = Leave,
    .Release = [](MAINWINDOWDATA* p) { ReleaseOfxStatement(&p->OfxPreview.Statement); },
    .ShowChildren = ShowChildren,
    .Size = Size,
    .Background = Background,
    .Paint = Paint,
    .Command = Command,
    .Scrolled = Scrolled,
    .Message = Message,
};

}  // namespace finance
