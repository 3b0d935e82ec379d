#include "registerview.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "accountsview.h"
#include "columnfit.h"
#include "commandids.h"
#include "dosmemory.h"
#include "dosprocess.h"
#include "editentryview.h"
#include "entryformview.h"
#include "featuretext.h"
#include "fontcommands.h"
#include "globals.h"
#include "imageviewer.h"
#include "paint.h"
#include "pmctl.h"
#include "pmdlg.h"
#include "pressfeedback.h"
#include "registerlayout.h"
#include "registerparts.h"
#include "resources.h"
#include "store.h"
#include "storewords.h"
#include "texthelpers.h"
#include "windraw.h"

namespace finance {

namespace {

constexpr ULONG kMargin = 0xDCDC80;
constexpr ULONG kLight = 0xFFFF80;
constexpr ULONG kDark = 0x78781C;
constexpr ULONG kRule = 0x666E50;
constexpr ULONG kLightLine = 0xFBFBE3;

USHORT AccountType(const MAINWINDOWDATA* p) {
  const ACCOUNT* a = OpenAccount(&p->AccountsList);
  return a != nullptr ? a->Account_Type : 0;
}

// Left and top edges in light, right and bottom edges in dark (r right and top exclusive).
void Edges(HPS hps, const RECTL& r, ULONG light, ULONG dark) {
  finance::Edges(hps, r.xLeft, r.yBottom, r.xRight - 1, r.yTop - 1, LONG(light), LONG(dark));
}

void CreateFonts(HPS hps, MAINWINDOWDATA* p) {
  FATTRS* fonts[5] = {&p->fatDisplayFontAccount, &p->fatDisplayFontAccountTabs,
                      &p->fatDisplayFontRegister, &p->fatHeadingTextAccount,
                      &p->fatHeadingTextRegister};
  // Logical fonts 1 to 5: accounts text, register text, accounts heading, register heading,
  // accounts tabs.
  GpiCreateLogFont(hps, nullptr, 1, fonts[0]);
  GpiCreateLogFont(hps, nullptr, 2, fonts[2]);
  GpiCreateLogFont(hps, nullptr, 3, fonts[3]);
  GpiCreateLogFont(hps, nullptr, 4, fonts[4]);
  GpiCreateLogFont(hps, nullptr, 5, fonts[1]);
}

void ReleaseFonts(HPS hps) {
  GpiSetCharSet(hps, LCID_DEFAULT);
  GpiDeleteSetId(hps, LCID_ALL);
}

// A font of the register selected in the client's own space for measuring. The space is
// shared: only the font made here goes again, and the font and box it had come back.
class ProbeFont {
 public:
  ProbeFont(HPS hps, const FATTRS& fat, const SIZEF& box) : hps_(hps) {
    oldSet_ = GpiQueryCharSet(hps);
    GpiQueryCharBox(hps, &oldBox_);
    FATTRS f = fat;
    GpiCreateLogFont(hps, nullptr, kProbe, &f);
    GpiSetCharSet(hps, kProbe);
    SIZEF b = box;
    GpiSetCharBox(hps, &b);
  }
  ~ProbeFont() {
    GpiSetCharSet(hps_, oldSet_ == kProbe ? LCID_DEFAULT : oldSet_);
    GpiSetCharBox(hps_, &oldBox_);
    GpiDeleteSetId(hps_, kProbe);
  }
  ProbeFont(const ProbeFont&) = delete;
  ProbeFont& operator=(const ProbeFont&) = delete;

 private:
  static constexpr LONG kProbe = 254;
  HPS hps_;
  LONG oldSet_ = LCID_DEFAULT;
  SIZEF oldBox_{};
};

// The height of a drawn line: that of the taller of the register heading font and the font
// chosen for the register's text, so a larger text font gets taller lines.
LONG LineHeight(HPS hps, MAINWINDOWDATA* p) {
  LONG height = 0;
  for (const auto& [fat, box] : {std::pair{&p->fatHeadingTextRegister, &p->sfHeadingTextRegister},
                                 std::pair{&p->fatDisplayFontRegister, &p->sfDisplayFontRegister}}) {
    FONTMETRICS fm{};
    ProbeFont font(hps, *fat, *box);
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    height = std::max(height, fm.lMaxBaselineExt);
  }
  return height;
}

// Width in pels of `text` in the font selected in `hps`, with the pel the embossing adds on
// each side.
LONG TextWidth(HPS hps, const char* text) {
  const LONG w = text != nullptr ? platform::gpi::TextWidth(hps, text) : 0;
  return w > 0 ? w + 2 : 0;
}

// The columns of the register: date, check number, payee, money out, money in, cleared,
// balance. What each cell and heading takes besides its text (the pels between the column's
// boundaries and the text's rectangle, the embossing's two pels included).
constexpr LONG kCellMargin[7] = {3 + 2, 8 + 2, 9 + 2, 10 + 2, 10 + 2, 7 + 2, 7 + 2};
constexpr LONG kHeadMargin[7] = {5 + 2, 7 + 2, 7 + 2, 5 + 2, 5 + 2, 5 + 2, 2 + 2};

void Headings(USHORT type, char out[16], char in[16], const char* texts[7]) {
  GetCreditHeading(type, out);
  GetDebitHeading(type, in);
  const char* h[7] = {"Date", "Num", PayeeHeading(type), out, in, "Clr", "Balance"};
  for (int i = 0; i < 7; ++i) texts[i] = h[i];
}

// What the register's columns need: the widest date, check number, amount in each money
// column, cleared mark and balance of the whole register in the register font (so scrolling
// never changes the layout), and each heading in the heading font.
void MeasureColumns(MAINWINDOWDATA* p) {
  RegisterState& r = p->Register;
  const ACCOUNT* account = OpenAccount(&p->AccountsList);
  char out[16], in[16];
  const char* heads[7];
  Headings(account != nullptr ? account->Account_Type : 0, out, in, heads);
  LONG head[7] = {};
  {
    ProbeFont font(p->hps, p->fatHeadingTextRegister, p->sfHeadingTextRegister);
    for (int i = 0; i < 7; ++i) head[i] = platform::gpi::TextWidth(p->hps, heads[i]);
  }
  ProbeFont font(p->hps, p->fatDisplayFontRegister, p->sfDisplayFontRegister);
  WidestText date(p->hps), num(p->hps), paid(p->hps), got(p->hps), clr(p->hps), bal(p->hps);
  // An amount's text is no narrower than that of any smaller amount: only the largest sum
  // out and in and the highest and lowest balance are formatted.
  double most[4] = {-1, -1, 0, 0};  // paid, got, highest balance, lowest balance
  bool any[2] = {false, false};
  for (ULONG i = 0; i < r.usNumRec && r.pEntries != nullptr; ++i) {
    const ACC_INFO& e = r.pEntries[i];
    date.Add(e.Acc_Date);
    num.Add(e.Chk_Num);
    clr.Add(e.Cleared);
    const int k = e.Amount < 0 ? 0 : 1;
    any[k] = true;
    most[k] = std::max(most[k], e.Amount < 0 ? -e.Amount : double(e.Amount));
    most[2] = i == 0 ? e.Balance : std::max(most[2], double(e.Balance));
    most[3] = i == 0 ? e.Balance : std::min(most[3], double(e.Balance));
  }
  char money[48];
  for (int k = 0; k < 2; ++k)
    if (any[k]) {
      std::snprintf(money, sizeof money, "%6.2f", most[k]);
      (k == 0 ? paid : got).Add(money);
    }
  if (r.usNumRec != 0 && r.pEntries != nullptr)
    for (int k = 2; k < 4; ++k) {
      std::snprintf(money, sizeof money, "%6.2f", most[k]);
      bal.Add(money);
    }
  const LONG cells[7] = {date.Width(), num.Width(), 0,           paid.Width(),
                         got.Width(),  clr.Width(), bal.Width()};
  for (int i = 0; i < 7; ++i) {
    r.lColumnNeed[i] = cells[i] > 0 ? cells[i] + kCellMargin[i] : 0;
    r.lHeadingNeed[i] = head[i] + kHeadMargin[i];
  }
  // The payee, memo and category end in "..." where they are cut: their column keeps room
  // for one character and the dots.
  r.lColumnNeed[2] = platform::gpi::TextWidth(p->hps, "M...") + kCellMargin[2];
}

ULONG ScrollPos(const RegisterState& r) {
  if (r.hwndScroll == NULLHANDLE) return 0;
  const LONG pos = LONG(LONGFROMMR(WinSendMsg(r.hwndScroll, SBM_QUERYPOS, MPVOID, MPVOID)));
  return pos < 0 ? 0 : ULONG(pos);
}

void SetScrollRange(RegisterState& r, ULONG pos) {
  if (r.hwndScroll == NULLHANDLE) return;
  const ULONG half = r.MaxLines / 2;
  const LONG last = r.usNumRec > half ? LONG(r.usNumRec - half) : 0;
  WinSendMsg(r.hwndScroll, SBM_SETSCROLLBAR, MPFROMLONG(LONG(pos)), MPFROM2LONG(0, last));
  WinSendMsg(r.hwndScroll, SBM_SETTHUMBSIZE,
             MPFROM2LONG(LONG(RegisterEntriesShown(r)), LONG(r.usNumRec)), MPVOID);
}

// ---- entering and sizing ---------------------------------------------------------------------

void Enter(HWND hwnd, MAINWINDOWDATA* p) {
  RegisterState& r = p->Register;
  if (r.hwndScroll != NULLHANDLE) WinDestroyWindow(r.hwndScroll);
  r.hwndScroll = NULLHANDLE;
  r.usXval = 1;
  r.ulTextRegColor = 0xFF800C;
  r.ulTextMinusColor = 0xFF0000;
  r.InflateX = -25;
  r.InflateY = -25;
  r.lcxBorder = WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
  r.lcyBorder = WinQuerySysValue(HWND_DESKTOP, SV_CYHSCROLL);
  r.usSlideRings = 3;
  r.usNumPositions = 7;
  r.bLineValid = FALSE;
  r.bSliderUpdate = FALSE;
  r.bRegisterUpdate = FALSE;
  r.bSelValid = FALSE;
  r.usSliderPos = 0;
  r.usSaveSel = r.usCancelSel = 0;

  RECTL client{};
  WinQueryWindowRect(hwnd, &client);
  const LONG cx = client.xRight - client.xLeft, cy = client.yTop - client.yBottom;
  r.rWindow = RegisterRect(cx, cy);
  OpenRegisterColumns(r);
  r.rScroll = RegisterScrollBar(r);
  r.hwndScroll = WinCreateWindow(hwnd, WC_SCROLLBAR, "", SBS_VERT | WS_VISIBLE, r.rScroll.xLeft,
                                 r.rScroll.yBottom, r.rScroll.xRight, r.rScroll.yTop, hwnd,
                                 HWND_TOP, ID_SCROLL_REGISTER, nullptr, nullptr);

  LoadRegister(&p->Register, OpenAccount(&p->AccountsList), TRUE);
  MeasureColumns(p);
  LayOutRegister(r, cx, cy, LineHeight(p->hps, p));
  SetScrollRange(r, 0);
  WinInvalidateRect(hwnd, &r.rWindow, FALSE);
}

void Size(HWND hwnd, MAINWINDOWDATA* p, LONG cx, LONG cy) { LayoutRegister(hwnd, p, cx, cy); }

void ShowChildren(MAINWINDOWDATA* p, BOOL fShow) {
  if (p->Register.hwndScroll != NULLHANDLE) WinShowWindow(p->Register.hwndScroll, fShow);
}

// ---- painting --------------------------------------------------------------------------------

void Text(HPS hps, RECTL rcl, const char* text, ULONG flags, SHORT style, ULONG base, ULONG adjust,
          ULONG color) {
  if (rcl.xRight <= rcl.xLeft || rcl.yTop <= rcl.yBottom) return;
  DrawFeatureText1(rcl, text, &hps, flags, style, 0, base, adjust, color);
}

// A right-aligned amount wider than its cell takes the room it needs from the cell on its
// left, down to `limit`, so no digit is cut off: 1000.00 must never read as 000.00.
RECTL RoomForAmount(HPS hps, RECTL cell, const char* text, LONG limit) {
  const LONG need = TextWidth(hps, text);
  if (need > cell.xRight - cell.xLeft) cell.xLeft = std::max(limit, cell.xRight - need);
  return cell;
}

void PlainText(HPS hps, const RegisterState& r, RECTL rcl, const char* text, ULONG flags) {
  Text(hps, rcl, text, flags, FEATURE_RAISED, r.ulTextRegColor, 120, r.ulTextRegColor);
}

void MoneyText(HPS hps, const RegisterState& r, RECTL rcl, double value) {
  char text[48];
  std::snprintf(text, sizeof text, "%6.2f", value);
  if (value < 0)
    Text(hps, rcl, text, 0x0640, FEATURE_SUNKEN, kLightLine, 80, r.ulTextMinusColor);
  else
    PlainText(hps, r, rcl, text, 0x0640);
}

// Where the cells of one visible entry lie: column edges and its two line bands.
struct EntryCells {
  const RegisterState& r;
  LONG left;
  RegisterBand up, low;
  LONG b(int i) const { return left + LONG(r.usPositions[i]); }
  // Cells of the upper line stop below the rule of the entry above.
  RECTL upper(LONG from, LONG to) const { return RECTL{from, up.bottom, to, up.top - 1}; }
  RECTL lower(LONG from, LONG to) const { return RECTL{from, low.bottom + 1, to, low.top - 1}; }
  // The middle of the payee column.
  LONG mid() const { return b(2) + (LONG(r.usPositions[3]) - LONG(r.usPositions[2])) / 2; }
};

RECTL Narrowed(RECTL c, LONG n) { return RECTL{c.xLeft + n, c.yBottom, c.xRight - n, c.yTop}; }

// The money-out or money-in amount of an entry's upper line.
void PaintEntryAmount(HPS hps, const EntryCells& k, const ACC_INFO& e, ULONG light, bool refill) {
  const RECTL out = k.upper(k.b(3) + 1, k.b(4) - 5), in_ = k.upper(k.b(4) + 1, k.b(5) - 5);
  if (refill) {
    Fill(hps, out, light);
    Fill(hps, in_, light);
  }
  // The money-out amount may spread into the right half of the payee cell, the money-in
  // amount into the empty money-out cell; the room taken is filled across the rule first.
  const LONG m = k.mid();
  char money[48];
  const bool paid = e.Amount < 0;
  std::snprintf(money, sizeof money, "%6.2f", paid ? -e.Amount : double(e.Amount));
  const RECTL own = paid ? out : in_;
  const RECTL cell = RoomForAmount(hps, Narrowed(own, 2), money, paid ? m + 2 : k.b(3) + 4);
  if (cell.xLeft < own.xLeft + 2)
    Fill(hps, RECTL{cell.xLeft - 3, own.yBottom, own.xLeft, own.yTop}, light);
  if (paid)
    Text(hps, cell, money, 0x0640, FEATURE_SUNKEN, kLightLine, 120, k.r.ulTextRegColor);
  else
    PlainText(hps, k.r, cell, money, 0x0640);
}

// The lower line: the memo, and the transfer or category beside it.
void PaintEntryMemo(HPS hps, const EntryCells& k, const ACC_INFO& e, ULONG dark, bool refill) {
  // The memo ends at the middle of the payee column when the transfer or the category is
  // shown beside it, and takes the whole column when there is nothing to show there:
  // painting an empty cell over a long memo left its head and a stray piece of its tail.
  // A transfer or category name too long for the right half takes the room the memo leaves
  // on its left before it ends in "...".
  const std::string other = TransferOrCategoryText(e);
  if (refill) Fill(hps, k.lower(k.b(2) + 2, k.b(3) - 5), dark);
  const LONG m = k.mid();
  LONG otherLeft = m + 2;
  if (!other.empty()) {
    const LONG need = TextWidth(hps, other.c_str()) + 2;
    const LONG memoEnd =
        e.Memo[0] != '\0' ? k.b(2) + 3 + TextWidth(hps, e.Memo) + 6 : k.b(2) + 2;
    if (need > k.b(3) - 25 - otherLeft)
      otherLeft = std::clamp<LONG>(k.b(3) - 25 - need, std::min(memoEnd, m + 2), m + 2);
  }
  RECTL c = k.lower(k.b(2) + 2, other.empty() ? k.b(3) - 5 : otherLeft - 4);
  PlainText(hps, k.r, Narrowed(c, 1), e.Memo, 0x0440);
  if (!other.empty()) {
    c = k.lower(otherLeft, k.b(3) - 25);
    Fill(hps, c, dark);
    PlainText(hps, k.r, Narrowed(c, 1), other.c_str(), 0x0440);
  }
}

void PaintEntry(HPS hps, const RegisterState& r, const RECTL& in, USHORT type, const ACC_INFO& e,
                ULONG j) {
  const auto [up, low] = RegisterEntryBand(r, j);
  const EntryCells k{r, in.xLeft, up, low};
  const ULONG light = GetRegisteryColor(type, 1), dark = GetRegisteryColor(type, 0);
  const bool refill = r.bRegisterUpdate;

  if (refill) {
    // An amount of the entry scrolled away may have spread over the column rules on its
    // left: the stretch from the payee to the money-in column is new, rules included.
    const RECTL stretch = k.upper(k.b(2) + 2, k.b(5) - 5);
    Fill(hps, stretch, light);
    for (int i = 3; i <= 4; ++i)
      Line(hps, k.b(i), stretch.yBottom, k.b(i), stretch.yTop - 1, kRule);
  }
  RECTL c = k.upper(k.b(0), k.b(1) - 1);
  if (refill) Fill(hps, c, light);
  PlainText(hps, r, Narrowed(c, 1), e.Acc_Date, 0x0C40);

  c = k.upper(k.b(1) + 2, k.b(2) - 4);
  if (refill) Fill(hps, c, light);
  if (e.ChkImg != 0)
    Text(hps, Narrowed(c, 1), e.Chk_Num, 0x0040, FEATURE_RAISED, 0x8282D2, 40, 0x000082);
  else
    PlainText(hps, r, Narrowed(c, 1), e.Chk_Num, 0x0440);

  c = k.upper(k.b(2) + 2, k.b(3) - 5);
  if (refill) Fill(hps, c, light);
  PlainText(hps, r, Narrowed(c, 1), e.Payee, 0x0040);

  PaintEntryAmount(hps, k, e, light, refill);

  c = k.upper(k.b(5) + 1, k.b(6) - 2);
  if (refill) Fill(hps, c, light);
  PlainText(hps, r, Narrowed(c, 2), e.Cleared, 0x0640);

  c = k.upper(k.b(6) + 1, k.b(7) - 2);
  if (refill) Fill(hps, c, light);
  MoneyText(hps, r, Narrowed(c, 2), e.Balance);

  PaintEntryMemo(hps, k, e, dark, refill);
}

// The title tab with the account's holder and name, standing on the register.
void PaintTitleTab(HPS hps, const RegisterState& r, const ACCOUNT* account, USHORT type,
                   const FONTMETRICS& fm) {
  std::string holder = account ? account->Account_Holder : "";
  std::string name = account ? account->Account_Name : "";
  while (!holder.empty() && holder.back() == ' ') holder.pop_back();
  while (!name.empty() && name.back() == ' ') name.pop_back();
  const std::string title = holder + ":" + name;
  const LONG tabTop = r.rWindow.yTop + fm.lMaxBaselineExt + 10;
  RECTL tab{r.rWindow.xLeft, r.rWindow.yTop,
            r.rWindow.xLeft + LONG(title.size() + 5) * std::max<LONG>(fm.lAveCharWidth, 1), tabTop};
  Fill(hps, tab, kMargin);
  Line(hps, tab.xLeft, tab.yBottom, tab.xLeft, tab.yTop - 1, kLight);
  Line(hps, tab.xLeft, tab.yTop - 1, tab.xRight - 1, tab.yTop - 1, kLight);
  Line(hps, tab.xRight - 1, tab.yTop - 1, tab.xRight - 1, tab.yBottom, kDark);
  RECTL tab2{tab.xRight + 1, r.rWindow.yTop + 1, tab.xRight + 31, tabTop};
  Fill(hps, tab2, kMargin);
  Line(hps, tab2.xLeft, tab2.yTop - 1, tab2.xRight - 1, tab2.yTop - 1, kLight);
  Line(hps, tab2.xRight - 1, tab2.yTop - 1, tab2.xRight - 1, tab2.yBottom, kDark);
  const ULONG typeColor = GetRegisteryColor(type, 0);
  Text(hps, RECTL{tab.xLeft + 5, tab.yBottom + 5, tab.xRight, tab.yTop}, title.c_str(), 0x0840,
       FEATURE_RAISED, typeColor, 80, typeColor);
}

// The margin around the inner area, the inner area's sunken outline, and three rings around
// the scroll bar.
void PaintMargin(HPS hps, const RegisterState& r, const RECTL& in) {
  const RECTL frame = InflatedRect(r.rWindow, -1, -1);
  Fill(hps, RECTL{frame.xLeft, frame.yBottom, frame.xRight, in.yBottom}, kMargin);
  Fill(hps, RECTL{frame.xLeft, in.yTop, frame.xRight, frame.yTop}, kMargin);
  Fill(hps, RECTL{frame.xLeft, in.yBottom, in.xLeft, in.yTop}, kMargin);
  Fill(hps, RECTL{in.xRight, in.yBottom, frame.xRight, in.yTop}, kMargin);
  Edges(hps, InflatedRect(in, 1, 1), kDark, kLight);

  const LONG sx = r.rScroll.xLeft, sy = r.rScroll.yBottom, sw = r.rScroll.xRight,
             sh = r.rScroll.yTop;
  for (LONG i = 0; i < 3; ++i) {
    const ULONG lt = ((0x5C + 0x1C * i) << 16) | ((0x5C + 0x1C * i) << 8) | ULONG(0x1C * i);
    const ULONG dk = ((0xDC + 0x0A * i) << 16) | ((0xDC + 0x0A * i) << 8) | ULONG(0x80 + 0x0A * i);
    Edges(hps, RECTL{sx - i - 1, sy - i - 1, sx + sw + i + 1, sy + sh + i + 1}, lt, dk);
  }
}

// Bands: a light upper line and an account-coloured lower line with a rule at its foot.
void PaintBands(HPS hps, const RegisterState& r, const RECTL& in, USHORT type) {
  LONG stripLeft = in.xLeft, stripRight = in.xRight;
  if (r.bLineValid) {
    stripLeft = std::max<LONG>(in.xLeft, std::min(r.usOldLinePos, r.usLinePos) - 1);
    stripRight = std::min<LONG>(in.xRight, std::max(r.usOldLinePos, r.usLinePos) + 2);
  }
  for (LONG k = 0; k < r.MaxLines; ++k) {
    const RegisterBand band = RegisterLineBand(r, k);
    if (!r.bRegisterUpdate)
      Fill(hps, RECTL{stripLeft, band.bottom, stripRight, band.top},
           GetRegisteryColor(type, (k % 2) ? 1 : 0));
    if (k % 2 == 0) Line(hps, stripLeft, band.bottom, stripRight - 1, band.bottom, kRule);
  }
}

// Headings in the top margin, the close box, and the column rules.
void PaintHeadings(HPS hps, const RegisterState& r, const RECTL& in, USHORT type,
                   SIZEF headingBox) {
  GpiSetCharSet(hps, 4);
  GpiSetCharBox(hps, &headingBox);
  auto b = [&](int i) { return in.xLeft + LONG(r.usPositions[i]); };
  char out[16], inHead[16];
  const char* heads[7];
  Headings(type, out, inHead, heads);
  HEADINGSPAN headings[] = {{heads[0], b(0), b(1) - 5, 0x0440},
                            {heads[1], b(1) + 2, b(2) - 5, 0x0440},
                            {heads[2], b(2) + 2, b(3) - 5, 0x0440},
                            {heads[3], b(3), b(4) - 5, 0x0540},
                            {heads[4], b(4), b(5) - 5, 0x0540},
                            {heads[5], b(5), b(6) - 5, 0x0540},
                            {heads[6], b(6), b(7) - 2, 0x0540}};
  LONG widths[7];
  for (int i = 0; i < 7; ++i) widths[i] = TextWidth(hps, headings[i].text);
  FitHeadings(headings, widths, 7);
  for (const HEADINGSPAN& h : headings)
    Text(hps, RECTL{h.from, r.rWindow.yTop - 25, h.to, r.rWindow.yTop}, h.text, h.flags,
         FEATURE_RAISED, kMargin, 80, 0x000000);
  Text(hps, CloseBoxRect(r.rWindow, r.InflateY), "x", 0x0540, SHORT(r.usXval), kMargin, 80,
       0x000000);

  for (int i = 1; i <= 6; ++i) Line(hps, b(i), in.yBottom + 1, b(i), in.yTop - 1, kRule);
}

// The entries shown from the scroll position, the ending balance and the dragged divider.
void PaintEntries(HPS hps, const RegisterState& r, const RECTL& in, USHORT type,
                  SIZEF displayBox) {
  GpiSetCharSet(hps, 2);
  GpiSetCharBox(hps, &displayBox);
  const ULONG shown = RegisterEntriesShown(r);
  for (ULONG j = 0; j < shown && r.usSliderPos + j < r.usNumRec; ++j)
    PaintEntry(hps, r, in, type, r.pEntries[r.usSliderPos + j], j);

  if (r.usNumRec != 0) {
    const double ending = r.pEntries[r.usNumRec - 1].Balance;
    MoneyText(hps, r,
              RECTL{in.xLeft + LONG(r.usPositions[6]) + 1, r.rWindow.yBottom + 5,
                    in.xLeft + LONG(r.usPositions[7]) - 2,
                    r.rWindow.yBottom + 5 + LONG(r.dHeight)},
              ending);
  }

  if (r.bLineValid) {
    GpiSetLineType(hps, LINETYPE_ALTERNATE);
    Line(hps, r.usLinePos, r.rWindow.yBottom + 26, r.usLinePos, r.rWindow.yTop - 27, 0x000000);
    GpiSetLineType(hps, LINETYPE_DEFAULT);
  }
}

void Paint(HWND, MAINWINDOWDATA* p, HPS hps, const RECTL&) {
  RegisterState& r = p->Register;
  const USHORT type = AccountType(p);
  const ACCOUNT* account = OpenAccount(&p->AccountsList);
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);

  Edges(hps, r.rWindow, kLight, kDark);

  CreateFonts(hps, p);
  GpiSetCharSet(hps, 4);
  GpiSetCharBox(hps, &p->sfHeadingTextRegister);
  FONTMETRICS fm{};
  GpiQueryFontMetrics(hps, sizeof fm, &fm);

  PaintTitleTab(hps, r, account, type, fm);
  const RECTL in = RegisterInner(r);
  PaintMargin(hps, r, in);
  r.usSliderPos = ScrollPos(r);
  PaintBands(hps, r, in, type);
  PaintHeadings(hps, r, in, type, p->sfHeadingTextRegister);
  PaintEntries(hps, r, in, type, p->sfDisplayFontRegister);
  r.bRegisterUpdate = FALSE;
  ReleaseFonts(hps);
}

// ---- mouse -----------------------------------------------------------------------------------

void Mouse(HWND hwnd, MAINWINDOWDATA* p, ULONG msg, POINTL pt) {
  RegisterState& r = p->Register;
  const RECTL close = CloseBoxRect(r.rWindow, r.InflateY);
  const RECTL in = RegisterInner(r);
  // Dividers are drawn at the inner area's left edge plus their position; hit-testing from
  // the same edge keeps a click without a move from shifting a divider.
  const LONG o = in.xLeft;
  const bool inClose = pt.x >= close.xLeft && pt.x <= close.xRight && pt.y >= close.yBottom &&
                       pt.y <= close.yTop;
  switch (msg) {
    case WM_BUTTON1DOWN:
      if (inClose) {
        r.usXval = 2;
        WinInvalidateRect(hwnd, &close, FALSE);
        break;
      }
      if (const USHORT i = RegisterDividerAt(r, pt.x); i != 0) {
        r.bLineValid = TRUE;
        r.pLine = i;
        r.usLinePos = r.usOldLinePos = USHORT(pt.x);
        r.bSliderUpdate = TRUE;
        WinInvalidateRect(hwnd, &in, FALSE);
      }
      break;
    case WM_MOUSEMOVE: {
      if (!r.bLineValid) break;
      r.usOldLinePos = r.usLinePos;
      // A divider stops 10 pels from its neighbours, and where the column on either side
      // would no longer hold its amounts, numbers or dates.
      auto least = [&r](int col) {  // the payee's texts end in "..." where they are cut
        return col == 2 ? 10
                        : std::max<LONG>({10, r.lColumnNeed[col] - 1, r.lHeadingNeed[col] - 1});
      };
      if (o + r.usPositions[r.pLine - 1] + least(r.pLine - 1) < pt.x &&
          pt.x < o + r.usPositions[r.pLine + 1] - least(r.pLine))
        r.usLinePos = USHORT(pt.x);
      r.bSliderUpdate = TRUE;
      WinInvalidateRect(hwnd, &in, FALSE);
      break;
    }
    case WM_BUTTON1UP:
      r.usXval = 1;
      WinInvalidateRect(hwnd, &close, FALSE);
      if (r.bLineValid) {
        const LONG w = std::max<LONG>(in.xRight - in.xLeft, 1);
        const LONG pos = std::clamp<LONG>(LONG(r.usLinePos) - in.xLeft, 0, w);
        r.usPositions[r.pLine] = USHORT(pos);
        r.dPositionsRatio[r.pLine] = double(pos) / w;
        r.bLineValid = FALSE;
        r.bSliderUpdate = TRUE;
        WinInvalidateRect(hwnd, &r.rWindow, FALSE);
        if (r.hwndScroll != NULLHANDLE) WinInvalidateRect(r.hwndScroll, nullptr, FALSE);
      }
      break;
    case WM_BUTTON1CLICK:
      if (inClose) WinPostMsg(hwndFrame, WM_COMMAND, MPFROMSHORT(IDC_CLOSE_REGISTER), MPVOID);
      break;
    default:
      break;
  }
}

BOOL Scrolled(MAINWINDOWDATA* p, RECTL* prclArea) {
  RegisterState& r = p->Register;
  r.bSliderUpdate = TRUE;
  r.bRegisterUpdate = TRUE;
  *prclArea = InflatedRect(r.rWindow, r.InflateX, r.InflateY);
  return TRUE;
}

// ---- right click -----------------------------------------------------------------------------

ULONG PopupChoice(MAINWINDOWDATA* p, POINTL pt, ULONG* pulDefault) {
  RegisterState& r = p->Register;
  const ULONG pos = ScrollPos(r);
  const LONG line = RegisterEntryAt(r, pt);
  // Only a click on a drawn entry chooses one; anywhere else Delete, Edit, Copy and View
  // have nothing to act on.
  r.bSelValid = line >= 0 && pos + ULONG(line) < r.usNumRec;
  r.usChkSel = r.bSelValid ? ULONG(line) : 0;
  r.usDelSel = r.bSelValid ? pos + ULONG(line) : 0;
  const bool chkColumn = RegisterColumnAt(r, pt.x) == 1;
  if (chkColumn && r.bSelValid && r.pEntries[r.usDelSel].ChkImg != 0) {
    *pulDefault = IDC_VIEW_IMAGE;
    return IDM_POPUP_REGISTER_IMAGE;
  }
  *pulDefault = IDC_ADD_ENTRY;
  return IDM_POPUP_REGISTER;
}

// ---- commands --------------------------------------------------------------------------------

void Reloaded(HWND hwnd, MAINWINDOWDATA* p) {
  LoadRegister(&p->Register, OpenAccount(&p->AccountsList), FALSE);
  p->Register.bSliderUpdate = FALSE;
  p->Register.bSelValid = FALSE;
  WinInvalidateRect(hwnd, nullptr, FALSE);
  WinPostMsg(hwnd, WM_SIZE, MPVOID, MPVOID);
}

void DeleteError(HWND hwnd, LONG rc) {
  char text[64];
  std::snprintf(text, sizeof text, "Error %ld deleting record.", long(rc));
  WinMessageBox(hwndFrame, hwnd, StoreFailureText(text).c_str(), "Database Error Message", 0,
                MB_CANCEL | MB_ERROR);
}

// Ends the unit of work of a delete. A commit the store refuses is shown with its cause, like
// a refused delete; answers whether the delete was kept.
bool KeepDelete(HWND hwnd) {
  const LONG rc = DBCommit();
  if (rc == 0) return true;
  const std::string text = "The deletion could not be kept: " + CommitFailureWords(rc) + ".";
  WinMessageBox(hwndFrame, hwnd, text.c_str(), "Database Error Message", 0, MB_CANCEL | MB_ERROR);
  return false;
}

void DeleteEntry(HWND hwnd, MAINWINDOWDATA* p) {
  const ACC_INFO* sel = SelectedEntry(p);
  if (sel == nullptr) {
    WinAlarm(HWND_DESKTOP, WA_ERROR);
    return;
  }
  ACC_INFO e = *sel;
  if (e.CrossRec != 0) {
    WinMessageBox(hwndFrame, hwnd,
                  "This record was posted from another account and can not be deleted",
                  "Delete Error", 0, MB_CANCEL | MB_ERROR);
    return;
  }
  char text[128];
  std::snprintf(text, sizeof text, "Delete %s for %6.2f?", e.Payee, e.Amount);
  if (WinMessageBox(hwndFrame, hwnd, text, "Delete Record Message", 0,
                    MB_OKCANCEL | MB_QUERY) != MBID_OK)
    return;
  // The mirror of a transfer goes first: deleting the entry first could leave a mirror that
  // its own register refuses to delete.
  if (e.CrossNum != 0) {
    ACC_INFO mirror = e;
    mirror.Record_Number = e.CrossNum;
    mirror.Account_Ref = e.CrossAcc;
    const LONG rc = DBDeleteAccountInfo(&mirror);
    if (rc != 0 && rc != DB_NOT_FOUND) {
      DeleteError(hwnd, rc);
      return;
    }
    if (rc == 0 && !KeepDelete(hwnd)) {
      Reloaded(hwnd, p);
      return;
    }
  }
  const LONG rc = DBDeleteAccountInfo(&e);
  if (rc != 0) {
    DeleteError(hwnd, rc);
    if (e.CrossNum != 0) Reloaded(hwnd, p);
    return;
  }
  KeepDelete(hwnd);
  Reloaded(hwnd, p);
}

void CopyEntry(MAINWINDOWDATA* p) {
  const ACC_INFO* sel = SelectedEntry(p);
  if (sel == nullptr) {
    WinAlarm(HWND_DESKTOP, WA_ERROR);
    return;
  }
  Acc_Info_Temp = *sel;
  TrimTrailing(Acc_Info_Temp.Payee);
  TrimTrailing(Acc_Info_Temp.Memo);
  DosBeep(1200, 100);
}

void ViewImage(HWND hwnd, MAINWINDOWDATA* p) {
  const RegisterState& r = p->Register;
  const ULONG index = ScrollPos(r) + r.usChkSel;
  if (!r.bSelValid || index >= r.usNumRec || r.pEntries == nullptr) return;
  const ACC_INFO& e = r.pEntries[index];
  if (e.ChkImg == 0) return;
  ViewEntryImage(hwnd, e);
}

BOOL Command(HWND hwnd, MAINWINDOWDATA* p, USHORT id) {
  switch (id) {
    case IDC_FONT:
      ListFontCommand(hwnd, p, &p->fatDisplayFontRegister, &p->sfDisplayFontRegister,
                      p->Register.rWindow);
      return TRUE;
    case IDC_CLOSE_REGISTER:
      CloseRegister(hwnd, p);
      return TRUE;
    case IDC_DELETE_ENTRY:
      DeleteEntry(hwnd, p);
      return TRUE;
    case IDC_COPY_ENTRY:
      CopyEntry(p);
      return TRUE;
    case IDC_VIEW_IMAGE:
      ViewImage(hwnd, p);
      return TRUE;
    case IDC_ADD_ENTRY:
      OpenAddEntryForm(hwnd, p);
      return TRUE;
    case IDC_EDIT_ENTRY:
      OpenEditEntryForm(hwnd, p);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void LayoutRegister(HWND, MAINWINDOWDATA* p, LONG cx, LONG cy) {
  RegisterState& r = p->Register;
  MeasureColumns(p);
  const ULONG pos = ScrollPos(r);
  LayOutRegister(r, cx, cy, LineHeight(p->hps, p));
  if (r.hwndScroll != NULLHANDLE)
    WinSetWindowPos(r.hwndScroll, HWND_TOP, r.rScroll.xLeft, r.rScroll.yBottom, r.rScroll.xRight,
                    r.rScroll.yTop, SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ZORDER);
  SetScrollRange(r, pos);
}

const ACC_INFO* SelectedEntry(const MAINWINDOWDATA* p) {
  const RegisterState& r = p->Register;
  if (!r.bSelValid || r.pEntries == nullptr || r.usDelSel >= r.usNumRec) return nullptr;
  return &r.pEntries[r.usDelSel];
}

const VIEW RegisterView = {
    .pszName = "SCREEN_REGISTER",
    .Enter = Enter,
    .Release =
        [](MAINWINDOWDATA* p) {
          DosFreeMem(p->Register.pEntries);
          p->Register.pEntries = nullptr;
        },
    .ShowChildren = ShowChildren,
    .Size = Size,
    .Paint = Paint,
    .Command = Command,
    .Mouse = Mouse,
    .Scrolled = Scrolled,
    .PopupChoice = PopupChoice,
};

}  // namespace finance
