// Runs the real CVL program on a virtual X display and drives it with real X input
// (xdotool): Features > Generating > QIF... opens the generator dialog, the number of entries
// and the file name are typed, Enter generates, the "Complete!" box is confirmed and the
// program ends with F3. The file is then read back by the QIF reader into a fresh store. A
// picture of the desktop with the "Complete!" box stays in this test's output folder.
//
// The test binary runs itself again under xvfb-run (CVL_E2E_DISPLAY_CHILD set), so the part
// that drives the program sees the display; it waits for what the program shows by reading
// the screen (xwd), never by sleeping.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>

#include "globals.h"
#include "pngio.h"
#include "qifreader.h"
#include "store.h"
#include "xwdpicture.h"
#include "shellwords.h"
#include "storerecords.h"

extern char** environ;

namespace finance {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kActiveTitle = 0x000080;  // the title bar of the active window

// A pel of the screen in X coordinates (y down from the top).
uint32_t ScreenPel(const platform::gpi::Surface& s, LONG x, LONG y) {
  return s.Pel(x, s.Height() - 1 - y);
}

// Takes screen pictures until `ready` holds for one (answered) or 60 s have gone by.
bool WaitForScreen(const std::function<bool(const platform::gpi::Surface&)>& ready,
                   platform::gpi::Surface* shot) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end) {
    if (std::system("xwd -root -silent > screen.xwd") != 0) return false;
    std::string error;
    if (ReadXwdFile("screen.xwd", shot, &error) && ready(*shot)) return true;
  }
  return false;
}

void Xdotool(const std::string& args) {
  ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args;
}

// The part under the virtual display: starts the program in `work`, drives it, and leaves
// its picture at `png`.
void DriveProgram(const fs::path& work, const fs::path& png) {
  ASSERT_EQ(::chdir(work.c_str()), 0);
  std::vector<std::string> env;
  // Leak checking is off for the program: the X and D-Bus client libraries keep allocations
  // of their own until exit.
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0) env.emplace_back(*e);
  env.push_back("CVL_PROFILE=" + (work / "os2.ini").string());
  env.push_back("ASAN_OPTIONS=detect_leaks=0");
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = CVL_PROGRAM;
  char* argv[] = {program.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);

  platform::gpi::Surface shot;
  auto mainActive = [](const platform::gpi::Surface& s) {
    return ScreenPel(s, 300, 63) == kActiveTitle;  // left of the title text
  };
  // The dialog stands centred over the main window: its title bar crosses y 147.
  auto dialogActive = [](const platform::gpi::Surface& s) {
    return ScreenPel(s, 200, 147) == kActiveTitle;
  };
  ASSERT_TRUE(WaitForScreen(mainActive, &shot)) << "the main window did not appear";
  // Features > Generating > QIF...
  Xdotool("mousemove 243 85 click 1 key g key q");
  ASSERT_TRUE(WaitForScreen(dialogActive, &shot)) << "the generator dialog did not appear";
  // Number of entries (the focused field), then the file name (the next field).
  Xdotool("key End BackSpace BackSpace BackSpace BackSpace type 50");
  Xdotool("key Tab End " + [] {
    std::string keys;
    for (int k = 0; k < 12; ++k) keys += "BackSpace ";
    return keys;
  }() + "type E2E.QIF");
  Xdotool("key Return");
  // The box over the dialog: the file is there and the dialog is no longer the active window.
  ASSERT_TRUE(WaitForScreen(
      [&](const platform::gpi::Surface& s) {
        return fs::exists(work / "E2E.QIF") && !dialogActive(s) && !mainActive(s);
      },
      &shot))
      << "no \"Complete!\" box";
  std::string error;
  EXPECT_TRUE(platform::gpi::WritePng(shot, png.string(), &error)) << error;
  Xdotool("key Return");
  ASSERT_TRUE(WaitForScreen(dialogActive, &shot)) << "the dialog did not stay open";
  Xdotool("key Escape");
  ASSERT_TRUE(WaitForScreen(mainActive, &shot)) << "the dialog did not close";
  Xdotool("key F3");
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(GenerateXvfb, GeneratorThroughTheMenuWritesAFileThatReadsBack) {
  const char* child = std::getenv("CVL_E2E_DISPLAY_CHILD");
  if (child != nullptr) {
    const std::string dir = child;
    DriveProgram(dir, std::getenv("CVL_E2E_PICTURE"));
    return;
  }
  ASSERT_TRUE(OnPath("xvfb-run") && OnPath("Xvfb") && OnPath("xdotool") && OnPath("xwd"))
      << "run scripts/deps.sh (it installs xvfb, xdotool and x11-apps)";
  const fs::path out = CVL_XVFB_OUTPUT_DIR;
  fs::create_directories(out);
  const fs::path png = out / "generate_complete.png";
  fs::remove(png);
  const fs::path work = fs::temp_directory_path() /
                        ("cvl_e2e_gen_" + std::to_string(::getpid()) + "_" +
                         std::to_string(std::random_device{}()));
  fs::create_directories(work);
  std::ofstream(work / "os2.ini") << "[PM_ControlPanel]\nLogoDisplayTime=0\n";

  const std::string self = fs::read_symlink("/proc/self/exe").string();
  // The search for a free display starts at a number of this process's own, away from the
  // one other tests start at, so two servers never race for the same number.
  const std::string log = (out / "generate_output.txt").string();
  const std::string command =
      "env CVL_E2E_DISPLAY_CHILD=" + Quote(work.string()) + " CVL_E2E_PICTURE=" +
      Quote(png.string()) + " timeout 180 xvfb-run -a -n " + std::to_string(200 + ::getpid() % 500) +
      " -s '-screen 0 1024x768x24' " +
      Quote(self) + " --gtest_filter=GenerateXvfb.* > " + Quote(log) + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << "see " << log;
  EXPECT_TRUE(fs::exists(png));

  // The file has the entries asked for and reads back with them.
  std::ifstream in(work / "E2E.QIF", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  const size_t reg = text.rfind("!Type:");
  ASSERT_NE(reg, std::string::npos) << text.substr(0, 200);
  size_t entries = 0;
  for (size_t p = text.find("\r\n^\r\n", reg); p != std::string::npos;
       p = text.find("\r\n^\r\n", p + 1))
    ++entries;
  EXPECT_EQ(entries, 50u);

  const fs::path store = work / "readback";
  fs::create_directories(store);
  const fs::path home = fs::current_path();
  ASSERT_EQ(::chdir(store.c_str()), 0);
  char err[256] = "";
  ASSERT_EQ(DBStart(), 0);
  ASSERT_EQ(DBConnectFinance(const_cast<char*>(""), err), 0) << err;
  lDBConnected = 0;
  ACCOUNT target = AccountKey("Read", "Back");
  ASSERT_EQ(DBInsertAccount(&target), 0);
  DBCommit();
  ULONG d = 0, w = 0, i = 0;
  ASSERT_EQ(ImportQIF((work / "E2E.QIF").c_str(), &target, &d, &w, &i, NULLHANDLE, 0, 0, 0), 0);
  EXPECT_EQ(d + w, 50);
  lDBConnected = -1;
  DBDisconnect();
  ASSERT_EQ(::chdir(home.c_str()), 0);
  std::error_code ec;
  fs::remove_all(work, ec);
}

}  // namespace

}  // namespace finance
