// The real CVL program on a virtual X display, driven with real X input (xdotool): the
// accounts list is opened from the menu, two accounts are created with the wizard through
// mouse and keyboard, one is renamed in the account form, and the picture of the list with
// both stays in this test's output folder (accounts_list.png, with the wizard's third pages and
// the form beside it). The store is read afterwards.
//
// The test binary runs itself again on the virtual display (CVL_E2E_DISPLAY_CHILD set) to
// drive the program. After every input it asks the program for its picture through the
// trigger file (CVL_SCREENSHOT_TRIGGER); the program answers only once it has handled the
// input waiting for it, so the driver waits on the program, never on time.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "pngio.h"
#include "shellwords.h"
#include "store.h"

extern char** environ;

namespace finance {

namespace fs = std::filesystem;

namespace {

// The main client's lower-left corner on the 1024 x 768 desktop (the frame's default place).
constexpr LONG kClientX = 84, kClientY = 148;
constexpr LONG kScreenHeight = 768;
// Colours the views paint.
constexpr uint32_t kPanelGreen = 0x42BF42, kFormBlue = 0xBEDFFF, kSelectionBlue = 0x2B6B99;

// Client size 760 x 524: the accounts panel spans 38..722 x 104..471 (its first row just
// below 444, its second below 427), the forms 38..722 x 26..497 with their Next / Save button
// at 592..692 x 36..76. The wizard's pages are clicked through at different points of that
// button: a press soon after a click and near it is a double click, which no page takes as
// "Next >" or "Save" (as for a user who clicks twice).
constexpr LONG kPanelRight = 722;
constexpr LONG kPage1NextX = 607, kPage2NextX = 642, kPage3SaveX = 677, kButtonY = 56;

struct Driver {
  pid_t program = 0;
  fs::path out;      // this test's output folder: pictures of the forms are kept there
  fs::path trigger;  // while it exists the program writes its picture, then removes it
  fs::path live;     // the picture the program writes on request
  int step = 0;
};
Driver g;

// Asks the program for its picture and waits until it has written it; false when the
// program ended or did not answer within 30 s.
bool TakePicture(const fs::path& png) {
  std::ofstream(g.trigger) << png.string();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (fs::exists(g.trigger)) {
    if (std::chrono::steady_clock::now() > end) return false;
    if (::waitpid(g.program, nullptr, WNOHANG) != 0) return false;
  }
  return true;
}

// Sends real X input, then waits until the program has handled it, so the next step meets
// the state this one made. The picture of each step stays beside the program's files.
void Xdotool(const std::string& args) {
  ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args;
  ASSERT_TRUE(TakePicture(g.live)) << "the program did not answer after: " << args;
  char name[32];
  std::snprintf(name, sizeof name, "step_%02d.png", ++g.step);
  std::error_code ec;
  fs::copy_file(g.live, g.live.parent_path() / name, fs::copy_options::overwrite_existing, ec);
  std::fprintf(stderr, "%s: xdotool %s\n", name, args.c_str());
}

// X coordinates of a point of the main client (y up from the client's bottom).
std::string At(LONG cx, LONG cy) {
  return std::to_string(kClientX + cx) + " " + std::to_string(kScreenHeight - 1 - (kClientY + cy));
}

uint32_t ClientPel(const platform::gpi::Surface& s, LONG cx, LONG cy) {
  return s.Pel(kClientX + cx, kClientY + cy) & 0xFFFFFF;
}

// Takes the program's picture until `ready` holds for it (at most 60 s).
bool WaitForPicture(const std::function<bool(const platform::gpi::Surface&)>& ready,
                    platform::gpi::Surface* shot = nullptr) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  platform::gpi::Surface s;
  while (std::chrono::steady_clock::now() < end) {
    if (!TakePicture(g.live)) return false;
    std::string error;
    if (platform::gpi::ReadPngFile(g.live.string(), &s, &error) && ready(s)) {
      if (shot != nullptr) *shot = s;
      return true;
    }
  }
  return false;
}

bool ListShown(const platform::gpi::Surface& s) { return ClientPel(s, 48, 300) == kPanelGreen; }
// A point of the forms' background clear of every page's controls and texts.
bool FormShown(const platform::gpi::Surface& s) { return ClientPel(s, 60, 120) == kFormBlue; }
// The second row of the list is highlighted.
bool SecondRowSelected(const platform::gpi::Surface& s) {
  return ListShown(s) && ClientPel(s, 300, 420) == kSelectionBlue;
}
// The shadow has begun: the pel just right of the panel is darkened by 186 at least.
bool ShadowBegun(const platform::gpi::Surface& s) {
  const uint32_t p = ClientPel(s, kPanelRight + 1, 300);
  return ListShown(s) && (p >> 16) <= 255 - 186 && ((p >> 8) & 0xFF) <= 255 - 186 &&
         (p & 0xFF) <= 255 - 186;
}

// Creates an account of the type at `type` (1 = the first) in the wizard's list.
void CreateAccount(int type, const std::string& holder, const std::string& name,
                   const std::string& balance) {
  // Right click in the list: pop-up 452 (or 451); "~New" is its first item.
  Xdotool("mousemove " + At(300, 300) + " click 3");
  Xdotool("key n");
  ASSERT_TRUE(WaitForPicture(FormShown)) << "the wizard did not open";
  // Page 1: the type list dropped down, its type chosen with the keys, then "Next >".
  Xdotool("mousemove " + At(300, 460) + " click 1");
  std::string keys = "key";
  for (int k = 0; k < type; ++k) keys += " Down";
  Xdotool(keys + " Return");
  Xdotool("mousemove " + At(kPage1NextX, kButtonY) + " click 1");
  // Page 2: the first field has the focus.
  Xdotool("type --delay 20 " + Quote(holder));
  Xdotool("key Tab");
  Xdotool("type --delay 20 " + Quote(name));
  Xdotool("key Tab Tab Tab Tab Tab Tab");
  Xdotool("type --delay 20 " + Quote(balance));
  Xdotool("mousemove " + At(kPage2NextX, kButtonY) + " click 1");
  // Page 3: what was typed, and "Save".
  std::error_code ec;
  fs::copy_file(g.live, g.out / ("accounts_wizard_" + holder + ".png"),
                fs::copy_options::overwrite_existing, ec);
  Xdotool("mousemove " + At(kPage3SaveX, kButtonY) + " click 1");
  ASSERT_TRUE(WaitForPicture(ListShown)) << "the list did not come back";
}

// The part on the virtual display: starts the program in `work`, drives it, and keeps the
// picture of the list at `keep`.
void DriveProgram(const fs::path& work, const fs::path& keep) {
  ASSERT_EQ(::chdir(work.c_str()), 0);
  g.out = keep.parent_path();
  g.trigger = work / "trigger";
  g.live = work / "live.png";
  std::vector<std::string> env;
  // Leak checking is off for the program: the X client libraries keep allocations of their
  // own until exit.
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0) env.emplace_back(*e);
  env.push_back("ASAN_OPTIONS=detect_leaks=0");
  env.push_back("CVL_PROFILE=" + (work / "os2.ini").string());
  env.push_back("CVL_SCREENSHOT=" + g.live.string());
  env.push_back("CVL_SCREENSHOT_TRIGGER=" + g.trigger.string());
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = CVL_PROGRAM;
  char* argv[] = {program.data(), nullptr};
  ASSERT_EQ(posix_spawn(&g.program, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
  struct Reap {
    ~Reap() {
      if (g.program != 0 && ::waitpid(g.program, nullptr, WNOHANG) == 0) {
        ::kill(g.program, SIGKILL);
        ::waitpid(g.program, nullptr, 0);
      }
    }
  } reap;

  ASSERT_EQ(std::system("xdotool search --sync --onlyvisible --name CvL > /dev/null"), 0);
  ASSERT_TRUE(WaitForPicture([](const platform::gpi::Surface& s) {
    return (s.Pel(300, kScreenHeight - 1 - 63) & 0xFFFFFF) == 0x000080;  // active title bar
  })) << "the main window did not appear";
  // Files > "~Accounts...".
  Xdotool("mousemove 107 85 click 1 key a");
  ASSERT_TRUE(WaitForPicture(ListShown)) << "the accounts list did not open";

  CreateAccount(1, "Ann", "Checking", "125.50");
  CreateAccount(2, "Bob", "Savings", "7");

  // Select the second row, then "~Edit..." (the default item of pop-up 451).
  Xdotool("mousemove " + At(150, 420) + " click 1");
  ASSERT_TRUE(WaitForPicture(SecondRowSelected)) << "the second row was not selected";
  Xdotool("mousemove " + At(300, 300) + " click 3");
  Xdotool("key e");
  ASSERT_TRUE(WaitForPicture(FormShown)) << "the account form did not open";
  // The name field: emptied and typed again, then "Save".
  Xdotool("mousemove " + At(148, 398) + " click 1");
  Xdotool("key End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace");
  Xdotool("type --delay 20 'Holiday'");
  std::error_code ec;
  fs::copy_file(g.live, g.out / "accounts_form.png", fs::copy_options::overwrite_existing, ec);
  Xdotool("mousemove " + At(kPage2NextX, kButtonY) + " click 1");
  // The list comes back with its shadow growing ring by ring on the program's timers; the
  // picture is kept once the shadow has begun and two pictures in a row are the same.
  platform::gpi::Surface shot;
  ASSERT_TRUE(WaitForPicture(ShadowBegun, &shot)) << "the list did not come back after the edit";
  std::string before;
  for (int k = 0; k < 100; ++k) {
    ASSERT_TRUE(TakePicture(g.live));
    std::ifstream in(g.live, std::ios::binary);
    std::string now((std::istreambuf_iterator<char>(in)), {});
    if (now == before) break;
    before = std::move(now);
  }
  fs::copy_file(g.live, keep, fs::copy_options::overwrite_existing, ec);
  EXPECT_FALSE(ec) << ec.message();

  // F3 ends the program; nothing answers a picture request after that.
  ASSERT_EQ(std::system("xdotool key F3"), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(g.program, &status, 0), g.program);
  g.program = 0;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(AccountsXvfb, WizardCreatesTwoAccountsAndTheFormRenamesOne) {
  if (const char* child = std::getenv("CVL_E2E_DISPLAY_CHILD"); child != nullptr) {
    DriveProgram(child, std::getenv("CVL_E2E_PICTURE"));
    return;
  }
  ASSERT_TRUE(OnPath("Xvfb") && OnPath("xdotool"))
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

  const std::string w = work.string();
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  std::ofstream(work / "xserver.sh")
      << XvfbScript(w, "CVL_E2E_DISPLAY_CHILD=" + Quote(w) + " CVL_E2E_PICTURE=" +
                           Quote(png.string()) + " " + Quote(self) +
                           " --gtest_filter=AccountsXvfb.*");
  const std::string log = (out / "accounts_output.txt").string();
  const std::string command =
      "timeout 300 bash " + Quote(w + "/xserver.sh") + " > " + Quote(log) + " 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << "see " << log << " and the step pictures in "
                                             << work;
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
  EXPECT_EQ(accounts[0].Account_Type, 1);
  EXPECT_STREQ(accounts[1].Account_Holder, "Bob");
  EXPECT_STREQ(accounts[1].Account_Name, "Holiday");
  EXPECT_DOUBLE_EQ(accounts[1].Account_Balance, 7.0);
  EXPECT_EQ(accounts[1].Account_Type, 2);
  std::error_code ec;
  fs::remove_all(work, ec);
}

}  // namespace

}  // namespace finance
