// The categories view's layout on its own: the frame and list area for a client, the lines
// that fit and their height, and hit tests of lines, buttons and tabs that land where the
// paint draws them.
#include <gtest/gtest.h>

#include "categorieslayout.h"

namespace finance {

namespace {

void ExpectRect(const RECTL& r, const RECTL& want, const char* what) {
  EXPECT_EQ(r.xLeft, want.xLeft) << what;
  EXPECT_EQ(r.yBottom, want.yBottom) << what;
  EXPECT_EQ(r.xRight, want.xRight) << what;
  EXPECT_EQ(r.yTop, want.yTop) << what;
}

// The view as a resize to cx by cy lays it out, with a list font fontHeight pels high.
CategoriesState LaidOut(LONG cx, LONG cy, LONG fontHeight) {
  CategoriesState c{};
  c.rWindowOuter = CategoriesFrame(c.rWindowOuter, cx, cy);
  c.rWindowInner = CategoriesListArea(c.rWindowOuter);
  LayOutCategoriesList(c, fontHeight);
  PlaceCategoryButtons(c);
  c.usMaxButtons = 5;
  c.usMaxTabs = 3;
  c.ulTabLen = 120;
  return c;
}

TEST(CategoriesLayout, TheFrameFollowsTheClientDownToItsLeastSize) {
  struct Case {
    RECTL before;
    LONG cx, cy;
    RECTL frame;
    RECTL list;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, 1000, 700, {0, 0, 1000, 620}, {25, 85, 955, 595}},
      // The least client that still moves the frame.
      {{0, 0, 0, 0}, 601, 201, {0, 0, 601, 121}, {25, 85, 556, 96}},
      // Smaller clients keep the edge they would move; the lower left corner is the client's.
      {{7, 9, 800, 500}, 600, 200, {0, 0, 800, 500}, {25, 85, 755, 475}},
      {{7, 9, 800, 500}, 1024, 200, {0, 0, 1024, 500}, {25, 85, 979, 475}},
      {{7, 9, 800, 500}, 300, 768, {0, 0, 800, 688}, {25, 85, 755, 663}},
  };
  for (const Case& c : cases) {
    const RECTL frame = CategoriesFrame(c.before, c.cx, c.cy);
    ExpectRect(frame, c.frame, "frame");
    ExpectRect(CategoriesListArea(frame), c.list, "list area");
  }
}

TEST(CategoriesLayout, LinesFitTheListAndNeverDropToNone) {
  struct Case {
    LONG height;  // of the list area
    LONG font;
    ULONG lines;
    double lineHeight;
  };
  const Case cases[] = {
      {363, 16, 20, 18.0},        // 360 usable pels: exactly 20 lines of 18
      {364, 16, 20, 361.0 / 20},  // one spare pel is shared out
      {40, 15, 2, 18.5},          // an odd share
      {20, 16, 1, 17.0},          // lower than one line: still one
      {3, 16, 1, 0.0},            // nothing usable
      {-10, 16, 1, 0.0},          // a frame lower than its own bands
      {13, 0, 5, 2.0},            // an unmeasured font: its rule alone
      {13, -5, 10, 1.0},          // never a step below one pel
  };
  for (const Case& k : cases) {
    const RECTL area{25, 85, 555, 85 + k.height};
    double height = -1;
    EXPECT_EQ(CategoriesListLines(area, k.font, &height), k.lines)
        << "height " << k.height << " font " << k.font;
    EXPECT_DOUBLE_EQ(height, k.lineHeight) << "height " << k.height << " font " << k.font;
    EXPECT_EQ(CategoriesListLines(area, k.font, nullptr), k.lines);
  }
}

TEST(CategoriesLayout, EveryPelOfALinesBandHitsThatLine) {
  // Lines 18.1, 18.07, 23.5 and 2 pels high: the bands are cut at whole pels.
  for (const auto& [cy, font] : {std::pair{700L, 16L}, std::pair{717L, 16L},
                                 std::pair{640L, 21L}, std::pair{201L, 0L}}) {
    const CategoriesState c = LaidOut(1000, cy, font);
    const RECTL& in = c.rWindowInner;
    ASSERT_GT(c.MaxLines, 0u);
    LONG above = in.yTop;
    for (ULONG i = 0; i < c.MaxLines; ++i) {
      const RECTL band = CategoryLineRect(c, i);
      EXPECT_EQ(band.yTop, above) << "the bands follow one another, line " << i;
      EXPECT_LT(band.yBottom, band.yTop);
      above = band.yBottom;
      for (LONG y = band.yBottom; y < band.yTop; ++y)
        EXPECT_EQ(CategoryLineAt(c, {in.xLeft + 3, y}), LONG(i))
            << "cy " << cy << " line " << i << " y " << y;
    }
    // The pels the last band leaves above the area's bottom go to the last line.
    for (LONG y = in.yBottom; y < above; ++y)
      EXPECT_EQ(CategoryLineAt(c, {in.xLeft + 3, y}), LONG(c.MaxLines - 1));
  }
}

TEST(CategoriesLayout, PointsOnAndOutsideTheListsEdges) {
  const CategoriesState c = LaidOut(1000, 700, 16);
  const RECTL& in = c.rWindowInner;  // {25, 85, 955, 595}
  const struct {
    POINTL pt;
    LONG line;
  } cases[] = {
      {{in.xLeft, in.yTop - 1}, 0},                        // top left pel
      {{in.xRight - 1, in.yBottom}, LONG(c.MaxLines - 1)},  // bottom right pel
      {{in.xLeft - 1, in.yTop - 1}, -1},
      {{in.xRight, in.yTop - 1}, -1},
      {{in.xLeft, in.yTop}, -1},
      {{in.xLeft, in.yBottom - 1}, -1},
  };
  for (const auto& k : cases)
    EXPECT_EQ(CategoryLineAt(c, k.pt), k.line) << k.pt.x << "," << k.pt.y;
  // A list never laid out takes no clicks.
  const CategoriesState none{};
  EXPECT_EQ(CategoryLineAt(none, {0, 0}), -1);
  // Nor does one whose lines have no height.
  CategoriesState zero = c;
  zero.dHeight = 0;
  EXPECT_EQ(CategoryLineAt(zero, {in.xLeft + 3, in.yTop - 1}), -1);
}

TEST(CategoriesLayout, ButtonsStandOnTheirStripAndTakeTheirOwnClicks) {
  const CategoriesState c = LaidOut(1000, 700, 16);
  const RECTL want[5] = {{20, 17, 80, 43},
                         {85, 17, 145, 43},
                         {150, 17, 210, 43},
                         {500, 17, 570, 43},
                         {900, 17, 970, 43}};
  const RECTL strip = CategoryButtonStrip(c);
  ExpectRect(strip, {10, 10, 990, 50}, "strip");
  for (LONG k = 0; k < 5; ++k) {
    ExpectRect(c.rButtons[k], want[k], "button");
    const RECTL& b = c.rButtons[k];
    EXPECT_TRUE(b.xLeft >= strip.xLeft && b.xRight <= strip.xRight && b.yBottom >= strip.yBottom &&
                b.yTop <= strip.yTop)
        << "button " << k << " on the strip";
    EXPECT_EQ(CategoryButtonAt(c, {b.xLeft, b.yBottom}), k);
    EXPECT_EQ(CategoryButtonAt(c, {b.xRight - 1, b.yTop - 1}), k);
    EXPECT_EQ(CategoryButtonAt(c, {b.xRight, b.yBottom}), -1) << "right of button " << k;
    EXPECT_EQ(CategoryButtonAt(c, {b.xLeft, b.yTop}), -1) << "above button " << k;
  }
  EXPECT_EQ(CategoryButtonAt(c, {82, 30}), -1) << "between two buttons";
  // Only the buttons the view has count.
  CategoriesState two = c;
  two.usMaxButtons = 2;
  EXPECT_EQ(CategoryButtonAt(two, {90, 30}), 1);
  EXPECT_EQ(CategoryButtonAt(two, {160, 30}), -1);
}

TEST(CategoriesLayout, TabsAboveTheFrameTakeTheirOwnClicks) {
  const CategoriesState c = LaidOut(1000, 700, 16);  // frame top 620, lines 18.1 high
  const RECTL strip = CategoryTabStrip(c);
  ExpectRect(strip, {1, 620, 360, 620 + LONG(2 * c.dHeight)}, "tab strip");
  for (LONG t = 0; t < 3; ++t) {
    const RECTL r = CategoryTabRect(c, t);
    EXPECT_EQ(r.xLeft, 1 + 120 * t);
    EXPECT_EQ(r.xRight, 120 * (t + 1));
    EXPECT_EQ(r.yBottom, strip.yBottom);
    EXPECT_EQ(r.yTop, strip.yTop);
    EXPECT_EQ(CategoryTabAt(c, {(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2}), t);
  }
  const struct {
    POINTL pt;
    LONG tab;
  } cases[] = {
      {{1, 620}, 0},      {{119, 620}, 0}, {{120, 620}, 1},  {{359, strip.yTop - 1}, 2},
      {{0, 625}, -1},     {{360, 625}, -1}, {{50, 619}, -1}, {{50, strip.yTop}, -1},
  };
  for (const auto& k : cases)
    EXPECT_EQ(CategoryTabAt(c, k.pt), k.tab) << k.pt.x << "," << k.pt.y;
  // Tabs not yet measured (no width) take no clicks.
  CategoriesState unmeasured = c;
  unmeasured.ulTabLen = 0;
  EXPECT_EQ(CategoryTabAt(unmeasured, {1, 625}), -1);
}

}  // namespace

}  // namespace finance
