#include "categoriesview.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "categorybudgetdlg.h"
#include "categorieslayout.h"
#include "categorydlg.h"
#include "categorytree.h"
#include "columnfit.h"
#include "commandids.h"
#include "edition.h"
#include "dlg_category.h"
#include "dlg_categorybudget.h"
#include "featuretext.h"
#include "globals.h"
#include "mainwindowdata.h"
#include "paint.h"
#include "pmctl.h"
#include "pmdlg.h"
#include "pressfeedback.h"
#include "rectl.h"
#include "searchfont.h"
#include "store.h"
#include "storewords.h"
#include "view.h"

namespace finance {

namespace {


constexpr LONG kListBack = Rgb(255, 251, 240);
constexpr LONG kStrip = Rgb(102, 110, 80);
constexpr LONG kEdgeLight = Rgb(143, 150, 103);
constexpr LONG kEdgeDark = Rgb(63, 85, 41);
constexpr LONG kListFont = 6;
constexpr LONG kTabFontBold = 7;

const char* const kHeadings[5] = {"Category", "Type", "Tax", "Budget", "Description"};
const double kRatios[6] = {0.0, 0.35, 0.41, 0.47, 0.56, 1.0};
const char* const kButtons[5] = {"New...", "Edit...", "Delete...", "Budget...", "Exit"};
const char* const kTabs[3] = {"All Categories", "Income Categories", "Expense Categories"};

LONG Border(const CategoriesState& c, int delta) {
  auto ch = [delta](int v) { return std::clamp(v + delta, 0, 255); };
  return Rgb(ch(c.BorderRed), ch(c.BorderGreen), ch(c.BorderBlue));
}


// Left and top edge in one colour, right and bottom in another, `rings` pels outside r.
void Bevel(HPS hps, const RECTL& r, int ring, LONG leftTop, LONG rightBottom) {
  const LONG l = r.xLeft - 1 - ring, b = r.yBottom - 1 - ring;
  const LONG rr = r.xRight + ring, t = r.yTop + ring;
  Line(hps, l, b, l, t, leftTop);
  Line(hps, l, t, rr, t, leftTop);
  Line(hps, rr, t, rr, b, rightBottom);
  Line(hps, rr, b, l, b, rightBottom);
}

LONG ListHeight(const CategoriesState& c) { return c.rWindowInner.yTop - c.rWindowInner.yBottom; }
LONG ListWidth(const CategoriesState& c) { return c.rWindowInner.xRight - c.rWindowInner.xLeft; }
LONG ColumnEdge(const CategoriesState& c, int i) {
  return c.rWindowInner.xLeft + LONG(ListWidth(c) * c.dColumnRatio[i]);
}

// Selects logical font lcid of face pszFace with the list's 12 x 14 character box.
void SelectFont(HPS hps, LONG lcid, PCSZ pszFace) {
  FATTRS fat = FontAttrsByName(hps, pszFace);
  GpiCreateLogFont(hps, nullptr, lcid, &fat);
  GpiSetCharSet(hps, lcid);
  SIZEF box{MAKEFIXED(12, 0), MAKEFIXED(14, 0)};
  GpiSetCharBox(hps, &box);
}

// The list font's line height, measured on hps (whose font stays as it was).
LONG ListFontHeight(HPS hps) {
  const LONG oldSet = GpiQueryCharSet(hps);
  SelectFont(hps, kListFont, "Arial");
  FONTMETRICS fm{};
  GpiQueryFontMetrics(hps, sizeof fm, &fm);
  GpiSetCharSet(hps, oldSet == kListFont ? LCID_DEFAULT : oldSet);
  GpiDeleteSetId(hps, kListFont);
  return fm.lMaxBaselineExt;
}

// The scroll bar's range (clamped at 0 when every line fits) and thumb, keeping its position.
void SetScrollRange(CategoriesState& c, const SessionState& s) {
  HWND bar = c.hwndButtons[0];
  if (bar == NULLHANDLE) return;
  const LONG last = s.ulTotCount > c.MaxLines ? LONG(s.ulTotCount - c.MaxLines) : 0;
  LONG pos = LONG(LONGFROMMR(WinSendMsg(bar, SBM_QUERYPOS, MPVOID, MPVOID)));
  pos = std::clamp<LONG>(pos, 0, last);
  WinSendMsg(bar, SBM_SETSCROLLBAR, MPFROMLONG(pos), MPFROM2SHORT(0, last));
  WinSendMsg(bar, SBM_SETTHUMBSIZE, MPFROM2SHORT(c.MaxLines, s.ulTotCount), MPVOID);
}

void PlaceScrollBar(CategoriesState& c) {
  if (c.hwndButtons[0] == NULLHANDLE) return;
  WinSetWindowPos(c.hwndButtons[0], NULLHANDLE, c.rWindowInner.xRight + 15,
                  c.rWindowInner.yBottom + c.usSlideRings,
                  WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL),
                  ListHeight(c) - 2 * c.usSlideRings, SWP_MOVE | SWP_SIZE);
}

// The widest of the names under `nodes` (count of them at depth `level`) with the indentation
// of their depth, in the font selected in hps.
LONG WidestName(HPS hps, const CATEGORY_DATA_STRUCT* nodes, ULONG count, LONG level) {
  LONG widest = 0;
  for (ULONG i = 0; nodes != nullptr && i < count && level < 256; ++i) {
    widest = std::max(widest, 10 * level + platform::gpi::TextWidth(hps, nodes[i].Category.Name));
    widest = std::max(widest, WidestName(hps, nodes[i].CatChildren, nodes[i].ulChildCount,
                                         level + 1));
  }
  return widest;
}

// The columns' edges in client x (edge 5 the list's right end): the shares of dColumnRatio,
// then room for the longest name with its indentation and the type, tax and budget marks,
// taken from the description, which ends in "..." where it is cut, then, from what is still
// spare, for the headings (in the default font). The list font must be selected in hps.
void ColumnEdges(HPS hps, const CategoriesState& c, const SessionState& s, LONG edge[6]) {
  const LONG cells[5] = {WidestName(hps, s.Cat_Data, s.ulCatCount, 0) + 6,
                         platform::gpi::TextWidth(hps, "Sub") + 5,
                         platform::gpi::TextWidth(hps, "Tax") + 5,
                         platform::gpi::TextWidth(hps, "Yes") + 5, 0};
  const LONG set = GpiQueryCharSet(hps);
  SIZEF box{};
  GpiQueryCharBox(hps, &box);
  GpiSetCharSet(hps, LCID_DEFAULT);
  LONG heads[5];
  for (int i = 0; i < 5; ++i)
    heads[i] = platform::gpi::TextWidth(hps, c.szHeadingText[i]) + (i == 0 ? 6 : 4);
  GpiSetCharSet(hps, set);
  GpiSetCharBox(hps, &box);
  static constexpr int kRank[5] = {3, 0, 1, 2, 4};
  COLUMNFIT cols[5];
  LONG pos[6];
  const LONG least = platform::gpi::TextWidth(hps, "M...") + 3;  // a description's
  for (int i = 0; i < 5; ++i) {
    cols[i] = COLUMNFIT{0, cells[i], i == 4 ? least : cells[i], kRank[i], heads[i]};
    pos[i] = ColumnEdge(c, i);
  }
  pos[5] = c.rWindowInner.xRight;
  FitBoundaries(pos, cols, 5);
  for (int i = 0; i < 6; ++i) edge[i] = pos[i];
}

// A tab is 120 pels wide, or as wide as its longest label needs in the bold tab font.
ULONG TabLength(HPS hps) {
  const LONG set = GpiQueryCharSet(hps);
  SIZEF old{};
  GpiQueryCharBox(hps, &old);
  FATTRS bold = FontAttrsByName(hps, "Arial Bold");
  GpiCreateLogFont(hps, nullptr, kTabFontBold, &bold);
  GpiSetCharSet(hps, kTabFontBold);
  SIZEF box{MAKEFIXED(12, 0), MAKEFIXED(14, 0)};
  GpiSetCharBox(hps, &box);
  LONG widest = 0;
  for (const char* t : kTabs) widest = std::max(widest, platform::gpi::TextWidth(hps, t));
  GpiSetCharSet(hps, set == kTabFontBold ? LCID_DEFAULT : set);
  GpiSetCharBox(hps, &old);
  GpiDeleteSetId(hps, kTabFontBold);
  return ULONG(std::max<LONG>(120, widest + 8));
}

// The cell texts of a category at depth usLevel.
std::string CellText(const CATEGORY& cat, USHORT usLevel, int column) {
  switch (column) {
    case 0: return cat.Name;
    case 1:
      if (usLevel > 0 || cat.Cat_Type == 2) return "Sub";
      if (cat.Cat_Type == 0) return "Inc";
      if (cat.Cat_Type == 1) return "Exp";
      return "";
    case 2: return cat.Tax_Schedule != 0 ? "Tax" : "";
    case 3: return cat.Budget != 0 ? "Yes" : "";
    default: return cat.Descrip;
  }
}

LONG ScrollPos(const CategoriesState& c) {
  if (c.hwndButtons[0] == NULLHANDLE) return 0;
  return LONG(LONGFROMMR(WinSendMsg(c.hwndButtons[0], SBM_QUERYPOS, MPVOID, MPVOID)));
}

// ---- loading -----------------------------------------------------------------------------

// The selected category's number, to find it again after a reload.
BOOL SelectedNumber(const CategoriesState& c, const SessionState& s, ULONG* pulNumber) {
  if (!c.bSelected) return FALSE;
  ULONG counter = 0;
  USHORT level = 0;
  CATEGORY cat;
  if (!GetCategoryRecord(s.Cat_Data, s.ulCatCount, c.ulSelected, &counter, &cat, &level))
    return FALSE;
  *pulNumber = cat.Record_Number;
  return TRUE;
}

void Reload(HWND hwnd, MAINWINDOWDATA* p) {
  CategoriesState& c = p->Categories;
  SessionState& s = p->Session;
  ULONG number = 0;
  const BOOL had = SelectedNumber(c, s, &number);
  LoadCategoryTree(&s);
  if (had) {
    ULONG index = 0;
    if (FindCategoryIndex(s.Cat_Data, s.ulCatCount, number, &index)) {
      c.ulSelected = index;
    } else {
      c.bSelected = FALSE;
    }
  }
  SetScrollRange(c, s);
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

// ---- commands ----------------------------------------------------------------------------

void DatabaseError(HWND hwnd, LONG rc, const char* what) {
  char text[128];
  std::snprintf(text, sizeof text, "Database error %ld in %s record. Changes not saved",
                static_cast<long>(rc), what);
  WinMessageBox(HWND_DESKTOP, hwnd, StoreFailureText(text).c_str(), "Database Error", 0,
                MB_CANCEL | MB_MOVEABLE);
}

// Ends the unit of work of a change the view made. A commit the store refuses is shown, with
// its cause, like the view's other store failures; answers whether the change was kept.
bool KeepChange(HWND hwnd, const char* what) {
  const LONG rc = DBCommit();
  if (rc == 0) return true;
  const std::string text = std::string("The ") + what + " could not be kept: " +
                           CommitFailureWords(rc) + ". Changes not saved";
  WinMessageBox(HWND_DESKTOP, hwnd, text.c_str(), "Database Error", 0, MB_CANCEL | MB_MOVEABLE);
  return false;
}

BOOL SelectedCategory(const CategoriesState& c, const SessionState& s, CATEGORY* pCat) {
  if (!c.bSelected) return FALSE;
  ULONG counter = 0;
  USHORT level = 0;
  return GetCategoryRecord(s.Cat_Data, s.ulCatCount, c.ulSelected, &counter, pCat, &level);
}

// A category the store did not keep brings the dialog back with what was typed, until it is
// kept or the dialog is cancelled.
void NewCategory(HWND hwnd, MAINWINDOWDATA* p) {
  SessionState& s = p->Session;
  CATEGORY_DLG_STRUCT d;
  std::memset(&d, 0, sizeof d);
  d.Cat_Data = s.Cat_Data;
  d.usType = 0;
  d.ulCount = s.ulCatCount;
  while (WinDlgBox(HWND_DESKTOP, hwnd, CategoryDlgProc, 0, IDD_CATEGORY, &d) == 1) {
    if (lDBConnected != 0) {
      WinMessageBox(HWND_DESKTOP, hwnd, "The database is not connected. Changes not saved",
                    "Database Error", 0, MB_CANCEL | MB_MOVEABLE);
      return;
    }
    if (const LONG rc = DBInsertCategory(&d.Category); rc != 0) {
      DatabaseError(hwnd, rc, "inserting");
      continue;
    }
    if (!KeepChange(hwnd, "new category")) continue;
    Reload(hwnd, p);
    return;
  }
}

void EditCategory(HWND hwnd, MAINWINDOWDATA* p, ULONG idDlg) {
  CategoriesState& c = p->Categories;
  SessionState& s = p->Session;
  CATEGORY_DLG_STRUCT d;
  std::memset(&d, 0, sizeof d);
  if (!SelectedCategory(c, s, &d.Category)) return;
  d.Cat_Data = s.Cat_Data;
  d.usType = 1;
  d.ulCount = s.ulCatCount;
  const ULONG budgetBefore = d.Category.Budget;
  const PFNWP proc = idDlg == IDD_CATEGORY ? CategoryDlgProc : CategoryBudgetDlgProc;
  for (;;) {
    const ULONG result = WinDlgBox(HWND_DESKTOP, hwnd, proc, 0, idDlg, &d);
    // Budgets the dialog added are in the store however it was closed: the category's mark
    // follows them.
    const bool budgetsAdded = idDlg == IDD_CATEGORY_BUDGET && d.Category.Budget != budgetBefore;
    if (result != 1 && !budgetsAdded) return;
    LONG rc = DBChangeCategory(&d.Category);
    if (rc != 0) {
      DatabaseError(hwnd, rc, "updating");
    } else if (KeepChange(hwnd, "changed category")) {
      Reload(hwnd, p);
      return;
    }
    // The category dialog comes back with what was typed; the budget dialog's budgets are
    // kept by the dialog itself.
    if (idDlg != IDD_CATEGORY) return;
  }
}

void DeleteCategory(HWND hwnd, MAINWINDOWDATA* p) {
  CategoriesState& c = p->Categories;
  SessionState& s = p->Session;
  if (!EditionDeletesCategories()) {
    // Said before anything is asked: the answer could change nothing.
    WinMessageBox(HWND_DESKTOP, hwndFrame,
                  "Categories cannot be deleted in this edition: every category stays, with "
                  "its subcategories, entries and budgets.",
                  "Delete Category", 0, MB_CANCEL | MB_INFORMATION | MB_MOVEABLE);
    return;
  }
  if (WinMessageBox(HWND_DESKTOP, hwndFrame, "Are you Sure?", "Delete Question", 0,
                    MB_OKCANCEL | MB_QUERY | MB_MOVEABLE) != MBID_OK)
    return;
  if (!c.bSelected) return;
  ULONG counter = 0;
  USHORT level = 0;
  CATEGORY_DATA_STRUCT* node = nullptr;
  if (!GetCategoryDeleteRecord(s.Cat_Data, s.ulCatCount, c.ulSelected, &counter, &node, &level))
    return;
  const ULONG rc = DeleteDBCategoryData(node, 1);
  if (rc != 0) {
    DatabaseError(hwnd, LONG(rc), "deleting");
    // Subcategories deleted before the failure are gone: that is kept, and the list shows
    // what the store holds.
    KeepChange(hwnd, "deletion of the subcategories");
    Reload(hwnd, p);
    return;
  }
  if (!KeepChange(hwnd, "deletion of the category")) {
    Reload(hwnd, p);
    return;
  }
  c.bSelected = FALSE;
  for (int k = 1; k <= 3; ++k) c.sButtonState[k] = -1;
  Reload(hwnd, p);
}

void Exit(HWND hwnd, MAINWINDOWDATA* p) {
  LeaveView(hwnd, p);
  const VIEW& back = CurrentView(p);
  if (back.ShowChildren) back.ShowChildren(p, TRUE);
  WinInvalidateRect(hwnd, nullptr, TRUE);
  WinPostMsg(hwnd, WM_SIZE, MPVOID, MPVOID);
}

// ---- hooks -------------------------------------------------------------------------------

// The scroll bar goes and the view it was opened over is shown again.
void Leave(HWND, MAINWINDOWDATA* p) {
  CategoriesState& c = p->Categories;
  if (c.hwndButtons[0] != NULLHANDLE) WinDestroyWindow(c.hwndButtons[0]);
  c.hwndButtons[0] = NULLHANDLE;
  // The marks of a partial repaint are cleared by this view's own paint, which will not come:
  // left set (the "Exit" button's release marks one just before its command), they would keep
  // the client from painting its background ever again.
  c.bSliderUpdate = FALSE;
  c.bDrawButtons = FALSE;
  c.bTabClicked = FALSE;
  WinInvalidateRect(hwndFrame, nullptr, TRUE);
}

void Size(HWND, MAINWINDOWDATA* p, LONG cx, LONG cy) {
  CategoriesState& c = p->Categories;
  SessionState& s = p->Session;
  c.rWindowOuter = CategoriesFrame(c.rWindowOuter, cx, cy);
  c.rWindowInner = CategoriesListArea(c.rWindowOuter);
  PlaceScrollBar(c);
  LayOutCategoriesList(c, ListFontHeight(p->hps));
  SetScrollRange(c, s);
  PlaceCategoryButtons(c);
}

VIEW_BACKGROUND Background(const MAINWINDOWDATA* p, RECTL*) {
  const CategoriesState& c = p->Categories;
  return c.bSliderUpdate || c.bTabClicked || c.bDrawButtons ? BACKGROUND_NONE : BACKGROUND_ALL;
}

void PaintButton(HPS hps, const CategoriesState& c, int k) {
  const RECTL& r = c.rButtons[k];
  const SHORT state = c.sButtonState[k];
  Fill(hps, r, state < 0 ? Rgb(62, 70, 40) : state == 0 ? kStrip : Rgb(207, 215, 185));
  if (state < 0) {
    Bevel(hps, r, 0, kStrip, kStrip);
    Bevel(hps, r, 1, kStrip, kStrip);
  } else if (state == 0) {
    Bevel(hps, r, 0, kEdgeLight, kEdgeDark);
    Bevel(hps, r, 1, kEdgeLight, kBlack);
  } else {
    Bevel(hps, r, 0, kBlack, kEdgeLight);
    Bevel(hps, r, 1, kEdgeDark, kEdgeLight);
  }
  RECTL t = r;
  WinDrawText(hps, -1, c.szButtonText[k], &t,
              state < 0 ? Rgb(127, 127, 127) : state == 0 ? Rgb(250, 243, 194) : kWhite, 0,
              DT_CENTER | DT_VCENTER);
}

// Outer frame, the bands around the list, and the list area with its sunken bevel.
void PaintFrame(HPS hps, const CategoriesState& c) {
  const RECTL& o = c.rWindowOuter;
  const RECTL& in = c.rWindowInner;
  const LONG border = Border(c, 0);
  Line(hps, o.xLeft, o.yBottom, o.xLeft, o.yTop - 1, Border(c, 50));
  Line(hps, o.xLeft, o.yTop - 1, o.xRight - 1, o.yTop - 1, Border(c, 50));
  Line(hps, o.xRight - 1, o.yTop - 1, o.xRight - 1, o.yBottom, Border(c, -50));
  Line(hps, o.xRight - 1, o.yBottom, o.xLeft, o.yBottom, Border(c, -50));
  if (!c.bDrawButtons) {
    const RECTL f = InflatedRect(o, -1, -1);
    Fill(hps, {f.xLeft, f.yBottom, f.xRight, in.yBottom}, border);
    Fill(hps, {f.xLeft, in.yTop, f.xRight, f.yTop}, border);
    Fill(hps, {f.xLeft, in.yBottom, in.xLeft, in.yTop}, border);
    Fill(hps, {in.xRight, in.yBottom, f.xRight, in.yTop}, border);
  }
  if (!c.bSliderUpdate) Fill(hps, in, kListBack);
  Bevel(hps, in, 0, Border(c, -50), Border(c, 50));
}

// Column headings, embossed, standing on the list; fills in the column edges.
void PaintHeadings(HPS hps, const CategoriesState& c, const SessionState& s, LONG edge[6]) {
  const LONG border = Border(c, 0);
  SelectFont(hps, kListFont, "Arial");
  ColumnEdges(hps, c, s, edge);
  GpiSetCharSet(hps, LCID_DEFAULT);
  GpiDeleteSetId(hps, kListFont);
  for (int i = 0; i < c.usColumns && i < 5; ++i) {
    RECTL h{edge[i] + 1 + (i == 0 ? 2 : 0), c.rWindowInner.yTop + 1, edge[i + 1] - 1,
            c.rWindowOuter.yTop};
    const ULONG align = (i == 0 || i == 4) ? DT_LEFT : DT_CENTER;
    DrawFeatureText1(h, c.szHeadingText[i], &hps, align | DT_BOTTOM, FEATURE_RAISED, 0,
                     ULONG(border), c.usHighlight, ULONG(border));
  }
}

// The button strip with its raised edge, and the bevel rings around the scroll bar.
void PaintStripAndRings(HPS hps, const CategoriesState& c) {
  const RECTL strip = CategoryButtonStrip(c);
  if (!c.bDrawButtons) Fill(hps, strip, kStrip);
  Bevel(hps, strip, 0, kEdgeLight, kEdgeDark);
  Bevel(hps, strip, 1, kEdgeLight, kBlack);
  if (c.hwndButtons[0] == NULLHANDLE) return;
  SWP swp{};
  WinQueryWindowPos(c.hwndButtons[0], &swp);
  const RECTL bar{swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
  for (int i = 0; i < c.usSlideRings; ++i)
    Bevel(hps, bar, i, Rgb(92 + 28 * i, 92 + 28 * i, 28 * i), Border(c, 15 * i));
}

// Tabs above the frame; expects the bold tab font created and leaves the list font set.
void PaintTabs(HPS hps, CategoriesState& c, FATTRS& bold) {
  const LONG border = Border(c, 0);
  c.ulTabLen = TabLength(hps);
  GpiCreateLogFont(hps, nullptr, kTabFontBold, &bold);
  for (int t = 0; t < c.usMaxTabs && t < 3; ++t) {
    RECTL r = CategoryTabRect(c, t);
    const bool selected = t == c.usTabSelected;
    const LONG label = selected ? Border(c, 50) : border;
    Fill(hps, r, selected ? border : Rgb(167, 152, 122));
    Line(hps, r.xLeft, r.yTop - 2, r.xRight - 1, r.yTop - 2, label);
    Line(hps, r.xLeft, r.yTop - 3, r.xRight - 1, r.yTop - 3, label);
    Line(hps, r.xLeft, r.yBottom, r.xLeft, r.yTop - 1, kBlack);
    Line(hps, r.xLeft, r.yTop - 1, r.xRight - 1, r.yTop - 1, kBlack);
    Line(hps, r.xRight - 1, r.yTop - 1, r.xRight - 1, r.yBottom, kBlack);
    GpiSetCharSet(hps, selected ? kTabFontBold : kListFont);
    SIZEF box{MAKEFIXED(12, 0), MAKEFIXED(14, 0)};
    GpiSetCharBox(hps, &box);
    WinDrawText(hps, -1, kTabs[t], &r, label, 0, DT_CENTER | DT_VCENTER);
  }
  GpiSetCharSet(hps, kListFont);
}

// The cells of one category line.
void PaintCategoryCells(HPS hps, const CategoriesState& c, const LONG edge[6], const RECTL& row,
                        const CATEGORY& cat, USHORT level, bool isSelected) {
  for (int i = 0; i < c.usColumns && i < 5; ++i) {
    RECTL cell{edge[i] + (i == 0 ? 0 : 1), row.yBottom, edge[i + 1], row.yTop};
    if (i + 1 == c.usColumns) cell.xRight = c.rWindowInner.xRight;
    if (c.bSliderUpdate) Fill(hps, cell, kListBack);
    LONG fore = kBlack;
    if (isSelected) {
      Fill(hps, cell, kSelectionBlue);
      fore = kWhite;
    } else if (c.bSelected) {
      Fill(hps, cell, kListBack);
    }
    RECTL text = cell;
    ULONG align = DT_CENTER;
    if (i == 0) {
      text.xLeft += 2 + 10 * LONG(level);
      align = DT_LEFT;
    } else if (i == 4) {
      text.xLeft += 2;
      align = DT_LEFT;
    }
    platform::gpi::DrawFittedText(hps, CellText(cat, level, i), text, fore, 0, align | DT_VCENTER);
  }
}

// The visible lines; says whether the selected line was among them.
bool PaintCategoryLines(HPS hps, CategoriesState& c, const SessionState& s, const LONG edge[6]) {
  const RECTL& in = c.rWindowInner;
  c.usSliderPos = USHORT(ScrollPos(c));
  bool selectedDrawn = false;
  for (ULONG y = 0; y < c.MaxLines; ++y) {
    RECTL row = CategoryLineRect(c, y);
    Line(hps, in.xLeft, row.yBottom, in.xRight - 1, row.yBottom, kRowRule);
    row.yBottom += 1;  // above its rule
    ULONG counter = 0;
    USHORT level = 0;
    CATEGORY cat;
    const ULONG index = c.usSliderPos + y;
    if (!GetCategoryRecord(s.Cat_Data, s.ulCatCount, index, &counter, &cat, &level)) {
      // Past the last category: a scrolled list must not keep the old text there.
      if (c.bSliderUpdate) Fill(hps, row, kListBack);
      continue;
    }
    const bool isSelected = c.bSelected && index == c.ulSelected;
    if (isSelected) selectedDrawn = true;
    PaintCategoryCells(hps, c, edge, row, cat, level, isSelected);
  }
  return selectedDrawn;
}

// Edit, Delete and Budget work only while the selected line is in view; then the buttons.
void PaintButtons(HPS hps, CategoriesState& c, bool selectedDrawn) {
  for (int k = 1; k <= 3; ++k) {
    if (selectedDrawn) {
      if (c.sButtonState[k] == -1) c.sButtonState[k] = 0;
    } else {
      c.sButtonState[k] = -1;
    }
  }
  GpiSetCharSet(hps, LCID_DEFAULT);
  for (int k = 0; k < c.usMaxButtons && k < 10; ++k) PaintButton(hps, c, k);
}

void Paint(HWND, MAINWINDOWDATA* p, HPS hps, const RECTL&) {
  CategoriesState& c = p->Categories;
  SessionState& s = p->Session;
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  PaintFrame(hps, c);
  LONG edge[6];
  PaintHeadings(hps, c, s, edge);
  PaintStripAndRings(hps, c);

  // The list font and the lines that fit.
  LayOutCategoriesList(c, ListFontHeight(hps));
  FATTRS bold = FontAttrsByName(hps, "Arial Bold");
  GpiCreateLogFont(hps, nullptr, kTabFontBold, &bold);
  SelectFont(hps, kListFont, "Arial");

  PaintTabs(hps, c, bold);
  // Column separators.
  for (int i = 1; i < c.usColumns && i < 5; ++i)
    Line(hps, edge[i], c.rWindowInner.yTop - 1, edge[i], c.rWindowInner.yBottom, kColumnRule);
  PaintButtons(hps, c, PaintCategoryLines(hps, c, s, edge));

  c.bSliderUpdate = FALSE;
  c.bDrawButtons = FALSE;
  c.bTabClicked = FALSE;
  GpiDeleteSetId(hps, kListFont);
  GpiDeleteSetId(hps, kTabFontBold);
}

BOOL Command(HWND hwnd, MAINWINDOWDATA* p, USHORT id) {
  switch (id) {
    case IDC_CATEGORY_NEW: NewCategory(hwnd, p); return TRUE;
    case IDC_CATEGORY_EDIT: EditCategory(hwnd, p, IDD_CATEGORY); return TRUE;
    case IDC_CATEGORY_DELETE: DeleteCategory(hwnd, p); return TRUE;
    case IDC_CATEGORY_BUDGET: EditCategory(hwnd, p, IDD_CATEGORY_BUDGET); return TRUE;
    case IDC_CATEGORY_EXIT: Exit(hwnd, p); return TRUE;
    default: return FALSE;
  }
}

void Click(HWND hwnd, MAINWINDOWDATA* p, POINTL pt) {
  CategoriesState& c = p->Categories;
  if (WinPtInRect(hab, &c.rWindowInner, &pt)) {
    const LONG at = CategoryLineAt(c, pt);
    if (at < 0) return;
    const ULONG line = ULONG(at);
    const ULONG index = ULONG(ScrollPos(c)) + line;
    if (c.bSelected && c.ulSelected >= ULONG(ScrollPos(c))) {
      const RECTL old = CategoryLineRect(c, c.ulSelected - ULONG(ScrollPos(c)));
      WinInvalidateRect(hwnd, &old, FALSE);
    }
    if (!c.bSelected) {
      c.bSelected = TRUE;
    } else if (index == c.ulSelected) {
      c.bSelected = FALSE;
    }
    c.ulSelected = index;
    const RECTL row = CategoryLineRect(c, line);
    WinInvalidateRect(hwnd, &row, FALSE);
    c.bDrawButtons = TRUE;
    const RECTL strip = InflatedRect(CategoryButtonStrip(c), 2, 2);
    WinInvalidateRect(hwnd, &strip, FALSE);
    return;
  }
  if (const LONG tab = CategoryTabAt(c, pt); tab >= 0) {
    c.usTabSelected = USHORT(tab);
    c.bTabClicked = TRUE;
    const RECTL r = InflatedRect(CategoryTabStrip(c), 2, 4);
    WinInvalidateRect(hwnd, &r, FALSE);
    return;
  }
  const LONG k = CategoryButtonAt(c, pt);
  if (k >= 0 && c.sButtonState[k] == 0)
    WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(IDC_CATEGORY_NEW + k), MPVOID);
}

// Pressed feedback of the drawn buttons (a disabled one sounds the error alarm instead), and
// the clicks.
void Mouse(HWND hwnd, MAINWINDOWDATA* p, ULONG msg, POINTL pt) {
  CategoriesState& c = p->Categories;
  if (msg == WM_BUTTON1CLICK) {
    Click(hwnd, p, pt);
    return;
  }
  const auto redraw = [&](LONG k) {
    c.bDrawButtons = TRUE;
    const RECTL r = InflatedRect(c.rButtons[k], 2, 2);
    WinInvalidateRect(hwnd, &r, FALSE);
  };
  if (msg == WM_BUTTON1DOWN) {
    const LONG k = CategoryButtonAt(c, pt);
    if (k < 0) return;
    if (c.sButtonState[k] == -1) {
      WinAlarm(HWND_DESKTOP, WA_ERROR);
      return;
    }
    c.sButtonState[k] = 1;
    redraw(k);
  } else if (msg == WM_BUTTON1UP) {
    const int count = c.usMaxButtons < 10 ? c.usMaxButtons : 10;
    for (LONG k = 0; k < count; ++k) {
      if (c.sButtonState[k] != 1) continue;
      c.sButtonState[k] = 0;
      redraw(k);
    }
  }
}

LONG ScrollPage(const MAINWINDOWDATA* p) { return LONG(p->Categories.MaxLines); }

// The list and the buttons below it, whose states follow the selected line in and out of view.
BOOL Scrolled(MAINWINDOWDATA* p, RECTL* prclArea) {
  CategoriesState& c = p->Categories;
  c.bSliderUpdate = TRUE;
  const RECTL strip = InflatedRect(CategoryButtonStrip(c), 2, 2);
  WinUnionRect(hab, prclArea, &c.rWindowInner, &strip);
  return TRUE;
}

BOOL Message(HWND hwnd, MAINWINDOWDATA* p, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT* pmr) {
  if (msg != WM_CHAR) return FALSE;
  const USHORT fs = SHORT1FROMMP(mp1);
  if ((fs & KC_KEYUP) || !(fs & KC_CHAR) || CHAR1FROMMP(mp2) != 27) return FALSE;
  Exit(hwnd, p);
  *pmr = MRFROMLONG(TRUE);
  return TRUE;
}

}  // namespace

void OpenCategories(HWND hwnd, MAINWINDOWDATA* p) {
  CategoriesState& c = p->Categories;
  SessionState& s = p->Session;
  RECTL client{};
  WinQueryWindowRect(hwnd, &client);

  // The view shown goes (the categories view itself: its scroll bar, back to the view
  // below), and the categories view lies over it.
  LeaveView(hwnd, p);
  const VIEW& below = CurrentView(p);
  if (below.ShowChildren) below.ShowChildren(p, FALSE);
  c.usScreenSave = p->usScreen;
  ShowView(hwnd, p, SCREEN_CATEGORIES, SHOW_AS_PREPARED);

  c.rWindowOuter = client;
  c.rWindowOuter.yTop -= 80;
  c.usMaxButtons = 5;
  PlaceCategoryButtons(c);
  for (int k = 0; k < 5; ++k) {
    std::snprintf(c.szButtonText[k], sizeof c.szButtonText[k], "%s", kButtons[k]);
    c.sButtonState[k] = (k == 0 || k == 4) ? 0 : -1;
  }
  c.rWindowInner = CategoriesListArea(c.rWindowOuter);
  c.rWindowInner.xLeft -= 15;  // until the next resize, 15 pels further left
  c.usMaxTabs = 3;
  c.ulTabLen = TabLength(p->hps);
  c.BorderRed = 203;
  c.BorderGreen = 190;
  c.BorderBlue = 159;
  c.usHighlight = 50;
  c.InflateX = -25;
  c.InflateY = -25;
  c.usColumns = 5;
  for (int i = 0; i < 5; ++i)
    std::snprintf(c.szHeadingText[i], sizeof c.szHeadingText[i], "%s", kHeadings[i]);
  for (int i = 0; i <= 5; ++i) c.dColumnRatio[i] = kRatios[i];
  c.usSlideRings = 3;
  c.bSliderUpdate = FALSE;
  c.bDrawButtons = FALSE;
  c.bTabClicked = FALSE;
  WinInvalidateRect(hwnd, nullptr, FALSE);

  c.hwndButtons[0] =
      WinCreateWindow(hwnd, WC_SCROLLBAR, "", WS_VISIBLE | SBS_VERT, 0, 0, 0, 0, hwnd, HWND_TOP,
                      ID_SCROLL_CATEGORIES, nullptr, nullptr);
  PlaceScrollBar(c);

  if (lDBConnected == 0) {
    ULONG number = 0;
    const BOOL had = SelectedNumber(c, s, &number);
    LoadCategoryTree(&s);
    ULONG index = 0;
    if (had && FindCategoryIndex(s.Cat_Data, s.ulCatCount, number, &index)) {
      c.ulSelected = index;
    } else {
      c.bSelected = FALSE;
    }
  }
  LayOutCategoriesList(c, ListFontHeight(p->hps));
  WinSendMsg(c.hwndButtons[0], SBM_SETSCROLLBAR, MPFROMLONG(0), MPFROM2SHORT(0, 0));
  SetScrollRange(c, s);
}

const VIEW CategoriesView = {
    .pszName = "SCREEN_CATEGORIES",
    .Leave = Leave,
    .Below = [](const MAINWINDOWDATA* p) { return SCREEN(p->Categories.usScreenSave); },
    .Release =
        [](MAINWINDOWDATA* p) {
          FreeCategoryData(p->Session.Cat_Data, p->Session.ulCatCount);
        },
    .Size = Size,
    .Background = Background,
    .Paint = Paint,
    .Command = Command,
    .Mouse = Mouse,
    .ScrollPage = ScrollPage,
    .Scrolled = Scrolled,
    .Message = Message,
};

}  // namespace finance
