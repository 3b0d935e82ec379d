// The register's layout on its own: the rectangle, lines and columns for a client and a font,
// and right clicks and divider grabs that land on what the paint draws there.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "registerlayout.h"

namespace finance {

namespace {

// A register with `entries` entries laid out in a client of cx by cy pels, as the view enters
// it: the opening columns, then the layout for the heading font's line height.
RegisterState LaidOut(LONG cx, LONG cy, LONG lineHeight, ULONG entries = 1000) {
  RegisterState r{};
  r.InflateX = r.InflateY = -25;
  r.lcxBorder = 16;
  r.usNumRec = entries;
  r.rWindow = RegisterRect(cx, cy);
  OpenRegisterColumns(r);
  LayOutRegister(r, cx, cy, lineHeight);
  return r;
}

// A rectangle's sides, left, bottom, right, top, to compare at once.
std::array<LONG, 4> Sides(const RECTL& r) { return {r.xLeft, r.yBottom, r.xRight, r.yTop}; }

TEST(RegisterLayout, LinesFitTheInnerAreaInPairsAndNeverDropBelowOneEntry) {
  struct Case {
    LONG cx, cy, font;
    RECTL window, inner;
    USHORT lines;
  };
  const Case cases[] = {
      {1000, 720, 16, {20, 72, 980, 662}, {46, 98, 954, 636}, 28},  // 538 / 18 = 29: even
      {1000, 720, 20, {20, 72, 980, 662}, {46, 98, 954, 636}, 24},
      {1000, 720, 0, {20, 72, 980, 662}, {46, 98, 954, 636}, 178},  // no font height yet
      {333, 211, 16, {6, 21, 326, 194}, {32, 47, 300, 168}, 6},     // odd sizes round down
      {1000, 720, 900, {20, 72, 980, 662}, {46, 98, 954, 636}, 2},  // font above the area
      {100, 100, 16, {2, 10, 98, 92}, {28, 36, 72, 66}, 2},         // room for one line only
      {0, 0, 16, {0, 0, 0, 0}, {26, 26, -26, -26}, 2},              // no client at all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cx << "x" << c.cy << " font " << c.font);
    const RegisterState r = LaidOut(c.cx, c.cy, c.font);
    EXPECT_EQ(Sides(r.rWindow), Sides(c.window)) << "register";
    EXPECT_EQ(Sides(RegisterInner(r)), Sides(c.inner)) << "inner area";
    EXPECT_EQ(r.MaxLines, c.lines);
    EXPECT_EQ(RegisterLines(c.inner, c.font), c.lines);
    const LONG h = std::max<LONG>(c.inner.yTop - c.inner.yBottom, 1);
    EXPECT_DOUBLE_EQ(r.dHeight, double(h) / c.lines);
    EXPECT_EQ(RegisterEntriesShown(r), ULONG(c.lines / 2));
    // The scroll bar stands in the right margin between the margins above and below.
    const RECTL bar = RegisterScrollBar(r);
    EXPECT_EQ(bar.xLeft, c.window.xRight - 25 - (16 - 25) / 2);
    EXPECT_EQ(bar.yBottom, c.window.yBottom + 28);
    EXPECT_EQ(bar.xRight, 16);
    EXPECT_EQ(bar.yTop, c.window.yTop - c.window.yBottom - 56);
  }
}

TEST(RegisterLayout, EitherLineOfAnEntryAndTheRuleAtItsFootChooseThatEntry) {
  struct Case {
    LONG cx, cy, font;
  };
  const Case cases[] = {{1000, 720, 16}, {1000, 720, 23}, {333, 211, 16},
                        {1024, 768, 11}, {100, 100, 16},  {801, 603, 13}};
  for (const Case& c : cases) {
    const RegisterState r = LaidOut(c.cx, c.cy, c.font);
    const RECTL in = RegisterInner(r);
    const LONG x = (in.xLeft + in.xRight) / 2;
    const ULONG shown = RegisterEntriesShown(r);
    ASSERT_GE(shown, 1u);
    for (ULONG j = 0; j < shown; ++j) {
      SCOPED_TRACE(testing::Message() << c.cx << "x" << c.cy << " font " << c.font << " entry "
                                      << j);
      const auto [up, low] = RegisterEntryBand(r, j);
      EXPECT_LT(low.bottom, low.top);
      EXPECT_EQ(low.top - 1, up.bottom) << "the lines of an entry share the pel between them";
      EXPECT_EQ(RegisterEntryAt(r, {x, (up.bottom + up.top) / 2}), LONG(j)) << "upper line";
      EXPECT_EQ(RegisterEntryAt(r, {x, (low.bottom + low.top) / 2}), LONG(j)) << "lower line";
      EXPECT_EQ(RegisterEntryAt(r, {x, up.bottom}), LONG(j)) << "between the lines";
      EXPECT_EQ(RegisterEntryAt(r, {x, low.bottom}), LONG(j)) << "the rule at its foot";
      // The pel above the entry is the rule at the foot of the entry above it.
      if (j > 0) {
        EXPECT_EQ(RegisterEntryAt(r, {x, up.top - 1}), LONG(j) - 1);
      }
      if (j + 1 < shown) {
        EXPECT_EQ(RegisterEntryAt(r, {x, low.bottom - 1}), LONG(j) + 1);
      }
    }
    // The top line reaches the inner area's top, the last entry's foot its bottom.
    EXPECT_EQ(RegisterEntryBand(r, 0).upper.top, in.yTop);
    EXPECT_EQ(RegisterEntryBand(r, shown - 1).lower.bottom, in.yBottom);
    EXPECT_EQ(RegisterEntryAt(r, {x, in.yTop - 1}), 0);
    EXPECT_EQ(RegisterEntryAt(r, {x, in.yBottom}), LONG(shown) - 1);
  }
}

TEST(RegisterLayout, ClicksOffTheDrawnEntriesChooseNone) {
  const RegisterState full = LaidOut(1000, 720, 16);
  const RECTL in = RegisterInner(full);
  const RegisterBand third = RegisterEntryBand(full, 3).upper;
  const LONG y = (third.bottom + third.top) / 2;
  struct Case {
    POINTL pt;
    LONG entry;
  };
  const Case edges[] = {
      {{in.xLeft - 1, y}, -1},  {{in.xLeft, y}, 3},  {{in.xRight, y}, 3},
      {{in.xRight + 1, y}, -1}, {{in.xLeft, in.yTop}, -1}, {{in.xLeft, in.yBottom - 1}, -1},
      {{in.xLeft, in.yTop + 200}, -1}, {{in.xLeft, in.yBottom - 200}, -1},
  };
  for (const Case& c : edges)
    EXPECT_EQ(RegisterEntryAt(full, c.pt), c.entry) << c.pt.x << "," << c.pt.y;

  // Three entries leave the lines below them empty: a click there chooses nothing.
  const RegisterState few = LaidOut(1000, 720, 16, 3);
  EXPECT_EQ(RegisterEntriesShown(few), 3u);
  const LONG x = (in.xLeft + in.xRight) / 2;
  EXPECT_EQ(RegisterEntryAt(few, {x, RegisterEntryBand(few, 2).lower.bottom}), 2);
  EXPECT_EQ(RegisterEntryAt(few, {x, RegisterEntryBand(few, 2).lower.bottom - 1}), -1);
  EXPECT_EQ(RegisterEntryAt(few, {x, in.yBottom}), -1);
  // An empty register, and one in a client too small for its margins, take no clicks.
  const RegisterState none = LaidOut(1000, 720, 16, 0);
  EXPECT_EQ(RegisterEntryAt(none, {x, in.yTop - 1}), -1);
  const RegisterState tiny = LaidOut(0, 0, 16);
  for (POINTL pt : {POINTL{0, 0}, POINTL{25, 25}, POINTL{-25, -25}, POINTL{26, 26}})
    EXPECT_EQ(RegisterEntryAt(tiny, pt), -1) << pt.x << "," << pt.y;
}

TEST(RegisterLayout, ColumnsAndDividersAreHitWhereTheyAreDrawn) {
  RegisterState r = LaidOut(1000, 720, 16);
  const RECTL in = RegisterInner(r);
  // With nothing to fit the columns keep their opening shares of the inner width.
  const LONG w = in.xRight - in.xLeft;
  EXPECT_EQ(r.usPositions[0], 4);
  EXPECT_EQ(r.usPositions[3], USHORT(LONG(LONG(0.71 * w) / double(w) * w)));
  EXPECT_EQ(r.usPositions[7], USHORT(w));
  for (int i = 0; i < 7; ++i) {
    const LONG from = in.xLeft + r.usPositions[i], to = in.xLeft + r.usPositions[i + 1];
    EXPECT_EQ(RegisterColumnAt(r, (from + to) / 2), i);
    // The right click measures columns from the margin's inner edge, a pel left of the
    // inner area: the pel before a boundary belongs to no column.
    EXPECT_EQ(RegisterColumnAt(r, from - 1), -1) << i;
    EXPECT_EQ(RegisterColumnAt(r, from), i);
  }
  EXPECT_EQ(RegisterColumnAt(r, in.xRight + 5), -1);
  for (USHORT i = 1; i <= 6; ++i) {
    const LONG d = in.xLeft + r.usPositions[i];
    EXPECT_EQ(RegisterDividerAt(r, d), i);
    EXPECT_EQ(RegisterDividerAt(r, d - 2), i);
    EXPECT_EQ(RegisterDividerAt(r, d + 2), i);
  }
  EXPECT_EQ(RegisterDividerAt(r, in.xLeft + r.usPositions[3] + 3), 0);
  EXPECT_EQ(RegisterDividerAt(r, in.xLeft + r.usPositions[3] - 3), 0);

  // A money-out column narrower than its amounts gets the room, its share staying as it was
  // for a later client where it fits; the register's ends stay.
  const double share = r.dPositionsRatio[4] - r.dPositionsRatio[3];
  r.lColumnNeed[3] = 200;
  LayOutRegister(r, 1000, 720, 16);
  EXPECT_GE(r.usPositions[4] - r.usPositions[3], 200);
  EXPECT_LT(share * w, 200);
  EXPECT_DOUBLE_EQ(r.dPositionsRatio[4] - r.dPositionsRatio[3], share);
  EXPECT_EQ(r.usPositions[0], 4);
  EXPECT_EQ(r.usPositions[7], USHORT(w));
}

}  // namespace

}  // namespace finance
