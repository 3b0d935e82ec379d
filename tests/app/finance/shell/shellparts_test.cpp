// The main window's parts that need no window: the random source, the board map, the font
// settings file, the embossed text colours and the choice of pop-up menu.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "boards.h"
#include "dosmemory.h"
#include "dostest.h"
#include "featuretext.h"
#include "fontsettings.h"
#include "globals.h"
#include "popupchoice.h"
#include "rand15.h"

namespace finance {

namespace fs = std::filesystem;

namespace {

// Holds window data for a board map. Zeroing it first gives FreeBoardMap a defined state even if
// no map was built, and the destructor releases the map also when a failed ASSERT leaves the test
// early.
struct WindowData {
  WindowData() { std::memset(&data, 0, sizeof data); }
  ~WindowData() { FreeBoardMap(&data); }
  MAINWINDOWDATA data;
};

// Looks at a global, so it holds only as long as no test run earlier in the same program writes to
// it.
TEST(Records, CopyBufferStartsZeroed) {
  const ACC_INFO zero{};
  EXPECT_EQ(std::memcmp(&Acc_Info_Temp, &zero, sizeof zero), 0);
}

TEST(Rand15, FifteenBitsAndSeedable) {
  SeedRand15(7);
  std::vector<ULONG> first;
  // Started at the opposite ends, so the first draw already moves both. With 200000 draws over
  // 32768 values both limits are expected to turn up, and the fixed seed makes the outcome the
  // same on each run.
  ULONG lo = RAND15_MAX, hi = 0;
  for (int i = 0; i < 200000; ++i) {
    const ULONG v = Rand15();
    ASSERT_LE(v, ULONG(RAND15_MAX));
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    if (i < 10) first.push_back(v);
  }
  EXPECT_EQ(lo, 0u);
  EXPECT_EQ(hi, ULONG(RAND15_MAX));
  SeedRand15(7);
  for (ULONG v : first) EXPECT_EQ(Rand15(), v);
  // The generator is shared by the whole program; this leaves it at a fixed seed for whatever runs
  // next.
  SeedRand15(1);
}

TEST(BoardMap, SizesAndValuesStayInRangeForManyDesktops) {
  std::mt19937 gen(42);
  // The small sizes lie on both sides of a board's 150 by 30: 149 by 29 needs one column and one
  // row, 150 by 30 already two of each. The random sizes repeat on each run because the seed is
  // fixed.
  std::vector<std::pair<LONG, LONG>> sizes = {{0, 0},       {1, 1},     {149, 29}, {150, 30},
                                              {1024, 768}, {1920, 1080}, {3840, 2160}};
  for (int i = 0; i < 60; ++i) sizes.push_back({LONG(gen() % 5000), LONG(gen() % 3000)});
  for (auto [cx, cy] : sizes) {
    WindowData w;
    ASSERT_TRUE(BuildBoardMap(&w.data, cx, cy));
    ASSERT_EQ(w.data.BoardsX, cx / 150 + 1);
    ASSERT_EQ(w.data.BoardsY, cy / 30 + 1);
    std::set<USHORT> boards;
    for (USHORT r = 0; r < w.data.BoardsY; ++r) {
      const BOARDROWDATA& row = w.data.BoardRowData[r];
      // 150 is allowed: cell 0 then lies wholly left of the client.
      ASSERT_LE(row.usOffset, 150);
      // Runs to BoardsX inclusive, as a row has one spare cell. At width 1024 that is 8 cells,
      // 1200 pels, which still reach 1050 when the row is shifted left by 150.
      for (USHORT c = 0; c <= w.data.BoardsX; ++c) {
        ASSERT_LE(row.BoardRow[c].usBoardNum, 30);
        boards.insert(row.BoardRow[c].usBoardNum);
      }
    }
    // Every cell of the client (up to the desktop size) is covered by some board.
    for (LONG x : {LONG(0), cx / 2, cx > 0 ? cx - 1 : 0}) {
      for (LONG y : {LONG(0), cy / 2, cy > 0 ? cy - 1 : 0}) {
        // A rectangle of a single pel must meet exactly one cell: 0 would be a gap between boards,
        // 2 an overlap.
        int hits = 0;
        ForEachBoardCell(&w.data, RECTL{x, y, x + 1, y + 1},
                         [&](USHORT, USHORT, LONG, LONG) { ++hits; });
        EXPECT_EQ(hits, 1) << cx << "x" << cy << " at " << x << "," << y;
      }
    }
  }
}

TEST(BoardMap, GrowingKeepsTheBoardsThereAndCoversTheLargerDesktop) {
  WindowData w;
  ASSERT_TRUE(BuildBoardMap(&w.data, 1024, 768));
  std::vector<std::vector<USHORT>> before;
  std::vector<USHORT> offsets;
  for (USHORT r = 0; r < w.data.BoardsY; ++r) {
    offsets.push_back(w.data.BoardRowData[r].usOffset);
    before.emplace_back();
    for (USHORT c = 0; c <= w.data.BoardsX; ++c)
      before.back().push_back(w.data.BoardRowData[r].BoardRow[c].usBoardNum);
  }
  // smaller or equal: nothing changes
  ASSERT_TRUE(GrowBoardMap(&w.data, 800, 600));
  // 800 by 600 alone would need 6 columns and 21 rows, but the map never shrinks and stays at 7
  // and 26.
  EXPECT_EQ(w.data.BoardsX, 7);
  EXPECT_EQ(w.data.BoardsY, 26);
  ASSERT_TRUE(GrowBoardMap(&w.data, 2000, 1500));
  ASSERT_EQ(w.data.BoardsX, 2000 / 150 + 1);
  ASSERT_EQ(w.data.BoardsY, 1500 / 30 + 1);
  for (USHORT r = 0; r < w.data.BoardsY; ++r) {
    const BOARDROWDATA& row = w.data.BoardRowData[r];
    EXPECT_LE(row.usOffset, 150);
    // Rows that were there keep their offset; otherwise the boards on screen would jump sideways
    // when the desktop grows. Added rows only have to stay in range.
    if (r < offsets.size()) EXPECT_EQ(row.usOffset, offsets[r]);
    for (USHORT c = 0; c <= w.data.BoardsX; ++c) {
      EXPECT_LE(row.BoardRow[c].usBoardNum, 30);
      // Both limits matter: old rows gain cells on the right and new rows come on top, and neither
      // has an earlier value to compare with.
      if (r < before.size() && c < before[r].size())
        EXPECT_EQ(row.BoardRow[c].usBoardNum, before[r][c]) << r << "," << c;
    }
  }
  // Covers both corners, the last pel of the old desktop (1023, 767), where old and added boards
  // meet, and the last pel of the new one (1999, 1499).
  for (LONG x : {LONG(0), LONG(1023), LONG(1999)})
    for (LONG y : {LONG(0), LONG(767), LONG(1499)}) {
      int hits = 0;
      ForEachBoardCell(&w.data, RECTL{x, y, x + 1, y + 1},
                       [&](USHORT, USHORT, LONG, LONG) { ++hits; });
      EXPECT_EQ(hits, 1) << x << "," << y;
    }
}

TEST(BoardMap, Desktop1024HasSevenColumnsAndEightCells) {
  WindowData w;
  ASSERT_TRUE(BuildBoardMap(&w.data, 1024, 768));
  EXPECT_EQ(w.data.BoardsX, 7);
  w.data.BoardRowData[0].usOffset = 150;
  std::vector<LONG> xs;
  // The rectangle is much wider than the row, so the walk must stop at the row's own cells and
  // give their unclipped left edges, from -150 to 900. The right and top sides are exclusive, so y
  // up to 30 stays in row 0.
  ForEachBoardCell(&w.data, RECTL{-1000, 0, 5000, 30},
                   [&](USHORT r, USHORT, LONG x, LONG) { if (r == 0) xs.push_back(x); });
  ASSERT_EQ(xs.size(), 8u);
  EXPECT_EQ(xs.front(), -150);
  EXPECT_EQ(xs.back(), 7 * 150 - 150);
}

TEST(BoardMap, UpdateStartingAtACellsLeftEdgeIncludesThatCell) {
  WindowData w;
  ASSERT_TRUE(BuildBoardMap(&w.data, 1024, 768));
  w.data.BoardRowData[2].usOffset = 40;
  // Gives 410. Row 2 covers y 60 to 89, so the rectangle below is the single pel at that cell's
  // lower left corner.
  const LONG left = 3 * 150 - 40;  // cell 3 of row 2
  std::vector<std::pair<USHORT, USHORT>> cells;
  ForEachBoardCell(&w.data, RECTL{left, 60, left + 1, 61},
                   [&](USHORT r, USHORT c, LONG, LONG) { cells.push_back({r, c}); });
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0], std::make_pair(USHORT(2), USHORT(3)));
  // A rectangle ending at the left edge (right exclusive) does not reach the cell.
  cells.clear();
  // Covers x 405 to 409, the last pels of cell 2, which runs from 2 * 150 - 40 = 260 to 409.
  ForEachBoardCell(&w.data, RECTL{left - 5, 60, left, 61},
                   [&](USHORT r, USHORT c, LONG, LONG) { cells.push_back({r, c}); });
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0].second, 2);
}

// The settings file is opened by its bare name, so each test runs in a new directory of its own as
// the current one. That keeps tests apart and away from a real settings file.
class FontFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("cvl_fonts_" + std::to_string(::getpid()) + "_" +
                                        std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    // The old directory must be current again before the temporary one is removed, or the process
    // would be left in a directory that no longer exists.
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  // Returns the bytes as they are on disk, or an empty string if the file cannot be opened.
  std::string Read() {
    std::ifstream in(dir_ / FONT_SETTINGS_FILE, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir_, old_;
};

// Makes settings in which the five fonts differ from each other, so a mix-up of records shows. The
// array lists them in the order of their records in the file. Zeroing comes first because the
// tests compare raw bytes, including boxes not set here.
MAINWINDOWDATA Sample() {
  MAINWINDOWDATA d;
  std::memset(&d, 0, sizeof d);
  FATTRS* fonts[] = {&d.fatDisplayFontAccount, &d.fatDisplayFontAccountTabs,
                     &d.fatDisplayFontRegister, &d.fatHeadingTextAccount,
                     &d.fatHeadingTextRegister};
  for (int i = 0; i < 5; ++i) {
    fonts[i]->usRecordLength = 56;
    fonts[i]->fsSelection = USHORT(0x20 + i);
    fonts[i]->lMatch = -1000 - i;
    std::snprintf(fonts[i]->szFacename, FACESIZE, "Face %d", i);
    fonts[i]->idRegistry = USHORT(i);
    fonts[i]->usCodePage = 437;
    fonts[i]->lMaxBaselineExt = 20 + i;
    fonts[i]->lAveCharWidth = 8 + i;
    fonts[i]->fsType = 4;
    fonts[i]->fsFontUse = 0;
  }
  d.sfDisplayFontAccount = {MAKEFIXED(7, 0), MAKEFIXED(12, 0)};
  // 0x8000 is one half, so this width is 9.5 and shows whether the fraction survives.
  d.sfHeadingTextRegister = {MAKEFIXED(9, 0x8000), MAKEFIXED(16, 0)};
  return d;
}

TEST_F(FontFile, BytesAreTheLittleEndianLayoutAndReadBack) {
  const MAINWINDOWDATA d = Sample();
  unsigned char bytes[FONT_SETTINGS_SIZE];
  FontSettingsToBytes(&d, bytes);
  // FATTRS are stored as they lie in memory (56 packed little-endian bytes).
  EXPECT_EQ(std::memcmp(bytes + 56 * 2, &d.fatDisplayFontRegister, 56), 0);
  EXPECT_EQ(bytes[4], 0x18);  // lMatch -1000 = 0xFFFFFC18
  EXPECT_EQ(bytes[7], 0xFF);
  // The boxes follow the fonts: 5 * 56 = 280 is the first and 280 + 4 * 8 = 312 the last, which
  // makes 320 bytes in total.
  EXPECT_EQ(std::memcmp(bytes + 280, &d.sfDisplayFontAccount, 8), 0);
  EXPECT_EQ(std::memcmp(bytes + 312, &d.sfHeadingTextRegister, 8), 0);
  MAINWINDOWDATA back;
  std::memset(&back, 0, sizeof back);
  FontSettingsFromBytes(&back, bytes, FONT_SETTINGS_SIZE);
  unsigned char again[FONT_SETTINGS_SIZE];
  FontSettingsToBytes(&back, again);
  EXPECT_EQ(std::memcmp(bytes, again, FONT_SETTINGS_SIZE), 0);
}

TEST_F(FontFile, FaceNamesAreCutToEndInNul) {
  unsigned char bytes[FONT_SETTINGS_SIZE];
  // No name field contains a NUL now. Without a cut at FACESIZE - 1, strlen below would run on
  // past the end of the field.
  std::memset(bytes, 'A', sizeof bytes);
  MAINWINDOWDATA d;
  std::memset(&d, 0, sizeof d);
  FontSettingsFromBytes(&d, bytes, FONT_SETTINGS_SIZE);
  EXPECT_EQ(std::strlen(d.fatDisplayFontAccount.szFacename), size_t(FACESIZE - 1));
  EXPECT_EQ(std::strlen(d.fatHeadingTextRegister.szFacename), size_t(FACESIZE - 1));
}

TEST_F(FontFile, MissingFileIsCreatedWithFiveEqualRecordsAndZeroBoxes) {
  MAINWINDOWDATA d;
  std::memset(&d, 0, sizeof d);
  ASSERT_TRUE(LoadFontSettings(&d, NULLHANDLE));
  const std::string bytes = Read();
  ASSERT_EQ(bytes.size(), 320u);
  // Each record is held against the first; the 40 zero bytes after them are the five boxes of 8
  // bytes.
  for (int i = 1; i < 5; ++i) EXPECT_EQ(bytes.substr(56 * i, 56), bytes.substr(0, 56));
  EXPECT_EQ(bytes.substr(280), std::string(40, '\0'));
  EXPECT_STREQ(d.fatHeadingTextAccount.szFacename, "WarpSans Bold");
  EXPECT_EQ(d.fatHeadingTextAccount.usRecordLength, 56);
}

TEST_F(FontFile, ShortFileLeavesTheRestZeroAndIsWrittenWhole) {
  MAINWINDOWDATA full = Sample();
  unsigned char bytes[FONT_SETTINGS_SIZE];
  FontSettingsToBytes(&full, bytes);
  // 100 bytes hold the first record and 44 bytes of the second, which end just before
  // lMaxBaselineExt. The temporary stream closes at the end of the statement, so the file is
  // complete before it is loaded.
  std::ofstream(dir_ / FONT_SETTINGS_FILE, std::ios::binary)
      .write(reinterpret_cast<char*>(bytes), 100);
  MAINWINDOWDATA d;
  // Filled with a value other than zero, so the zeros checked below can only come from the load
  // itself.
  std::memset(&d, 0xEE, sizeof d);
  ASSERT_TRUE(LoadFontSettings(&d, NULLHANDLE));
  EXPECT_EQ(std::memcmp(&d.fatDisplayFontAccount, &full.fatDisplayFontAccount, 56), 0);
  EXPECT_EQ(std::memcmp(&d.fatDisplayFontAccountTabs, bytes + 56, 44), 0);
  EXPECT_EQ(d.fatDisplayFontAccountTabs.lAveCharWidth, 0);
  EXPECT_EQ(d.fatHeadingTextRegister.usRecordLength, 0);
  EXPECT_EQ(d.sfHeadingTextRegister.cy, 0);
  EXPECT_EQ(Read().size(), 100u) << "reading alone does not change the file";
  ASSERT_TRUE(SaveFontSettings(&d));
  const std::string saved = Read();
  ASSERT_EQ(saved.size(), 320u);
  EXPECT_EQ(saved.substr(0, 100), std::string(reinterpret_cast<char*>(bytes), 100));
  EXPECT_EQ(saved.substr(100), std::string(220, '\0'));
}

TEST_F(FontFile, LongFileIsReadAndRewrittenInItsFirst320BytesOnly) {
  MAINWINDOWDATA full = Sample();
  unsigned char bytes[FONT_SETTINGS_SIZE];
  FontSettingsToBytes(&full, bytes);
  const std::string tail = "tail bytes that stay";
  {
    // The block closes the stream, so that both parts are on disk before the file is loaded.
    std::ofstream out(dir_ / FONT_SETTINGS_FILE, std::ios::binary);
    out.write(reinterpret_cast<char*>(bytes), sizeof bytes);
    out << tail;
  }
  MAINWINDOWDATA d;
  std::memset(&d, 0, sizeof d);
  ASSERT_TRUE(LoadFontSettings(&d, NULLHANDLE));
  EXPECT_STREQ(d.fatHeadingTextAccount.szFacename, "Face 3");
  EXPECT_EQ(d.sfHeadingTextRegister.cx, MAKEFIXED(9, 0x8000));
  d.sfDisplayFontAccount.cy = MAKEFIXED(30, 0);
  ASSERT_TRUE(SaveFontSettings(&d));
  const std::string saved = Read();
  ASSERT_EQ(saved.size(), 320u + tail.size());
  EXPECT_EQ(saved.substr(320), tail);
  // 168 is 3 * 56, the fourth record. 284 further down is 280 + 4, the height in the first box,
  // which is the one value changed above.
  FATTRS face{};
  std::memcpy(&face, saved.data() + 168, 56);
  EXPECT_STREQ(face.szFacename, "Face 3");
  FIXED cy = 0;
  std::memcpy(&cy, saved.data() + 284, 4);
  EXPECT_EQ(cy, MAKEFIXED(30, 0));
}

TEST_F(FontFile, UnopenableFileLeavesFontsZeroAndSavesNothing) {
  // Works for any user, whereas a file without permissions could still be opened by root.
  fs::create_directory(dir_ / FONT_SETTINGS_FILE);  // a directory where the file should be
  MAINWINDOWDATA d;
  std::memset(&d, 0, sizeof d);
  EXPECT_FALSE(LoadFontSettings(&d, NULLHANDLE));
  EXPECT_EQ(d.fatDisplayFontAccount.usRecordLength, 0);
  EXPECT_FALSE(SaveFontSettings(&d));
}

// The settings file is read only when it is a regular file and replaced whole: a pipe is
// neither read (the window would wait on it) nor written; a link is replaced, its target never
// written; a 0600 file keeps its permissions; a full disk keeps the old file.
TEST_F(FontFile, OnlyARegularFileIsReadAndItIsReplacedWhole) {
  const fs::path file = dir_ / FONT_SETTINGS_FILE;
  const MAINWINDOWDATA sample = Sample();
  unsigned char bytes[FONT_SETTINGS_SIZE];
  FontSettingsToBytes(&sample, bytes);
  const std::string old(reinterpret_cast<char*>(bytes), sizeof bytes);
  MAINWINDOWDATA changed = sample;
  changed.sfDisplayFontAccount.cy = MAKEFIXED(31, 0);

  // Opening a pipe to read waits for a writer, and there is none here, so a load that simply
  // opened the file would hang the test.
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  MAINWINDOWDATA d;
  std::memset(&d, 0, sizeof d);
  EXPECT_FALSE(LoadFontSettings(&d, NULLHANDLE));
  EXPECT_EQ(d.fatDisplayFontAccount.usRecordLength, 0);
  EXPECT_FALSE(SaveFontSettings(&changed));
  EXPECT_TRUE(fs::is_fifo(file));
  fs::remove(file);

  std::ofstream(dir_ / "elsewhere", std::ios::binary) << old;
  fs::create_symlink(dir_ / "elsewhere", file);
  // A link to a regular file is followed when reading. Saving puts a new file in place of the
  // link, so the old contents stay in the target.
  ASSERT_TRUE(LoadFontSettings(&d, NULLHANDLE));
  EXPECT_EQ(d.sfDisplayFontAccount.cy, sample.sfDisplayFontAccount.cy);
  ASSERT_TRUE(SaveFontSettings(&changed));
  EXPECT_FALSE(fs::is_symlink(file));
  EXPECT_NE(Read(), old);
  std::ifstream target(dir_ / "elsewhere", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(target), {}), old);

  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  const std::string before = Read();
  // Makes the write fail as on a full disk. It has to be switched off again before the next save,
  // which must succeed.
  platform::dos::test::FailWritesAfter(1, ENOSPC);
  EXPECT_FALSE(SaveFontSettings(&sample));
  platform::dos::test::FailWritesAfter(0, 0);
  EXPECT_EQ(Read(), before) << "the old file stays whole";
  ASSERT_TRUE(SaveFontSettings(&sample));
  EXPECT_EQ(Read(), old);
  // A file that is replaced whole would get default permissions unless the save carries over those
  // of the old one.
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(FeatureText, LightAndDarkColoursAreClampedSteps) {
  // The step is added to each colour byte separately, without a carry: 0x42 + 80 = 0x92, and 0xBF
  // + 80 is held at 0xFF. For the dark colour 0x42 - 80 is held at 0 and 0xBF - 80 = 0x6F.
  EXPECT_EQ(FeatureLightColor(0x42BF42, 80), 0x92FF92u);
  EXPECT_EQ(FeatureDarkColor(0x42BF42, 80), 0x006F00u);
  EXPECT_EQ(FeatureLightColor(0xFFAF32, 55), 0xFFE669u);
  EXPECT_EQ(FeatureDarkColor(0xFFAF32, 55), 0xC87800u);
  EXPECT_EQ(FeatureLightColor(0x000000, 300), 0xFFFFFFu);
  EXPECT_EQ(FeatureDarkColor(0xFFFFFF, 300), 0x000000u);
}

TEST(PopupChoice, ByViewAndRegion) {
  MAINWINDOWDATA d;
  std::memset(&d, 0, sizeof d);
  AccountsListState& a = d.AccountsList;
  // The panel's top is 691 and the strip above the list is 25 high, so y = 670 is in the heading
  // while the list area ends at 664.
  a.rWindow = {51, 153, 972, 691};
  a.InflateX = a.InflateY = -25;
  a.rAccount = {78, 180, 945, 664};
  a.usTabSize = 100;
  // Three types make four tabs of 100 pels, one being for every account. They end at 452, before
  // rTab does at 467, so the remaining part of the strip belongs to no tab.
  d.Session.ulNumTypes = 3;
  a.rTab = {52, 0, 467, 153};
  struct Case {
    USHORT view;
    BOOL selected;
    POINTL pt;
    ULONG menu, item;
  } cases[] = {
      {0, FALSE, {500, 400}, 0, 0},
      {1, FALSE, {500, 400}, 452, 460},
      {1, TRUE, {500, 400}, 451, 463},
      {1, FALSE, {78, 180}, 452, 460},       // the list area's corner
      {1, FALSE, {500, 670}, 600, 601},      // heading strip
      {1, FALSE, {971, 690}, 600, 601},
      {1, FALSE, {500, 691}, 0, 0},          // above the panel
      {1, FALSE, {100, 100}, 610, 611},      // tab strip
      {1, FALSE, {451, 100}, 610, 611},      // last pel of tab 4: 52 + 400 = 452 exclusive
      {1, FALSE, {452, 100}, 0, 0},
      {1, FALSE, {600, 100}, 0, 0},          // beside the tabs
      {2, FALSE, {10, 10}, 401, 404},
      {3, FALSE, {10, 10}, 615, 407},
      {6, FALSE, {10, 10}, 620, 412},
      {4, FALSE, {10, 10}, 0, 0},
      {5, FALSE, {10, 10}, 0, 0},
      {7, FALSE, {10, 10}, 0, 0},
      {8, FALSE, {10, 10}, 0, 0},
      {9, FALSE, {10, 10}, 0, 0},
      {10, FALSE, {10, 10}, 0, 0},
  };
  for (const Case& c : cases) {
    d.usScreen = c.view;
    a.bAccountSelected = c.selected;
    // Starts at a value that no case expects, so the call has to set the item itself, also to 0
    // when there is no menu.
    ULONG item = 99;
    EXPECT_EQ(ChoosePopupMenu(&d, c.pt, &item), c.menu) << c.view << " " << c.pt.x << "," << c.pt.y;
    EXPECT_EQ(item, c.item) << c.view << " " << c.pt.x << "," << c.pt.y;
  }
}

}  // namespace

}  // namespace finance
