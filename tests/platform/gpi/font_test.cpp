// The font catalogue, logical fonts, character boxes and metrics.
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fontcatalogue.h"
#include "fontengine.h"
#include "testsupport.h"

// POSIX leaves the declaration of environ to the program; the last test copies it for its child
// process.
extern char** environ;

using platform::gpi::CatalogueFace;
using platform::gpi::FontCatalogue;

namespace {

// The face names the program asks for by name.
const char* const kRequired[] = {"WarpSans Bold", "Times New Roman", "Arial", "Arial Bold",
                                 "Courier", "Helv", "System Proportional"};

// Asks fontconfig directly, so that the expected family doesn't come from the catalogue under
// test. FcFontList lists only fonts that match the pattern, whereas a best-match query would offer
// a substitute for a missing family.
bool Installed(const char* family) {
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family));
  FcObjectSet* os = FcObjectSetBuild(FC_FILE, nullptr);
  FcFontSet* fs = FcFontList(nullptr, pat, os);
  const bool found = fs && fs->nfont > 0;
  if (fs) FcFontSetDestroy(fs);
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  return found;
}

// Metrics of every face, as text: what must come out the same in every run.
std::string MetricsDump() {
  // Each face is created by name as logical font 1 and measured with three character boxes, giving
  // one line of text per face and box. The file name is part of the line, so a face that resolves
  // to another file shows up even if its metrics agree.
  std::ostringstream out;
  const HPS hps = platform::gpi::CreateMemoryPS(8, 8);
  LONG count = static_cast<LONG>(FontCatalogue().size());
  std::vector<FONTMETRICS> all(count);
  // count goes in as the capacity of the array and comes back as the number of records filled.
  GpiQueryFonts(hps, QF_PUBLIC, nullptr, &count, sizeof(FONTMETRICS), all.data());
  for (LONG i = 0; i < count; ++i) {
    FATTRS fat{};
    fat.usRecordLength = sizeof fat;
    // fat starts zeroed and at most FACESIZE - 1 bytes are copied, so the name stays terminated.
    std::strncpy(fat.szFacename, all[i].szFacename, FACESIZE - 1);
    GpiCreateLogFont(hps, nullptr, 1, &fat);
    GpiSetCharSet(hps, 1);
    for (LONG size : {0, 12, 25}) {
      // Fixed-point box, twice as tall as wide: size 12 gives 12 by 24.
      SIZEF box{MAKEFIXED(size, 0), MAKEFIXED(size * 2, 0)};
      GpiSetCharBox(hps, &box);
      FONTMETRICS fm;
      GpiQueryFontMetrics(hps, sizeof fm, &fm);
      POINTL tb[TXTBOX_COUNT];
      // 13 is the length of the text without its NUL.
      GpiQueryTextBox(hps, 13, "Corvala 1.15!", TXTBOX_COUNT, tb);
      out << all[i].szFacename << " " << size << ": " << fm.szFilename << " em " << fm.lEmHeight
          << " asc " << fm.lMaxAscender << " desc " << fm.lMaxDescender << " ext "
          << fm.lMaxBaselineExt << " avg " << fm.lAveCharWidth << " x " << fm.lXHeight
          << " max " << fm.lMaxCharInc << " text " << tb[TXTBOX_CONCAT].x << "\n";
    }
    // The default font is selected again before id 1 is deleted, which frees the id for the next
    // face.
    GpiSetCharSet(hps, LCID_DEFAULT);
    GpiDeleteSetId(hps, 1);
  }
  platform::gpi::DestroyPS(hps);
  return out.str();
}

TEST(FontCatalogue, EveryRequiredFaceResolvesToAnInstalledFile) {
  for (const char* name : kRequired) {
    const CatalogueFace* f = platform::gpi::FindCatalogueFace(name);
    ASSERT_NE(f, nullptr) << name;
    EXPECT_TRUE(std::filesystem::is_regular_file(f->file)) << name << ": " << f->file;
  }
  // Liberation where installed (metric-compatible), DejaVu otherwise.
  const std::string serif = platform::gpi::FindCatalogueFace("Times New Roman")->resolved_family;
  const std::string mono = platform::gpi::FindCatalogueFace("Courier")->resolved_family;
  // The expectation follows what this machine has installed, so the test holds with either font
  // family.
  EXPECT_EQ(serif, Installed("Liberation Serif") ? "Liberation Serif" : "DejaVu Serif");
  EXPECT_EQ(mono, Installed("Liberation Mono") ? "Liberation Mono" : "DejaVu Sans Mono");
  // Bold faces resolve to bold files, regular ones to regular files.
  EXPECT_NE(platform::gpi::FindCatalogueFace("Arial")->file,
            platform::gpi::FindCatalogueFace("Arial Bold")->file);
  // Pointers are compared: a lookup in other case must find the very same catalogue entry.
  EXPECT_EQ(platform::gpi::FindCatalogueFace("arial bold"), platform::gpi::FindCatalogueFace("Arial Bold"));
  EXPECT_EQ(platform::gpi::FindCatalogueFace("No Such Face"), nullptr);
}

TEST(FontCatalogue, QueryFontsCountsAndFillsRecords) {
  const HPS hps = platform::gpi::CreateMemoryPS(8, 8);
  LONG n = 0;
  // The result is the number of faces that did not fit. With capacity 0 and no array that is the
  // whole count, which sizes the vector below; with room for 3 it is all - 3.
  const LONG all = GpiQueryFonts(hps, QF_PUBLIC | QF_PRIVATE, nullptr, &n, sizeof(FONTMETRICS), nullptr);
  EXPECT_EQ(all, static_cast<LONG>(FontCatalogue().size()));
  EXPECT_EQ(n, 0);
  std::vector<FONTMETRICS> fm(all);
  n = 3;
  EXPECT_EQ(GpiQueryFonts(hps, QF_PUBLIC, nullptr, &n, sizeof(FONTMETRICS), fm.data()), all - 3);
  EXPECT_EQ(n, 3);
  n = all;
  EXPECT_EQ(GpiQueryFonts(hps, QF_PUBLIC, nullptr, &n, sizeof(FONTMETRICS), fm.data()), 0);
  for (LONG i = 0; i < n; ++i) {
    if (i > 0) {
      EXPECT_GT(fm[i].lMatch, fm[i - 1].lMatch);  // distinct, in catalogue order
    }
    EXPECT_EQ(fm[i].lEmHeight, platform::gpi::kNominalEmPels) << fm[i].szFacename;
    EXPECT_EQ(fm[i].lMaxBaselineExt, fm[i].lMaxAscender + fm[i].lMaxDescender);
    EXPECT_GT(fm[i].lMaxBaselineExt, fm[i].lEmHeight / 2);
    EXPECT_GT(fm[i].lAveCharWidth, 0);
    EXPECT_EQ(fm[i].fsType & FM_TYPE_FACETRUNC, 0);
  }
  // By name; a short record length copies only the start of each record.
  FONTMETRICS one[2];
  // Filled with nonzero bytes, so the family name has to arrive with its terminator.
  std::memset(one, 0x55, sizeof one);
  n = 2;
  // Records of FACESIZE bytes hold just the family name, the first field. There is room for two,
  // but one face matches: n drops to 1 and nothing is left over.
  EXPECT_EQ(GpiQueryFonts(hps, QF_PUBLIC, "Courier", &n, FACESIZE, one), 0);
  EXPECT_EQ(n, 1);
  EXPECT_STREQ(one[0].szFamilyname, "Courier");
  n = 1;
  // An unknown name is no error: no records, none left over. A null count pointer, below, is one.
  EXPECT_EQ(GpiQueryFonts(hps, QF_PUBLIC, "Nothing", &n, sizeof(FONTMETRICS), one), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(GpiQueryFonts(hps, QF_PUBLIC, nullptr, nullptr, 0, nullptr), GPI_ALTERROR);
  platform::gpi::DestroyPS(hps);
}

TEST(Fonts, LogicalFontsAndCharacterBoxes) {
  const HPS hps = platform::gpi::CreateMemoryPS(8, 8);
  FATTRS fat{};
  fat.usRecordLength = sizeof fat;
  std::strcpy(fat.szFacename, "Times New Roman");
  EXPECT_EQ(GpiCreateLogFont(hps, nullptr, 1, &fat), FONT_MATCH);
  std::strcpy(fat.szFacename, "Unknown Face");
  // An unknown face gives FONT_DEFAULT and not an error; errors are for ids out of range, such as
  // 0 and 255.
  EXPECT_EQ(GpiCreateLogFont(hps, nullptr, 2, &fat), FONT_DEFAULT);
  EXPECT_EQ(GpiCreateLogFont(hps, nullptr, 0, &fat), GPI_ERROR);
  EXPECT_EQ(GpiCreateLogFont(hps, nullptr, 255, &fat), GPI_ERROR);
  EXPECT_FALSE(GpiSetCharSet(hps, 3));  // never created

  ASSERT_TRUE(GpiSetCharSet(hps, 1));
  FONTMETRICS fm;
  ASSERT_TRUE(GpiQueryFontMetrics(hps, sizeof fm, &fm));
  EXPECT_STREQ(fm.szFacename, "Times New Roman");
  EXPECT_EQ(fm.lEmHeight, platform::gpi::kNominalEmPels);

  // Box 25 by 48 pels (the splash's on a 1024 x 768 desktop): em height 48; the width
  // scales independently.
  SIZEF box{MAKEFIXED(25, 0), MAKEFIXED(48, 0)};
  GpiSetCharBox(hps, &box);
  GpiQueryFontMetrics(hps, sizeof fm, &fm);
  EXPECT_EQ(fm.lEmHeight, 48);
  EXPECT_EQ(fm.lEmInc, 25);
  POINTL narrow[TXTBOX_COUNT], wide[TXTBOX_COUNT];
  GpiQueryTextBox(hps, 7, "Corvala", TXTBOX_COUNT, narrow);
  box.cx = MAKEFIXED(50, 0);
  GpiSetCharBox(hps, &box);
  GpiQueryTextBox(hps, 7, "Corvala", TXTBOX_COUNT, wide);
  // Doubling the box width from 25 to 50 doubles the text width; 2 pels are allowed for rounding.
  EXPECT_NEAR(wide[TXTBOX_CONCAT].x, 2 * narrow[TXTBOX_CONCAT].x, 2);
  EXPECT_EQ(wide[TXTBOX_TOPLEFT].y, narrow[TXTBOX_TOPLEFT].y);  // same height

  // Re-creating the selected font takes effect at once; deleting it falls back to default.
  std::strcpy(fat.szFacename, "Courier");
  // Id 1 is still the selected set, so the metrics query must show Courier without another
  // GpiSetCharSet.
  EXPECT_EQ(GpiCreateLogFont(hps, nullptr, 1, &fat), FONT_MATCH);
  GpiQueryFontMetrics(hps, sizeof fm, &fm);
  EXPECT_STREQ(fm.szFacename, "Courier");
  EXPECT_TRUE(fm.fsType & FM_TYPE_FIXED);
  EXPECT_TRUE(GpiDeleteSetId(hps, 1));
  // Deleting the selected set switches back to LCID_DEFAULT. A second delete of id 1 then fails,
  // while LCID_ALL succeeds and takes the remaining id 2 with it.
  EXPECT_EQ(GpiQueryCharSet(hps), LCID_DEFAULT);
  EXPECT_FALSE(GpiDeleteSetId(hps, 1));
  EXPECT_TRUE(GpiDeleteSetId(hps, LCID_ALL));

  // The bold selection flag picks the family's bold face; a match number picks its face.
  std::strcpy(fat.szFacename, "Arial");
  fat.fsSelection = FATTR_SEL_BOLD;
  GpiCreateLogFont(hps, nullptr, 4, &fat);
  GpiSetCharSet(hps, 4);
  GpiQueryFontMetrics(hps, sizeof fm, &fm);
  EXPECT_STREQ(fm.szFacename, "Arial Bold");
  fat.fsSelection = 0;
  // Name and match number now point to different faces, Arial and Helv, and the name must win.
  // Once the name is blanked below, the number alone decides and gives Helv. The bold flag is
  // cleared first so that it can't affect the choice.
  fat.lMatch = platform::gpi::FindCatalogueFace("Helv")->match;
  GpiCreateLogFont(hps, nullptr, 4, &fat);  // the name disagrees: the match number is stale
  GpiQueryFontMetrics(hps, sizeof fm, &fm);
  EXPECT_STREQ(fm.szFacename, "Arial");
  std::memset(fat.szFacename, 0, FACESIZE);
  EXPECT_EQ(GpiCreateLogFont(hps, nullptr, 4, &fat), FONT_MATCH);
  GpiQueryFontMetrics(hps, sizeof fm, &fm);
  EXPECT_STREQ(fm.szFacename, "Helv");
  // A face name filling all 32 bytes without a NUL is read safely.
  std::memset(fat.szFacename, 'A', FACESIZE);
  // The match number is cleared so that the lookup rests on the unterminated name alone.
  fat.lMatch = 0;
  EXPECT_EQ(GpiCreateLogFont(hps, nullptr, 5, &fat), FONT_DEFAULT);
  platform::gpi::DestroyPS(hps);
}

// Metrics and the resolved files: the same in this process after every cache is dropped,
// and the same in a fresh process (which resolves the catalogue anew).
TEST(Fonts, MetricsAreStableFromRunToRun) {
  const std::string first = MetricsDump();
  ASSERT_FALSE(first.empty());
  // Without this the second dump could simply repeat cached values.
  platform::gpi::FlushFontCaches();
  EXPECT_EQ(MetricsDump(), first);

  // The parent sets this variable only for its child. The child writes its dump and returns here,
  // which also keeps it from starting a child of its own.
  if (const char* out = std::getenv("CVL_GPI_METRICS_OUT")) {  // the child's part
    std::ofstream(out) << first;
    return;
  }
  const auto dir = std::filesystem::temp_directory_path() / ("gpi_metrics_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string out = (dir / "metrics.txt").string();
  const std::string env_out = "CVL_GPI_METRICS_OUT=" + out;
  std::vector<std::string> env_strings;
  for (char** e = environ; *e; ++e) env_strings.emplace_back(*e);
  env_strings.push_back(env_out);
  // Pointers are taken only after the last string is in: a growing vector moves its strings, and
  // short ones may hold their characters inside the object, so earlier pointers would dangle.
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  // posix_spawn finds the end of the environment by this null pointer, as it does for argv.
  envp.push_back(nullptr);
  // The child runs this same test binary, and the filter limits it to this one test.
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=Fonts.MetricsAreStableFromRunToRun";
  char* argv[] = {self.data(), filter.data(), nullptr};
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  // Descriptor 1 goes to /dev/null, so the child's test report doesn't mix with the parent's;
  // stderr stays open.
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  const int rc = posix_spawn(&pid, self.c_str(), &quiet, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&quiet);
  ASSERT_EQ(rc, 0);
  int status = 0;
  // The dump is read only after the child has ended, when its file is complete. A failed check in
  // the child gives a nonzero exit status and stops the test here.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream in(out);
  std::stringstream child;
  child << in.rdbuf();
  EXPECT_EQ(child.str(), first);
  std::filesystem::remove_all(dir);
}

}  // namespace
