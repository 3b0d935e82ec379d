// The real CVL program on a virtual X display: with a dialog open (Features > Generating >
// QIF..., opened with real X input) it is sent SIGTERM and must end by itself within two
// seconds, with exit status 0, as when its window is closed. The real window waits for input
// inside the display library: the signal has to wake that wait.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <string>

#include "programdriver.h"

namespace finance {

namespace {

namespace fs = std::filesystem;
using namespace e2e;

// Waits at most `limit` for the program to end; answers its wait status, or -1.
int WaitForEnd(pid_t pid, std::chrono::milliseconds limit) {
  sigset_t child;
  sigemptyset(&child);
  sigaddset(&child, SIGCHLD);
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return status;
    const auto left = end - std::chrono::steady_clock::now();
    if (left <= std::chrono::milliseconds(0)) return -1;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    const timespec wait{time_t(ns / 1000000000), long(ns % 1000000000)};
    ::sigtimedwait(&child, nullptr, &wait);  // SIGCHLD (held back) or the time left
  }
}

void DriveProgram(const fs::path& work, const fs::path& keep) {
  StartProgram(work, {});
  Xdotool("mousemove 243 85 click 1 key g key q");
  ASSERT_TRUE(WaitForPicture([](const Surface& s) { return !MainActive(s); }))
      << "the generator dialog did not open";
  KeepPicture(keep);
  const pid_t pid = Current().pid;
  // SIGCHLD is held back from here on, so that the wait below wakes on it.
  sigset_t child;
  sigemptyset(&child);
  sigaddset(&child, SIGCHLD);
  ASSERT_EQ(::sigprocmask(SIG_BLOCK, &child, nullptr), 0);
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  const int status = WaitForEnd(pid, std::chrono::milliseconds(2000));
  if (status == -1) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  Current().pid = 0;
  ASSERT_NE(status, -1) << "the program did not end within 2 s of SIGTERM";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST(EndSignalsXvfb, TermWithADialogOpenEndsTheRealWindowWithinTwoSeconds) {
  if (DroveAsDisplayChild(DriveProgram)) return;
  fs::path work;
  ASSERT_NO_FATAL_FAILURE(SeededRunUnderXvfb("EndSignalsXvfb.*", "endsignal_dialog.png",
                                             "endsignal_output.txt", "cvl_e2e_term", {}, &work));
  // The store the program closed opens again.
  { StoreIn store(work); }
  std::error_code ec;
  fs::remove_all(work, ec);
}

}  // namespace

}  // namespace finance
