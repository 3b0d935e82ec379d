/*
 * Gives each test a private directory and a known starting state, then drives the program from
 * inside its own message loop. SetUp prepares the directory, environment, display, clock and store
 * before the test body runs, and TearDown releases the store, hook, clock and directory. RunSteps
 * packs a list of steps into one idle hook and hands it to Run, which installs it just for the
 * length of the program.
 */
#include "programfixture.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>

#include "ctltest.h"
#include "dosclock.h"
#include "dostest.h"
#include "globals.h"
#include "mainwindowdata.h"
#include "pmtest.h"
#include "splash.h"
#include "splashtesting.h"
#include "startup.h"
#include "teststore.h"

namespace finance {

namespace fs = std::filesystem;

void ProgramTest::SetUp() {
  std::random_device rd;
  // The process id separates test programs running at once, and the random number separates tests
  // within one process.
  dir_ = fs::temp_directory_path() /
         ("cvl_shell_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
  fs::create_directories(dir_);
  oldCwd_ = fs::current_path();
  fs::current_path(dir_);
  ::setenv("CVL_PROFILE", (dir_ / "os2.ini").c_str(), 1);
  ::unsetenv("CVL_SCREENSHOT");
  platform::pm::test::UseHeadless(1024, 768);
  platform::clock::SetFixed(2026, 3, 14, 9, 0, 0);
  platform::pm::test::ClearRecords();
  platform::pm::test::ClearDialogRecords();
  platform::dos::test::ClearRecords();
  ForgetSplashTimerInterval();
  std::string why;
  // This comes last because a skip returns from SetUp at once, yet TearDown still runs and needs
  // oldCwd_ and dir_ filled.
  if (!PrepareTestStore(dir_, &why)) GTEST_SKIP() << why;
}

void ProgramTest::TearDown() {
  ReleaseTestStore();
  platform::pm::test::SetIdleHook(nullptr);
  platform::clock::UseSystem();
  // Leave the directory before deleting it; the error code keeps a failed removal from throwing.
  fs::current_path(oldCwd_);
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

void ProgramTest::SetLogoTime(const char* value) {
  std::ofstream out(dir_ / "os2.ini", std::ios::trunc);
  if (value != nullptr) out << "[PM_ControlPanel]\nLogoDisplayTime=" << value << "\n";
}

int ProgramTest::Run(std::vector<std::string> args, std::function<bool()> hook) {
  std::vector<std::string> storage{"CVL"};
  for (auto& a : args) storage.push_back(a);
  // The pointers refer to the strings in storage, so storage must be complete first: a later
  // push_back could move them.
  std::vector<char*> argv;
  for (auto& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  platform::pm::test::SetIdleHook(std::move(hook));
  const int rc = RunProgram(static_cast<int>(storage.size()), argv.data());
  platform::pm::test::SetIdleHook(nullptr);
  return rc;
}

void ProgramTest::RunSteps(std::vector<std::function<bool()>> steps) {
  SetLogoTime("0");
  size_t next = 0;
  bool ended = false;
  Run({}, [&] {
    if (!MainWindowReady()) return false;
    // A step that answers false queued nothing, so the next one runs in the same turn. With
    // answers false, true, true, the first turn runs two steps and the second turn one.
    while (next < steps.size()) {
      if (steps[next++]()) return true;
    }
    if (!ended) {
      ended = true;
      PressF3();
      return true;
    }
    return false;
  });
  EXPECT_EQ(next, steps.size()) << "the program ended before every step ran";
}

bool ProgramTest::MainWindowReady() {
  return MainWindowData != nullptr && MainWindowData->BoardRowData != nullptr &&
         hwndFrame != NULLHANDLE;
}

void ProgramTest::PressF3() { platform::pm::test::Press(platform::display::kKeyF1 + 2); }

void ProgramTest::Command(USHORT id) {
  WinPostMsg(hwndClient, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
}

POINTL ProgramTest::ToDesktop(LONG x, LONG y) {
  POINTL pt{x, y};
  WinMapWindowPoints(hwndClient, HWND_DESKTOP, &pt, 1);
  return pt;
}

void ProgramTest::ClickClient(LONG x, LONG y) {
  const POINTL pt = ToDesktop(x, y);
  platform::pm::test::Click(1, pt.x, pt.y);
}

uint32_t ProgramTest::ClientPel(LONG x, LONG y) {
  const POINTL pt = ToDesktop(x, y);
  return platform::pm::test::Picture().Pel(pt.x, pt.y);
}

}  // namespace finance
