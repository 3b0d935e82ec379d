#include "accountsview.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "accounteditview.h"
#include "accountreload.h"
#include "accountslayout.h"
#include "accountsslide.h"
#include "appmessages.h"
#include "columnfit.h"
#include "childwindows.h"
#include "commandids.h"
#include "dosclock.h"
#include "dosmemory.h"
#include "entryformview.h"
#include "featuretext.h"
#include "fontcommands.h"
#include "globals.h"
#include "paint.h"
#include "pmctl.h"
#include "pmdlg.h"
#include "pressfeedback.h"
#include "rectl.h"
#include "resources.h"
#include "store.h"
#include "storewords.h"
#include "texthelpers.h"
#include "windraw.h"
#include "wizardview.h"

namespace finance {

namespace {

// Colours of the panel (RGB).
constexpr LONG kPanelGreen = 0x42BF42;
constexpr LONG kLightEdge = 0x7EFB7E;
constexpr LONG kDarkEdge = 0x207220;
constexpr LONG kGrey = 0x808080;

// Column boundaries of a 715-pel-wide list, as fractions of the list width.
constexpr double kInitialRatios[6] = {0, 0.230769231, 0.454545455,
                                      0.664335664, 0.755244755, 0.867132867};
constexpr USHORT kInitialSetPoints[6] = {0, 165, 325, 475, 540, 620};

// The shadow waits this long before its first ring, then adds a ring at each step.
constexpr ULONG kShadowPauseMs = 750;
constexpr ULONG kShadowRingMs = 50;

// Logical font ids of the views' presentation spaces.
constexpr LONG kFontList = 1, kFontRegister = 2, kFontHeading = 3, kFontRegHeading = 4,
               kFontTabs = 5;

void RegisterFonts(HPS hps, MAINWINDOWDATA* p) {
  GpiCreateLogFont(hps, nullptr, kFontList, &p->fatDisplayFontAccount);
  GpiCreateLogFont(hps, nullptr, kFontRegister, &p->fatDisplayFontRegister);
  GpiCreateLogFont(hps, nullptr, kFontHeading, &p->fatHeadingTextAccount);
  GpiCreateLogFont(hps, nullptr, kFontRegHeading, &p->fatHeadingTextRegister);
  GpiCreateLogFont(hps, nullptr, kFontTabs, &p->fatDisplayFontAccountTabs);
}

void ReleaseFonts(HPS hps) {
  GpiSetCharSet(hps, LCID_DEFAULT);
  for (LONG id = kFontList; id <= kFontTabs; ++id) GpiDeleteSetId(hps, id);
}

// Selects a logical font with its character box; a zero box gives the font its own size
// (it must not keep the box of the font selected before, or the headings and tabs would
// take the size chosen for the list).
void UseFont(HPS hps, LONG id, const SIZEF& sf) {
  GpiSetCharSet(hps, id);
  SIZEF box = sf;
  GpiSetCharBox(hps, &box);
}

LONG FontHeight(HPS hps) {
  FONTMETRICS fm{};
  GpiQueryFontMetrics(hps, sizeof fm, &fm);
  return fm.lMaxBaselineExt > 0 ? fm.lMaxBaselineExt : 1;
}

// A tab is 100 pels wide, or as wide as the longest type name needs in the tab font
// (selected in hps) with the tab's edges and the embossing.
USHORT TabSize(HPS hps, const SessionState& session) {
  LONG widest = 0;
  for (ULONG t = 0; session.pAccount_Types != nullptr && t <= session.ulNumTypes; ++t)
    widest =
        std::max(widest, platform::gpi::TextWidth(hps, session.pAccount_Types[t].Description));
  return USHORT(std::clamp<LONG>(widest + 10, 100, 0x7FFF));
}

// The wider of the tab scrolling arrows in the font selected in hps.
LONG ArrowWidth(HPS hps) {
  return std::max(platform::gpi::TextWidth(hps, "<<"), platform::gpi::TextWidth(hps, ">>"));
}

// Line heights of the list and tab fonts and the arrows' width in the heading font, measured
// on the client's own space.
void MeasureFonts(MAINWINDOWDATA* p) {
  HPS hps = p->hps != NULLHANDLE ? p->hps : WinGetPS(hwndClient);
  RegisterFonts(hps, p);
  UseFont(hps, kFontList, p->sfDisplayFontAccount);
  p->AccountsList.lListFontHeight = FontHeight(hps);
  UseFont(hps, kFontTabs, p->sfDisplayFontAccountTabs);
  p->AccountsList.lTabFontHeight = FontHeight(hps);
  p->AccountsList.usTabSize = TabSize(hps, p->Session);
  UseFont(hps, kFontHeading, p->sfHeadingTextAccount);
  p->AccountsList.lArrowWidth = ArrowWidth(hps);
  ReleaseFonts(hps);
  if (p->hps == NULLHANDLE) WinReleasePS(hps);
  p->AccountsList.MaxLines = AccountsListLines(p->AccountsList.rWindow, p->AccountsList.lListFontHeight);
}

// Range and thumb of scroll bar 150 for the display list; the position goes to 0.
void SetScrollRange(AccountsListState& a) {
  if (a.hwndScroll == NULLHANDLE) return;
  const LONG count = LONG(a.ulDisplayCount);
  const LONG lines = a.MaxLines;
  const LONG last = count < lines ? count : count - lines;
  WinSendMsg(a.hwndScroll, SBM_SETSCROLLBAR, MPFROMLONG(0), MPFROM2LONG(0, last));
  WinSendMsg(a.hwndScroll, SBM_SETTHUMBSIZE, MPFROM2LONG(lines, count < lines ? count : last),
             MPVOID);
}

LONG ScrollPos(const AccountsListState& a) {
  if (a.hwndScroll == NULLHANDLE) return 0;
  return std::max<LONG>(0, LONG(LONGFROMMR(WinSendMsg(a.hwndScroll, SBM_QUERYPOS, MPVOID, MPVOID))));
}

void PlaceScrollBar(AccountsListState& a) {
  const RECTL& window = a.rWindow;
  a.rAccount = AccountsListArea(window);
  a.rScroll.xLeft = window.xRight + a.InflateX + 2 - (a.InflateX + a.lcxBorder) / 2;
  a.rScroll.xRight = a.lcxBorder;
  a.rScroll.yBottom = window.yBottom - a.InflateY + a.usSlideRings;
  a.rScroll.yTop = (window.yTop - window.yBottom) + 2 * a.InflateY - 2 * a.usSlideRings;
  if (a.hwndScroll != NULLHANDLE)
    WinSetWindowPos(a.hwndScroll, HWND_TOP, a.rScroll.xLeft, a.rScroll.yBottom, a.rScroll.xRight,
                    std::max<LONG>(a.rScroll.yTop, 0), SWP_MOVE | SWP_SIZE | SWP_ZORDER);
}

void StopTimers(HWND hwnd, AccountsListState& a) {
  WinStopTimer(hab, hwnd, TID_ACCOUNTS_SLIDE);
  WinStopTimer(hab, hwnd, TID_ACCOUNTS_SHADOW);
  a.bShadowGrowing = FALSE;
}

void InitialValues(AccountsListState& a) {
  for (int k = 0; k < 6; ++k) {
    a.usSetPoints[k] = kInitialSetPoints[k];
    a.dSetPointsRatio[k] = kInitialRatios[k];
  }
  a.usNumSetPoints = 6;
  a.InflateX = -25;
  a.InflateY = -25;
  a.usShadowMask = 200;
  a.usShadowX = 15;
  a.usShadowY = 15;
  a.usTabSize = 100;
  a.usSlideRings = 3;
  a.usXval = 1;
  a.dMoveSeconds = 2.5;
}

void DatabaseBox(PCSZ text, PCSZ title) {
  WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, text, title, 0, MB_CANCEL);
}

// A "Database Error" box about a store call that failed; it names a lost connection.
void StoreErrorBox(PCSZ text) {
  DatabaseBox(StoreFailureText(text).c_str(), "Database Error");
}

// Reads the account types into the tabs: "All Accounts" first and selected.
void LoadTypes(SessionState& session) {
  switch (LoadAccountTypes(&session)) {
    case ACCLOAD_COUNT:
      StoreErrorBox("Failed to get all accounts type.");
      break;
    case ACCLOAD_MEMORY:
      DatabaseBox("Failed to allocate enough memory.", "Memory Allocation Error");
      break;
    default:
      break;
  }
}

// Tells the user why the list is empty.
void ReportLoadFailure(ACCOUNT_LOAD r, LONG rc) {
  char text[120];
  switch (r) {
    case ACCLOAD_COUNT:
      StoreErrorBox("Database Error on reading number of accounts.");
      break;
    case ACCLOAD_MEMORY:
      DatabaseBox("Failed to allocate enough memory.", "Memory Allocation Error");
      break;
    case ACCLOAD_CURSOR:
      std::snprintf(text, sizeof text, "Failed to open Accounts cursor. (%d)", int(rc));
      StoreErrorBox(rc != 0 ? text : "Failed to open Accounts cursor.");
      break;
    default:
      break;
  }
}

// The description shown for an account type; out-of-range numbers never index the tabs.
PCSZ TypeText(const SessionState& session, USHORT type) {
  if (type == 0) return "Unassigned";
  if (session.pAccount_Types == nullptr || type > session.ulNumTypes) return "";
  return session.pAccount_Types[type].Description;
}

// ---- painting --------------------------------------------------------------------------------

// Left and top edges in one colour, right and bottom in another (corners inclusive).
void Edges(HPS hps, const RECTL& r, LONG lightColor, LONG darkColor) {
  finance::Edges(hps, r.xLeft, r.yBottom, r.xRight, r.yTop, lightColor, darkColor);
}

// Embossed text in the panel's strips; a font taller than its strip keeps the strip's middle
// and is drawn whole.
void Embossed(HPS hps, RECTL r, PCSZ text, ULONG flags, SHORT feature) {
  DrawFeatureText1(platform::gpi::FitLineHeight(hps, r), text, &hps, flags, feature, 0,
                   kPanelGreen, 80, kBlack);
}

USHORT VisibleTabs(AccountsListState& a, const SessionState& session) {
  const LONG width = a.rWindow.xRight - a.rWindow.xLeft;
  const LONG size = std::max<LONG>(a.usTabSize, 1);
  LONG n = 2;
  while (n * size < width) ++n;
  const LONG visible = std::min<LONG>(n - 1, LONG(session.ulNumTypes) + 1);
  const LONG maxStart = LONG(session.ulNumTypes) + 1 - visible;
  if (LONG(a.usTabStart) > maxStart) a.usTabStart = USHORT(std::max<LONG>(maxStart, 0));
  return USHORT(std::max<LONG>(visible, 0));
}

void DarkenPel(HPS hps, LONG x, LONG y, LONG d) {
  POINTL pt{x, y};
  const LONG c = GpiQueryPel(hps, &pt);
  if (c < 0) return;
  const LONG r = std::max<LONG>(((c >> 16) & 0xFF) - d, 0);
  const LONG g = std::max<LONG>(((c >> 8) & 0xFF) - d, 0);
  const LONG b = std::max<LONG>((c & 0xFF) - d, 0);
  GpiSetColor(hps, (r << 16) | (g << 8) | b);
  GpiSetPel(hps, &pt);
}

// One ring of the drop shadow: the row under the panel and its tabs, the step at the end of
// the tabs and the column at the panel's right.
void ShadowRing(HPS hps, const AccountsListState& a, USHORT f) {
  const RECTL& window = a.rWindow;
  const LONG d = LONG(a.usShadowMask - double(a.usShadowMask) * (f + 1) / a.usShadowY);
  const LONG y = window.yBottom - f - 1;
  const LONG h = a.lTabFontHeight;
  const LONG tabsEnd = window.xLeft + LONG(a.usTabSize) * a.usVisibleTabs + f;
  LONG selLeft = -1, selRight = -2;
  if (a.usTabSelected >= a.usTabStart && a.usTabSelected < a.usTabStart + a.usVisibleTabs) {
    selLeft = window.xLeft + LONG(a.usTabSelected - a.usTabStart) * a.usTabSize + 1;
    selRight = selLeft + a.usTabSize - 1;
  }
  for (LONG x = window.xLeft + a.usShadowX; x < window.xRight + f + 2; ++x) {
    if (x < tabsEnd) {
      LONG yy = y - (h + 4);
      if (x >= selLeft + a.usShadowX && x <= selRight + a.usShadowX) --yy;
      DarkenPel(hps, x, yy, d);
    } else if (x == tabsEnd) {
      for (LONG yy = y; yy > y - (h + 4); --yy) DarkenPel(hps, x, yy, d);
    } else if (x < window.xRight + f + 1) {
      DarkenPel(hps, x, y, d);
    } else {
      for (LONG yy = window.yTop - a.usShadowY; yy >= y; --yy) DarkenPel(hps, x, yy, d);
    }
  }
}

// Rings due after the growing shadow has run for `elapsed` ms.
USHORT RingsDue(const AccountsListState& a, ULONG elapsed) {
  if (elapsed < kShadowPauseMs) return 0;
  const ULONG due = (elapsed - kShadowPauseMs) / kShadowRingMs + 1;
  return USHORT(std::min<ULONG>(due, a.usShadowY));
}

void PaintShadow(HWND hwnd, HPS hps, AccountsListState& a) {
  if (a.usAnimate == 1 && !a.bShadowGrowing) {
    // The shadow grows ring by ring on a timer; the message loop runs meanwhile.
    a.bShadowGrowing = TRUE;
    a.ulShadowStart = platform::clock::MillisecondCounter();
    a.usShadowRings = 0;
    WinStartTimer(hab, hwnd, TID_ACCOUNTS_SHADOW, kShadowRingMs);
  }
  const USHORT rings = a.bShadowGrowing ? a.usShadowRings : a.usShadowY;
  for (USHORT f = 0; f < rings; ++f) ShadowRing(hps, a, f);
}

void GrowShadow(HWND hwnd, MAINWINDOWDATA* p) {
  AccountsListState& a = p->AccountsList;
  if (!a.bShadowGrowing) {
    WinStopTimer(hab, hwnd, TID_ACCOUNTS_SHADOW);
    return;
  }
  const USHORT due = RingsDue(a, platform::clock::MillisecondCounter() - a.ulShadowStart);
  if (due > a.usShadowRings) {
    HPS hps = WinGetPS(hwnd);
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    for (USHORT f = a.usShadowRings; f < due; ++f) ShadowRing(hps, a, f);
    WinReleasePS(hps);
    a.usShadowRings = due;
  }
  if (a.usShadowRings >= a.usShadowY) {
    WinStopTimer(hab, hwnd, TID_ACCOUNTS_SHADOW);
    a.bShadowGrowing = FALSE;
    a.usAnimate = 0;
  }
}

const char* const kHeadings[6] = {"Account Holder", "Account Name", "Account Number",
                                   "Entries",        "Balance",      "Type"};

// What the columns need besides their texts: a row's cell (its left edge and the text's
// margins) and a heading's stretch (with the embossing's two pels).
constexpr LONG kCellMargin[6] = {6, 6, 6, 6, 6, 6};
constexpr LONG kHeadMargin[6] = {4, 8, 8, 6, 4, 4};

// The boundaries for a list w pels wide (the border band's inside) whose cells end at
// `last`: the shares of dSetPointsRatio, then room moved to the entry counts, balances and
// type names that would be cut (the total balance below the balances counts too), from the
// holder, name and number, which end in "..." where they are cut; then, from what is still
// spare, room for the headings.
void PlaceColumns(HPS hps, MAINWINDOWDATA* p, LONG w, LONG last) {
  AccountsListState& a = p->AccountsList;
  LONG head[6] = {};
  UseFont(hps, kFontHeading, p->sfHeadingTextAccount);
  for (int k = 0; k < 6; ++k) head[k] = platform::gpi::TextWidth(hps, kHeadings[k]);
  char total[40];
  std::snprintf(total, sizeof total, "%9.2f", a.dTotalBalance);
  const LONG totalNeed = platform::gpi::TextWidth(hps, total) + 8;
  UseFont(hps, kFontList, p->sfDisplayFontAccount);
  // A number's text is no narrower than that of any smaller one: only the extremes are
  // formatted.
  WidestText entries(hps), balance(hps), type(hps);
  int fewest = 0, most = 0;
  double lowest = 0, highest = 0;
  for (ULONG i = 0; i < a.ulDisplayCount && a.pAccountDisp != nullptr; ++i) {
    const ACCOUNT& acc = *a.pAccountDisp[i];
    fewest = i == 0 ? int(acc.Entries) : std::min(fewest, int(acc.Entries));
    most = i == 0 ? int(acc.Entries) : std::max(most, int(acc.Entries));
    lowest = i == 0 ? acc.Account_Balance : std::min(lowest, double(acc.Account_Balance));
    highest = i == 0 ? acc.Account_Balance : std::max(highest, double(acc.Account_Balance));
    type.Add(TypeText(p->Session, acc.Account_Type));
  }
  char text[40];
  if (a.ulDisplayCount != 0 && a.pAccountDisp != nullptr) {
    for (int n : {fewest, most}) {
      std::snprintf(text, sizeof text, "%d", n);
      entries.Add(text);
    }
    for (double v : {lowest, highest}) {
      std::snprintf(text, sizeof text, "%6.2f", v);
      balance.Add(text);
    }
  }
  const LONG least = platform::gpi::TextWidth(hps, "M...") + kCellMargin[0];
  const LONG cells[6] = {0, 0, 0, entries.Width(), balance.Width(), type.Width()};
  static constexpr int kRank[6] = {3, 4, 5, 1, 0, 2};
  COLUMNFIT cols[6];
  for (int k = 0; k < 6; ++k) {
    if (k < 3) {  // their headings end in "..." too, so a dragged boundary can narrow them
      a.lColumnNeed[k] = least;
      cols[k] = COLUMNFIT{0, 0, least, kRank[k]};
      continue;
    }
    LONG need = cells[k] > 0 ? cells[k] + kCellMargin[k] : 0;
    if (k == 4) need = std::max(need, totalNeed);
    const LONG want = head[k] + kHeadMargin[k];
    a.lColumnNeed[k] = std::max(need, want);
    cols[k] = COLUMNFIT{0, need, need, kRank[k], want};
  }
  LONG pos[7];
  for (int k = 0; k < 6; ++k) pos[k] = std::max<LONG>(0, LONG(w * a.dSetPointsRatio[k]));
  pos[6] = std::max<LONG>(pos[5], last);
  FitBoundaries(pos, cols, 6);
  for (int k = 0; k <= 6; ++k) a.usSetPoints[k] = USHORT(std::clamp<LONG>(pos[k], 0, 0xFFFF));
}

void PaintHeadings(HPS hps, MAINWINDOWDATA* p) {
  AccountsListState& a = p->AccountsList;
  const RECTL& window = a.rWindow;
  const LONG left = a.rAccount.xLeft;
  const USHORT* s = a.usSetPoints;
  UseFont(hps, kFontHeading, p->sfHeadingTextAccount);
  const LONG yb = window.yTop - 25, yt = window.yTop;
  struct Head {
    PCSZ text;
    LONG from, to;
    ULONG align;
  } heads[] = {
      {kHeadings[0], left + s[0], left + s[1] - 2, DT_LEFT},
      {kHeadings[1], left + s[1] + 4, left + s[2] - 2, DT_LEFT},
      {kHeadings[2], left + s[2] + 4, left + s[3] - 2, DT_LEFT},
      {kHeadings[3], left + s[3] + 2, left + s[4] - 2, DT_CENTER},
      {kHeadings[4], left + s[4], left + s[5] - 2, DT_CENTER},
      {kHeadings[5], left + s[5], left + s[6] - 2, DT_CENTER},
  };
  for (const Head& h : heads)
    Embossed(hps, RECTL{h.from, yb, h.to, yt}, h.text, h.align | DT_VCENTER, FEATURE_RAISED);
  Embossed(hps, RECTL{window.xRight - 20, yb, window.xRight, yt}, "x", DT_CENTER | DT_VCENTER,
           a.usXval == 2 ? FEATURE_SUNKEN : FEATURE_RAISED);

  // The bottom strip: tab scrolling boxes and the total.
  const LONG bb = window.yBottom + 2, bt = window.yBottom + 26;
  a.lArrowWidth = ArrowWidth(hps);
  Embossed(hps, AccountsArrowBox(window, a.lArrowWidth, 1), ">>", DT_CENTER | DT_VCENTER,
           FEATURE_RAISED);
  Embossed(hps, AccountsArrowBox(window, a.lArrowWidth, 0), "<<", DT_CENTER | DT_VCENTER,
           FEATURE_RAISED);
  Embossed(hps, RECTL{left + s[2], bb, left + s[4] - 2, bt}, "Total Balance", DT_RIGHT | DT_VCENTER,
           FEATURE_RAISED);
  char total[40];
  std::snprintf(total, sizeof total, "%9.2f", a.dTotalBalance);
  Embossed(hps, RECTL{left + s[4] + 4, bb, left + s[5] - 2, bt}, total, DT_LEFT | DT_VCENTER,
           a.dTotalBalance >= 0 ? FEATURE_RAISED : FEATURE_SUNKEN);
}

void PaintRows(HPS hps, MAINWINDOWDATA* p, LONG s) {
  AccountsListState& a = p->AccountsList;
  const RECTL& rows = a.rAccount;
  const LONG left = rows.xLeft;
  UseFont(hps, kFontList, p->sfDisplayFontAccount);
  for (LONG i = 0; i < a.MaxLines; ++i) {
    const LONG yb = LONG((a.MaxLines - i - 1) * a.dHeight + rows.yBottom + 1);
    const LONG yt = i == 0 ? rows.yTop + 1 : LONG((a.MaxLines - i) * a.dHeight + rows.yBottom);
    const ULONG index = ULONG(s + i);
    if (index >= a.ulDisplayCount || a.pAccountDisp == nullptr) {
      RECTL r{left + 1, yb, rows.xRight, yt};
      WinFillRect(hps, &r, kWhite);
      continue;
    }
    const ACCOUNT& acc = *a.pAccountDisp[index];
    const bool sel = acc.bSelected == 1;
    char entries[16], balance[40];
    std::snprintf(entries, sizeof entries, "%d", int(acc.Entries));
    std::snprintf(balance, sizeof balance, "%6.2f", acc.Account_Balance);
    const struct {
      PCSZ text;
      ULONG align;
    } cells[6] = {{acc.Account_Holder, DT_LEFT}, {acc.Account_Name, DT_LEFT},
                  {acc.Account_Number, DT_LEFT}, {entries, DT_CENTER},
                  {balance, DT_RIGHT},          {TypeText(p->Session, acc.Account_Type), DT_LEFT}};
    for (int k = 0; k < 6; ++k) {
      RECTL cell{left + a.usSetPoints[k] + (k > 0 ? 1 : 0), yb, left + a.usSetPoints[k + 1], yt};
      WinFillRect(hps, &cell, sel ? kSelectionBlue : kWhite);
      RECTL text{cell.xLeft + (k > 0 ? 3 : 4), yb, cell.xRight - 2, yt};
      platform::gpi::DrawFittedText(hps, cells[k].text, text, sel ? kWhite : kBlack, 0,
                  cells[k].align | DT_VCENTER);
    }
  }
}

void PaintTabs(HPS hps, MAINWINDOWDATA* p) {
  AccountsListState& a = p->AccountsList;
  const SessionState& session = p->Session;
  const RECTL& window = a.rWindow;
  UseFont(hps, kFontTabs, p->sfDisplayFontAccountTabs);
  const LONG h = FontHeight(hps);
  a.lTabFontHeight = h;
  a.usTabSize = TabSize(hps, session);
  a.usVisibleTabs = VisibleTabs(a, session);
  if (session.pAccount_Types == nullptr) a.usVisibleTabs = 0;
  for (USHORT j = 0; j < a.usVisibleTabs; ++j) {
    const ULONG t = a.usTabStart + j;
    if (t > session.ulNumTypes) break;
    const bool sel = session.pAccount_Types[t].Selected == 1;
    RECTL r{window.xLeft + LONG(j) * a.usTabSize + 1, window.yBottom - h - 4 - (sel ? 1 : 0), 0,
            window.yBottom};
    r.xRight = r.xLeft + a.usTabSize - 1;
    RECTL fill = r;
    WinFillRect(hps, &fill, kPanelGreen);
    RECTL text = r;
    if (sel) {
      text.yBottom += 2;
      text.yTop += 2;
      text.xRight -= 3;
    } else {
      text.xLeft += 2;
      text.xRight -= 1;
    }
    Embossed(hps, text, session.pAccount_Types[t].Description, DT_CENTER | DT_VCENTER,
             sel ? FEATURE_RAISED : FEATURE_SUNKEN);
    const LONG l = sel ? kLightEdge : kDarkEdge, d = sel ? kDarkEdge : kLightEdge;
    Line(hps, r.xLeft, r.yTop, r.xLeft, r.yBottom, l);
    Line(hps, r.xLeft, r.yBottom, r.xRight, r.yBottom, d);
    Line(hps, r.xRight, r.yBottom, r.xRight, r.yTop, d);
    Line(hps, r.xRight, r.yTop, r.xLeft, r.yTop, sel ? kPanelGreen : kDarkEdge);
  }
  a.rTab =
      RECTL{window.xLeft + 1, window.yBottom - h - 5,
            window.xLeft + 1 + LONG(a.usTabSize) * LONG(session.ulNumTypes + 1), window.yBottom};
}

void Paint(HWND hwnd, MAINWINDOWDATA* p, HPS hps, const RECTL&) {
  AccountsListState& a = p->AccountsList;
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  a.ulTextRegColor = 0;
  const RECTL& window = a.rWindow;

  // Panel edge and border band.
  Edges(hps, window, kLightEdge, kDarkEdge);
  const RECTL in1 = InflatedRect(window, -1, -1), in25 = InflatedRect(window, -25, -25);
  RECTL strips[4] = {{in1.xLeft, in1.yBottom, in25.xLeft, in1.yTop},
                     {in25.xRight, in1.yBottom, in1.xRight, in1.yTop},
                     {in25.xLeft, in1.yBottom, in25.xRight, in25.yBottom},
                     {in25.xLeft, in25.yTop, in25.xRight, in1.yTop}};
  for (RECTL& r : strips) WinFillRect(hps, &r, kPanelGreen);

  // Rings around the scroll bar.
  if (a.hwndScroll != NULLHANDLE && !a.bOnTheMove) {
    const RECTL bar{a.rScroll.xLeft, a.rScroll.yBottom, a.rScroll.xLeft + a.rScroll.xRight - 1,
                    a.rScroll.yBottom + a.rScroll.yTop - 1};
    for (LONG r = 0; r < 3; ++r)
      Edges(hps, InflatedRect(bar, r + 1, r + 1), (22 * r << 16) | ((125 + 22 * r) << 8) | 22 * r,
            ((66 + 32 * r) << 16) | ((191 + 32 * r) << 8) | (66 + 32 * r));
  }

  // Column boundaries and row metrics.
  Edges(hps, InflatedRect(window, -25, -25), kDarkEdge, kLightEdge);
  Edges(hps, InflatedRect(window, -26, -26), kGrey, kGrey);
  a.rAccount = AccountsListArea(window);
  const RECTL& rows = a.rAccount;
  RegisterFonts(hps, p);
  PlaceColumns(hps, p, in25.xRight - in25.xLeft, rows.xRight - rows.xLeft);
  UseFont(hps, kFontList, p->sfDisplayFontAccount);
  a.lListFontHeight = FontHeight(hps);
  LayOutAccountsList(a, a.lListFontHeight);

  const LONG s = ScrollPos(a);
  a.usAccountSelected = 0;
  if (a.bAccountSelected && a.ulListNum >= ULONG(s) && a.ulListNum < ULONG(s) + a.MaxLines)
    a.usAccountSelected = USHORT(a.ulListNum - s + 1);

  PaintRows(hps, p, s);
  for (LONG k = 0; k < a.MaxLines; ++k) {
    const LONG y = LONG(k * a.dHeight + rows.yBottom);
    Line(hps, rows.xLeft + 1, y, rows.xRight - 1, y, kRowRule);
  }
  for (int k = 1; k <= 5; ++k)
    Line(hps, rows.xLeft + a.usSetPoints[k], rows.yBottom + 1, rows.xLeft + a.usSetPoints[k],
         rows.yTop - 1, kColumnRule);

  PaintHeadings(hps, p);
  PaintTabs(hps, p);

  // The shadow only on full updates, and not while the panel slides over its old place.
  if (!a.usNeedsUpdate && !a.bOnTheMove) PaintShadow(hwnd, hps, a);
  a.usNeedsUpdate = 0;

  if (a.bLineValid) {
    GpiSetLineType(hps, LINETYPE_ALTERNATE);
    Line(hps, a.usLinePos, rows.yBottom + 1, a.usLinePos, rows.yTop - 2, kBlack);
    GpiSetLineType(hps, LINETYPE_SOLID);
  }
  ReleaseFonts(hps);
}

VIEW_BACKGROUND Background(const MAINWINDOWDATA* p, RECTL* prclStrip) {
  const AccountsListState& a = p->AccountsList;
  // A click repaints part of the list over what is already there.
  if (a.usNeedsUpdate) return BACKGROUND_NONE;
  if (a.bOnTheMove) {
    // Only the boards under the strip the sliding panel has left.
    *prclStrip = RECTL{a.rWindowMove.xLeft, a.rWindow.yTop, a.rWindowMove.xRight,
                       a.rWindowMove.yTop};
    return BACKGROUND_STRIP;
  }
  return BACKGROUND_ALL;
}

// ---- sizing ----------------------------------------------------------------------------------

void Size(HWND, MAINWINDOWDATA* p, LONG, LONG) {
  AccountsListState& a = p->AccountsList;
  PlaceScrollBar(a);
  if (p->usScreen != SCREEN_ACCOUNTS) return;
  MeasureFonts(p);
  SetScrollRange(a);
  if (a.ulScrollPos != 0 && a.hwndScroll != NULLHANDLE)
    WinSendMsg(a.hwndScroll, SBM_SETPOS, MPFROMLONG(LONG(a.ulScrollPos)), MPVOID);
}

void ShowChildren(MAINWINDOWDATA* p, BOOL fShow) {
  if (p->AccountsList.hwndScroll != NULLHANDLE) WinShowWindow(p->AccountsList.hwndScroll, fShow);
}

// ---- clicks ----------------------------------------------------------------------------------

void ClickTab(HWND hwnd, AccountsListState& a, SessionState& session, POINTL pt) {
  const RECTL& window = a.rWindow;
  if (pt.y < window.yBottom - a.lListFontHeight - 6 || pt.y > window.yBottom - 2) return;
  if (pt.x <= window.xLeft ||
      pt.x > window.xLeft + LONG(a.usTabSize) * LONG(session.ulNumTypes + 1))
    return;
  if (session.pAccount_Types == nullptr || a.usTabSize == 0) return;
  const ULONG t = ULONG((pt.x - window.xLeft) / a.usTabSize) + a.usTabStart;
  if (t > session.ulNumTypes || session.pAccount_Types[t].Selected == 1) return;
  for (ULONG i = 0; i <= session.ulNumTypes; ++i) session.pAccount_Types[i].Selected = 0;
  session.pAccount_Types[t].Selected = 1;
  a.usTabSelected = USHORT(t);
  WinInvalidateRect(hwnd, &a.rTab, FALSE);
  WinInvalidateRect(hwnd, &a.rWindow, FALSE);
  if (a.hwndScroll != NULLHANDLE) WinInvalidateRect(a.hwndScroll, nullptr, FALSE);
  a.bAccountSelected = FALSE;
  for (ULONG i = 0; i < session.ulNumAcct; ++i) session.pAccount[i].bSelected = 0;
  FilterAccounts(&session, &a, t);
  SetScrollRange(a);
}

void ClickRow(HWND hwnd, AccountsListState& a, SessionState& session, POINTL pt) {
  const LONG i = AccountsRowAt(a, pt);
  if (i < 0) return;
  const LONG s = ScrollPos(a);
  const ULONG index = ULONG(s + i);
  if (index >= a.ulDisplayCount) return;
  if (a.usAccountSelected != 0) {
    RECTL old = AccountsRowRect(a, a.usAccountSelected - 1);
    WinInvalidateRect(hwnd, &old, FALSE);
  }
  a.bButton1Click = TRUE;
  a.usAccountSelected = USHORT(i + 1);
  for (ULONG n = 0; n < session.ulNumAcct; ++n) session.pAccount[n].bSelected = 0;
  a.pAccountDisp[index]->bSelected = 1;
  a.ulListNum = index;
  session.ulRecord_Num = a.pAccountDisp[index]->Record_Number;
  a.bAccountSelected = TRUE;
  RECTL row = AccountsRowRect(a, i);
  WinInvalidateRect(hwnd, &row, FALSE);
}

void Click(HWND hwnd, AccountsListState& a, SessionState& session, POINTL pt) {
  if (a.bOnTheMove) return;
  a.usNeedsUpdate = 1;
  const RECTL& window = a.rWindow;
  ClickTab(hwnd, a, session, pt);
  ClickRow(hwnd, a, session, pt);
  if (pt.x >= window.xRight - 20 && pt.x <= window.xRight && pt.y >= window.yTop - 25 &&
      pt.y <= window.yTop)
    WinPostMsg(hwndFrame, WM_COMMAND, MPFROMSHORT(IDC_CLOSE_ACCOUNTS), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
  if (AccountsArrowHit(window, a.lArrowWidth, 1, pt)) {
    ++a.usTabStart;
    WinInvalidateRect(hwnd, &a.rTab, TRUE);
  }
  if (AccountsArrowHit(window, a.lArrowWidth, 0, pt) && a.usTabStart != 0) {
    --a.usTabStart;
    WinInvalidateRect(hwnd, &a.rTab, FALSE);
  }
  // A click that repaints nothing leaves the next paint a full one.
  RECTL pending{};
  if (!WinQueryUpdateRect(hwnd, &pending)) a.usNeedsUpdate = 0;
}

// ---- column dragging -------------------------------------------------------------------------

// Boundaries are drawn at the list area's left edge plus their offset; the press is taken
// within 2 pels of that line, and the line stays where it is let go.
void StartDrag(HWND hwnd, AccountsListState& a, POINTL pt) {
  const RECTL inner = InflatedRect(a.rWindow, -25, -25);
  if (!WinPtInRect(hab, &inner, &pt)) return;
  for (USHORT k = 1; k <= 5; ++k) {
    const LONG x = a.rAccount.xLeft + a.usSetPoints[k];
    if (pt.x >= x - 2 && pt.x <= x + 2) {
      a.bLineValid = TRUE;
      a.pLine = k;
      a.usLinePos = USHORT(x);
      a.usOldLinePos = USHORT(x);
      a.bSliderUpdate = TRUE;
      WinInvalidateRect(hwnd, &a.rWindow, FALSE);
      return;
    }
  }
}

void Drag(HWND hwnd, AccountsListState& a, POINTL pt) {
  const LONG base = a.rAccount.xLeft;
  // A boundary stops 10 pels from its neighbours, and where the column on either side would
  // no longer hold its texts.
  const LONG left = base + a.usSetPoints[a.pLine - 1] +
                    std::max<LONG>(10, a.lColumnNeed[a.pLine - 1] - 1);
  const LONG right = base + a.usSetPoints[a.pLine + 1] -
                     std::max<LONG>(10, a.lColumnNeed[a.pLine] - 1);
  if (pt.x > left && pt.x < right && pt.x != a.usLinePos) {
    a.usOldLinePos = a.usLinePos;
    a.usLinePos = USHORT(pt.x);
    a.bSliderUpdate = TRUE;
    WinInvalidateRect(hwnd, &a.rWindow, FALSE);
  }
}

void EndDrag(HWND hwnd, AccountsListState& a) {
  const RECTL inner = InflatedRect(a.rWindow, -25, -25);
  const LONG width = inner.xRight - inner.xLeft;
  if (width > 0)
    a.dSetPointsRatio[a.pLine] = double(LONG(a.usLinePos) - a.rAccount.xLeft) / width;
  a.bLineValid = FALSE;
  a.bSliderUpdate = TRUE;
  WinInvalidateRect(hwnd, &a.rWindow, FALSE);
}

// ---- the slide -------------------------------------------------------------------------------

// At the end of the slide the register opens.
void SlideStep(HWND hwnd, MAINWINDOWDATA* p) {
  AccountsListState& a = p->AccountsList;
  if (!AccountsSlideStep(hwnd, a)) return;
  a.ulScrollPos = ULONG(ScrollPos(a));
  ShowView(hwnd, p, SCREEN_REGISTER);
  WinInvalidateRect(hwnd, nullptr, TRUE);
}

// ---- hooks -----------------------------------------------------------------------------------

void Mouse(HWND hwnd, MAINWINDOWDATA* p, ULONG msg, POINTL pt) {
  AccountsListState& a = p->AccountsList;
  const RECTL close = CloseBoxRect(a.rWindow, a.InflateY);
  switch (msg) {
    case WM_BUTTON1DOWN:
      if (a.bOnTheMove) return;
      PressElement(hwnd, &a.usXval, 2, close, pt);
      StartDrag(hwnd, a, pt);
      break;
    case WM_BUTTON1UP:
      ReleaseElement(hwnd, &a.usXval, 1, close);
      if (a.bLineValid) EndDrag(hwnd, a);
      break;
    case WM_MOUSEMOVE:
      if (a.bLineValid) Drag(hwnd, a, pt);
      break;
    case WM_BUTTON1CLICK:
      Click(hwnd, a, p->Session, pt);
      break;
    case WM_BUTTON1DBLCLK:
      StartAccountsSlide(hwnd, a, pt);
      break;
    default:
      break;
  }
}

BOOL Scrolled(MAINWINDOWDATA* p, RECTL* prclArea) {
  AccountsListState& a = p->AccountsList;
  a.bSliderUpdate = TRUE;
  *prclArea = InflatedRect(a.rWindow, a.InflateX, a.InflateY);
  return TRUE;
}

ULONG Choose(ULONG menu, ULONG item, ULONG* pulDefault) {
  *pulDefault = item;
  return menu;
}

ULONG PopupChoice(MAINWINDOWDATA* p, POINTL pt, ULONG* pulDefault) {
  const AccountsListState& a = p->AccountsList;
  if (WinPtInRect(hab, &a.rAccount, &pt))
    return a.bAccountSelected ? Choose(IDM_POPUP_ACCOUNT_SELECTED, IDC_EDIT_ACCOUNT, pulDefault)
                              : Choose(IDM_POPUP_ACCOUNT_NONE, IDC_NEW_ACCOUNT, pulDefault);
  const RECTL heading{a.rWindow.xLeft, a.rWindow.yTop + a.InflateY, a.rWindow.xRight,
                      a.rWindow.yTop};
  if (WinPtInRect(hab, &heading, &pt)) return Choose(IDM_POPUP_ACCOUNT_HEADING, IDC_HEADING_FONT, pulDefault);
  RECTL tabs = a.rTab;
  tabs.xRight = a.rWindow.xLeft + 1 + LONG(a.usTabSize) * LONG(p->Session.ulNumTypes + 1);
  if (WinPtInRect(hab, &tabs, &pt)) return Choose(IDM_POPUP_ACCOUNT_TABS, IDC_TABS_FONT, pulDefault);
  return 0;
}

// The accounts, their types and the display list go.
void Release(MAINWINDOWDATA* p) { FreeAccounts(&p->Session, &p->AccountsList); }

// Command 407 in SCREEN_ACCOUNTS: the list goes and the background alone is shown.
void CloseAccountsList(HWND hwnd, MAINWINDOWDATA* p) {
  AccountsListState& a = p->AccountsList;
  StopTimers(hwnd, a);
  Release(p);
  if (a.hwndScroll != NULLHANDLE) WinDestroyWindow(a.hwndScroll);
  std::memset(&a, 0, sizeof a);
  ShowView(hwnd, p, SCREEN_NONE);
  WinInvalidateRect(hwndFrame, nullptr, TRUE);
  p->Session.bAccountOpened = FALSE;
}

BOOL Command(HWND hwnd, MAINWINDOWDATA* p, USHORT id) {
  switch (id) {
    case IDC_FONT:
      ListFontCommand(hwnd, p, &p->fatDisplayFontAccount, &p->sfDisplayFontAccount,
                      p->AccountsList.rWindow);
      return TRUE;
    case IDC_CLOSE_ACCOUNTS:
      CloseAccountsList(hwnd, p);
      return TRUE;
    case IDC_NEW_ACCOUNT:
      OpenWizard(hwnd, p);
      return TRUE;
    case IDC_EDIT_ACCOUNT:
      OpenAccountEdit(hwnd, p);
      return TRUE;
    case IDC_RELOAD_ACCOUNTS:
      ReloadAfterAccountEdit(hwnd, p);
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL Message(HWND hwnd, MAINWINDOWDATA* p, ULONG msg, MPARAM mp1, MPARAM, MRESULT* pmr) {
  switch (msg) {
    case WM_SLIDE_OPEN_STEP:
      SlideStep(hwnd, p);
      *pmr = 0;
      return TRUE;
    case WM_SLIDE_CLOSE_STEP:
      AccountsSlideBackStep(hwnd, p->AccountsList);
      *pmr = 0;
      return TRUE;
    case WM_TIMER:
      if (SHORT1FROMMP(mp1) == TID_ACCOUNTS_SLIDE) {
        SlideStep(hwnd, p);
      } else if (SHORT1FROMMP(mp1) == TID_ACCOUNTS_SHADOW) {
        GrowShadow(hwnd, p);
      } else {
        return FALSE;
      }
      *pmr = 0;
      return TRUE;
    default:
      return FALSE;
  }
}

// Another view takes the client: the panel's timers stop (a growing shadow is drawn whole the
// next time the list shows). A slide under way ends where it started, with the scroll bar it
// hid, so the list the user comes back to takes clicks again (a view that covers the list
// hides the scroll bar itself).
void Leave(HWND hwnd, MAINWINDOWDATA* p) {
  AccountsListState& a = p->AccountsList;
  StopTimers(hwnd, a);
  if (!a.bOnTheMove) return;
  a.bOnTheMove = FALSE;
  a.bButton1Click = FALSE;
  a.rWindow = a.rWindowMove;
  a.rAccount = AccountsListArea(a.rWindow);
  if (a.hwndScroll != NULLHANDLE) WinShowWindow(a.hwndScroll, TRUE);
}

// Reload with the tab filter; a failure leaves the list empty and says why.
void ReloadForTab(MAINWINDOWDATA* p) {
  AccountsListState& a = p->AccountsList;
  LONG rc = 0;
  const ACCOUNT_LOAD r = LoadAccounts(&p->Session, &a, SelectedTab(&p->Session), &rc);
  if (r != ACCLOAD_OK) ReportLoadFailure(r, rc);
  FindSelectionAgain(&p->Session, &a, FALSE);
}

// The register's entries and its scroll bar go.
void DropRegister(MAINWINDOWDATA* p) {
  RegisterState& r = p->Register;
  DosFreeMem(r.pEntries);
  r.pEntries = nullptr;
  r.usNumRec = 0;
  if (r.hwndScroll != NULLHANDLE) WinDestroyWindow(r.hwndScroll);
  r.hwndScroll = NULLHANDLE;
}

// Back to SCREEN_ACCOUNTS from another view with the shadow growing once.
void BackToList(HWND hwnd, MAINWINDOWDATA* p) {
  AccountsListState& a = p->AccountsList;
  ShowView(hwnd, p, SCREEN_ACCOUNTS);
  a.usAnimate = 1;
  a.usXval = 1;
  a.bShadowGrowing = FALSE;
  a.usNeedsUpdate = 0;
  if (a.hwndScroll != NULLHANDLE) WinShowWindow(a.hwndScroll, TRUE);
}

}  // namespace

void OpenAccountsList(HWND hwnd, MAINWINDOWDATA* p) {
  if (p->Session.bAccountOpened) return;
  if (lDBConnected != 0) {
    DatabaseBox("Database failed to open", "Database Error");
    return;
  }
  AccountsListState& a = p->AccountsList;
  RECTL client{};
  WinQueryWindowRect(hwnd, &client);
  const LONG cx = client.xRight - client.xLeft, cy = client.yTop - client.yBottom;
  a.rWindow = RECTL{SHORT(LONG(0.05 * cx)), SHORT(LONG(0.2 * cy)), SHORT(LONG(0.95 * cx)),
                    SHORT(LONG(0.9 * cy))};
  InitialValues(a);
  a.lcxBorder = WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
  a.lcyBorder = WinQuerySysValue(HWND_DESKTOP, SV_CYHSCROLL);
  PlaceScrollBar(a);

  LONG rc = 0;
  const ACCOUNT_LOAD r = LoadAccounts(&p->Session, &a, 0, &rc);
  // A connection lost on the way is named once: the types are not asked of a server that is
  // away (the next opening reads both).
  if (r == ACCLOAD_OK || !StoreConnectionLost()) LoadTypes(p->Session);
  if (r == ACCLOAD_COUNT) {
    // Nothing opens; the command can be tried again.
    ReportLoadFailure(r, rc);
    FreeAccounts(&p->Session, &a);
    std::memset(&a, 0, sizeof a);
    return;
  }
  if (r != ACCLOAD_OK) ReportLoadFailure(r, rc);

  a.hwndScroll = WinCreateWindow(hwnd, WC_SCROLLBAR, "", SBS_VERT | WS_VISIBLE, a.rScroll.xLeft,
                                 a.rScroll.yBottom, a.rScroll.xRight,
                                 std::max<LONG>(a.rScroll.yTop, 0), hwnd, HWND_TOP,
                                 ID_SCROLL_ACCOUNTS, nullptr, nullptr);
  ShowView(hwnd, p, SCREEN_ACCOUNTS);
  a.usAnimate = 1;
  MeasureFonts(p);
  SetScrollRange(a);
  p->Session.bAccountOpened = TRUE;
  WinInvalidateRect(hwndFrame, nullptr, TRUE);
}

void CloseRegister(HWND hwnd, MAINWINDOWDATA* p) {
  AccountsListState& a = p->AccountsList;
  a.ulMSCount = platform::clock::MillisecondCounter();
  DosFreeMem(p->Register.pEntries);
  p->Register.pEntries = nullptr;
  p->Register.usNumRec = 0;
  BackToList(hwnd, p);
  DropRegister(p);
  WinPostMsg(hwnd, WM_SLIDE_CLOSE_STEP, MPVOID, MPVOID);
  ReloadForTab(p);
  WinInvalidateRect(hwndFrame, nullptr, TRUE);
  WinPostMsg(hwnd, WM_SIZE, MPVOID, MPVOID);
}

void ReloadAfterAccountEdit(HWND hwnd, MAINWINDOWDATA* p) {
  p->AccountsList.ulMSCount = platform::clock::MillisecondCounter();
  BackToList(hwnd, p);
  ReloadForTab(p);
  WinInvalidateRect(hwndFrame, nullptr, TRUE);
  WinPostMsg(hwnd, WM_SIZE, MPVOID, MPVOID);
}

void ReturnToAccountsList(HWND hwnd, MAINWINDOWDATA* p, BOOL fReload) {
  BackToList(hwnd, p);
  if (fReload) ReloadForTab(p);
  WinInvalidateRect(hwndFrame, nullptr, TRUE);
  WinPostMsg(hwnd, WM_SIZE, MPVOID, MPVOID);
}

void ShowRebuiltAccountsList(HWND hwnd, MAINWINDOWDATA* p) {
  UnRegisterWindow();
  // A register (and the entry form over it) has no teardown of its own there: it goes as its
  // close command takes it, so that no scroll bar of it stays behind.
  if (p->usScreen == SCREEN_ADDENTRY || p->usScreen == SCREEN_EDITENTRY) CloseEntryForm(hwnd, p);
  if (p->usScreen == SCREEN_REGISTER) DropRegister(p);
  AccountsListState& a = p->AccountsList;
  ShowView(hwnd, p, SCREEN_ACCOUNTS, SHOW_AS_PREPARED);
  a.usNeedsUpdate = 0;
  if (a.hwndScroll != NULLHANDLE) WinShowWindow(a.hwndScroll, TRUE);
  WinInvalidateRect(hwndFrame, nullptr, TRUE);
  // The panel goes back to its place (the slide that opened the register left it below the
  // client).
  WinPostMsg(hwnd, WM_SIZE, MPVOID, MPVOID);
}

const VIEW AccountsView = {
    .pszName = "SCREEN_ACCOUNTS",
    .Leave = Leave,
    .Release = Release,
    .ShowChildren = ShowChildren,
    .Size = Size,
    .Background = Background,
    .Paint = Paint,
    .Command = Command,
    .Mouse = Mouse,
    .Scrolled = Scrolled,
    .PopupChoice = PopupChoice,
    .Message = Message,
};

}  // namespace finance
