// SCREEN_REGISTER running in the program, its edge cases over the flat files: empty and short
// registers, the right click's choice, Copy, View image, what the columns show, divider
// dragging and long registers; and the image file's name and the headings' widths. What each
// store shows and deletes is in registerview_stores_test.cpp.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <vector>
#include <utility>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "commandids.h"
#include "ctltest.h"
#include "dostest.h"
#include "imageviewer.h"
#include "pmctl.h"
#include "registerfixture.h"
#include "registerlayout.h"
#include "registerparts.h"
#include "registerview.h"
#include "registerviewfixture.h"
#include "resources.h"

namespace finance {

namespace {

using platform::pm::test::MessageBoxes;
using platform::pm::test::ScriptMessageBox;

TEST_F(RegisterView_, EmptyAndShortRegistersDrawAlternatingBandsAndNoEndingBalance) {
  RunSteps({
      [&] {
        OpenRegister(AddAccount("Bob", "Cash", 4));
        return true;
      },
      [&] {
        const RegisterState& r = MainWindowData->Register;
        EXPECT_EQ(r.usNumRec, 0u);
        EXPECT_EQ(RangeLast(), 0);
        const RECTL in = Inner();
        // Upper lines light, lower lines in the cash colour, from the top down.
        const LONG x = (in.xLeft + in.xRight) / 2 + 3;
        // The mask drops the byte above the three colour bytes, so only red, green and blue are
        // compared.
        EXPECT_EQ(ClientPel(x + 1, EntryY(0)) & 0xFFFFFF, 0xFBFBE3u);
        // EntryY gives the middle of an entry's upper line, and y grows upwards, so taking off one
        // line height lands in the middle of its lower line.
        EXPECT_EQ(ClientPel(x + 1, EntryY(0) - LONG(r.dHeight)) & 0xFFFFFF, 0xFAF3C2u);
        EXPECT_EQ(ClientPel(x + 1, EntryY(3)) & 0xFFFFFF, 0xFBFBE3u);
        const LONG x6 = in.xLeft + r.usPositions[6], x7 = in.xLeft + r.usPositions[7];
        // The strip below the register is where the ending balance is drawn, so no pel of the text
        // colour may be found there.
        EXPECT_FALSE(AnyPel(RECTL{x6, r.rWindow.yBottom + 2, x7, r.rWindow.yBottom + 24},
                            r.ulTextRegColor))
            << "no ending balance without entries";
        // A right click anywhere chooses nothing: Delete and Copy act on nothing.
        EXPECT_EQ(RightClick(ColumnX(2), EntryY(0)), ULONG(IDM_POPUP_REGISTER));
        EXPECT_EQ(SelectedEntry(MainWindowData), nullptr);
        // With no entry selected both commands must return early. The next step sees this from the
        // missing question box and the missing beep, since a copy that works sounds one.
        Command(IDC_DELETE_ENTRY);
        Command(IDC_COPY_ENTRY);
        return true;
      },
      [&] {
        EXPECT_TRUE(MessageBoxes().empty());
        EXPECT_TRUE(platform::dos::test::Beeps().empty());
        return false;
      },
  });
}

TEST_F(RegisterView_, RightClickChoosesTheDrawnEntryAndTheImageMenuOnlyOnACheckWithImages) {
  RunSteps({
      [&] {
        const USHORT a = AddAccount("Carol", "Checking", 1);
        AddEntry(a, "02-01-2026", "Plain", -1.0, "", "100");
        const ULONG withImage = AddEntry(a, "02-02-2026", "Imaged", -2.0, "", "101");
        std::FILE* f = std::fopen("scan.jpg", "wb");
        std::fputs("JPEGDATA", f);
        std::fclose(f);
        // The image is tied to the entry's record number and not to its check number; 8 is the
        // length of "JPEGDATA".
        EXPECT_EQ(DBInsertChkImg(const_cast<PSZ>("scan.jpg"), 8, withImage), 0);
        DBCommit();
        OpenRegister(a);
        return true;
      },
      [&] {
        const RegisterState& r = MainWindowData->Register;
        ULONG item = 0;
        // The image menu needs both conditions, the check number column and an entry with images.
        // The clicks below take away one at a time: entry 0 in the same column, then entry 1 in
        // the next column, and both get the plain menu.
        EXPECT_EQ(RightClick(ColumnX(1), EntryY(1), &item), ULONG(IDM_POPUP_REGISTER_IMAGE));
        EXPECT_EQ(item, ULONG(IDC_VIEW_IMAGE));
        EXPECT_EQ(r.usDelSel, 1u);
        EXPECT_EQ(RightClick(ColumnX(1), EntryY(0), &item), ULONG(IDM_POPUP_REGISTER));
        EXPECT_EQ(item, ULONG(IDC_ADD_ENTRY));
        EXPECT_EQ(r.usDelSel, 0u);
        EXPECT_EQ(RightClick(ColumnX(2), EntryY(1)), ULONG(IDM_POPUP_REGISTER));
        // The column decides only which menu appears; the entry under the pointer is selected
        // either way.
        EXPECT_EQ(SelectedEntry(MainWindowData), &r.pEntries[1]);
        // Below the last entry, in the margin: nothing is chosen.
        EXPECT_EQ(RightClick(ColumnX(1), EntryY(2)), ULONG(IDM_POPUP_REGISTER));
        EXPECT_EQ(SelectedEntry(MainWindowData), nullptr);
        EXPECT_EQ(RightClick(ColumnX(1), r.rWindow.yTop - 5), ULONG(IDM_POPUP_REGISTER));
        EXPECT_EQ(SelectedEntry(MainWindowData), nullptr);
        // A check number with images is drawn dark blue; one without is not.
        const RECTL in = Inner();
        // Boundaries 1 and 2 enclose the check number column, so dark blue elsewhere in the line
        // does not count.
        const LONG x1 = in.xLeft + r.usPositions[1], x2 = in.xLeft + r.usPositions[2];
        EXPECT_TRUE(AnyPel(RECTL{x1, EntryY(1) - 6, x2, EntryY(1) + 6}, 0x000082));
        EXPECT_FALSE(AnyPel(RECTL{x1, EntryY(0) - 6, x2, EntryY(0) + 6}, 0x000082));
        return false;
      },
  });
}

// The cases show the rule: letters, digits, '-' and '_' are kept and other characters dropped, so
// "../../x" shrinks to "x" and cannot name another folder. When nothing is left, as with ".." or
// blanks, the name becomes "$temp".
TEST(ImageFileName, KeepsTheNameInsideTheImageFolder) {
  const struct {
    const char* chk;
    const char* file;
  } cases[] = {
      {"1234 ", "1234.jpg"},
      {"", "$temp.jpg"},
      {"   ", "$temp.jpg"},
      {"../../x", "x.jpg"},
      {"a;b", "ab.jpg"},
      {"$(rm -rf ~)", "rm-rf.jpg"},
      {"/etc/passwd", "etcpasswd.jpg"},
      {"..", "$temp.jpg"},
      {"A-1_b", "A-1_b.jpg"},
  };
  for (const auto& c : cases) EXPECT_EQ(ImageFileName(c.chk), c.file) << c.chk;
  // The name is cut to 20 characters before the extension is added, so a long check number still
  // ends in a complete ".jpg".
  const std::string longName(200, '7');
  EXPECT_EQ(ImageFileName(longName.c_str()), std::string(20, '7') + ".jpg");
}

TEST(ImageFileName, TakesTheExtensionOfTheImagesFirstBytes) {
  const struct {
    // Heads with zero bytes inside a signature are built with an explicit length, because a plain
    // literal ends at its first zero: "MM\0*" would arrive as "MM" and no longer be recognised.
    // The other literals may end early, since their signature lies before the first zero.
    std::string head;
    const char* file;
  } cases[] = {
      {std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), "7.png"},
      {"\xFF\xD8\xFF\xE0\0\x10JFIF", "7.jpg"},
      {"GIF87a\x01\0", "7.gif"},
      {"GIF89a\x01\0", "7.gif"},
      {std::string("II*\0\x08\0\0\0", 8), "7.tif"},
      {std::string("MM\0*\0\0\0\x08", 8), "7.tif"},
      {"BM\x36\x10\0\0", "7.bmp"},
      {"\x89PNG", "7.jpg"},  // cut short: no kind known
      {"GIF88a", "7.jpg"},
      {"%PDF-1.4", "7.jpg"},
      {"", "7.jpg"},
  };
  // A head that matches no complete signature falls back to .jpg, as the cut PNG, "GIF88a" and the
  // empty head show; a partial match is not enough.
  for (const auto& c : cases) EXPECT_EQ(ImageFileName("7", c.head), c.file) << c.head;
}

TEST_F(RegisterView_, ViewImageWritesTheFileAndStartsTheViewerWithAnArgumentVector) {
  platform::dos::test::RecordProgramsOnly(true);
  setenv("CVL_IMAGE_VIEWER", "my-viewer", 1);
  const char* checks[] = {"1234", "../../x", "a;b", ""};
  // What each image file holds: PNG, GIF, BMP, and bytes of no known kind.
  const std::string images[] = {std::string("\x89PNG\r\n\x1A\n\0\0", 10), "GIF89a....",
                                "BM........", "JPEGDATA.."};
  const char* files[] = {"1234.png", "x.gif", "ab.bmp", "$temp.jpg"};
  USHORT account = 0;
  // Counts the viewers expected so far. The checking steps raise it one by one, so it must outlive
  // the loop that builds them and is captured by reference.
  ULONG next = 0;
  std::filesystem::path folder;
  std::vector<std::function<bool()>> steps;
  steps.push_back([&] {
    account = AddAccount("Dan", "Checking", 1);
    for (int i = 0; i < 4; ++i) {
      const std::string scan = "scan" + std::to_string(i);
      // The stream is a temporary and closes at the end of this statement, so the file is complete
      // on disk before it is handed to the store by name.
      std::ofstream(scan, std::ios::binary) << images[i];
      const ULONG n = AddEntry(account, "03-01-2026", "Payee", -1.0, "", checks[i]);
      EXPECT_EQ(DBInsertChkImg(const_cast<PSZ>(scan.c_str()), LONG(images[i].size()), n), 0);
      DBCommit();
    }
    OpenRegister(account);
    return true;
  });
  for (int i = 0; i < 4; ++i) {
    // The steps run only after the loop has ended, so i is captured by value; a reference to it
    // would dangle by then.
    steps.push_back([&, i] {
      // Entries of one date keep their order of entry.
      EXPECT_EQ(RightClick(ColumnX(1), EntryY(i)), ULONG(IDM_POPUP_REGISTER_IMAGE)) << i;
      Command(IDC_VIEW_IMAGE);
      return true;
    });
    steps.push_back([&, i] {
      const auto started = platform::dos::test::StartedPrograms();
      EXPECT_EQ(started.size(), size_t(++next));
      // Two strings mean that the path went over as one argument of its own, even for a check
      // number such as "a;b" that a shell would split.
      if (started.empty() || started.back().size() != 2u) {
        ADD_FAILURE() << "no viewer started";
        return false;
      }
      EXPECT_EQ(started.back()[0], "my-viewer");
      const std::filesystem::path file = started.back()[1];
      EXPECT_EQ(file.filename(), files[i]) << "named by its content";
      // The first image fixes the folder and the other three are compared with it. The variable is
      // declared outside the steps because it is needed again after the program has ended.
      if (folder.empty()) folder = file.parent_path();
      EXPECT_EQ(file.parent_path(), folder) << "one folder for the program's images";
      EXPECT_NE(folder, dir_) << "not the current folder";
      struct stat st {};
      EXPECT_EQ(stat(folder.c_str(), &st), 0);
      // st_mode also holds the file type, so it is masked to the permission bits: 0700 lets the
      // owner in and shuts out group and others.
      EXPECT_EQ(st.st_mode & 0777, 0700u) << "private to its owner";
      std::ifstream in(file, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), images[i]);
      EXPECT_FALSE(std::filesystem::exists(dir_ / files[i]));
      return false;
    });
  }
  // A viewer that cannot start is reported.
  steps.push_back([&] {
    // Recording would accept a program that does not exist, so it is switched off and the start is
    // really attempted.
    platform::dos::test::RecordProgramsOnly(false);
    setenv("CVL_IMAGE_VIEWER", "/nonexistent/cvl-viewer", 1);
    ScriptMessageBox(MBID_CANCEL);
    RightClick(ColumnX(1), EntryY(0));
    Command(IDC_VIEW_IMAGE);
    return true;
  });
  steps.push_back([&] {
    const auto boxes = MessageBoxes();
    if (boxes.empty()) {
      ADD_FAILURE() << "no box for a viewer that cannot start";
      return false;
    }
    EXPECT_EQ(boxes.back().title, "Image Error");
    EXPECT_NE(boxes.back().text.find("/nonexistent/cvl-viewer"), std::string::npos);
    EXPECT_NE(boxes.back().text.find(": a file is missing (error 2)"), std::string::npos)
        << boxes.back().text;
    return false;
  });
  RunSteps(steps);
  EXPECT_FALSE(std::filesystem::exists(dir_.parent_path() / "x.gif"));
  // An empty path does not exist either, so without this line the next check would pass even if no
  // image had ever been written.
  EXPECT_FALSE(folder.empty());
  // This can only be looked at after RunSteps, because the folder lasts as long as the program
  // does.
  EXPECT_FALSE(std::filesystem::exists(folder)) << "the image folder goes with the program";
  unsetenv("CVL_IMAGE_VIEWER");
  platform::dos::test::RecordProgramsOnly(false);
}

TEST_F(RegisterView_, CopyTakesTheWholeEntryWithoutTrailingBlanksAndBeepsOnce) {
  RunSteps({
      [&] {
        const USHORT a = AddAccount("Fay", "Checking", 1);
        AddEntry(a, "04-01-2026", "Baker   ", -12.5, "bread   ", "77");
        const USHORT other = AddAccount("Fay", "Savings", 2);
        // The transfer starts in the other account, so what this register shows as entry 1 is the
        // mirror, with +3 for the -3 entered there.
        AddTransfer(other, a, "04-02-2026", "In", -3.0);
        OpenRegister(a);
        return true;
      },
      [&] {
        // Reload keeps the blanks the store gives; the copy removes them.
        MainWindowData->Register.pEntries[0].Payee[5] = ' ';
        EntryCommand(0, IDC_COPY_ENTRY);
        return true;
      },
      [&] {
        EXPECT_STREQ(Acc_Info_Temp.Payee, "Baker");
        EXPECT_STREQ(Acc_Info_Temp.Memo, "bread");
        EXPECT_STREQ(Acc_Info_Temp.Chk_Num, "77");
        EXPECT_DOUBLE_EQ(Acc_Info_Temp.Amount, -12.5);
        // The list must hold exactly one beep of 1200 Hz for 100 ms, so a second sound for the
        // same copy would fail here.
        EXPECT_EQ(platform::dos::test::Beeps(),
                  (std::vector<platform::dos::test::Beep>{{1200, 100}}));
        // A mirror may be copied.
        EntryCommand(1, IDC_COPY_ENTRY);
        return true;
      },
      [&] {
        // CrossRec travels with the copy, so the buffer still shows that its source was a mirror
        // although mirrors cannot be deleted from this side.
        EXPECT_EQ(Acc_Info_Temp.CrossRec, 1);
        EXPECT_DOUBLE_EQ(Acc_Info_Temp.Amount, 3.0);
        // The list keeps growing, so 2 stands for one beep for each of the two copies.
        EXPECT_EQ(platform::dos::test::Beeps().size(), 2u);
        return false;
      },
  });
}

// Width in pels of `text` in one of the program's fonts, as the view measures it.
LONG FontTextWidth(const FATTRS& font, const SIZEF& box, const char* text) {
  HPS hps = MainWindowData->hps;
  constexpr LONG kId = 77;
  GpiCreateLogFont(hps, nullptr, kId, const_cast<FATTRS*>(&font));
  GpiSetCharSet(hps, kId);
  SIZEF b = box;
  GpiSetCharBox(hps, &b);
  POINTL pts[TXTBOX_COUNT] = {};
  GpiQueryTextBox(hps, LONG(std::strlen(text)), text, TXTBOX_COUNT, pts);
  // The default set is selected again before the font's id is deleted, because Gpi refuses to
  // delete a set that is still in use, and the next call could then not create a font under the
  // same id.
  GpiSetCharSet(hps, LCID_DEFAULT);
  GpiDeleteSetId(hps, kId);
  // This point is where a following string would begin, so the width includes the blank space
  // beside the glyphs. Drawn ink can be a little narrower, which is why the tests compare it with
  // this width less 2.
  return pts[TXTBOX_CONCAT].x;
}

// Leftmost and rightmost client x of the pels of colour `rgb` in [x0, x1) x [y0, y1).
std::pair<LONG, LONG> SpanOf(LONG x0, LONG x1, LONG y0, LONG y1, uint32_t rgb) {
  // The ends start the wrong way round, so a search that finds nothing returns lo > hi. For x0 =
  // 10 and x1 = 20 that is 20 and 9, a width of -10, and the width checks of the callers fail as
  // they should.
  LONG lo = x1, hi = x0 - 1;
  for (LONG y = y0; y < y1; ++y)
    for (LONG x = x0; x < x1; ++x)
      if ((RegisterView_::Pel(x, y) & 0xFFFFFF) == rgb) {
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
  return {lo, hi};
}

// The metrics of one of the program's fonts at a character box.
FONTMETRICS FontMetricsOf(const FATTRS& font, const SIZEF& box) {
  HPS hps = MainWindowData->hps;
  constexpr LONG kId = 78;
  GpiCreateLogFont(hps, nullptr, kId, const_cast<FATTRS*>(&font));
  GpiSetCharSet(hps, kId);
  SIZEF b = box;
  GpiSetCharBox(hps, &b);
  FONTMETRICS fm{};
  GpiQueryFontMetrics(hps, sizeof fm, &fm);
  // Same order as in measuring text: leave the font first, then delete its id.
  GpiSetCharSet(hps, LCID_DEFAULT);
  GpiDeleteSetId(hps, kId);
  return fm;
}

// Lowest and highest client y of the pels of colour `rgb` in [x0, x1) x [y0, y1); lo > hi
// when there are none.
std::pair<LONG, LONG> RowsOf(LONG x0, LONG x1, LONG y0, LONG y1, uint32_t rgb) {
  // Starts reversed like SpanOf, and here too y1 itself is not searched, so a band's bottom and
  // top can be passed as they are.
  LONG lo = y1, hi = y0 - 1;
  for (LONG y = y0; y < y1; ++y)
    for (LONG x = x0; x < x1; ++x)
      if ((RegisterView_::Pel(x, y) & 0xFFFFFF) == rgb) {
        lo = std::min(lo, y);
        hi = std::max(hi, y);
      }
  return {lo, hi};
}

// The lines grow with the font chosen for the register's text: the payee on the upper line
// and the memo on the lower one keep apart, each inside its own line with its descenders.
TEST_F(RegisterView_, LinesTakeTheHeightOfTheRegisterFontChosen) {
  const LONG points[] = {8, 10, 14, 18};
  USHORT a = 0;
  std::vector<std::function<bool()>> steps;
  steps.push_back([&] {
    a = AddAccount("Gus", "Checking", 1);
    AddEntry(a, "01-02-2026", "Jgqpy Shop", -5.0, "Ggjpqy memo");
    AddEntry(a, "01-03-2026", "Yqgj Store", -6.0, "jpgy note");
    OpenRegister(a);
    return true;
  });
  for (const LONG pt : points) {
    steps.push_back([&, pt] {
      // The size is a 16.16 fixed-point number of pels at 96 to the inch. Shifting before the
      // division keeps the fraction: 18 points give 24 pels exactly, or 1572864, while 10 points
      // give 13.33, or 873813, where dividing first would leave 13.
      const FIXED em = FIXED((static_cast<long long>(pt) * 96 << 16) / 72);
      // As the font dialog's OK leaves it: the layout redone, the register repainted.
      MainWindowData->sfDisplayFontRegister = SIZEF{em, em};
      WinPostMsg(hwndClient, WM_SIZE, MPVOID, MPVOID);
      WinInvalidateRect(hwndClient, nullptr, FALSE);
      return true;
    });
    steps.push_back([&, pt] {
      SCOPED_TRACE(testing::Message() << pt << " pt");
      const RegisterState& r = MainWindowData->Register;
      // Measured from the values the program now holds, so the expected height follows the size
      // the step before has set.
      const FONTMETRICS fm = FontMetricsOf(MainWindowData->fatDisplayFontRegister,
                                           MainWindowData->sfDisplayFontRegister);
      EXPECT_GE(r.dHeight, double(fm.lMaxBaselineExt + 2)) << "a line lower than its text";
      const RECTL in = Inner();
      // Boundaries 2 and 3 enclose the column that holds payee and memo. The margins of 2 and 5
      // pels keep the rules at its sides out of the search.
      const LONG x0 = in.xLeft + LONG(r.usPositions[2]) + 2;
      const LONG x1 = in.xLeft + LONG(r.usPositions[3]) - 5;
      for (ULONG j = 0; j < 2; ++j) {
        // Taken from the same layout function that serves the clicks, so ink and hit areas are
        // compared against one source.
        const RegisterEntryBands bands = RegisterEntryBand(r, j);
        // Ink of each line within its own band, off the band's edges (cut text ends there).
        const auto [ulo, uhi] =
            RowsOf(x0, x1, bands.upper.bottom, bands.upper.top, r.ulTextRegColor);
        const auto [llo, lhi] =
            RowsOf(x0, x1, bands.lower.bottom, bands.lower.top, r.ulTextRegColor);
        EXPECT_LE(ulo, uhi) << "no payee drawn";
        EXPECT_LE(llo, lhi) << "no memo drawn";
        EXPECT_GT(ulo, bands.upper.bottom) << "payee cut at the foot of its line";
        // The lowest pel of the lower band is the rule, so the memo's ink has to stay one pel
        // further up than the payee's does in its own band.
        EXPECT_GT(llo, bands.lower.bottom + 1) << "memo cut at the rule";
        EXPECT_LT(lhi, bands.lower.top - 1) << "memo runs into the payee's line";
        // The whole glyphs: from the tops of the capitals to the tails of g, j, p, q, y.
        EXPECT_GE(uhi - ulo + 1, fm.lMaxAscender / 2 + fm.lMaxDescender / 2) << "payee too short";
        EXPECT_GE(lhi - llo + 1, fm.lMaxAscender / 2 + fm.lMaxDescender / 2) << "memo too short";
      }
      return false;
    });
  }
  RunSteps(steps);
}

TEST_F(RegisterView_, AmountsWiderThanTheirShareGetTheRoomFromThePayeeColumn) {
  RunSteps({
      [&] {
        const USHORT a = AddAccount("Hal", "Checking", 1);
        AddEntry(a, "01-02-2026", "Salary", 123456.78);
        AddEntry(a, "01-03-2026", "Car", -98765.43);
        AddEntry(a, "01-04-2026", "Refund", 12.34);
        // Forty more entries make the register longer than its lines, so that it can scroll later.
        // Their date is later, which keeps the three amounts under test at the top.
        for (int i = 0; i < 40; ++i) AddEntry(a, "02-01-2026", "Fee", -1.0);
        OpenRegister(a);
        return true;
      },
      [&] {
        const RegisterState& r = MainWindowData->Register;
        const RECTL in = Inner();
        const LONG w = in.xRight - in.xLeft;
        auto b = [&](int i) { return in.xLeft + LONG(r.usPositions[i]); };
        // Half a line less one pel, so that a search around EntryY stays within the upper line and
        // does not meet the memo or the entry above.
        const LONG half = LONG(r.dHeight / 2) - 1;
        const FATTRS& font = MainWindowData->fatDisplayFontRegister;
        const SIZEF& box = MainWindowData->sfDisplayFontRegister;
        struct Case {
          ULONG entry;
          const char* text;
          int column;  // 3 money out, 4 money in
        } cases[] = {{0, "123456.78", 4}, {1, "98765.43", 3}};
        for (const Case& c : cases) {
          SCOPED_TRACE(c.text);
          const LONG textWidth = FontTextWidth(font, box, c.text);
          // The column's share turned into pels, that is the width it would have if its amounts
          // asked for nothing more.
          const double share = (r.dPositionsRatio[c.column + 1] - r.dPositionsRatio[c.column]) * w;
          // A precondition: if the font or window changed so that the amount fitted its share, the
          // checks below would pass without testing the widening.
          EXPECT_GT(textWidth, share - 10) << "the amount fits its share: nothing to test";
          const LONG y = EntryY(c.entry);
          // From the middle of the payee column: the payees are short.
          const auto [lo, hi] =
              SpanOf((b(2) + b(3)) / 2, b(6), y - half, y + half, r.ulTextRegColor);
          EXPECT_GE(hi - lo + 1, textWidth - 2) << "digits cut off";
          EXPECT_GT(lo, b(c.column)) << "the amount runs over the rule on its left";
          EXPECT_LT(hi, b(c.column + 1)) << "the amount runs over the rule on its right";
          // The rule must be whole over the height of the line, so each pel is compared; a single
          // digit pel drawn over it would show up as another colour.
          for (LONG yy = y - half; yy <= y + half; ++yy)
            EXPECT_EQ(RegisterView_::Pel(b(c.column), yy) & 0xFFFFFF, 0x666E50u) << yy;
        }
        // The room came from the payee column, narrower than its share.
        EXPECT_LT(LONG(r.usPositions[3]), LONG(w * r.dPositionsRatio[3]));
        // The money-out heading stands over its column.
        const LONG head = FontTextWidth(MainWindowData->fatHeadingTextRegister,
                                        MainWindowData->sfHeadingTextRegister, "Payment");
        const auto [hlo, hhi] =
            SpanOf(b(2) + 40, b(5), r.rWindow.yTop - 25, r.rWindow.yTop, 0x000000);
        EXPECT_GE(hhi - hlo + 1, head - 2) << "heading cut off";
        EXPECT_GE(hlo, b(3)) << "heading outside its column";
        // Scrolled over, the amounts leave no trace on the rules.
        WinSendMsg(hwndClient, WM_VSCROLL, MPFROMSHORT(ID_SCROLL_REGISTER),
                   MPFROM2SHORT(0, SB_LINEDOWN));
        return true;
      },
      [&] {
        const RegisterState& r = MainWindowData->Register;
        EXPECT_EQ(r.usSliderPos, 1u);
        const RECTL in = Inner();
        // After one line down, entry 1 stands where entry 0 was. Its amount is in the money-out
        // column, so the space around boundary 4, left of the money-in amount that has gone, must
        // show the bare rule.
        const LONG b4 = in.xLeft + LONG(r.usPositions[4]);
        const LONG half = LONG(r.dHeight / 2) - 1;
        for (LONG y = EntryY(0) - half; y <= EntryY(0) + half; ++y)
          EXPECT_EQ(RegisterView_::Pel(b4, y) & 0xFFFFFF, 0x666E50u) << y;
        EXPECT_FALSE(AnyPel(RECTL{b4 - 5, EntryY(0) - half, b4, EntryY(0) + half + 1},
                            r.ulTextRegColor))
            << "the amount scrolled away left pels beside the rule";
        return false;
      },
  });
}

TEST_F(RegisterView_, AFourDigitCheckNumberShowsWholeAndTheColumnKeepsItsShareOnResize) {
  double ratio = 0;
  RunSteps({
      [&] {
        const USHORT a = AddAccount("Ida", "Checking", 1);
        AddEntry(a, "01-02-2026", "Plumber", -30.0, "", "1234");
        OpenRegister(a);
        return true;
      },
      [&] {
        const RegisterState& r = MainWindowData->Register;
        const RECTL in = Inner();
        const LONG b1 = in.xLeft + LONG(r.usPositions[1]), b2 = in.xLeft + LONG(r.usPositions[2]);
        const LONG w = FontTextWidth(MainWindowData->fatDisplayFontRegister,
                                     MainWindowData->sfDisplayFontRegister, "1234");
        const LONG half = LONG(r.dHeight / 2) - 1;
        // The search is limited to the check number column, so digits cut at its edge make the
        // span too short and are not made up for by the payee.
        const auto [lo, hi] = SpanOf(b1, b2, EntryY(0) - half, EntryY(0) + half, r.ulTextRegColor);
        EXPECT_GE(hi - lo + 1, w - 2) << "the check number is cut off";
        EXPECT_LT(hi, b2 - 2);
        // Kept across the resize, so that the new position can be worked out from the old share
        // and the new width.
        ratio = r.dPositionsRatio[2];
        WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 1000, 740, SWP_SIZE);
        return true;
      },
      [&] {
        const RegisterState& r = MainWindowData->Register;
        const RECTL in = Inner();
        // The product is cut to a whole pel and not rounded. Four digits fit the share, so the
        // column's need must not have moved the boundary away from it.
        EXPECT_EQ(r.usPositions[2], USHORT(LONG((in.xRight - in.xLeft) * ratio)));
        return false;
      },
  });
}

TEST_F(RegisterView_, ALongMemoEndsWhereTheCategoryBeginsAndKeepsTheColumnWithoutOne) {
  const char* memo = "a memo long enough to run across the whole payee column of the register";
  RunSteps({
      [&] {
        const USHORT a = AddAccount("Kim", "Checking", 1);
        const ULONG fuel = AddCategory("Fuel", 0);
        AddEntry(a, "01-02-2026", "Garage", -30.0, memo, "", fuel);
        // The same memo without a category is the control: it proves that the text is long enough
        // to pass the middle, so its absence there in entry 0 is due to the category.
        AddEntry(a, "01-03-2026", "Garage", -30.0, memo);
        OpenRegister(a);
        return true;
      },
      [&] {
        const RegisterState& r = MainWindowData->Register;
        const RECTL in = Inner();
        auto b = [&](int i) { return in.xLeft + LONG(r.usPositions[i]); };
        // The middle of the payee column, where the category's cell begins on the lower line.
        const LONG m = b(2) + (b(3) - b(2)) / 2;
        const LONG q = LONG(r.dHeight / 2) - 1;
        // Gives the area of entry j's lower line between two x positions. EntryY is the middle of
        // the upper line, so the lower one lies one line height below it; the extra pel at the top
        // is there because the upper end is not searched.
        auto lowerLine = [&](ULONG j, LONG from, LONG to) {
          const LONG y = EntryY(j) - LONG(r.dHeight);
          return RECTL{from, y - q, to, y + q + 1};
        };
        // With a category: the memo stops before the middle, the name follows, and nothing
        // of the memo shows after the name's cell.
        EXPECT_FALSE(AnyPel(lowerLine(0, m - 1, m + 2), r.ulTextRegColor));
        EXPECT_TRUE(AnyPel(lowerLine(0, m + 2, m + 40), r.ulTextRegColor)) << "no category name";
        EXPECT_FALSE(AnyPel(lowerLine(0, b(3) - 24, b(3) - 4), r.ulTextRegColor))
            << "a piece of the memo after the category";
        // Without one: the memo runs on through the middle.
        EXPECT_TRUE(AnyPel(lowerLine(1, m - 5, m + 5), r.ulTextRegColor));
        // Ink this far right of the middle shows that the memo really runs on, and does not merely
        // touch the middle with its last letter.
        EXPECT_TRUE(AnyPel(lowerLine(1, m + 40, b(3) - 25), r.ulTextRegColor));
        return false;
      },
  });
}

// A heading may spread over the part of a neighbour's cell that the neighbour's own text leaves
// free. In the second case B needs 60 pels and has 50, so the missing 10 are split, 5 to each
// side, and 50 to 100 becomes 45 to 105.
TEST(RegisterHeadings, HeadingsWiderThanTheirColumnTakeTheRoomTheirNeighboursLeave) {
  struct Case {
    const char* what;
    std::vector<HEADINGSPAN> in;
    // The text widths decide how far a heading can go. In the left-aligned case A needs 70 pels,
    // but B's 10 pels stand centred in 50 to 100 and begin at 70, so A ends at 67, leaving 3 pels
    // between them.
    std::vector<LONG> widths;
    // Expected spans may overlap, as 0 to 50 and 45 to 105 do, because only the widened heading
    // changes and its neighbour keeps its cell.
    std::vector<std::pair<LONG, LONG>> out;
  } cases[] = {
      {"fits: unchanged",
       {{"A", 0, 50, 0x0440}, {"B", 50, 100, 0x0540}},
       {20, 40},
       {{0, 50}, {50, 100}}},
      {"centred: half to each side",
       {{"A", 0, 50, 0x0440}, {"B", 50, 100, 0x0540}, {"C", 100, 150, 0x0540}},
       {10, 60, 10},
       {{0, 50}, {45, 105}, {100, 150}}},
      {"centred with no room on the left: all to the right",
       {{"A", 0, 50, 0x0440}, {"B", 50, 100, 0x0540}, {"C", 100, 200, 0x0540}},
       {49, 60, 10},
       {{0, 50}, {50, 110}, {100, 200}}},
      {"left-aligned: to the right only",
       {{"A", 0, 50, 0x0440}, {"B", 50, 100, 0x0540}},
       {70, 10},
       {{0, 67}, {50, 100}}},
      {"no room anywhere: unchanged",
       {{"A", 0, 50, 0x0540}, {"B", 50, 70, 0x0540}, {"C", 70, 120, 0x0540}},
       {50, 30, 50},
       {{0, 50}, {50, 70}, {70, 120}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // FitHeadings changes the spans in place, so it works on a copy and the case table stays as
    // written.
    std::vector<HEADINGSPAN> h = c.in;
    FitHeadings(h.data(), c.widths.data(), int(h.size()));
    for (size_t i = 0; i < h.size(); ++i) {
      EXPECT_EQ(h[i].from, c.out[i].first) << i;
      EXPECT_EQ(h[i].to, c.out[i].second) << i;
    }
  }
}

TEST_F(RegisterView_, DraggedDividersStayAwayFromNeighboursAndKeepTheirProportionOnResize) {
  double ratio = 0;
  USHORT before = 0;
  RunSteps({
      [&] {
        OpenRegister(AddAccount("Gus", "Checking", 1));
        return true;
      },
      [&] {
        const RegisterState& r = MainWindowData->Register;
        const LONG o = Inner().xLeft;
        before = r.usPositions[3];
        const LONG x3 = o + r.usPositions[3];
        const LONG y = EntryY(2);
        // The grab starts one pel beside the divider, which still counts as on it, and ends 60
        // pels to the left of where the divider stood.
        Drag({x3 + 1, y}, {x3 - 60, y});
        return true;
      },
      [&] {
        const RegisterState& r = MainWindowData->Register;
        EXPECT_FALSE(r.bLineValid);
        const RECTL in = Inner();
        const LONG o = in.xLeft;
        // The divider goes to where the pointer is let go and not by the distance travelled: the
        // pointer moved 61 pels, from x3 + 1 to x3 - 60, and the divider 60.
        EXPECT_EQ(LONG(r.usPositions[3]), LONG(before) - 60);
        ratio = r.dPositionsRatio[3];
        // Position and share may differ by up to a pel, because positions are whole pels and the
        // share is not.
        EXPECT_NEAR(ratio * (in.xRight - in.xLeft), r.usPositions[3], 1.0);
        // Towards the next divider: stops short of it by more than 10 pels.
        const LONG x4 = o + r.usPositions[4];
        const LONG x3 = o + r.usPositions[3];
        // The target is 5 pels short of the next divider, nearer than the 10 that must stay free,
        // so the move is refused.
        Drag({x3, EntryY(2)}, {x4 - 5, EntryY(2)});
        return true;
      },
      [&] {
        const RegisterState& r = MainWindowData->Register;
        EXPECT_LT(r.usPositions[3] + 10, r.usPositions[4]);
        EXPECT_DOUBLE_EQ(r.dPositionsRatio[3], ratio) << "a refused step moves nothing";
        // Narrower and wider again: the proportions stay.
        WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 700, 500, SWP_SIZE);
        return true;
      },
      [&] {
        WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 1000, 740, SWP_SIZE);
        return true;
      },
      [&] {
        const RegisterState& r = MainWindowData->Register;
        const RECTL in = Inner();
        const LONG w = in.xRight - in.xLeft;
        // Computed from the share saved after the first drag, so a share recalculated from the
        // rounded positions of the narrow window would show here as a drift.
        EXPECT_EQ(r.usPositions[3], USHORT(LONG(w * ratio)));
        EXPECT_EQ(r.usPositions[7], USHORT(w));
        EXPECT_TRUE(WinIsWindowVisible(r.hwndScroll));
        return false;
      },
  });
}

TEST_F(RegisterView_, RegistersLongerThan32767EntriesScrollAndSelectThroughTheirWholeLength) {
  // Above 65535 as well as 32767, so a count or position held in 16 bits, signed or not, would go
  // wrong: 70000 would turn into 4464.
  const ULONG kCount = 70000;
  RunSteps({
      [&] {
        OpenRegister(AddAccount("Hal", "Checking", 1));
        // The entries as a long load leaves them (the store is not needed to hold them).
        RegisterState& r = MainWindowData->Register;
        PVOID mem = nullptr;
        EXPECT_EQ(DosAllocMem(&mem, kCount * sizeof(ACC_INFO), fALLOC), 0u);
        r.pEntries = static_cast<ACC_INFO*>(mem);
        // Count and array are replaced together, since the view reads pEntries up to usNumRec.
        // Despite its prefix the field has to hold more than 16 bits.
        r.usNumRec = kCount;
        for (ULONG i = 0; i < kCount; ++i) {
          std::snprintf(r.pEntries[i].Payee, sizeof r.pEntries[i].Payee, "P%lu",
                        static_cast<unsigned long>(i));
          r.pEntries[i].Balance = double(i);
        }
        // The view has not loaded these entries itself, so a posted WM_SIZE makes it lay out again
        // and take the scroll range from the new count, which the next step checks.
        WinPostMsg(hwndClient, WM_SIZE, MPVOID, MPVOID);
        return true;
      },
      [&] {
        RegisterState& r = MainWindowData->Register;
        EXPECT_EQ(RangeLast(), LONG(kCount - r.MaxLines / 2));
        // The thumb dragged from the top to the bottom of its track.
        const LONG x = r.rScroll.xLeft + r.rScroll.xRight / 2;
        // In rScroll yTop is a height and not an upper edge, so the sum gives the top of the bar.
        // Going down by the arrow's size and 4 pels more lands on the thumb, which is at the top
        // while the position is 0.
        const LONG top = r.rScroll.yBottom + r.rScroll.yTop - r.lcxBorder - 4;
        const POINTL from = ToDesktop(x, top);
        platform::pm::test::MouseMove(from.x, from.y);
        // The end point lies 1000 pels further down, well past the track, so the thumb has to stop
        // at the last position by itself.
        Drag({x, top}, {x, top - 1000});
        return true;
      },
      [&] {
        RegisterState& r = MainWindowData->Register;
        const LONG last = LONG(kCount - r.MaxLines / 2);
        EXPECT_EQ(LONG(r.usSliderPos), last) << "the thumb reaches the end";
        // Only the scroll bar is moved; the view's own usSliderPos still stands at the end. The
        // line down that follows must therefore start from the bar: last - 2 + 1 = last - 1, where
        // counting from usSliderPos would stay at last.
        WinSendMsg(r.hwndScroll, SBM_SETPOS, MPFROMLONG(last - 2), MPVOID);
        WinPostMsg(hwndClient, WM_VSCROLL, MPFROMSHORT(ID_SCROLL_REGISTER),
                   MPFROM2SHORT(0, SB_LINEDOWN));
        return true;
      },
      [&] {
        RegisterState& r = MainWindowData->Register;
        const ULONG last = kCount - r.MaxLines / 2;
        EXPECT_EQ(r.usSliderPos, last - 1);
        // One entry remains below, far less than a page, so the step has to be cut to the end of
        // the range.
        WinPostMsg(hwndClient, WM_VSCROLL, MPFROMSHORT(ID_SCROLL_REGISTER),
                   MPFROM2SHORT(0, SB_PAGEDOWN));
        return true;
      },
      [&] {
        RegisterState& r = MainWindowData->Register;
        const ULONG last = kCount - r.MaxLines / 2;
        EXPECT_EQ(r.usSliderPos, last) << "kept within the range";
        // The last drawn line is the register's last entry.
        RightClick(ColumnX(2), EntryY(r.MaxLines / 2 - 1));
        const ACC_INFO* e = SelectedEntry(MainWindowData);
        EXPECT_EQ(e, e ? &r.pEntries[kCount - 1] : nullptr);
        return false;
      },
  });
}

}  // namespace

}  // namespace finance
