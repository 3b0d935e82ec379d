// Text that fits. Each view and the generator dialog, at the default fonts and at fonts a
// user chooses (Arial 14, Courier 10), at the window's usual size and in a narrow window:
// every text the view draws lies inside the box it is drawn in (measured by the graphics
// layer as it draws), and the amounts, numbers, dates, headings and type names a user must
// read are drawn whole, not cut and not ended in "...". Also the column fitting itself, and
// the splash's lines at every face of the font catalogue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "columnfit.h"
#include "commandids.h"
#include "ctltest.h"
#include "dlg_generate.h"
#include "fontcatalogue.h"
#include "gpitest.h"
#include "presentation.h"
#include "registerfixture.h"
#include "splash.h"
#include "version.h"
#include "windraw.h"

namespace finance {

namespace {

namespace fs = std::filesystem;
namespace t = platform::pm::test;
namespace gt = platform::gpi::test;

// ---- column fitting --------------------------------------------------------------------------

TEST(ColumnFit, RoomGoesToTheColumnsThatNeedItFromThoseThatCanSpareIt) {
  struct Case {
    const char* what;
    std::vector<COLUMNFIT> in;
    std::vector<LONG> widths;
  } cases[] = {
      {"everything fits: the shares stay",
       {{50, 40, 40, 0}, {200, 0, 30, 1}, {50, 50, 50, 0}},
       {50, 200, 50}},
      {"one short column takes from the one with room",
       {{50, 70, 70, 0}, {200, 0, 30, 1}, {50, 50, 50, 0}},
       {70, 180, 50}},
      {"donors give in proportion to what they can spare",
       {{40, 100, 100, 0}, {130, 0, 30, 1}, {80, 30, 30, 0}},
       {100, 90, 60}},
      {"room short of the need goes by rank",
       {{50, 80, 80, 1}, {40, 0, 30, 9}, {50, 70, 70, 0}},
       {50, 30, 60}},
      {"a column never gives below its keep or its need",
       {{30, 100, 100, 0}, {40, 0, 35, 1}, {60, 55, 55, 2}},
       {40, 35, 55}},
      {"headings come after every cell, from what is still spare",
       {{50, 60, 60, 0, 90}, {100, 0, 30, 1, 60}, {50, 40, 40, 2, 45}},
       {90, 64, 46}},
      {"a heading never takes a cell's room or another heading's",
       {{50, 40, 40, 0, 80}, {60, 50, 50, 1, 55}, {50, 45, 45, 2}},
       {60, 55, 45}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    LONG before = 0, after = 0;
    for (const COLUMNFIT& col : c.in) before += col.width;
    FitColumns(c.in.data(), int(c.in.size()));
    std::vector<LONG> widths;
    for (const COLUMNFIT& col : c.in) {
      widths.push_back(col.width);
      after += col.width;
    }
    EXPECT_EQ(widths, c.widths);
    EXPECT_EQ(after, before) << "the row keeps its width";
  }
}

TEST(ColumnFit, BoundariesMoveAndTheRowKeepsItsEnds) {
  LONG pos[4] = {4, 60, 300, 340};
  COLUMNFIT cols[3] = {{0, 0, 20, 1}, {0, 0, 40, 2}, {0, 70, 70, 0}};
  FitBoundaries(pos, cols, 3);
  EXPECT_EQ(pos[0], 4);
  EXPECT_EQ(pos[3], 340);
  EXPECT_EQ(pos[3] - pos[2], 70) << "the last column got its need";
  EXPECT_GE(pos[1] - pos[0], 20);
  EXPECT_GE(pos[2] - pos[1], 40);
}

// ---- the views -------------------------------------------------------------------------------

constexpr const char* kLongCategory = "Household Maintenance And Home Repairs X";  // 40
constexpr const char* kLongSubcategory = "Garden Tools Machinery Fences And Shed Y";  // 40

struct FitCase {
  const char* view;     // "register", "accounts", "ofx", "categories"
  const char* face;     // the font chosen for the view's text, null: the default
  LONG points;
  LONG frameCx;         // the main window's width, 0: as it opens
};

void PrintTo(const FitCase& c, std::ostream* os) {
  *os << c.view << " " << (c.face ? c.face : "default font") << " " << c.points << " "
      << c.frameCx;
}

std::string Name(const FitCase& c) {
  std::string n = std::string(c.view) + "_" + (c.face ? c.face : "Default") +
                  (c.face ? std::to_string(c.points) : "") +
                  (c.frameCx ? "_narrow" + std::to_string(c.frameCx) : "");
  std::replace(n.begin(), n.end(), ' ', '_');
  return n;
}

RECTL DesktopRect(HWND hwnd) {
  SWP swp{};
  WinQueryWindowPos(hwnd, &swp);
  POINTL p{0, 0};
  WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
  return RECTL{p.x, p.y, p.x + swp.cx, p.y + swp.cy};
}
bool Inside(const RECTL& inner, const RECTL& outer) {
  return inner.xLeft >= outer.xLeft && inner.xRight <= outer.xRight &&
         inner.yBottom >= outer.yBottom && inner.yTop <= outer.yTop;
}

// The texts drawn inside `area`, for a failure's message.
std::string Drawn(const std::vector<gt::DrawnText>& drawn, const RECTL& area) {
  std::string out = "; drawn:";
  for (const gt::DrawnText& d : drawn)
    if (Inside(d.box, area) && (out.find("\"" + d.text + "\"") == std::string::npos))
      out += " \"" + d.text + "\"";
  return out;
}

// Every text drawn inside `area` (desktop coordinates) but not inside one of `controls`
// (which lay out their own text) lies within its box, and each of `whole` was drawn as it
// is, in full.
void ExpectFits(const std::vector<gt::DrawnText>& drawn, const RECTL& area,
                       const std::vector<HWND>& controls, const std::vector<std::string>& whole) {
  std::vector<RECTL> skip;
  for (HWND h : controls) skip.push_back(DesktopRect(h));
  size_t checked = 0;
  for (const gt::DrawnText& d : drawn) {
    if (!Inside(d.box, area)) continue;
    if (std::any_of(skip.begin(), skip.end(), [&](const RECTL& s) { return Inside(d.box, s); }))
      continue;
    ++checked;
    EXPECT_GE(d.left, d.box.xLeft) << "\"" << d.text << "\" starts before its box";
    EXPECT_LE(d.right, d.box.xRight) << "\"" << d.text << "\" ends past its box";
  }
  EXPECT_GT(checked, 0u) << "nothing drawn";
  for (const std::string& w : whole)
    EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(),
                            [&](const gt::DrawnText& d) {
                              return d.text == w && Inside(d.box, area);
                            }))
        << "\"" << w << "\" is not drawn whole" << Drawn(drawn, area);
}

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> out;
  for (HWND h = WinQueryWindow(parent, QW_TOP); h != NULLHANDLE; h = WinQueryWindow(h, QW_NEXT))
    if (WinIsWindowVisible(h)) out.push_back(h);
  return out;
}

class TextFit : public RegisterFixture, public ::testing::WithParamInterface<FitCase> {
 protected:
  // The font dialog answering the case's font, then the view's "Font..." command.
  static void ChooseFont(USHORT command) {
    const FitCase& c = GetParam();
    t::ScriptFontDialog({DID_OK, c.face, c.points});
    Command(command);
  }

  static void WriteStatement(const fs::path& file) {
    std::ofstream(file, std::ios::binary)
        << "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX>\n<BANKMSGSRSV1>\n<STMTTRNRS>\n"
           "<STMTRS>\n<CURDEF>USD\n<BANKACCTFROM>\n<BANKID>1\n<ACCTID>F-1\n</BANKACCTFROM>\n"
           "<BANKTRANLIST>\n"
           "<STMTTRN>\n<TRNTYPE>CREDIT\n<DTPOSTED>20240602\n<TRNAMT>1200.00\n<NAME>Salary\n"
           "</STMTTRN>\n"
           "<STMTTRN>\n<TRNTYPE>CHECK\n<DTPOSTED>20240605\n<TRNAMT>-75.25\n<CHECKNUM>501234\n"
           "<NAME>A plumber whose name goes on and on past its column\n<MEMO>Kitchen sink\n"
           "</STMTTRN>\n"
           "<STMTTRN>\n<TRNTYPE>DIRECTDEBIT\n<DTPOSTED>20240611\n<TRNAMT>-42.10\n<NAME>Grocer\n"
           "</STMTTRN>\n"
           "</BANKTRANLIST>\n</STMTRS>\n</STMTTRNRS>\n</BANKMSGSRSV1>\n</OFX>\n";
  }
};

TEST_P(TextFit, EveryTextFitsItsBoxAndWhatMustBeReadIsWhole) {
  const FitCase c = GetParam();
  const std::string view = c.view;
  std::vector<std::string> whole;
  std::vector<std::function<bool()>> steps;

  if (view == "register") {
    // A credit card: "Charge" and "Payment"; six-digit check numbers; amounts of four digits
    // before the point.
    steps.push_back([&] {
      const USHORT a = AddAccount("Ann", "Visa", 3);
      const ULONG cat = AddCategory(kLongCategory, 0);
      AddEntry(a, "01-03-2026", "Travel agent", -1500.00, "", "123456", cat);
      AddEntry(a, "01-09-2026", "Card payment", 2290.08, "", "654321");
      AddEntry(a, "01-10-2026", "Refund", 12.34);
      OpenRegister(a);
      return true;
    });
    if (c.face) steps.push_back([] { ChooseFont(IDC_FONT); return true; });
    whole = {"Charge", "Payment", "Balance", "123456", "654321", "1500.00", "2290.08",
             "-1500.00", "790.08", "802.42", " 12.34", "01-03-2026"};
  } else if (view == "accounts") {
    steps.push_back([&] {
      AddAccount("Ann", "Visa", 3);
      AddAccount("Ann", "Savings plus", 5);
      AddAccount("Ann", "Broker", 8);
      AddEntry(AddAccount("Bob", "Checking", 1), "01-02-2026", "Opening", 10000.00);
      AddEntry(AddAccount("Cy", "Card", 3), "01-02-2026", "Fare", -1250.00);
      Command(IDC_ACCOUNTS);
      return true;
    });
    if (c.face) {
      steps.push_back([] { ChooseFont(IDC_FONT); return true; });
      steps.push_back([] { ChooseFont(IDC_TABS_FONT); return true; });
    }
    whole = {"CREDIT CARD", "MONEY MARKET", "INVESTMENT", "CHECKING", "All Accounts",
             "10000.00", "-1250.00", "Entries", "Balance", "Type"};
  } else if (view == "ofx") {
    steps.push_back([&] {
      AddAccount("Eve", "Checking", 1);
      WriteStatement(dir_ / "STATEMENT.OFX");
      Command(IDC_ACCOUNTS);
      return true;
    });
    // The preview draws in the accounts list's font.
    if (c.face) steps.push_back([] { ChooseFont(IDC_FONT); return true; });
    steps.push_back([] { Command(IDC_CLOSE_ACCOUNTS); return true; });
    steps.push_back([this] {
      t::ScriptFileDialog({DID_OK, {(dir_ / "STATEMENT.OFX").string()}});
      Command(IDC_IMPORT_OFX);
      return true;
    });
    whole = {"TRNTYPE", "DTPOSTED", "TRNAMT",   "CHECKNUM", "CREDIT", "CHECK",
             "DIRECTDEBIT", "20240605", "501234", "1200.00",  "-75.25", "-42.10"};
    // At a large font the pane is too narrow for every heading: the ids', the name's and the
    // memo's end in "..." before a type, date, amount or check number does.
    if (c.points < 14)
      whole.insert(whole.end(), {"FITID", "REFNUM", "NAME", "MEMO", "Begin Date", "End Date"});
  } else if (view == "categories") {
    steps.push_back([&] {
      const ULONG top = AddCategory(kLongCategory, 0);
      const ULONG mid = AddCategory("Outdoors", top);
      AddCategory(kLongSubcategory, mid);
      Command(IDC_CATEGORIES);
      return true;
    });
    whole = {kLongCategory, kLongSubcategory, "Category", "Type", "Tax", "Budget",
             "All Categories", "Income Categories", "Expense Categories"};
    // The view is never narrower than 601 pels: in a narrower window its right part lies
    // past the window's edge.
    if (c.frameCx == 0) whole.push_back("Description");
  }
  if (c.frameCx != 0)
    steps.push_back([&] {
      SWP swp{};
      WinQueryWindowPos(hwndFrame, &swp);
      WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, c.frameCx, swp.cy, SWP_SIZE);
      return true;
    });
  steps.push_back([] {
    gt::RecordDrawnTexts(true);
    WinInvalidateRect(hwndClient, nullptr, TRUE);
    return true;
  });
  steps.push_back([&] {
    const std::vector<gt::DrawnText> drawn = gt::TakeDrawnTexts();
    gt::RecordDrawnTexts(false);
    ExpectFits(drawn, DesktopRect(hwndClient), Children(hwndClient), whole);
    return false;
  });
  RunSteps(std::move(steps));
}

INSTANTIATE_TEST_SUITE_P(
    Views, TextFit,
    ::testing::Values(FitCase{"register", nullptr, 0, 0}, FitCase{"register", "Arial", 14, 0},
                      FitCase{"register", "Courier", 10, 0},
                      FitCase{"register", nullptr, 0, 520},
                      FitCase{"register", "Courier", 10, 560},
                      FitCase{"register", "Arial", 14, 640},
                      FitCase{"accounts", nullptr, 0, 0}, FitCase{"accounts", "Arial", 14, 0},
                      FitCase{"accounts", "Courier", 10, 0},
                      FitCase{"accounts", nullptr, 0, 560},
                      FitCase{"ofx", nullptr, 0, 0}, FitCase{"ofx", "Arial", 14, 0},
                      FitCase{"ofx", "Courier", 10, 0}, FitCase{"categories", nullptr, 0, 0},
                      FitCase{"categories", nullptr, 0, 560}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return Name(info.param); });

// ---- the generator dialog --------------------------------------------------------------------

class GeneratorFit : public RegisterFixture {};

TEST_F(GeneratorFit, TheDialogStandsInsideTheMainWindowWithItsFieldsClearOfTheirFrames) {
  RunSteps({
      [] {
        gt::RecordDrawnTexts(true);
        Command(IDC_GENERATE_QIF);
        return true;
      },
      [] {
        const HWND dlg = WinQueryActiveWindow(HWND_DESKTOP);
        EXPECT_NE(dlg, hwndFrame);
        const RECTL box = DesktopRect(dlg);
        const RECTL main = DesktopRect(hwndFrame);
        EXPECT_TRUE(Inside(box, main))
            << "dialog " << box.xLeft << "," << box.yBottom << " " << box.xRight << ","
            << box.yTop << " past the main window " << main.xLeft << "," << main.yBottom << " "
            << main.xRight << "," << main.yTop;
        // Min Splits and the other fields of the Splits group keep clear of its frame (an
        // entry field's margin takes 3 pels outside it).
        const RECTL group = DesktopRect(WinWindowFromID(dlg, 164));
        for (ULONG id : {IDE_GEN_MINSPLITS, IDE_GEN_MAXSPLITS, IDE_GEN_PER_SPLIT}) {
          const RECTL f = DesktopRect(WinWindowFromID(dlg, id));
          EXPECT_GE(f.yBottom - group.yBottom, 6) << "field " << id << " on the group's frame";
          EXPECT_GE(group.xRight - f.xRight, 6) << "field " << id;
        }
        // Its labels are drawn whole, inside their boxes.
        std::vector<HWND> fields;
        for (ULONG id : {IDE_GEN_ENTRIES, IDE_GEN_FILENAME, IDE_GEN_PER_CATTRANS,
                         IDE_GEN_PER_TRANS, IDE_GEN_CAT_COUNT, IDE_GEN_CAT_MINLEN,
                         IDE_GEN_ACC_COUNT, IDE_GEN_ACC_MINLEN, IDE_GEN_START, IDE_GEN_END,
                         IDE_GEN_MINAMT, IDE_GEN_MAXAMT, IDE_GEN_PER_SPLIT, IDE_GEN_MAXSPLITS,
                         IDE_GEN_MINSPLITS})
          fields.push_back(WinWindowFromID(dlg, id));
        ExpectFits(gt::TakeDrawnTexts(), box, fields,
                            {"Min Splits:", "Max Splits:", "% Splits /wo Cat or Transfers:",
                             "% Entries w/Cat or Transfer", "Minimum Name Length:"});
        gt::RecordDrawnTexts(false);
        t::Press(platform::display::kKeyEscape);
        return true;
      },
  });
}

// ---- the splash ------------------------------------------------------------------------------

// The splash's lines in its character box for a 1024 x 768 desktop (512 x 384 pels: 25 x 48),
// at every face the font catalogue offers: whatever face "Times New Roman" resolves to, the
// version line ends inside the splash.
TEST(SplashFit, TheVersionLineFitsAtEveryFaceOfTheCatalogue) {
  const LONG cx = 512;
  const SIZEF box{MAKEFIXED(cx / 20, 0), MAKEFIXED(384 / 8, 0)};
  const std::string version = VersionText();
  ASSERT_FALSE(platform::gpi::FontCatalogue().empty());
  for (const platform::gpi::CatalogueFace& face : platform::gpi::FontCatalogue()) {
    SCOPED_TRACE(face.face_name);
    HPS hps = platform::gpi::CreateMemoryPS(cx, 384, 0xFFFFFF);
    ASSERT_NE(hps, 0u);
    FATTRS fat{};
    fat.usRecordLength = sizeof fat;
    std::strncpy(fat.szFacename, face.face_name.c_str(), sizeof fat.szFacename - 1);
    GpiCreateLogFont(hps, nullptr, 1, &fat);
    GpiSetCharSet(hps, 1);
    const LONG room = cx - 4 - (cx / 2 + 50) - 2;
    const SIZEF fit = FitCharBox(hps, version.c_str(), room, box);
    EXPECT_LE(platform::gpi::TextWidth(hps, version), room);
    EXPECT_LE(fit.cx, box.cx);
    // Proportions kept: the height shrinks with the width.
    EXPECT_NEAR(double(fit.cy) / fit.cx, double(box.cy) / box.cx, 0.2);
    // A line that fits keeps the box.
    const SIZEF same = FitCharBox(hps, "Corvala", room, box);
    EXPECT_EQ(same.cx, box.cx);
    EXPECT_EQ(same.cy, box.cy);
    GpiSetCharSet(hps, LCID_DEFAULT);
    GpiDeleteSetId(hps, 1);
    platform::gpi::DestroyPS(hps);
  }
}

}  // namespace

}  // namespace finance
