// Drives the real edition binary on a virtual X display with real X input (xdotool), for the
// end-to-end tests of the register and the exports.
//
// The test binary runs itself again under xvfb-run (CVL_E2E_DISPLAY_CHILD names the working
// folder), so the part that drives the program sees the display. It never sleeps: after each
// input it asks the program for its picture through the trigger file (CVL_SCREENSHOT_TRIGGER)
// and the program answers once it has handled the input waiting for it.
#pragma once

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
#include <utility>
#include <vector>

#include "pngio.h"
#include "shellwords.h"
#include "store.h"

extern char** environ;

namespace finance {

namespace e2e {

namespace fs = std::filesystem;
using platform::gpi::Surface;

// The main client's lower-left corner on the 1024 x 768 desktop (the frame's default place)
// and its size.
constexpr LONG kClientX = 84, kClientY = 148, kClientCx = 760, kClientCy = 524;
constexpr LONG kScreenHeight = 768;

struct Session {
  fs::path trigger;  // while it exists the program writes its picture and then removes it
  fs::path live;     // where the program writes the picture
  pid_t pid = 0;
};
inline Session& Current() {
  static Session s;
  return s;
}

// Whether the program has ended (its status is then collected).
inline bool ProgramEnded() {
  Session& s = Current();
  if (s.pid <= 0) return false;
  int status = 0;
  if (waitpid(s.pid, &status, WNOHANG) != s.pid) return false;
  ADD_FAILURE() << "the program ended early, status " << status;
  s.pid = 0;
  return true;
}

// Asks the program for its picture and waits until it has written it; false at once when
// the program has ended.
inline bool TakePicture() {
  const Session& s = Current();
  std::ofstream(s.trigger) << s.live.string();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (fs::exists(s.trigger))
    if (std::chrono::steady_clock::now() > end || ProgramEnded()) return false;
  return true;
}

// The picture the program wrote last.
inline Surface Picture() {
  Surface s;
  std::string error;
  EXPECT_TRUE(platform::gpi::ReadPngFile(Current().live.string(), &s, &error)) << error;
  return s;
}

// Takes the program's picture until `ready` holds for it (at most a minute).
inline bool WaitForPicture(const std::function<bool(const Surface&)>& ready) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end && Current().pid != 0) {
    Surface s;
    std::string error;
    if (TakePicture() && platform::gpi::ReadPngFile(Current().live.string(), &s, &error) &&
        ready(s))
      return true;
  }
  return false;
}

// Sends real X input, then waits until the program has handled it.
inline void Xdotool(const std::string& args) {
  ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args;
  ASSERT_TRUE(TakePicture()) << "the program did not answer after: " << args;
}

// X coordinates of a point of the main client (y up from the client's bottom).
inline std::string At(LONG cx, LONG cy) {
  return std::to_string(kClientX + cx) + " " + std::to_string(kScreenHeight - 1 - (kClientY + cy));
}

inline uint32_t ClientPel(const Surface& s, LONG cx, LONG cy) {
  return s.Pel(kClientX + cx, kClientY + cy) & 0xFFFFFF;
}

// Client y of every pel of colour `rgb` in the client column x from `top` down to `bottom`,
// top first (rows of one rule run together count once).
inline std::vector<LONG> RulesInColumn(const Surface& s, LONG x, LONG top, LONG bottom,
                                       uint32_t rgb) {
  std::vector<LONG> ys;
  for (LONG y = top; y >= bottom; --y)
    if (ClientPel(s, x, y) == rgb && (ys.empty() || ys.back() != y + 1)) ys.push_back(y);
  return ys;
}

// Starts the program in `work` with `args`, its pictures going to `work`/live.png, and
// waits for its main window.
inline void StartProgram(const fs::path& work, const std::vector<std::string>& args) {
  ASSERT_EQ(::chdir(work.c_str()), 0);
  Session& s = Current();
  s.trigger = work / "trigger";
  s.live = work / "live.png";
  std::vector<std::string> env;
  // Leak checking is off for the program: the X client libraries keep allocations of their
  // own until exit.
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0) env.emplace_back(*e);
  env.push_back("CVL_PROFILE=" + (work / "os2.ini").string());
  env.push_back("CVL_SCREENSHOT=" + s.live.string());
  env.push_back("CVL_SCREENSHOT_TRIGGER=" + s.trigger.string());
  env.push_back("ASAN_OPTIONS=detect_leaks=0");
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = CVL_PROGRAM;
  std::vector<std::string> words{program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  ASSERT_EQ(posix_spawn(&s.pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
  ASSERT_EQ(std::system("xdotool search --sync --onlyvisible --name CvL > /dev/null"), 0);
  ASSERT_TRUE(WaitForPicture([](const Surface& p) {
    return (p.Pel(300, kScreenHeight - 1 - 63) & 0xFFFFFF) == 0x000080;  // active title bar
  })) << "the main window did not appear";
}

// Ends the program with F3 and checks that it ended well.
inline void EndProgram() {
  ASSERT_NE(Current().pid, 0) << "the program is not running";
  ASSERT_EQ(std::system("xdotool key F3"), 0);
  int status = 0;
  ASSERT_EQ(waitpid(Current().pid, &status, 0), Current().pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The main window is the active one: its title bar is drawn in the active colour.
inline bool MainActive(const Surface& s) {
  return (s.Pel(300, kScreenHeight - 1 - 63) & 0xFFFFFF) == 0x000080;
}

// The accounts list shows: its panel's green fills the panel's left margin.
constexpr uint32_t kAccountsPanelGreen = 0x42BF42;
inline bool AccountsListShown(const Surface& s) {
  return ClientPel(s, 48, 300) == kAccountsPanelGreen;
}

// Opens the accounts list through Files > "~Accounts..." and, once it shows, puts the point
// (as At gives it) in the middle of its first row in *row. The rows lie in 65..695 x 131..444
// of the client, each with a rule at its foot. Fails, as a fatal failure, where the list does
// not open or shows no row.
inline void OpenAccountsList(std::string* row) {
  constexpr LONG kListTop = 444, kListBottom = 131;
  constexpr uint32_t kRowRule = 0xB7CAC7;
  Xdotool("mousemove 107 85 click 1 key a");
  ASSERT_TRUE(WaitForPicture(AccountsListShown)) << "the accounts list did not open";
  const std::vector<LONG> rows =
      RulesInColumn(Picture(), 200, kListTop - 1, kListBottom + 1, kRowRule);
  ASSERT_FALSE(rows.empty());
  *row = At(200, (rows[0] + kListTop) / 2);
}

// Copies the program's last picture to `keep`.
inline void KeepPicture(const fs::path& keep) {
  std::error_code ec;
  fs::copy_file(Current().live, keep, fs::copy_options::overwrite_existing, ec);
  EXPECT_FALSE(ec) << ec.message();
}

// A fresh working folder with a profile that switches the splash off.
inline fs::path NewWorkFolder(const std::string& stem) {
  const fs::path work = fs::temp_directory_path() /
                        (stem + "_" + std::to_string(::getpid()) + "_" +
                         std::to_string(std::random_device{}()));
  fs::create_directories(work);
  std::ofstream(work / "os2.ini") << "[PM_ControlPanel]\nLogoDisplayTime=0\n";
  return work;
}

// True in the child that RunUnderXvfb starts, once `drive` has driven the program there (with
// the child's working folder and the picture to keep); false in the test itself.
inline bool DroveAsDisplayChild(void (*drive)(const fs::path& work, const fs::path& keep)) {
  const char* child = std::getenv("CVL_E2E_DISPLAY_CHILD");
  if (child == nullptr) return false;
  const char* picture = std::getenv("CVL_E2E_PICTURE");
  drive(child, picture ? picture : "");
  return true;
}

// The picture `name` in the folder the end-to-end tests keep their pictures in: the folder is
// made and an older picture of that name removed.
inline fs::path FreshPicture(const std::string& name) {
  const fs::path out = CVL_XVFB_OUTPUT_DIR;
  fs::create_directories(out);
  const fs::path png = out / name;
  fs::remove(png);
  return png;
}

// Runs the tests named by `filter` of this same binary under xvfb-run, with `work` as the
// child's working folder and `picture` as the picture it keeps. The search for a free display
// starts at a number of this process's own, away from the ones other tests start at.
inline int RunUnderXvfb(const std::string& filter, const fs::path& work, const fs::path& picture,
                        const fs::path& log) {
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string command =
      "env CVL_E2E_DISPLAY_CHILD=" + Quote(work.string()) + " CVL_E2E_PICTURE=" +
      Quote(picture.string()) + " timeout 300 xvfb-run -a -n " +
      std::to_string(200 + ::getpid() % 500) + " -s '-screen 0 1024x768x24' " + Quote(self) +
      " --gtest_filter=" + Quote(filter) + " > " + Quote(log.string()) + " 2>&1";
  return std::system(command.c_str());
}

// Files a work folder holds before the program starts there: name and bytes.
using SeedFiles = std::vector<std::pair<std::string, std::string>>;

// The test side of an end-to-end test: in a fresh work folder (NewWorkFolder(stem)) holding
// `files`, runs the tests named by `filter` under xvfb-run (RunUnderXvfb), keeping the picture
// `picture` and the output in `output` beside it, and checks that the run ended well and left
// its picture. Puts the work folder in *work. Fails, as a fatal failure, where xvfb-run, Xvfb
// or xdotool is missing or the run failed.
inline void SeededRunUnderXvfb(const std::string& filter, const std::string& picture,
                               const std::string& output, const std::string& stem,
                               const SeedFiles& files, fs::path* work) {
  ASSERT_TRUE(OnPath("xvfb-run") && OnPath("Xvfb") && OnPath("xdotool"))
      << "run scripts/deps.sh (it installs xvfb and xdotool)";
  const fs::path png = FreshPicture(picture);
  *work = NewWorkFolder(stem);
  for (const auto& [name, bytes] : files) std::ofstream(*work / name, std::ios::binary) << bytes;
  const fs::path log = png.parent_path() / output;
  ASSERT_EQ(RunUnderXvfb(filter, *work, png, log), 0) << "see " << log;
  EXPECT_TRUE(fs::exists(png));
}

// ---- the store the program left ----------------------------------------------------------

// Connects to the flat-file store in `dir` for the life of the object.
class StoreIn {
 public:
  explicit StoreIn(const fs::path& dir) : home_(fs::current_path()) {
    fs::current_path(dir);
    char err[256] = "";
    DBStart();
    connected_ = DBConnectFinance(const_cast<char*>(""), err) == 0;
    EXPECT_TRUE(connected_) << err;
  }
  ~StoreIn() {
    if (connected_) DBDisconnect();
    fs::current_path(home_);
  }
  StoreIn(const StoreIn&) = delete;
  StoreIn& operator=(const StoreIn&) = delete;

  std::vector<ACCOUNT> Accounts() const {
    std::vector<ACCOUNT> out;
    if (DBOpenAllAccountCursor() != 0) return out;
    ACCOUNT a;
    std::memset(&a, 0, sizeof a);
    while (DBFetchAllAccountsCursor(&a) == 0) out.push_back(a);
    DBCloseAllAccountCursor();
    return out;
  }
  std::vector<ACC_INFO> Entries(ULONG account) const {
    std::vector<ACC_INFO> out;
    ACC_INFO e;
    std::memset(&e, 0, sizeof e);
    e.Account_Ref = USHORT(account);
    if (DBOpenAccount_InfoCursor(&e) != 0) return out;
    while (DBFetchAccount_InfoCursor(&e) == 0) out.push_back(e);
    DBCloseAccount_InfoCursor();
    return out;
  }

 private:
  fs::path home_;
  bool connected_ = false;
};

}  // namespace e2e

}  // namespace finance
