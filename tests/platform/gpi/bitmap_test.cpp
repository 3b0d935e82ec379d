// Bitmap resources, loading with and without stretching, drawing, deleting; PNG files.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "bitmapresources.h"
#include "pngio.h"
#include "region.h"
#include "testsupport.h"
#include "windraw.h"

using gpitest::kWhite;
using platform::gpi::Surface;

namespace {

// A 4 x 2 bitmap with a distinct colour in every pel: colour = 0x10 * (y * 4 + x) + 1.
uint32_t Px(LONG x, LONG y) { return 0x10u * static_cast<uint32_t>(y * 4 + x) + 1; }

// Registers the 4 x 2 pattern as resource 7 before each test and empties the resource table
// afterwards, so no test sees another's bitmaps.
class Bitmaps : public gpitest::Canvas {
 protected:
  void SetUp() override {
    Canvas::SetUp();
    std::vector<uint32_t> pels;
    // Rows go in from y = 0, the bottom one, with x running fastest; the last pel is Px(3, 1) =
    // 0x10 * 7 + 1 = 0x71.
    for (LONG y = 0; y < 2; ++y)
      for (LONG x = 0; x < 4; ++x) pels.push_back(Px(x, y));
    ASSERT_TRUE(platform::gpi::RegisterBitmapResource(7, 4, 2, pels.data()));
  }
  void TearDown() override {
    platform::gpi::ClearBitmapResources();
    Canvas::TearDown();
  }
};

TEST_F(Bitmaps, LoadUnstretchedAndDrawAtAPoint) {
  // Width and height 0 keep the resource's own size.
  const HBITMAP hbm = GpiLoadBitmap(hps_, 0, 7, 0, 0);
  ASSERT_NE(hbm, 0u);
  POINTL at{10, 20};
  ASSERT_TRUE(WinDrawBitmap(hps_, hbm, nullptr, &at, 0, 0, DBM_NORMAL));
  for (LONG y = 0; y < 2; ++y)
    for (LONG x = 0; x < 4; ++x) EXPECT_EQ(At(10 + x, 20 + y), Px(x, y));
  // 4 x 2 = 8 pels, so nothing outside the bitmap was touched.
  EXPECT_EQ(Ink(), 8);

  // A part of the bitmap.
  Clear();
  // Right and top are exclusive: columns 1 and 2 of row 1, two pels, whose lower left corner lands
  // on the target point.
  RECTL part{1, 1, 3, 2};
  WinDrawBitmap(hps_, hbm, &part, &at, 0, 0, DBM_IMAGEATTRS);
  EXPECT_EQ(Ink(), 2);
  EXPECT_EQ(At(10, 20), Px(1, 1));
  EXPECT_EQ(At(11, 20), Px(2, 1));

  EXPECT_TRUE(GpiDeleteBitmap(hbm));
  // The first delete makes the handle stale, so a second delete and a draw must both fail.
  EXPECT_FALSE(GpiDeleteBitmap(hbm));
  EXPECT_FALSE(WinDrawBitmap(hps_, hbm, nullptr, &at, 0, 0, DBM_NORMAL));
}

TEST_F(Bitmaps, LoadStretchedDoublesEveryPel) {
  const HBITMAP hbm = GpiLoadBitmap(hps_, 0, 7, 8, 6);
  ASSERT_NE(hbm, 0u);
  const Surface* s = platform::gpi::BitmapSurface(hbm);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->Width(), 8);
  ASSERT_EQ(s->Height(), 6);
  // 4 x 2 becomes 8 x 6, so each source pel covers 2 columns and 3 rows; pel (5, 4) comes from (2,
  // 1).
  for (LONG y = 0; y < 6; ++y)
    for (LONG x = 0; x < 8; ++x) EXPECT_EQ(s->Pel(x, y), Px(x / 2, y / 3)) << x << "," << y;
  GpiDeleteBitmap(hbm);

  // Shrinking picks the pel under each destination pel's centre.
  const HBITMAP small = GpiLoadBitmap(hps_, 0, 7, 2, 1);
  const Surface* t = platform::gpi::BitmapSurface(small);
  ASSERT_NE(t, nullptr);
  // Centres for 4 x 2 shrunk to 2 x 1: x = 0.5 * 2 = 1 and 1.5 * 2 = 3, y = 0.5 * 2 = 1.
  EXPECT_EQ(t->Pel(0, 0), Px(1, 1));
  EXPECT_EQ(t->Pel(1, 0), Px(3, 1));
  GpiDeleteBitmap(small);

  EXPECT_EQ(GpiLoadBitmap(hps_, 0, 999, 0, 0), 0u);  // no such resource
}

TEST_F(Bitmaps, DrawStretchedIntoARectangleAndClipped) {
  const HBITMAP hbm = GpiLoadBitmap(hps_, 0, 7, 0, 0);
  RECTL dst{0, 0, 12, 4};  // 3x wider, 2x taller
  // With DBM_STRETCH the point argument is read as a whole target rectangle, hence the cast.
  ASSERT_TRUE(WinDrawBitmap(hps_, hbm, nullptr, reinterpret_cast<PPOINTL>(&dst), 0, 0, DBM_STRETCH));
  for (LONG y = 0; y < 4; ++y)
    for (LONG x = 0; x < 12; ++x) EXPECT_EQ(At(x, y), Px(x / 3, y / 2));

  // Partly off the surface and partly outside the clip.
  Clear();
  // The clip ends at x = 62, so columns 60 and 61 of the bitmap survive and 62 and 63 are cut.
  // Clipping must not shift the source: (61, 47) still shows Px(1, 1).
  platform::gpi::SetPSClip(hps_, platform::gpi::Region(RECTL{0, 0, 62, 48}));
  POINTL at{60, 46};
  WinDrawBitmap(hps_, hbm, nullptr, &at, 0, 0, DBM_NORMAL);
  EXPECT_EQ(Ink(), 4);  // x 60, 61 visible; y 46, 47
  EXPECT_EQ(At(61, 47), Px(1, 1));
  GpiDeleteBitmap(hbm);
}

TEST(Png, WriteAndReadBack) {
  // The process id keeps test runs going on side by side out of each other's directory.
  const auto dir = std::filesystem::temp_directory_path() / ("gpi_png_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Three different channel bytes and two differently coloured opposite corners make a flip or
  // channel swap show up if only the writer or only the reader does it.
  Surface s(5, 3, 0x102030);
  s.SetPel(0, 0, 0xFF0000);  // bottom-left
  s.SetPel(4, 2, 0x00FF00);  // top-right
  const std::string path = (dir / "s.png").string();
  std::string error;
  ASSERT_TRUE(platform::gpi::WritePng(s, path, &error)) << error;
  Surface back;
  ASSERT_TRUE(platform::gpi::ReadPngFile(path, &back, &error)) << error;
  EXPECT_EQ(back, s);

  // A PNG resource registers as a bitmap.
  std::vector<unsigned char> bytes;
  {
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // An int, because EOF must stay distinct from the byte 0xFF.
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
    std::fclose(f);
  }
  ASSERT_TRUE(platform::gpi::RegisterBitmapResourcePng(3, bytes.data(), bytes.size(), &error));
  ASSERT_NE(platform::gpi::FindBitmapResource(3), nullptr);
  EXPECT_EQ(*platform::gpi::FindBitmapResource(3), s);

  // Damaged data is refused with a message, and registers nothing.
  bytes.resize(bytes.size() / 2);
  // Id 4 is new, so the lookup below shows that a failed decode leaves no entry behind.
  EXPECT_FALSE(platform::gpi::RegisterBitmapResourcePng(4, bytes.data(), bytes.size(), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(platform::gpi::FindBitmapResource(4), nullptr);
  const unsigned char junk[] = "not a png at all";
  EXPECT_FALSE(platform::gpi::ReadPng(junk, sizeof junk, &back, &error));
  // The parent directories don't exist, and WritePng must report that instead of creating them.
  EXPECT_FALSE(platform::gpi::WritePng(s, (dir / "no" / "such" / "dir.png").string(), &error));
  // This test runs without the Bitmaps fixture, so it has to empty the shared resource table
  // itself.
  platform::gpi::ClearBitmapResources();
  std::filesystem::remove_all(dir);
}

}  // namespace
