// SCREEN_ACCOUNTS with 10,000 accounts on the headless desktop over the flat-file store:
// opening the list (load and first full paint) and a click on a type tab (filter and repaint).
// Prints the median and the slowest of several runs of each.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "../bench_util.h"
#include "accountsview.h"
#include "commandids.h"
#include "dosclock.h"
#include "globals.h"
#include "mainwindowdata.h"
#include "pmtest.h"
#include "startup.h"
#include "store.h"

using namespace finance;

namespace {

constexpr int kAccounts = 10000;
constexpr int kRuns = 7;

using Clock = std::chrono::steady_clock;

// Elapsed milliseconds from a to b, fractions kept; steady_clock never steps back, so the result
// is not negative when a was taken first.
double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Ten accounts in a row share a holder (i / 10), and the types cycle through 1 to 12: account 11
// gets type 12, account 12 type 1 again. No account has type 0.
void Fill() {
  for (int i = 0; i < kAccounts; ++i) {
    ACCOUNT a;
    std::memset(&a, 0, sizeof a);
    std::snprintf(a.Account_Holder, sizeof a.Account_Holder, "Holder %04d", i / 10);
    std::snprintf(a.Account_Name, sizeof a.Account_Name, "Account %05d", i);
    std::strcpy(a.Active_From, "01-01-2024");
    std::strcpy(a.Active_To, "01-01-2024");
    a.Account_Type = USHORT(1 + i % 12);
    a.Account_Balance = i;
    if (DBInsertAccount(&a) != 0) std::abort();
  }
  DBCommit();
}

// Takes the vector by value, so sorting leaves the caller's order alone. It must hold at least one
// time; with 7 runs the median is element 3.
void Report(const char* what, std::vector<double> v, double goal) {
  std::sort(v.begin(), v.end());
  std::printf("%-34s median %8.2f ms  max %8.2f ms  (goal < %.0f ms)\n", what, v[v.size() / 2],
              v.back(), goal);
}

// WinSendMsg returns once the click has been handled, and WinUpdateWindow paints what it
// invalidated, so a caller's clock around this covers both filter and repaint.
void Click(POINTL pt) {
  WinSendMsg(hwndClient, WM_BUTTON1CLICK, MPFROM2SHORT(pt.x, pt.y), MPVOID);
  WinUpdateWindow(hwndClient);
}

}  // namespace

int main() {
  TempDir dir;
  ::setenv("CVL_PROFILE", (dir.path + "/os2.ini").c_str(), 1);
  platform::pm::test::UseHeadless(1024, 768);
  platform::clock::SetFixed(2026, 3, 14, 9, 0, 0);
  std::vector<double> open, tab;
  bool done = false;
  // Returns false until the program has built its main window and board data. The flag done is set
  // before the work starts, so a later or nested idle call cannot begin a second round.
  platform::pm::test::SetIdleHook([&] {
    MAINWINDOWDATA* p = MainWindowData;
    if (done || p == nullptr || p->BoardRowData == nullptr || hwndFrame == NULLHANDLE) return false;
    done = true;
    Fill();
    for (int r = 0; r < kRuns; ++r) {
      const auto t0 = Clock::now();
      WinSendMsg(hwndClient, WM_COMMAND, MPFROMSHORT(IDC_ACCOUNTS), MPVOID);
      WinUpdateWindow(hwndClient);
      const auto t1 = Clock::now();
      open.push_back(Ms(t0, t1));
      // A list that loaded only part of the accounts would give a flattering time, so a wrong
      // count ends the run.
      if (p->AccountsList.ulDisplayCount != ULONG(kAccounts)) std::abort();
      for (ULONG type : {2u, 5u, 0u}) {
        const AccountsListState& a = p->AccountsList;
        // Aims 50 units into the tab, counted from the first visible one: with usTabStart 0, type
        // 5 lies five tab widths right of xLeft. Window coordinates grow upwards, so yBottom - 6
        // is just under the list.
        const POINTL pt{a.rWindow.xLeft + LONG(type - a.usTabStart) * a.usTabSize + 50,
                        a.rWindow.yBottom - 6};
        const auto c0 = Clock::now();
        Click(pt);
        const auto c1 = Clock::now();
        tab.push_back(Ms(c0, c1));
        // Proves that the click hit its tab; a miss would time a click that filtered nothing.
        if (p->AccountsList.usTabSelected != type) std::abort();
      }
      WinSendMsg(hwndClient, WM_COMMAND, MPFROMSHORT(IDC_CLOSE_ACCOUNTS), MPVOID);
    }
    platform::pm::test::Press(platform::display::kKeyF1 + 2);
    return true;
  });
  char arg0[] = "CVL";
  char* argv[] = {arg0, nullptr};
  RunProgram(1, argv);
  // The hook holds references to locals of main, so it is removed once the program has returned.
  platform::pm::test::SetIdleHook(nullptr);
  Report("open list, 10,000 accounts", open, 100);
  Report("click on a type tab", tab, 20);
  return 0;
}
