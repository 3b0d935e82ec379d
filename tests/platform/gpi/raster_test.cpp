// Lines, boxes, pels, fills, clipping, origins and the device-context spaces.
#include <gtest/gtest.h>

#include "region.h"
#include "testsupport.h"
#include "windraw.h"

using gpitest::kWhite;
using platform::gpi::Region;
using platform::gpi::Surface;

namespace {

class Raster : public gpitest::Canvas {
 protected:
  void Line(LONG x0, LONG y0, LONG x1, LONG y1) {
    POINTL a{x0, y0}, b{x1, y1};
    ASSERT_TRUE(GpiMove(hps_, &a));
    ASSERT_EQ(GpiLine(hps_, &b), GPI_OK);
  }
};

TEST_F(Raster, LineDrawsBothEndPointsAndMovesThePosition) {
  struct Case {
    LONG x0, y0, x1, y1;
    int pels;
  } cases[] = {
      {5, 5, 20, 5, 16},   // horizontal
      {7, 30, 7, 10, 21},  // vertical, downwards
      {2, 2, 12, 12, 11},  // diagonal
      {40, 3, 30, 8, 11},  // shallow, leftwards
      {9, 9, 9, 9, 1},     // a single point
  };
  GpiSetColor(hps_, 0x123456);
  for (const Case& c : cases) {
    Clear();
    Line(c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(At(c.x0, c.y0), 0x123456u);
    EXPECT_EQ(At(c.x1, c.y1), 0x123456u);
    EXPECT_EQ(Ink(), c.pels) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
    POINTL pos;
    GpiQueryCurrentPosition(hps_, &pos);
    EXPECT_EQ(pos.x, c.x1);
    EXPECT_EQ(pos.y, c.y1);
  }
}

TEST_F(Raster, LinesAreClippedAtEveryEdge) {
  // A 20x10 clip window in the middle of the surface; lines run across each edge.
  Region clip(RECTL{20, 20, 40, 30});
  platform::gpi::SetPSClip(hps_, clip);
  GpiSetColor(hps_, 0);
  struct Case {
    LONG x0, y0, x1, y1;
    RECTL expect;  // ink box after clipping
  } cases[] = {
      {0, 25, 30, 25, {20, 25, 31, 26}},    // across the left edge
      {30, 25, 63, 25, {30, 25, 40, 26}},   // across the right edge
      {25, 0, 25, 27, {25, 20, 26, 28}},    // across the bottom edge
      {25, 22, 25, 47, {25, 22, 26, 30}},   // across the top edge
      {0, 0, 63, 47, {27, 20, 40, 30}},     // diagonal through it
      {0, 10, 63, 10, {0, 0, 0, 0}},        // outside altogether
  };
  for (const Case& c : cases) {
    Clear();
    Line(c.x0, c.y0, c.x1, c.y1);
    const RECTL b = InkBox();
    if (c.expect.xRight == 0) {
      EXPECT_EQ(Ink(), 0);
      continue;
    }
    EXPECT_GE(b.xLeft, 20);
    EXPECT_LE(b.xRight, 40);
    EXPECT_GE(b.yBottom, 20);
    EXPECT_LE(b.yTop, 30);
    if (c.x0 != 0 || c.y0 != 0) {  // the straight ones are exact
      EXPECT_EQ(b.xLeft, c.expect.xLeft);
      EXPECT_EQ(b.xRight, c.expect.xRight);
      EXPECT_EQ(b.yBottom, c.expect.yBottom);
      EXPECT_EQ(b.yTop, c.expect.yTop);
    }
  }
}

TEST_F(Raster, LinesBeyondTheSurfaceAreClippedToIt) {
  GpiSetColor(hps_, 0);
  Line(-1000, 10, 1000, 10);
  Line(10, -1000, 10, 1000);
  Line(-100, -100, 200, 200);
  EXPECT_EQ(At(0, 10), 0u);
  EXPECT_EQ(At(63, 10), 0u);
  EXPECT_EQ(At(10, 0), 0u);
  EXPECT_EQ(At(10, 47), 0u);
  EXPECT_EQ(At(47, 47), 0u);

  // Coordinates of a billion pels: drawn at once, on the same pels as the short line.
  Clear();
  Line(-1000000000, -1000000000 + 5, 1000000000, 1000000000 + 5);
  for (LONG x = 0; x < 43; ++x) EXPECT_EQ(At(x, x + 5), 0u) << x;
  EXPECT_EQ(Ink(), 43);

  // A box reaching to the ends of the coordinate range fills the surface.
  Clear();
  POINTL lo{INT32_MIN, INT32_MIN}, hi{INT32_MAX, INT32_MAX};
  GpiMove(hps_, &lo);
  GpiBox(hps_, DRO_FILL, &hi, 0, 0);
  EXPECT_EQ(Ink(), 64 * 48);
}

TEST_F(Raster, AlternateLineSetsEveryOtherPel) {
  GpiSetColor(hps_, 0);
  ASSERT_TRUE(GpiSetLineType(hps_, LINETYPE_ALTERNATE));
  Line(10, 5, 10, 24);  // 20 pels
  for (LONG y = 5; y <= 24; ++y) EXPECT_EQ(At(10, y), (y - 5) % 2 == 0 ? 0u : kWhite) << y;
  EXPECT_EQ(Ink(), 10);
  GpiSetLineType(hps_, LINETYPE_SOLID);
  Clear();
  Line(10, 5, 10, 24);
  EXPECT_EQ(Ink(), 20);
  EXPECT_FALSE(GpiSetLineType(hps_, 42));
}

TEST_F(Raster, BoxesFilledOutlinedAndRounded) {
  GpiSetColor(hps_, 0xFF0000);
  POINTL a{10, 5}, b{29, 24};  // 20 x 20, corners inclusive
  GpiMove(hps_, &b);           // corners may come in either order
  ASSERT_EQ(GpiBox(hps_, DRO_FILL, &a, 0, 0), GPI_OK);
  EXPECT_EQ(Ink(), 400);
  const RECTL box = InkBox();
  EXPECT_EQ(box.xLeft, 10);
  EXPECT_EQ(box.yBottom, 5);
  EXPECT_EQ(box.xRight, 30);
  EXPECT_EQ(box.yTop, 25);
  POINTL pos;
  GpiQueryCurrentPosition(hps_, &pos);
  EXPECT_EQ(pos.x, 29);  // the position stays

  Clear();
  GpiBox(hps_, DRO_OUTLINE, &a, 0, 0);
  EXPECT_EQ(Ink(), 4 * 20 - 4);
  EXPECT_EQ(At(10, 5), 0xFF0000u);
  EXPECT_EQ(At(29, 24), 0xFF0000u);
  EXPECT_EQ(At(20, 15), kWhite);

  // Rounded: corners are cut, the middles of the sides stay, the outline stays closed.
  Clear();
  GpiBox(hps_, DRO_FILL, &a, 10, 10);
  EXPECT_EQ(At(10, 5), kWhite);
  EXPECT_EQ(At(29, 24), kWhite);
  EXPECT_EQ(At(10, 15), 0xFF0000u);
  EXPECT_EQ(At(20, 5), 0xFF0000u);
  const int rounded_fill = Ink();
  EXPECT_LT(rounded_fill, 400);
  EXPECT_GT(rounded_fill, 400 - 4 * 25);
  Clear();
  GpiBox(hps_, DRO_OUTLINE, &a, 10, 10);
  EXPECT_EQ(At(10, 5), kWhite);
  EXPECT_EQ(At(20, 15), kWhite);
  // Every outline pel has an outline neighbour on two sides (8-connected ring).
  for (LONG y = 5; y <= 24; ++y)
    for (LONG x = 10; x <= 29; ++x) {
      if (At(x, y) == kWhite) continue;
      int n = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if ((dx || dy) && At(x + dx, y + dy) != kWhite) ++n;
      EXPECT_GE(n, 2) << x << "," << y;
    }
  EXPECT_EQ(GpiBox(hps_, 7, &a, 0, 0), GPI_ERROR);
}

TEST_F(Raster, PelsAreClippedAndOutsideReadsAnswerNoIndex) {
  platform::gpi::SetPSClip(hps_, Region(RECTL{0, 0, 32, 48}));
  GpiSetColor(hps_, 0x00FF00);
  POINTL in{5, 6}, clipped{40, 6}, off{-1, 6};
  EXPECT_EQ(GpiSetPel(hps_, &in), GPI_OK);
  EXPECT_EQ(GpiSetPel(hps_, &clipped), GPI_OK);
  EXPECT_EQ(GpiQueryPel(hps_, &in), 0x00FF00);
  EXPECT_EQ(At(40, 6), kWhite);
  EXPECT_EQ(GpiQueryPel(hps_, &clipped), CLR_NOINDEX);
  EXPECT_EQ(GpiQueryPel(hps_, &off), CLR_NOINDEX);
  EXPECT_EQ(Ink(), 1);

  // Index mode answers the nearest index colour.
  GpiCreateLogColorTable(hps_, LCOL_RESET, LCOLF_DEFAULT, 0, 0, nullptr);
  GpiSetColor(hps_, CLR_RED);
  GpiSetPel(hps_, &in);
  EXPECT_EQ(At(5, 6), 0xFF0000u);
  EXPECT_EQ(GpiQueryPel(hps_, &in), CLR_RED);
  EXPECT_FALSE(GpiSetColor(hps_, 0x123456));  // not an index
}

TEST_F(Raster, FillRectAndMixes) {
  RECTL r{4, 4, 14, 9};
  ASSERT_TRUE(WinFillRect(hps_, &r, 0x0000FF));
  EXPECT_EQ(Ink(), 50);
  EXPECT_EQ(At(13, 8), 0x0000FFu);
  EXPECT_EQ(At(14, 8), kWhite);  // right and top exclusive
  EXPECT_EQ(At(13, 9), kWhite);

  GpiSetMix(hps_, FM_XOR);
  GpiSetColor(hps_, 0xFFFFFF);
  POINTL p{5, 5};
  GpiSetPel(hps_, &p);
  EXPECT_EQ(At(5, 5), 0xFFFF00u);
  GpiSetMix(hps_, FM_INVERT);
  GpiSetPel(hps_, &p);
  EXPECT_EQ(At(5, 5), 0x0000FFu);
  GpiSetMix(hps_, FM_LEAVEALONE);
  GpiSetPel(hps_, &p);
  EXPECT_EQ(At(5, 5), 0x0000FFu);
  EXPECT_FALSE(GpiSetMix(hps_, 99));
}

TEST_F(Raster, StaleHandlesFailWithoutDrawing) {
  const HPS dead = platform::gpi::CreateMemoryPS(4, 4);
  ASSERT_TRUE(GpiDestroyPS(dead));
  POINTL p{1, 1};
  RECTL r{0, 0, 4, 4};
  EXPECT_FALSE(GpiMove(dead, &p));
  EXPECT_EQ(GpiLine(dead, &p), GPI_ERROR);
  EXPECT_EQ(GpiSetPel(dead, &p), GPI_ERROR);
  EXPECT_FALSE(WinFillRect(dead, &r, 0));
  EXPECT_FALSE(GpiDestroyPS(dead));
  EXPECT_FALSE(GpiSetColor(0, 0));
}

// Spaces over a shared surface: the origin moves drawing, the clip keeps it inside.
TEST(PresentationSpaces, OriginClipAndDeviceContexts) {
  Surface desktop(100, 80, kWhite);
  const HPS a = platform::gpi::CreateSurfacePS(&desktop, POINTL{30, 20}, Region(RECTL{30, 20, 50, 40}));
  GpiCreateLogColorTable(a, 0, LCOLF_RGB, 0, 0, nullptr);
  GpiSetColor(a, 0);
  POINTL p{0, 0};
  GpiSetPel(a, &p);
  EXPECT_EQ(desktop.Pel(30, 20), 0u);
  RECTL all{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};  // "everything", without overflow
  WinFillRect(a, &all, 0xAAAAAA);
  EXPECT_EQ(desktop.Pel(29, 20), kWhite);
  EXPECT_EQ(desktop.Pel(49, 39), 0xAAAAAAu);
  EXPECT_EQ(desktop.Pel(50, 39), kWhite);

  platform::gpi::SetPSOrigin(a, POINTL{0, 0});
  platform::gpi::SetPSClip(a, Region(RECTL{0, 0, 10, 10}));
  GpiSetPel(a, &p);
  EXPECT_EQ(desktop.Pel(0, 0), 0u);

  // Attributes reset: back to index mode and default colours.
  ASSERT_TRUE(platform::gpi::ResetPSAttributes(a));
  EXPECT_EQ(GpiQueryColor(a), CLR_DEFAULT);
  EXPECT_FALSE(GpiSetColor(a, 0x123456));

  // A device-context space asks where its device context is at every call.
  Region dc_clip(RECTL{60, 0, 100, 80});
  POINTL dc_origin{60, 10};
  platform::gpi::SetDeviceResolver([&](HDC hdc, platform::gpi::DeviceTarget& t) {
    if (hdc != 77) return false;
    t.surface = &desktop;
    t.origin = dc_origin;
    t.clip = &dc_clip;
    return true;
  });
  SIZEL page{0, 0};
  const HPS dev = GpiCreatePS(1, 77, &page, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
  ASSERT_NE(dev, 0u);
  GpiCreateLogColorTable(dev, 0, LCOLF_RGB, 0, 0, nullptr);
  GpiSetColor(dev, 0x010203);
  GpiSetPel(dev, &p);
  EXPECT_EQ(desktop.Pel(60, 10), 0x010203u);
  dc_origin = POINTL{70, 30};  // the window moved
  GpiSetPel(dev, &p);
  EXPECT_EQ(desktop.Pel(70, 30), 0x010203u);
  const HPS lost = GpiCreatePS(1, 78, &page, 0);  // resolver does not know it: draws nowhere
  EXPECT_EQ(GpiSetPel(lost, &p), GPI_OK);
  EXPECT_EQ(GpiCreatePS(1, 0, &page, 0), 0u);
  platform::gpi::SetDeviceResolver(nullptr);
  GpiDestroyPS(dev);
  GpiDestroyPS(lost);
  GpiDestroyPS(a);
}

}  // namespace
