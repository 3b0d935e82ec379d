// The real CVL program on a virtual X display, driven with real X input (xdotool): the
// accounts list is opened from the menu, two accounts are created with the wizard through
// mouse and keyboard, one is renamed in the account form, and the picture of the list with
// both stays in this test's output folder. The store is read afterwards.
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
#include <random>
#include <string>
#include <vector>

#include "globals.h"
#include "pngio.h"
#include "store.h"
#include "shellwords.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The main client's lower-left corner on the 1024 x 768 desktop (the frame's default place).
constexpr LONG kClientX = 84, kClientY = 148;
constexpr LONG kScreenHeight = 768;
// Colours the views paint.
constexpr uint32_t kPanelGreen = 0x42BF42, kFormBlue = 0xBEDFFF;

bool TakePicture(const std::filesystem::path& png);
std::filesystem::path g_live;  // the picture the program writes on request

// Sends real X input, then waits until the program has handled it (it writes its picture once
// no input is waiting), so the next step meets the state this one made.
void Xdotool(const std::string& args) {
  ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args;
  if (!g_live.empty()) ASSERT_TRUE(TakePicture(g_live)) << "the program did not answer";
}

// X coordinates of a point of the main client (y up from the client's bottom).
std::string At(LONG cx, LONG cy) {
  return std::to_string(kClientX + cx) + " " + std::to_string(kScreenHeight - 1 - (kClientY + cy));
}

// The trigger file: while it exists the program writes its picture once it has handled the
// input waiting for it, and removes the file.
fs::path g_trigger;

// Asks the program for its picture and waits until it has written it.
bool TakePicture(const fs::path& png) {
  std::ofstream(g_trigger) << png.string();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (fs::exists(g_trigger))
    if (std::chrono::steady_clock::now() > end) return false;
  return true;
}

// Takes the program's picture until `ready` holds for it.
bool WaitForPicture(const fs::path& png, const std::function<bool(const platform::gpi::Surface&)>& ready) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  platform::gpi::Surface s;
  while (std::chrono::steady_clock::now() < end) {
    std::string error;
    if (TakePicture(png) && platform::gpi::ReadPngFile(png.string(), &s, &error) && ready(s))
      return true;
  }
  return false;
}

bool ClientPelIs(const platform::gpi::Surface& s, LONG cx, LONG cy, uint32_t rgb) {
  return (s.Pel(kClientX + cx, kClientY + cy) & 0xFFFFFF) == rgb;
}

// Client size 760 x 524: the accounts panel spans 38..722 x 104..471, the forms 38..722 x
// 26..497 with their Next / Save button centred at (642, 56).
bool ListShown(const platform::gpi::Surface& s) { return ClientPelIs(s, 48, 300, kPanelGreen); }
bool FormShown(const platform::gpi::Surface& s) { return ClientPelIs(s, 45, 300, kFormBlue); }

void CreateAccount(const fs::path& png, const std::string& holder, const std::string& name,
                   const std::string& balance) {
  // Right click in the list: pop-up 452 (or 451) ; "~New" is the first item.
  Xdotool("mousemove " + At(300, 300) + " click 3");
  Xdotool("key n");
  ASSERT_TRUE(WaitForPicture(png, FormShown)) << "the wizard did not open";
  // Page 1: the type list, its first type, then "Next >".
  Xdotool("mousemove " + At(300, 460) + " click 1");
  Xdotool("key Down Return");
  Xdotool("mousemove " + At(642, 56) + " click 1");
  // Page 2: the first field has the focus.
  Xdotool("type --delay 20 " + Quote(holder));
  Xdotool("key Tab");
  Xdotool("type --delay 20 " + Quote(name));
  Xdotool("key Tab Tab Tab Tab Tab Tab");
  Xdotool("type --delay 20 " + Quote(balance));
  Xdotool("mousemove " + At(642, 56) + " click 1");
  // Page 3: "Save".
  Xdotool("mousemove " + At(642, 56) + " click 1");
  ASSERT_TRUE(WaitForPicture(png, ListShown)) << "the list did not come back";
}

void DriveProgram(const fs::path& work, const fs::path& png, const fs::path& keep) {
  ASSERT_EQ(::chdir(work.c_str()), 0);
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  env.push_back("CVL_PROFILE=" + (work / "os2.ini").string());
  g_trigger = work / "trigger";
  g_live = png;
  env.push_back("CVL_SCREENSHOT=" + png.string());
  env.push_back("CVL_SCREENSHOT_TRIGGER=" + g_trigger.string());
  env.push_back("ASAN_OPTIONS=detect_leaks=0");
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = CVL_PROGRAM;
  char* argv[] = {program.data(), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);

  Xdotool("search --sync --onlyvisible --name CvL > /dev/null");
  ASSERT_TRUE(WaitForPicture(png, [](const platform::gpi::Surface& s) {
    return (s.Pel(300, kScreenHeight - 1 - 63) & 0xFFFFFF) == 0x000080;  // active title bar
  })) << "the main window did not appear";
  // Files > "~Accounts...".
  Xdotool("mousemove 107 85 click 1 key a");
  ASSERT_TRUE(WaitForPicture(png, ListShown)) << "the accounts list did not open";

  CreateAccount(png, "Ann", "Checking", "125.50");
  CreateAccount(png, "Bob", "Savings", "7");

  // Select the second row, then "~Edit..." (the default item of pop-up 451).
  Xdotool("mousemove " + At(150, 417) + " click 1");
  Xdotool("mousemove " + At(300, 300) + " click 3");
  Xdotool("key e");
  ASSERT_TRUE(WaitForPicture(png, FormShown)) << "the account form did not open";
  // The name field: emptied and typed again, then "Save".
  Xdotool("mousemove " + At(148, 398) + " click 1");
  Xdotool("key End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
  Xdotool("type --delay 20 'Holiday'");
  Xdotool("mousemove " + At(642, 56) + " click 1");
  ASSERT_TRUE(WaitForPicture(png, ListShown)) << "the list did not come back after the edit";
  // Let the shadow grow (its rings come on the program's timers), then keep the picture.
  for (int k = 0; k < 40; ++k) ASSERT_TRUE(TakePicture(png));
  std::error_code ec;
  fs::copy_file(png, keep, fs::copy_options::overwrite_existing, ec);
  EXPECT_FALSE(ec) << ec.message();
  Xdotool("key F3");
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(AccountsXvfb, WizardCreatesTwoAccountsAndTheFormRenamesOne) {
  if (const char* child = std::getenv("CVL_E2E_DISPLAY_CHILD"); child != nullptr) {
    DriveProgram(child, fs::path(child) / "live.png", std::getenv("CVL_E2E_PICTURE"));
    return;
  }
  ASSERT_TRUE(OnPath("xvfb-run") && OnPath("Xvfb") && OnPath("xdotool"))
      << "run scripts/deps.sh (it installs xvfb and xdotool)";
  const fs::path out = CVL_XVFB_OUTPUT_DIR;
  fs::create_directories(out);
  const fs::path png = out / "accounts_list.png";
  fs::remove(png);
  const fs::path work = fs::temp_directory_path() /
                        ("cvl_e2e_acc_" + std::to_string(::getpid()) + "_" +
                         std::to_string(std::random_device{}()));
  fs::create_directories(work);
  std::ofstream(work / "os2.ini") << "[PM_ControlPanel]\nLogoDisplayTime=0\n";

  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string log = (out / "accounts_output.txt").string();
  const std::string command =
      "env CVL_E2E_DISPLAY_CHILD=" + Quote(work.string()) + " CVL_E2E_PICTURE=" +
      Quote(png.string()) + " timeout 240 xvfb-run -a -s '-screen 0 1024x768x24' " +
      Quote(self) + " --gtest_filter=AccountsXvfb.* > " + Quote(log) + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << "see " << log;
  EXPECT_TRUE(fs::exists(png));

  // The store the program left.
  const fs::path home = fs::current_path();
  ASSERT_EQ(::chdir(work.c_str()), 0);
  char err[256] = "";
  ASSERT_EQ(DBStart(), 0);
  ASSERT_EQ(DBConnectFinance(const_cast<char*>(""), err), 0) << err;
  std::vector<ACCOUNT> accounts;
  ASSERT_EQ(DBOpenAllAccountCursor(), 0);
  ACCOUNT a;
  std::memset(&a, 0, sizeof a);
  while (DBFetchAllAccountsCursor(&a) == 0) accounts.push_back(a);
  DBCloseAllAccountCursor();
  DBDisconnect();
  ASSERT_EQ(::chdir(home.c_str()), 0);
  ASSERT_EQ(accounts.size(), 2u);
  EXPECT_STREQ(accounts[0].Account_Holder, "Ann");
  EXPECT_STREQ(accounts[0].Account_Name, "Checking");
  EXPECT_DOUBLE_EQ(accounts[0].Account_Balance, 125.50);
  EXPECT_STREQ(accounts[1].Account_Holder, "Bob");
  EXPECT_STREQ(accounts[1].Account_Name, "Holiday");
  EXPECT_DOUBLE_EQ(accounts[1].Account_Balance, 7.0);
  std::error_code ec;
  fs::remove_all(work, ec);
}

}  // namespace
