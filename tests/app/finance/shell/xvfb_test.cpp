// Runs the CVL program on a virtual X display (Xvfb). The first test runs its test build with
// the picture hook (screenshothook.h): the program opens its main window over the boards, the
// About dialog on top, writes the composed desktop as PNG and ends. The picture stays in this
// test's output folder for a person to look at. The others run the shipped program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <cstring>
#include <vector>

#include "pngio.h"
#include "store.h"
#include "shellwords.h"

namespace finance {

namespace fs = std::filesystem;

namespace {

TEST(Xvfb, MainWindowWithAboutDialogIsDrawn) {
  ASSERT_TRUE(OnPath("xvfb-run") && OnPath("Xvfb"))
      << "Xvfb is not installed: run scripts/deps.sh (it installs the package xvfb)";

  const fs::path out = CVL_XVFB_OUTPUT_DIR;
  fs::create_directories(out);
  const fs::path png = out / "main_window_about.png";
  fs::remove(png);

  const fs::path work = fs::temp_directory_path() /
                        ("cvl_xvfb_" + std::to_string(::getpid()) + "_" +
                         std::to_string(std::random_device{}()));
  fs::create_directories(work);
  std::ofstream(work / "os2.ini") << "[PM_ControlPanel]\nLogoDisplayTime=0\n";

  // Leak checking is off for the child: the X and D-Bus client libraries keep allocations
  // of their own until exit.
  const std::string command =
      "cd " + Quote(work.string()) + " && env CVL_PROFILE=" + Quote((work / "os2.ini").string()) +
      " CVL_SCREENSHOT=" + Quote(png.string()) +
      " ASAN_OPTIONS=detect_leaks=0 timeout 120 xvfb-run -a -s '-screen 0 1024x768x24' " +
      Quote(CVL_HOOKED_PROGRAM) + " > " + Quote((out / "program_output.txt").string()) + " 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << "see " << (out / "program_output.txt");

  ASSERT_TRUE(fs::exists(png)) << "the program wrote no picture; see "
                               << (out / "program_output.txt");
  platform::gpi::Surface picture;
  std::string error;
  ASSERT_TRUE(platform::gpi::ReadPngFile(png.string(), &picture, &error)) << error;
  EXPECT_EQ(picture.Width(), 1024);
  EXPECT_EQ(picture.Height(), 768);
  // Not blank: boards of 31 hues, the frame, the menu bar and the dialog give many colours.
  std::set<uint32_t> colours;
  for (LONG y = 0; y < picture.Height(); y += 3)
    for (LONG x = 0; x < picture.Width(); x += 3) colours.insert(picture.Pel(x, y));
  EXPECT_GT(colours.size(), 200u);
  // The About dialog sits in the middle of the desktop, in the window system's grey.
  const uint32_t centre = picture.Pel(512, 384);
  const int r = centre >> 16, g = (centre >> 8) & 0xFF, b = centre & 0xFF;
  EXPECT_TRUE(std::abs(r - g) < 16 && std::abs(g - b) < 16)
      << "expected the dialog's grey at the centre, got " << std::hex << centre;

  std::error_code ec;
  fs::remove_all(work, ec);
}

// Files > Import > QIF in the real program with real X input: the menu by its mnemonics, the
// file dialog from the "..." button, a holder opened and an account chosen in the lists, the
// import button, the results box. The store holds the file's entries afterwards; the picture
// of the dialog with its results box stays in the output folder.
TEST(Xvfb, QifFileImportedThroughTheDialog) {
  ASSERT_TRUE(OnPath("xvfb-run") && OnPath("Xvfb") && OnPath("xdotool"))
      << "run scripts/deps.sh (it installs xvfb and xdotool)";
  const fs::path out = CVL_XVFB_OUTPUT_DIR;
  fs::create_directories(out);
  const fs::path png = out / "qif_import_dialog.png";
  fs::remove(png);
  const fs::path work = fs::temp_directory_path() /
                        ("cvl_xvfb_import_" + std::to_string(::getpid()) + "_" +
                         std::to_string(std::random_device{}()));
  fs::create_directories(work);
  std::ofstream(work / "os2.ini") << "[PM_ControlPanel]\nLogoDisplayTime=0\n";
  std::ofstream(work / "STATEMENT.QIF", std::ios::binary)
      << "!Type:Bank\r\nD3/1/2024\r\nT-42.50\r\nPHardware store\r\n^\r\n"
         "D3/2/2024\r\nT1500\r\nPSalary\r\n^\r\n";

  // The account to import into, in the flat-file store the program will open there.
  const fs::path home = fs::current_path();
  fs::current_path(work);
  char err[256] = "";
  ASSERT_EQ(DBConnectFinance(const_cast<char*>(""), err), 0) << err;
  ACCOUNT account{};
  std::strcpy(account.Account_Holder, "Home");
  std::strcpy(account.Account_Name, "Checking");
  std::strcpy(account.Expired, " ");
  account.Account_Type = 1;
  ASSERT_EQ(DBInsertAccount(&account), 0);
  DBCommit();
  DBDisconnect();
  fs::current_path(home);

  const std::string grab = Quote(CVL_XGRAB);
  auto step = [&](const std::string& name) {
    return grab + " " + Quote((out / ("qif_import_" + name + ".png")).string()) + "\n";
  };
  const std::string script =
      "cd " + Quote(work.string()) + "\n" +
      "CVL_PROFILE=" + Quote((work / "os2.ini").string()) +
      " ASAN_OPTIONS=detect_leaks=0 " + Quote(CVL_PROGRAM) + " > " +
      Quote((out / "qif_import_program.txt").string()) + " 2>&1 &\n" +
      "pid=$!\n"
      "win=$(xdotool search --sync --name '^CvL$' | head -n 1)\n"
      "xdotool windowfocus --sync \"$win\"\n" +
      // The main window is up when the boards' many colours show.
      grab + " " + Quote((out / "qif_import_0_start.png").string()) + " --colours 200\n" +
      "xdotool key alt+f\nxdotool key i\nxdotool key q\n" + step("1_dialog") +
      "xdotool key Tab space\n" + step("2_file_dialog") +
      "xdotool key End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace\n"
      "xdotool type STATEMENT.QIF\nxdotool key Return\n" + step("3_file_chosen") +
      "xdotool key Tab Down Return\n" + step("4_holder") +
      "xdotool key Tab Down\n" + step("5_account") +
      "xdotool key Tab Tab space\n" +
      grab + " " + Quote(png.string()) + "\n" +
      "xdotool key Return\n" + step("6_closed") +
      "xdotool key F3\nwait $pid\n";
  std::ofstream(work / "drive.sh") << script;
  const std::string command = "timeout 180 xvfb-run -a -s '-screen 0 1024x768x24' bash " +
                              Quote((work / "drive.sh").string()) + " > " +
                              Quote((out / "qif_import_driver.txt").string()) + " 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << "see " << (out / "qif_import_driver.txt") << " and "
                       << (out / "qif_import_program.txt");

  ASSERT_TRUE(fs::exists(png));
  platform::gpi::Surface picture;
  std::string error;
  ASSERT_TRUE(platform::gpi::ReadPngFile(png.string(), &picture, &error)) << error;
  EXPECT_EQ(picture.Width(), 1024);

  // The entries are in the store.
  fs::current_path(work);
  ASSERT_EQ(DBConnectFinance(const_cast<char*>(""), err), 0) << err;
  ACCOUNT found{};
  std::strcpy(found.Account_Holder, "Home");
  std::strcpy(found.Account_Name, "Checking");
  ASSERT_EQ(DBSelectAccount(&found), 0);
  std::vector<std::string> payees;
  std::vector<double> amounts;
  ACC_INFO e{};
  e.Account_Ref = found.Record_Number;
  if (DBOpenAccount_InfoCursor(&e) == 0) {
    while (DBFetchAccount_InfoCursor(&e) == 0) {
      payees.push_back(e.Payee);
      amounts.push_back(e.Amount);
    }
    DBCloseAccount_InfoCursor();
  }
  DBDisconnect();
  fs::current_path(home);
  EXPECT_EQ(payees, (std::vector<std::string>{"Hardware store", "Salary"}));
  EXPECT_EQ(amounts, (std::vector<double>{-42.50, 1500}));

  std::error_code ec;
  fs::remove_all(work, ec);
}


// Without a window manager (xvfb-run starts none), a second CVL on the same store shows its
// "in use" box in a window of its own, which takes the keyboard; once it is gone the keyboard
// belongs to nobody. A click on the first program's window gives it the keyboard again: F3
// then ends it.
TEST(Xvfb, AClickGivesTheKeyboardBackWithoutAWindowManager) {
  ASSERT_TRUE(OnPath("xvfb-run") && OnPath("Xvfb") && OnPath("xdotool"))
      << "run scripts/deps.sh (it installs xvfb and xdotool)";
  const fs::path out = CVL_XVFB_OUTPUT_DIR;
  fs::create_directories(out);
  const fs::path png = out / "focus_after_click.png";
  fs::remove(png);
  const fs::path work = fs::temp_directory_path() /
                        ("cvl_xvfb_focus_" + std::to_string(::getpid()) + "_" +
                         std::to_string(std::random_device{}()));
  fs::create_directories(work);
  std::ofstream(work / "os2.ini") << "[PM_ControlPanel]\nLogoDisplayTime=0\n";

  const std::string program = "CVL_PROFILE=" + Quote((work / "os2.ini").string()) +
                              " ASAN_OPTIONS=detect_leaks=0 " + Quote(CVL_PROGRAM);
  const std::string script =
      "cd " + Quote(work.string()) + "\n" + program + " > first.txt 2>&1 &\n" +
      "first=$!\n"
      "win=$(xdotool search --sync --onlyvisible --name '^CvL$' | head -n 1)\n"
      "until [ -s cvlft.dat ]; do kill -0 $first || exit 3; sleep 0.05; done\n" +
      // The second copy waits for the store, then shows its box in a window of its own.
      program + " > second.txt 2>&1 &\n" +
      "second=$!\n"
      "until [ \"$(xdotool search --onlyvisible --name '^CvL$' | wc -l)\" -ge 2 ]; do\n"
      "  kill -0 $second || exit 4; sleep 0.05\n"
      "done\n" +
      Quote(CVL_XGRAB) + " " + Quote((out / "focus_in_use_box.png").string()) + "\n" +
      "xdotool key Return\n"  // the box's Cancel: the second copy ends
      "wait $second\n"
      "xdotool getwindowfocus > focus_before.txt 2>&1\n"
      "xdotool mousemove 400 300 click 1\n" +  // the first window's boards
      Quote(CVL_XGRAB) + " " + Quote(png.string()) + "\n" +
      "xdotool getwindowfocus > focus_after.txt 2>&1\n"
      "echo $win > window.txt\n"
      "xdotool key F3\n"
      "for i in $(seq 100); do kill -0 $first 2>/dev/null || break; sleep 0.1; done\n"
      "if kill -0 $first 2>/dev/null; then kill $first; echo 'F3 did not reach it'; exit 6; fi\n"
      "wait $first\n";
  std::ofstream(work / "drive.sh") << script;
  const std::string command = "timeout 180 xvfb-run -a -s '-screen 0 1024x768x24' bash " +
                              Quote((work / "drive.sh").string()) + " > " +
                              Quote((out / "focus_driver.txt").string()) + " 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << "see " << (out / "focus_driver.txt");

  auto read = [&](const char* name) {
    std::ifstream in(work / name);
    std::string word;
    in >> word;
    return word;
  };
  EXPECT_FALSE(read("window.txt").empty());
  EXPECT_EQ(read("focus_after.txt"), read("window.txt")) << "the click took the keyboard";
  EXPECT_NE(read("focus_before.txt"), read("window.txt")) << "nobody had it before the click";
  if (!HasFailure()) {
    std::error_code ec;
    fs::remove_all(work, ec);
  }
}

}  // namespace

}  // namespace finance
