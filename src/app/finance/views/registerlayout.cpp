/*
 * Turns the client size into the numbers that painting and hit-testing share, all kept in
 * RegisterState. LayOutRegister sets the rectangle, column boundaries, scroll bar, line count and
 * line height; the band and hit-test functions only read them, so a layout must come first.
 * OpenRegisterColumns needs rWindow set beforehand and leaves the proportions later layouts start
 * from. Lines count upward from the bottom, entries downward from the top.
 */
#include "registerlayout.h"

#include <algorithm>

#include "columnfit.h"
#include "pressfeedback.h"

namespace finance {

RECTL RegisterRect(LONG cx, LONG cy) {
  return RECTL{LONG(0.02 * cx), LONG(0.10 * cy), LONG(0.98 * cx), LONG(0.92 * cy)};
}

RECTL RegisterInner(const RegisterState& r) {
  return InflatedRect(InflatedRect(r.rWindow, -1, -1), r.InflateX, r.InflateY);
}

LONG RegisterWidth(const RegisterState& r) {
  const RECTL in = RegisterInner(r);
  return std::max<LONG>(in.xRight - in.xLeft, 1);
}

void OpenRegisterColumns(RegisterState& r) {
  const LONG w = RegisterWidth(r);
  static const double kOpening[7] = {0, 0.115, 0.165, 0.71, 0.79, 0.87, 0.90};
  r.usPositions[0] = 4;
  for (int i = 1; i < 7; ++i) r.usPositions[i] = USHORT(LONG(kOpening[i] * w));
  r.usPositions[7] = USHORT(w);
  // Shares come from the truncated positions: at width 900 boundary 1 is 103 (from 103.5) and its
  // share 103/900.
  for (int i = 0; i <= 7; ++i) r.dPositionsRatio[i] = double(r.usPositions[i]) / w;
}

namespace {

// The boundaries for the inner width: the shares of dPositionsRatio, then room moved to every
// column too narrow for its texts (amounts first, then check numbers, dates and the cleared
// mark), taken from the columns that can spare it, mostly the payee; then, from what is still
// spare, room for the headings.
void PlaceColumns(RegisterState& r) {
  const LONG w = RegisterWidth(r);
  LONG pos[8];
  // The fitted result never goes back into dPositionsRatio, so columns squeezed in a small window
  // regain their proportions when it grows.
  for (int i = 0; i < 7; ++i) pos[i] = LONG(w * r.dPositionsRatio[i]);
  pos[7] = w;
  static constexpr int kRank[7] = {4, 3, 6, 1, 2, 5, 0};
  COLUMNFIT cols[7];
  for (int i = 0; i < 7; ++i)
    cols[i] = COLUMNFIT{0, i == 2 ? 0 : r.lColumnNeed[i], r.lColumnNeed[i], kRank[i],
                        r.lHeadingNeed[i]};
  FitBoundaries(pos, cols, 7);
  for (int i = 0; i <= 7; ++i) r.usPositions[i] = USHORT(std::clamp<LONG>(pos[i], 0, 0xFFFF));
}

LONG InnerHeight(const RegisterState& r) {
  const RECTL in = RegisterInner(r);
  return std::max<LONG>(in.yTop - in.yBottom, 1);
}

}  // namespace

USHORT RegisterLines(const RECTL& inner, LONG lineHeight) {
  const LONG h = std::max<LONG>(inner.yTop - inner.yBottom, 1);
  LONG lines = h / (std::max<LONG>(lineHeight, 1) + 2);
  // Clearing the low bit keeps line pairs whole: height 500 with lineHeight 16 gives 500 / 18 =
  // 27, hence 26.
  lines &= ~1L;
  if (lines < 2) lines = 2;
  return USHORT(std::min<LONG>(lines, 0xFFFE));
}

RECTL RegisterScrollBar(const RegisterState& r) {
  // Centres the bar in the 25-pel margin: a 17-pel bar starts 21 pels left of xRight, leaving 4 on
  // each side.
  return RECTL{r.rWindow.xRight - 25 - (r.lcxBorder - 25) / 2, r.rWindow.yBottom + 25 + 3,
               r.lcxBorder, (r.rWindow.yTop - r.rWindow.yBottom) - 50 - 6};
}

void LayOutRegister(RegisterState& r, LONG cx, LONG cy, LONG lineHeight) {
  r.rWindow = RegisterRect(cx, cy);
  PlaceColumns(r);
  r.rScroll = RegisterScrollBar(r);
  r.MaxLines = RegisterLines(RegisterInner(r), lineHeight);
  // Dividing the whole height spreads the leftover pels over the lines; MaxLines must be set
  // first.
  r.dHeight = double(InnerHeight(r)) / r.MaxLines;
}

ULONG RegisterEntriesShown(const RegisterState& r) {
  const ULONG half = r.MaxLines / 2;
  return r.usNumRec <= half ? r.usNumRec : half;
}

RegisterBand RegisterLineBand(const RegisterState& r, LONG k) {
  const RECTL in = RegisterInner(r);
  RegisterBand b{LONG(in.yBottom + k * r.dHeight), LONG(in.yBottom + (k + 1) * r.dHeight) + 1};
  if (k == r.MaxLines - 1) b.top = in.yTop;
  return b;
}

RegisterEntryBands RegisterEntryBand(const RegisterState& r, ULONG j) {
  const LONG upper = LONG(r.MaxLines) - 2 * LONG(j) - 1;
  return RegisterEntryBands{RegisterLineBand(r, upper), RegisterLineBand(r, upper - 1)};
}

LONG RegisterEntryAt(const RegisterState& r, POINTL pt) {
  // One pel larger per side than RegisterInner, which keeps the rule at an entry's foot with that
  // entry despite truncated bands.
  const RECTL inner = InflatedRect(r.rWindow, r.InflateX, r.InflateY);
  if (!(pt.x > inner.xLeft && pt.x < inner.xRight && pt.y >= inner.yBottom && pt.y < inner.yTop))
    return -1;
  const double at = (r.MaxLines / 2) - ((pt.y - inner.yBottom) / std::max(r.dHeight, 1.0)) * 0.5;
  const LONG line = LONG(at);
  return at >= 0 && line >= 0 && ULONG(line) < RegisterEntriesShown(r) ? line : -1;
}

int RegisterColumnAt(const RegisterState& r, LONG x) {
  const LONG o = InflatedRect(r.rWindow, r.InflateX, r.InflateY).xLeft;
  for (int i = 0; i < 7; ++i)
    if (x > o + r.usPositions[i] && x < o + r.usPositions[i + 1]) return i;
  return -1;
}

USHORT RegisterDividerAt(const RegisterState& r, LONG x) {
  const LONG o = RegisterInner(r).xLeft;
  // The outer boundaries 0 and 7 are left out: dragging reads the neighbour on both sides.
  for (USHORT i = 1; i <= 6; ++i) {
    const LONG d = o + r.usPositions[i];
    if (x >= d - 2 && x <= d + 2) return i;
  }
  return 0;
}

}  // namespace finance
