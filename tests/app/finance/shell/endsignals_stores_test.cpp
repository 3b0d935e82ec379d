// SIGTERM and SIGHUP end the program as closing its window does, also while a message box or a
// dialog is open: the program runs on the headless desktop in a child process, which is sent
// the signal once the box, the dialog or the idle main window shows; it must end by itself
// within two seconds with exit status 0, having closed the store: work still uncommitted at
// the signal is kept (every store commits when it is closed), and the box or dialog that was
// open did nothing.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <fstream>

#include "actionsteps.h"
#include "commandids.h"
#include "dlg_category.h"
#include "pmdlg.h"
#include "pmsignals.h"
#include "pmtest.h"
#include "registerfixture.h"

namespace finance {

namespace {

using namespace actions;

struct Case {
  int signal;
  const char* open;  // "box", "dialog" or "nothing"
};

std::string Name(const ::testing::TestParamInfo<Case>& info) {
  return std::string(info.param.signal == SIGTERM ? "Term" : "Hangup") + "With" +
         (std::strcmp(info.param.open, "box") == 0      ? "ABoxOpen"
          : std::strcmp(info.param.open, "dialog") == 0 ? "ADialogOpen"
                                                        : "NothingOpen");
}

// Milliseconds until fd has something to read (or is closed at its other end); -1 when
// nothing came within `limit` ms.
long long MillisUntilReadable(int fd, int limit) {
  const auto start = std::chrono::steady_clock::now();
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    const long long spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - start)
                                .count();
    if (spent > limit) return -1;
    const int ready = ::poll(&p, 1, int(limit - spent));
    if (ready > 0) return spent;
    if (ready == 0) return -1;
    if (errno != EINTR) return -1;
  }
}

class EndSignals : public RegisterFixture, public ::testing::WithParamInterface<Case> {};

TEST_P(EndSignals, EndTheProgramAsClosingItsWindowDoes) {
  const Case c = GetParam();
  SetLogoTime("0");
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(ends[0]);
    int step = 0;
    bool told = false;
    const int rc = Run({}, [&] {
      if (!MainWindowReady()) return false;
      switch (step++) {
        case 0: {
          const USHORT acc = AddAccount("Ann", "Checking", 1);  // committed
          AddEntry(acc, "01-10-2024", "Kept", -4.0);             // committed
          // Work the store holds uncommitted when the signal comes: only a clean close
          // keeps it.
          ACC_INFO e;
          std::memset(&e, 0, sizeof e);
          e.Account_Ref = acc;
          std::strcpy(e.Acc_Date, "01-20-2024");
          std::strcpy(e.Payee, "Pending");
          e.Amount = -1.0;
          char error[512] = "";
          EXPECT_EQ(DBInsertAccountInfo(&e, 1, error), 0) << error;
          OpenRegister(acc);
          return true;
        }
        case 1:
          if (std::strcmp(c.open, "box") == 0) {
            EntryCommand(0, IDC_DELETE_ENTRY);  // "Delete Kept for ...?" stays open
          } else if (std::strcmp(c.open, "dialog") == 0) {
            Command(IDC_CATEGORIES);
            Command(IDC_CATEGORY_NEW);
          }
          return true;
        default:
          break;
      }
      if (told || ::testing::Test::HasFailure()) return false;
      const bool shown = std::strcmp(c.open, "box") == 0
                             ? ActiveTitled("Delete Record Message") != NULLHANDLE
                         : std::strcmp(c.open, "dialog") == 0
                             ? ActiveTitled("Categories") != NULLHANDLE
                             : true;
      if (!shown) return false;
      if (HWND dlg = ActiveTitled("Categories"))
        WinSetDlgItemText(dlg, IDE_CATEGORY_NAME, "Never");
      told = true;
      // Waits for the signal as a program waits for input: the signal ends the wait. It is
      // held back until the wait has begun, so it cannot come just before the wait.
      sigset_t held, old;
      sigemptyset(&held);
      sigaddset(&held, c.signal);
      ::sigprocmask(SIG_BLOCK, &held, &old);
      const char ready = 'r';
      if (::write(ends[1], &ready, 1) != 1) ::_exit(5);
      const timespec limit{20, 0};
      ::ppoll(nullptr, 0, &limit, &old);
      ::sigprocmask(SIG_SETMASK, &old, nullptr);
      return true;
    });
    ::_exit(::testing::Test::HasFailure() ? 3 : rc);
  }
  ::close(ends[1]);
  char ready = 0;
  const bool shown = MillisUntilReadable(ends[0], 120000) >= 0 && ::read(ends[0], &ready, 1) == 1;
  if (shown) ::kill(pid, c.signal);
  // The pipe's other end closes when the child is gone.
  const long long took = shown ? MillisUntilReadable(ends[0], 2000) : -1;
  ::close(ends[0]);
  if (took < 0) ::kill(pid, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(shown) << "the program never showed the " << c.open << " (status " << status << ")";
  ASSERT_GE(took, 0) << "the program did not end within 2 s of the signal";
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  ASSERT_EQ(WEXITSTATUS(status), 0);

  ASSERT_TRUE(ConnectAgain());
  ACCOUNT a;
  ASSERT_TRUE(FindAccount("Ann", "Checking", &a));
  const auto rows = Stored(USHORT(a.Record_Number));
  ASSERT_EQ(rows.size(), 2u) << "the box deleted nothing; the uncommitted entry was kept";
  EXPECT_EQ(Trim(rows[0].Payee), "Kept");
  EXPECT_EQ(Trim(rows[1].Payee), "Pending");
  EXPECT_DOUBLE_EQ(rows[1].Balance, -5.0);
  EXPECT_DOUBLE_EQ(a.Account_Balance, -5.0);
  CATEGORY never;
  EXPECT_FALSE(FindCategory(0, "Never", &never)) << "the dialog stored nothing";
  EXPECT_EQ(DBDisconnect(), 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignals,
                         ::testing::Values(Case{SIGTERM, "box"}, Case{SIGTERM, "dialog"},
                                           Case{SIGTERM, "nothing"}, Case{SIGHUP, "box"},
                                           Case{SIGHUP, "dialog"}),
                         Name);

}  // namespace

}  // namespace finance
