// Renders a sample of every catalogue face with its metrics into one PNG for a person to
// look at: <build>/tests/platform/gpi/output/font_samples.png.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "fontcatalogue.h"
#include "pngio.h"
#include "presentation.h"
#include "windraw.h"

#ifndef CVL_GPI_OUTPUT_DIR
// Without a directory from the build, the PNG goes to the working directory.
#define CVL_GPI_OUTPUT_DIR "."
#endif

TEST(FontSamples, EveryCatalogueFaceIsRenderedToAPng) {
  const auto& faces = platform::gpi::FontCatalogue();
  ASSERT_FALSE(faces.empty());
  const LONG row = 64, width = 1100;
  // One 64-pel band per face, plus 5 spare pels above the first band and 5 below the last.
  const LONG height = row * static_cast<LONG>(faces.size()) + 10;
  const HPS hps = platform::gpi::CreateMemoryPS(width, height, 0xFFFFFF);
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  for (size_t i = 0; i < faces.size(); ++i) {
    const LONG top = height - 5 - row * static_cast<LONG>(i);
    // The face itself at 24 pels, then a line of its metrics in the default face.
    FATTRS fat{};
    fat.usRecordLength = sizeof fat;
    // Copies at most FACESIZE - 1 characters; the zeroed struct supplies the terminator when a
    // name fills the field.
    std::strncpy(fat.szFacename, faces[i].face_name.c_str(), FACESIZE - 1);
    ASSERT_EQ(GpiCreateLogFont(hps, nullptr, 1, &fat), FONT_MATCH) << faces[i].face_name;
    GpiSetCharSet(hps, 1);
    SIZEF box{MAKEFIXED(24, 0), MAKEFIXED(24, 0)};
    GpiSetCharBox(hps, &box);
    FONTMETRICS fm;
    ASSERT_TRUE(GpiQueryFontMetrics(hps, sizeof fm, &fm));
    // The escapes are two accented letters in UTF-8. The draw call is expected to return bytes,
    // not characters, so each of them counts as two.
    const std::string sample = faces[i].face_name + ": Corvala Finances 1.15 \xC3\xA9\xC3\xA8 0123456789";
    RECTL r{10, top - 36, width - 10, top};
    WinFillRect(hps, &r, i % 2 ? 0xF0F0FF : 0xFFF8E0);
    EXPECT_EQ(WinDrawText(hps, -1, sample.c_str(), &r, 0x000000, 0, DT_VCENTER),
              static_cast<LONG>(sample.size()));
    // Goes back to the default font before id 1 is deleted, so that the id is not in use and can
    // serve the next face.
    GpiSetCharSet(hps, LCID_DEFAULT);
    GpiDeleteSetId(hps, 1);
    SIZEF small{MAKEFIXED(11, 0), MAKEFIXED(11, 0)};
    GpiSetCharBox(hps, &small);
    char line[512];
    std::snprintf(line, sizeof line,
                  "%s -> %s (%s) | box 24: em %d asc %d desc %d ext %d ave %d xh %d max %d",
                  faces[i].face_name.c_str(), faces[i].resolved_family.c_str(),
                  std::filesystem::path(faces[i].file).filename().c_str(), fm.lEmHeight,
                  fm.lMaxAscender, fm.lMaxDescender, fm.lMaxBaselineExt, fm.lAveCharWidth,
                  fm.lXHeight, fm.lMaxCharInc);
    // The metrics line takes top - 60 to top - 38, two pels under the sample's band and four above
    // the next face's.
    RECTL m{14, top - row + 4, width - 10, top - 38};
    WinDrawText(hps, -1, line, &m, 0x404040, 0, DT_VCENTER);
  }
  std::filesystem::create_directories(CVL_GPI_OUTPUT_DIR);
  const std::string path = std::string(CVL_GPI_OUTPUT_DIR) + "/font_samples.png";
  std::string error;
  ASSERT_TRUE(platform::gpi::WritePng(*platform::gpi::PSSurface(hps), path, &error)) << error;
  platform::gpi::Surface back;
  ASSERT_TRUE(platform::gpi::ReadPngFile(path, &back, &error)) << error;
  // The file must give back exactly the drawn pels, so the darkness check below, which reads this
  // copy, also holds for the PNG.
  EXPECT_EQ(back, *platform::gpi::PSSurface(hps));
  // Every sample band holds dark (text) pels.
  for (size_t i = 0; i < faces.size(); ++i) {
    // Has to match the formula in the drawing loop, or the wrong rows are counted.
    const LONG top = height - 5 - row * static_cast<LONG>(i);
    // Only the lowest byte is tested: both band colours have it at 0xE0 or above, so the
    // background never counts as dark, while black text does.
    int dark = 0;
    for (LONG y = top - 36; y < top; ++y)
      for (LONG x = 0; x < width; ++x) dark += (back.Pel(x, y) & 0xFF) < 0x40;
    EXPECT_GT(dark, 100) << faces[i].face_name;
  }
  std::printf("font samples written to %s\n", path.c_str());
  platform::gpi::DestroyPS(hps);
}
