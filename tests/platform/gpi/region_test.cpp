/*
 * Tests Region against a plain set of pels: a random series of unions, subtractions and
 * intersections is applied to both, and after each step the region must cover the same pels with
 * no overlap. A second test checks region operands, offsets and bounds on fixed rectangles.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "region.h"

using platform::gpi::Region;

namespace {

// The set of pels a region covers, for comparison with a brute-force model.
std::set<std::pair<int, int>> Pels(const Region& r) {
  std::set<std::pair<int, int>> out;
  for (const RECTL& rc : r.Rects())
    for (LONG y = rc.yBottom; y < rc.yTop; ++y)
      for (LONG x = rc.xLeft; x < rc.xRight; ++x) out.insert({x, y});
  return out;
}
std::set<std::pair<int, int>> Pels(const RECTL& rc) { return Pels(Region(rc)); }

// Pels cannot reveal an overlap, since a set keeps a shared pel once, so every pair of rectangles
// is compared here.
bool Disjoint(const Region& r) {
  const auto& v = r.Rects();
  for (size_t i = 0; i < v.size(); ++i)
    for (size_t j = i + 1; j < v.size(); ++j)
      if (!platform::gpi::RectEmpty(platform::gpi::RectIntersection(v[i], v[j]))) return false;
  return true;
}

}  // namespace

TEST(Region, OperationsMatchAPelModel) {
  // The fixed seed repeats the same series on each run, so the round and step in a failure message
  // lead back to it.
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> coord(-5, 25);
  auto rect = [&] {
    LONG a = coord(rng), b = coord(rng), c = coord(rng), d = coord(rng);
    // Sorting the coordinates keeps the edges from crossing, but equal ones still give an empty
    // rectangle, so empty operands are tried too.
    return RECTL{std::min(a, b), std::min(c, d), std::max(a, b), std::max(c, d)};
  };
  for (int round = 0; round < 200; ++round) {
    Region r;
    std::set<std::pair<int, int>> model;
    for (int step = 0; step < 6; ++step) {
      const RECTL rc = rect();
      const auto pels = Pels(rc);
      switch (rng() % 3) {
        case 0:
          r.Union(rc);
          model.insert(pels.begin(), pels.end());
          break;
        case 1: {
          r.Subtract(rc);
          for (const auto& p : pels) model.erase(p);
          break;
        }
        case 2: {
          r.Intersect(rc);
          std::set<std::pair<int, int>> keep;
          for (const auto& p : model)
            if (pels.count(p)) keep.insert(p);
          model.swap(keep);
          break;
        }
      }
      ASSERT_EQ(Pels(r), model) << "round " << round << " step " << step;
      ASSERT_TRUE(Disjoint(r));
      ASSERT_EQ(r.Area(), static_cast<long long>(model.size()));
    }
  }
}

TEST(Region, RegionOperandsOffsetAndBoundingBox) {
  Region a(RECTL{0, 0, 10, 10});
  Region b(RECTL{5, 5, 20, 8});
  Region u = a;
  u.Union(b);
  // Of b's 15 x 3 pels, the columns 5 to 9 already lie in a, which leaves 10 new columns of 3
  // rows.
  EXPECT_EQ(u.Area(), 100 + 10 * 3);
  EXPECT_EQ(u.BoundingBox().xRight, 20);
  EXPECT_TRUE(u.Contains(19, 7));
  EXPECT_FALSE(u.Contains(20, 7));  // right edge exclusive
  EXPECT_FALSE(u.Contains(15, 8));  // top edge exclusive

  Region i = a;
  i.Intersect(b);
  EXPECT_TRUE(i.SameArea(Region(RECTL{5, 5, 10, 8})));

  Region s = a;
  s.Subtract(b);
  EXPECT_EQ(s.Area(), 100 - 15);
  // Here the operand is the region being changed, so Subtract has to cope with reading and
  // altering the same rectangles.
  s.Subtract(s);
  EXPECT_TRUE(s.IsEmpty());

  u.Offset(-3, 4);
  const RECTL bb = u.BoundingBox();
  EXPECT_EQ(bb.xLeft, -3);
  EXPECT_EQ(bb.yBottom, 4);
  EXPECT_EQ(bb.xRight, 17);
  EXPECT_EQ(bb.yTop, 14);

  EXPECT_TRUE(Region(RECTL{3, 3, 3, 9}).IsEmpty());
  const RECTL empty = Region().BoundingBox();
  EXPECT_EQ(empty.xRight - empty.xLeft, 0);
}
