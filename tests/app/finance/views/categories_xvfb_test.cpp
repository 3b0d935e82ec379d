// Runs the real FINANCE program on a virtual X display (Xvfb) and drives it with real X input
// (xdotool): opens SCREEN_CATEGORIES from the menu, adds a category and a subcategory with the
// category dialog, gives the subcategory a budget in the category budget dialog, writes the
// monthly budget report from the menu and ends with F3. Then checks budget.txt and the store,
// and keeps a picture of the desktop taken while the view showed (xwd, turned into PNG).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "pngio.h"
#include "store.h"
#include "shellwords.h"

namespace finance {

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

uint32_t Be32(const std::string& d, size_t at) {
  return (uint32_t(uint8_t(d[at])) << 24) | (uint32_t(uint8_t(d[at + 1])) << 16) |
         (uint32_t(uint8_t(d[at + 2])) << 8) | uint32_t(uint8_t(d[at + 3]));
}

// A 24-bit TrueColor ZPixmap dump of xwd into a surface; false when the dump is another kind.
bool ReadXwd(const std::string& d, platform::gpi::Surface* out) {
  if (d.size() < 100) return false;
  const uint32_t header = Be32(d, 0), format = Be32(d, 8), width = Be32(d, 16),
                 height = Be32(d, 20), byteOrder = Be32(d, 28), bitsPerPixel = Be32(d, 44),
                 bytesPerLine = Be32(d, 48), colours = Be32(d, 76);
  if (format != 2 || bitsPerPixel != 32) return false;
  const size_t start = size_t(header) + size_t(colours) * 12;
  if (d.size() < start + size_t(bytesPerLine) * height) return false;
  *out = platform::gpi::Surface(LONG(width), LONG(height));
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const size_t at = start + size_t(y) * bytesPerLine + size_t(x) * 4;
      const uint8_t* p = reinterpret_cast<const uint8_t*>(d.data() + at);
      const uint32_t rgb = byteOrder == 0 ? (uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0])
                                          : (uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
      // Surfaces keep the bottom row first, as PM does.
      out->SetPel(LONG(x), LONG(height - 1 - y), rgb);
    }
  }
  return true;
}

// Runs FINANCE on a virtual X display in a fresh folder: starts it there, waits until its main
// window has written its font file and is the active window, runs the shell lines `input`
// (with X, xdotool, and W, which waits until the pel at x, y has a colour, or with "ne"
// another one: at most 15 s, since a picture that never comes shows in the checks after),
// then the lines `after`, and ends it with F3. The session's output goes to `log`.
struct Session {
  fs::path work;
  int status = -1;
};
Session RunSession(const std::string& stem, const char* input, const std::string& after,
                   const fs::path& log) {
  Session s;
  s.work = fs::temp_directory_path() / (stem + "_" + std::to_string(::getpid()) + "_" +
                                        std::to_string(std::random_device{}()));
  fs::create_directories(s.work);
  std::ofstream(s.work / "os2.ini") << "[PM_ControlPanel]\nLogoDisplayTime=0\n";
  std::ofstream(s.work / "input.sh") << input;
  const std::string session =
      "cd " + Quote(s.work.string()) + " || exit 9\n" +
      "export CVL_PROFILE=" + Quote((s.work / "os2.ini").string()) +
      " CVL_FINANCE_DIR=" + Quote(s.work.string()) + " ASAN_OPTIONS=detect_leaks=0" +
      " PROBE=" + Quote(CVL_XWD_PROBE) + "\n" +
      "X() { xdotool \"$@\"; }\n"
      "W() {\n"
      "  start=$SECONDS\n"
      "  until xwd -root -silent | \"$PROBE\" \"$@\"; do\n"
      "    kill -0 $pid 2>/dev/null || exit 5\n"
      "    [ $((SECONDS - start)) -ge 15 ] && return 1\n"
      "    sleep 0.05\n"
      "  done\n"
      "}\n" +
      Quote(CVL_PROGRAM) + " > program_output.txt 2>&1 &\n"
      "pid=$!\n"
      "until [ -s cvlft.dat ]; do kill -0 $pid 2>/dev/null || exit 3; sleep 0.05; done\n"
      "W 300 63 000080\n"  // the main window's active title bar
      ". ./input.sh\n" +
      after + "xdotool key F3\nwait $pid\n";
  std::ofstream(s.work / "session.sh") << session;
  const std::string command = "timeout 120 xvfb-run -a -s '-screen 0 1024x768x24' bash " +
                              Quote((s.work / "session.sh").string()) + " > " +
                              Quote(log.string()) + " 2>&1";
  s.status = std::system(command.c_str());
  return s;
}

bool ToolsPresent() {
  for (const char* tool : {"xvfb-run", "xdotool", "xwd"})
    if (std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) != 0) {
      ADD_FAILURE() << tool << " is missing: run scripts/deps.sh";
      return false;
    }
  return true;
}

// What the user does, in X screen coordinates of a 1024 x 768 screen (the program's window
// fills it; its main frame keeps its first place). Each input waits in the X queue until the
// program takes it; before each input that needs a dialog open or closed, a line is selected
// or a field emptied, the session waits until the screen shows it.
const char* const kInput = R"(
DIALOG="650 240 000080"              # a dialog's active title bar stands there
X mousemove 188 85 click 1          # "Lists"
X mousemove 244 107 click 1         # "Category/Transfers"
W 600 400 FFFBF0                    # the list
X mousemove 110 590 click 1         # "New..."
W $DIALOG
X type Auto
X key Tab
X type "Car costs"
X key Tab Down Return               # "Expense", OK
W $DIALOG ne
X mousemove 150 590 click 1         # "New..." again
W $DIALOG
X type Fuel
X key Tab Tab Down Down Tab Down    # "Subcategory", the first parent: Auto
X key Return
W $DIALOG ne
X mousemove 200 228 click 1         # the line of Fuel
W 600 228 2B6B99
X mousemove 499 590 click 1         # "Budget..."
W $DIALOG
X type 100                          # January
X key Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab
X type 1995                         # "Current Year:"
X mousemove 724 451 click 1         # "Add"
X mousemove 724 523 click 1         # "Ok"
W $DIALOG ne
X mousemove 307 85 click 1          # "Reports"
X mousemove 316 107 click 1         # "Home"
X mousemove 453 127 click 1         # "Monthly Budget..."
)";

TEST(CategoriesXvfb, CategoryDialogsBudgetAndReportWithRealInput) {
  ASSERT_TRUE(ToolsPresent());
  const fs::path out = CVL_XVFB_OUTPUT_DIR;
  fs::create_directories(out);
  const fs::path png = out / "categories_view.png";
  fs::remove(png);
  // After the input: the report is written, then the picture is taken.
  const Session session = RunSession(
      "cvl_xvfb_cat", kInput,
      "until [ -s budget.txt ]; do kill -0 $pid 2>/dev/null || exit 4; sleep 0.05; done\n"
      "xwd -root -silent > screen.xwd\n",
      out / "categories_session.txt");
  const fs::path& work = session.work;
  EXPECT_EQ(session.status, 0) << "see " << (out / "categories_session.txt") << " and "
                               << (work / "program_output.txt");

  // The picture: the categories view with Fuel selected below Auto.
  platform::gpi::Surface picture;
  ASSERT_TRUE(ReadXwd(ReadFile(work / "screen.xwd"), &picture)) << "no usable screen dump";
  std::string error;
  EXPECT_TRUE(platform::gpi::WritePng(picture, png.string(), &error)) << error;
  EXPECT_EQ(picture.Pel(600, 767 - 228), 0x2B6B99u) << "the selected line of Fuel";
  EXPECT_EQ(picture.Pel(600, 767 - 210), 0xFFFBF0u) << "the line of Auto";

  // The report, byte for byte.
  const std::string report = ReadFile(work / "budget.txt");
  const std::string golden = ReadFile(fs::path(CVL_GOLDEN_DIR) / "budget_xvfb.txt");
  EXPECT_FALSE(golden.empty());
  EXPECT_EQ(report, golden);

  // The store the program left behind.
  ::setenv("CVL_FINANCE_DIR", work.c_str(), 1);
  char connectError[256] = "";
  DBStart();
  ASSERT_EQ(DBConnectFinance(const_cast<PSZ>(""), connectError), 0) << connectError;
  CATEGORY autoCat{};
  std::strcpy(autoCat.Name, "Auto");
  EXPECT_EQ(DBSelectCategoryName(&autoCat), 0);
  EXPECT_EQ(autoCat.Cat_Type, 1u);
  EXPECT_STREQ(autoCat.Descrip, "Car costs");
  CATEGORY fuel{};
  fuel.Parent = autoCat.Record_Number;
  std::strcpy(fuel.Name, "Fuel");
  EXPECT_EQ(DBSelectCategoryName(&fuel), 0);
  EXPECT_EQ(fuel.Budget, 1u);
  double amount = 0;
  EXPECT_EQ(DBBudgetMonthYearAmount(SHORT(fuel.Record_Number), 1, 1995, &amount), 0);
  EXPECT_EQ(amount, 100.0);
  EXPECT_EQ(DBBudgetMonthYearAmount(SHORT(fuel.Record_Number), 2, 1995, &amount), 0);
  EXPECT_EQ(amount, 0.0);
  DBDisconnect();

  if (!HasFailure()) {
    std::error_code ec;
    fs::remove_all(work, ec);
  }
}


// The categories view left with its "Exit" button, then the Files pull-down opened and closed
// with Esc: the X server's picture of the client, and of the area the pull-down covered, is
// the same as before the view was opened (the boards are painted again where the view and the
// menu were). The picture after the menu closed stays as categories_exit.png.
const char* const kExitInput = R"(
xwd -root -silent > before.xwd
X mousemove 188 85 click 1          # "Lists"
X mousemove 244 107 click 1         # "Category/Transfers"
W 600 400 FFFBF0                    # the list
X mousemove 779 590 click 1         # "Exit"
W 600 400 FFFBF0 ne
X mousemove 107 85 click 1          # "Files"
W 180 130 C0C0C0                    # its pull-down
X key Escape Escape                 # closed, and the menu bar let go
W 180 130 C0C0C0 ne
xwd -root -silent > after.xwd
)";

TEST(CategoriesXvfb, ExitButtonLeavesTheWindowPaintingWithRealInput) {
  ASSERT_TRUE(ToolsPresent());
  const fs::path out = CVL_XVFB_OUTPUT_DIR;
  fs::create_directories(out);
  const fs::path png = out / "categories_exit.png";
  fs::remove(png);
  const Session session =
      RunSession("cvl_xvfb_catexit", kExitInput, "", out / "categories_exit_session.txt");
  const fs::path& work = session.work;
  EXPECT_EQ(session.status, 0) << "see " << (out / "categories_exit_session.txt") << " and "
                               << (work / "program_output.txt");

  platform::gpi::Surface before, after;
  ASSERT_TRUE(ReadXwd(ReadFile(work / "before.xwd"), &before)) << "no picture before";
  ASSERT_TRUE(ReadXwd(ReadFile(work / "after.xwd"), &after)) << "no picture after";
  std::string error;
  EXPECT_TRUE(platform::gpi::WritePng(after, png.string(), &error)) << error;
  // X coordinates (y down): the client spans 84..843 x 96..619, the pull-down 87..232 x
  // 95..198; surfaces keep the bottom row first.
  auto differing = [&](LONG x0, LONG y0, LONG x1, LONG y1) {
    int n = 0;
    for (LONG y = y0; y < y1; ++y)
      for (LONG x = x0; x < x1; ++x)
        if (before.Pel(x, 767 - y) != after.Pel(x, 767 - y)) ++n;
    return n;
  };
  EXPECT_EQ(differing(87, 95, 233, 199), 0) << "where the pull-down was";
  EXPECT_EQ(differing(84, 96, 844, 620), 0) << "the whole client";

  if (!HasFailure()) {
    std::error_code ec;
    fs::remove_all(work, ec);
  }
}

}  // namespace

}  // namespace finance
