/*
 * Checks the Win* rectangle helpers on literal RECTLs and compares the results edge by edge. The
 * first test is one chain in which each call works on what earlier calls left in r and c, so its
 * order matters; the second runs tables of operand pairs and points.
 */
#include <gtest/gtest.h>

#include "rectl.h"

namespace {
bool Same(const RECTL& a, const RECTL& b) {
  return a.xLeft == b.xLeft && a.yBottom == b.yBottom && a.xRight == b.xRight && a.yTop == b.yTop;
}
}  // namespace

TEST(RectHelpers, SetCopyInflateOffset) {
  RECTL r, c;
  ASSERT_TRUE(WinSetRect(0, &r, 10, 20, 30, 40));
  EXPECT_TRUE(WinCopyRect(0, &c, &r));
  EXPECT_TRUE(WinEqualRect(0, &r, &c));
  EXPECT_TRUE(WinInflateRect(0, &r, -25, 2));
  // Each edge moves outward by the given amount, so -25 takes xLeft from 10 to 35 and xRight from
  // 30 to 5. The crossed edges are kept as they are, not clamped.
  EXPECT_TRUE(Same(r, RECTL{35, 18, 5, 42}));
  EXPECT_TRUE(WinIsRectEmpty(0, &r));  // shrunk past itself
  EXPECT_TRUE(WinOffsetRect(0, &c, -10, 5));
  EXPECT_TRUE(Same(c, RECTL{0, 25, 20, 45}));
  EXPECT_TRUE(WinSetRectEmpty(0, &c));
  EXPECT_TRUE(WinIsRectEmpty(0, &c));
  EXPECT_FALSE(WinSetRect(0, nullptr, 0, 0, 1, 1));
  EXPECT_FALSE(WinInflateRect(0, nullptr, 1, 1));
}

TEST(RectHelpers, IntersectUnionAndPointTests) {
  struct Case {
    RECTL a, b;
    BOOL intersects;
    RECTL inter, uni;
  } cases[] = {
      {{0, 0, 10, 10}, {5, 5, 15, 15}, TRUE, {5, 5, 10, 10}, {0, 0, 15, 15}},
      {{0, 0, 10, 10}, {10, 0, 20, 10}, FALSE, {0, 0, 0, 0}, {0, 0, 20, 10}},  // touching edges
      {{0, 0, 10, 10}, {3, 3, 3, 8}, FALSE, {0, 0, 0, 0}, {0, 0, 10, 10}},     // empty b
      {{-5, -5, 0, 0}, {-10, -2, -1, 20}, TRUE, {-5, -2, -1, 0}, {-10, -5, 0, 20}},
  };
  for (const Case& c : cases) {
    RECTL out;
    EXPECT_EQ(WinIntersectRect(0, &out, &c.a, &c.b), c.intersects);
    EXPECT_TRUE(Same(out, c.inter));
    EXPECT_TRUE(WinUnionRect(0, &out, &c.a, &c.b));
    EXPECT_TRUE(Same(out, c.uni));
  }
  // Two empty operands, one of zero size and one with crossed edges, leave the union nothing to
  // cover.
  const RECTL e1{0, 0, 0, 0}, e2{5, 5, 1, 1};
  RECTL out;
  EXPECT_FALSE(WinUnionRect(0, &out, &e1, &e2));

  const RECTL r{10, 20, 30, 40};
  struct P {
    POINTL p;
    BOOL in;
  } pts[] = {{{10, 20}, TRUE}, {{29, 39}, TRUE}, {{30, 25}, FALSE}, {{15, 40}, FALSE}, {{9, 25}, FALSE}};
  for (const P& p : pts) EXPECT_EQ(WinPtInRect(0, &r, &p.p), p.in) << p.p.x << "," << p.p.y;
}
