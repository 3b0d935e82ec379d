// The real program in a real window: one edition binary started on the X display DISPLAY names
// (an Xvfb server; run_window_bench.sh starts one), driven with real X input, measured from the
// pictures the X server holds. Three figures per run:
//
//   import   the same QIF file of --entries entries (generated once) imported twice, each into a
//            fresh flat-file store: by the batch list (-IMPORT=, before the window opens: from
//            the list's echo on standard output to the main window on the screen) and by the QIF
//            import dialog (from the press of "Import QIF" to the results box taking the
//            dialog's place as the active window), side by side, with their ratio;
//   keys     --keys presses of a letter key into the import dialog's file name field, each from
//            the key event to the first change of the field's pels on the X server;
//   idle     the program's processor time over --idle seconds with the main window shown and
//            nothing to do, as a share of one core.
//
// Menus, lists and buttons are worked with xdotool, as a user would. The timed key presses go
// through the X test extension directly (the one xdotool sends its events through), so that
// starting a process is not part of the figure.
//
// Usage: window_bench --program PATH [--entries N] [--keys N] [--idle S] [--label TEXT]
//                     [--work DIR]
// Prints one line: label, batch s, dialog s, dialog/batch, key median ms, key 90th ms, key max
// ms, idle % of a core.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench_util.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Where things stand on the 1024 x 768 screen with the main frame at its first place (X
// coordinates, y down from the top).
constexpr uint32_t kActiveTitle = 0x000080;
constexpr int kMainTitleX = 300, kMainTitleY = 63;
constexpr int kDialogTitleX = 400, kDialogTitleY = 203;  // "QIF File Import"
constexpr int kFileFieldX = 530, kFileFieldY = 239;
constexpr int kFieldLeft = 378, kFieldTop = 231, kFieldWidth = 300, kFieldHeight = 17;
constexpr int kHolderX = 310, kHolderY = 292;  // first line of "Account Holders"
constexpr int kNameX = 540, kNameY = 292;      // first line of "Account Names"
constexpr int kNameSelectedX = 700;            // right of its text: selection colour alone
constexpr int kImportButtonX = 345, kImportButtonY = 552;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

pid_t g_running = 0;  // the program started last, ended when the run fails

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "window_bench: %s\n", what.c_str());
  if (g_running > 0) {
    kill(g_running, SIGKILL);
    waitpid(g_running, nullptr, 0);
  }
  std::exit(1);
}

struct Options {
  std::string program;
  int entries = 100000;
  int keys = 40;
  int idle = 10;
  std::string label = "program";
  std::string work;
};

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string k = argv[i], v = argv[i + 1];
    if (k == "--program") o.program = v;
    else if (k == "--entries") o.entries = std::atoi(v.c_str());
    else if (k == "--keys") o.keys = std::atoi(v.c_str());
    else if (k == "--idle") o.idle = std::atoi(v.c_str());
    else if (k == "--label") o.label = v;
    else if (k == "--work") o.work = v;
    else Fail("unknown option " + k);
  }
  if (o.program.empty()) Fail("--program is missing");
  return o;
}

// ---- the X server's side ----------------------------------------------------------------------

struct X {
  Display* display = nullptr;
  Window root = 0;
  using FakeKeyFn = int (*)(Display*, unsigned int, Bool, unsigned long);
  FakeKeyFn fakeKey = nullptr;

  X() {
    display = XOpenDisplay(nullptr);
    if (display == nullptr) Fail("no X display (run it under xvfb-run)");
    root = DefaultRootWindow(display);
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (xtst != nullptr) fakeKey = reinterpret_cast<FakeKeyFn>(dlsym(xtst, "XTestFakeKeyEvent"));
    if (fakeKey == nullptr) Fail("the X test extension's library (libXtst.so.6) is missing");
  }
  ~X() { XCloseDisplay(display); }

  uint32_t Pel(int x, int y) {
    XImage* im = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
    if (im == nullptr) return 0xFFFFFFFF;
    const uint32_t v = uint32_t(XGetPixel(im, 0, 0)) & 0xFFFFFF;
    XDestroyImage(im);
    return v;
  }
  std::vector<char> Area(int x, int y, int w, int h) {
    XImage* im = XGetImage(display, root, x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (im == nullptr) return {};
    std::vector<char> bytes(im->data, im->data + size_t(im->bytes_per_line) * size_t(h));
    XDestroyImage(im);
    return bytes;
  }
  void Key(KeySym sym, bool press) {
    fakeKey(display, XKeysymToKeycode(display, sym), press ? True : False, CurrentTime);
    XFlush(display);
  }
};

// Polls until ready() holds; false after `limit`.
bool WaitFor(const std::function<bool()>& ready, Clock::duration limit,
             std::chrono::microseconds step = std::chrono::microseconds(2000)) {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    if (ready()) return true;
    std::this_thread::sleep_for(step);
  }
  return false;
}

void Xdotool(const std::string& args) {
  if (std::system(("xdotool " + args).c_str()) != 0) Fail("xdotool " + args);
}

// ---- the program ------------------------------------------------------------------------------

struct Program {
  pid_t pid = 0;
  int out = -1;  // its standard output

  Program(const std::string& binary, const fs::path& dir, const std::vector<std::string>& args) {
    int pipefd[2];
    if (pipe(pipefd) != 0) Fail("pipe");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
    posix_spawn_file_actions_adddup2(&fa, pipefd[1], 1);
    posix_spawn_file_actions_addclose(&fa, pipefd[0]);
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e)
      if (std::strncmp(*e, "CVL_PROFILE=", 12) != 0) env.emplace_back(*e);
    env.push_back("CVL_PROFILE=" + (dir / "os2.ini").string());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> words{binary};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid, binary.c_str(), &fa, nullptr, argv.data(), envp.data()) != 0)
      Fail("cannot start " + binary);
    posix_spawn_file_actions_destroy(&fa);
    g_running = pid;
    close(pipefd[1]);
    out = pipefd[0];
  }
  ~Program() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (out >= 0) close(out);
  }

  // Waits for a line on its standard output.
  bool ReadLine(Clock::duration limit) {
    const auto end = Clock::now() + limit;
    char c = 0;
    while (Clock::now() < end) {
      pollfd p{out, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      if (read(out, &c, 1) != 1) return false;
      if (c == '\n') return true;
    }
    return false;
  }

  // Processor time used so far, in seconds.
  double CpuSeconds() const {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::vector<std::string> fields;
    size_t at = close + 2;
    while (at < stat.size()) {
      size_t sp = stat.find(' ', at);
      if (sp == std::string::npos) sp = stat.size();
      fields.push_back(stat.substr(at, sp - at));
      at = sp + 1;
    }
    if (fields.size() < 13) return 0;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (std::atof(fields[11].c_str()) + std::atof(fields[12].c_str())) / ticks;
  }

  // Ends it with F3; false when it does not end within a minute.
  bool End() {
    Xdotool("key F3");
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < end) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = 0;
        g_running = 0;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
};

// A folder with a profile that switches the splash off and a batch list of one line.
fs::path Folder(const fs::path& work, const std::string& name, const std::string& listLine) {
  const fs::path dir = work / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "os2.ini") << "[PM_ControlPanel]\nLogoDisplayTime=0\n";
  std::ofstream(dir / "list.txt", std::ios::binary) << listLine << "\r\n";
  return dir;
}

bool MainWindowActive(X& x) { return x.Pel(kMainTitleX, kMainTitleY) == kActiveTitle; }
bool DialogActive(X& x) { return x.Pel(kDialogTitleX, kDialogTitleY) == kActiveTitle; }

void OpenImportDialog(X& x) {
  Xdotool("mousemove 107 85 click 1 mousemove 130 147 click 1 mousemove 290 147 click 1");
  if (!WaitFor([&] { return DialogActive(x); }, std::chrono::seconds(30)))
    Fail("the QIF import dialog did not open");
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}
double Quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  const fs::path work = o.work.empty() ? fs::temp_directory_path() / ("cvl_window_bench_" +
                                                                      std::to_string(getpid()))
                                       : fs::path(o.work);
  fs::create_directories(work);
  const fs::path qif = work / "bench.qif";
  if (!fs::exists(qif)) WriteBankQif(qif.string(), o.entries);
  X x;

  // 1. The batch list: from its echo to the main window on the screen.
  double batch = 0;
  {
    const fs::path dir = Folder(work, "batch", qif.string() + ",Bench,Batch,0,0");
    Program p(o.program, dir, {"-IMPORT=list.txt"});
    if (!p.ReadLine(std::chrono::seconds(60))) Fail("the batch list was not echoed");
    const auto start = Clock::now();
    if (!WaitFor([&] { return MainWindowActive(x); }, std::chrono::seconds(900)))
      Fail("the main window did not appear after the batch list");
    batch = Seconds(Clock::now() - start);
    if (!p.End()) Fail("the program did not end after the batch list");
  }

  // 2. The import dialog on the same file, into a fresh store whose one account the batch list
  //    made from an empty file.
  double dialog = 0;
  std::vector<double> keys;
  double idle = 0;
  {
    const fs::path dir = Folder(work, "dialog", "empty.qif,Bench,Dialog,0,0");
    std::ofstream(dir / "empty.qif", std::ios::binary) << "!Type:Bank\r\n";
    Program p(o.program, dir, {"-IMPORT=list.txt"});
    if (!WaitFor([&] { return MainWindowActive(x); }, std::chrono::seconds(60)))
      Fail("the main window did not appear");
    OpenImportDialog(x);
    Xdotool("mousemove " + std::to_string(kFileFieldX) + " " + std::to_string(kFileFieldY) +
            " click 1 type " + qif.string());
    Xdotool("mousemove " + std::to_string(kHolderX) + " " + std::to_string(kHolderY) +
            " click --repeat 2 --delay 80 1");
    // The names appear on the double click; the first is chosen.
    Xdotool("mousemove " + std::to_string(kNameX) + " " + std::to_string(kNameY) + " click 1");
    if (!WaitFor([&] { return x.Pel(kNameSelectedX, kNameY) == kActiveTitle; },
                 std::chrono::seconds(30)))
      Fail("the account was not chosen");
    const auto start = Clock::now();
    Xdotool("mousemove " + std::to_string(kImportButtonX) + " " + std::to_string(kImportButtonY) +
            " click 1");
    // The results box takes the dialog's place as the active window.
    if (!WaitFor([&] { return !DialogActive(x); }, std::chrono::seconds(1800)))
      Fail("the import did not end");
    dialog = Seconds(Clock::now() - start);
    Xdotool("key Return");
    if (!WaitFor([&] { return MainWindowActive(x); }, std::chrono::seconds(60)))
      Fail("the dialog did not close after the import");

    // 3. Key presses into the file name field of the dialog opened again.
    OpenImportDialog(x);
    const KeySym letters[] = {XK_a, XK_b, XK_c, XK_d, XK_e};
    for (int i = 0; i < o.keys; ++i) {
      const std::vector<char> before = x.Area(kFieldLeft, kFieldTop, kFieldWidth, kFieldHeight);
      const KeySym sym = letters[i % 5];
      const auto pressed = Clock::now();
      x.Key(sym, true);
      const bool changed = WaitFor(
          [&] { return x.Area(kFieldLeft, kFieldTop, kFieldWidth, kFieldHeight) != before; },
          std::chrono::seconds(5), std::chrono::microseconds(200));
      if (!changed) Fail("a key press did not change the field");
      keys.push_back(Seconds(Clock::now() - pressed) * 1000);
      x.Key(sym, false);
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    Xdotool("key Escape");
    if (!WaitFor([&] { return MainWindowActive(x); }, std::chrono::seconds(30)))
      Fail("the dialog did not close");

    // 4. Nothing to do.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double cpu0 = p.CpuSeconds();
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(o.idle));
    idle = (p.CpuSeconds() - cpu0) / Seconds(Clock::now() - t0) * 100;
    if (!p.End()) Fail("the program did not end");
  }

  std::printf("%s batch_s=%.3f dialog_s=%.3f ratio=%.2f key_median_ms=%.1f key_p90_ms=%.1f "
              "key_max_ms=%.1f idle_cpu_pct=%.2f\n",
              o.label.c_str(), batch, dialog, batch > 0 ? dialog / batch : 0, Median(keys),
              Quantile(keys, 0.9), keys.empty() ? 0 : *std::max_element(keys.begin(), keys.end()),
              idle);
  if (o.work.empty()) fs::remove_all(work);
  return 0;
}
