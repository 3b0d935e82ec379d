// SCREEN_REGISTER on the headless desktop over a register of 100,000 entries: the time to open
// it (count, load, first paint) and to repaint one scroll step (a line and a page). The store
// linked decides what is measured (flat files, embedded SQL or PostgreSQL). A small driver: it
// runs the whole program, does the work from the program's idle hook and prints the times.
//
// The PostgreSQL build reads the database FINANCE of the server named by PGHOST and PGPORT
// (scripts/pg_scratch.sh). A database that already holds exactly the register asked for is
// read as it is (runs after the first skip making it); any other is made anew.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_util.h"
#include "commandids.h"
#include "dosmemory.h"
#include "globals.h"
#include "mainwindowdata.h"
#include "pmctl.h"
#include "pmtest.h"
#include "startup.h"
#include "store.h"
#include "view.h"

#ifdef CVL_BENCH_PELMONT
#include <libpq-fe.h>
#endif

// The program code of older checkouts, which this driver is also built against, has no
// namespace: the empty one lets the directive name it in both.
namespace finance {}
using namespace finance;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

#ifdef CVL_BENCH_PELMONT
// Runs one statement on the server's database `db`: its first value ("" when none), or
// aborts when the server cannot be reached.
std::string ServerValue(const char* db, const std::string& sql) {
  const char* keywords[] = {"dbname", nullptr};
  const char* values[] = {db, nullptr};
  PGconn* conn = PQconnectdbParams(keywords, values, 0);
  if (!conn || PQstatus(conn) != CONNECTION_OK) {
    std::fprintf(stderr, "no server: %s", conn ? PQerrorMessage(conn) : "out of memory\n");
    std::abort();
  }
  PGresult* r = PQexec(conn, sql.c_str());
  std::string value;
  if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0) value = PQgetvalue(r, 0, 0);
  PQclear(r);
  PQfinish(conn);
  return value;
}

// True when FINANCE holds one account with exactly n entries; otherwise FINANCE is made anew
// (empty) and the answer is false.
bool RegisterKept(int n) {
  if (!std::getenv("PGHOST") || !std::getenv("PGPORT")) {
    std::fprintf(stderr, "PGHOST and PGPORT are not set (start scripts/pg_scratch.sh)\n");
    std::abort();
  }
  if (ServerValue("postgres", "SELECT 1 FROM pg_database WHERE datname = 'FINANCE'") == "1" &&
      ServerValue("FINANCE", "SELECT COUNT(*) = 1 AND MIN(n) = " + std::to_string(n) +
                                 " FROM (SELECT COUNT(*) AS n FROM ACC_INFO GROUP BY ACCOUNT_REF) c") ==
          "t") {
    return true;
  }
  ServerValue("postgres", "DROP DATABASE IF EXISTS \"FINANCE\" WITH (FORCE)");
  ServerValue("postgres", "CREATE DATABASE \"FINANCE\"");
  return false;
}
#endif

// An account with n entries, four a day, made before the program starts.
void MakeRegister(int n) {
#ifdef CVL_BENCH_PELMONT
  if (RegisterKept(n)) return;
#endif
  char err[256] = "";
  DBStart();
  if (DBConnectFinance(const_cast<char*>(""), err) != 0) std::abort();
  ACCOUNT a;
  std::memset(&a, 0, sizeof a);
  std::strcpy(a.Account_Holder, "Bench");
  std::strcpy(a.Account_Name, "Checking");
  a.Account_Type = 1;
  if (DBInsertAccount(&a) != 0 || DBSelectAccountRecNum(&a) != 0) std::abort();
  const std::vector<std::string> dates = Dates(n, 4);
  for (int i = 0; i < n; ++i) {
    ACC_INFO e;
    std::memset(&e, 0, sizeof e);
    e.Account_Ref = a.Record_Number;
    std::memcpy(e.Acc_Date, dates[size_t(i)].c_str(), 11);
    e.Amount = double(i % 200) - 100.5;
    std::snprintf(e.Payee, sizeof e.Payee, "Payee number %d", i);
    std::strcpy(e.Memo, "memo text");
    char error[512];
    if (DBInsertAccountInfo(&e, 1, error) != 0) std::abort();
    if (i % 1000 == 999) DBCommit();
  }
  DBCommit();
  DBDisconnect();
#ifdef CVL_BENCH_PELMONT
  // The statistics the server's autovacuum gathers on a table this size soon after.
  ServerValue("FINANCE", "ANALYZE ACC_INFO");
#endif
}

// The accounts list's state with the one account selected, as it stands when its slide ends.
void SelectTheAccount(MAINWINDOWDATA* p) {
  AccountsListState& a = p->AccountsList;
  SessionState& s = p->Session;
  if (s.pAccount != nullptr) return;
  PVOID mem = nullptr;
  DosAllocMem(&mem, sizeof(ACCOUNT), fALLOC);
  s.pAccount = static_cast<ACCOUNT*>(mem);
  DosAllocMem(&mem, sizeof(ACCOUNT*), fALLOC);
  a.pAccountDisp = static_cast<ACCOUNT**>(mem);
  if (DBOpenAllAccountCursor() != 0 || DBFetchAllAccountsCursor(s.pAccount) != 0) std::abort();
  DBCloseAllAccountCursor();
  a.pAccountDisp[0] = s.pAccount;
  s.ulNumAcct = a.ulDisplayCount = 1;
  a.ulListNum = 0;
  a.bAccountSelected = TRUE;
}

struct Stats {
  std::vector<double> ms;
  void Print(const char* what) const {
    std::vector<double> s = ms;
    std::sort(s.begin(), s.end());
    std::printf("%-40s median %8.2f ms  min %8.2f ms  max %8.2f ms  (%zu runs)\n", what,
                s[s.size() / 2], s.front(), s.back(), s.size());
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 100000;
  TempDir dir;
  ::setenv("CVL_FINANCE_DIR", dir.path.c_str(), 1);
  ::setenv("CVL_PROFILE", (dir.path + "/os2.ini").c_str(), 1);
  const auto made0 = Clock::now();
  MakeRegister(n);
  std::printf("register of %d entries made in %.1f s\n", n, Ms(made0, Clock::now()) / 1000);

  platform::pm::test::UseHeadless(1024, 768);
  Stats open, line, page;
  int turn = 0;
  platform::pm::test::SetIdleHook([&] {
    MAINWINDOWDATA* p = MainWindowData;
    if (p == nullptr || p->BoardRowData == nullptr || hwndFrame == NULLHANDLE) return false;
    // The main window is maximized and painted once before anything is measured.
    if (turn < 2) {
      if (turn++ == 0) WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 0, 0, SWP_MAXIMIZE);
      WinUpdateWindow(hwndFrame);
      return true;
    }
    if (turn < 7) {
      ++turn;
      SelectTheAccount(p);
      WinUpdateWindow(hwndClient);
      const auto t0 = Clock::now();
      ShowView(hwndClient, p, SCREEN_REGISTER);
      WinUpdateWindow(hwndClient);
      const auto t1 = Clock::now();
      open.ms.push_back(Ms(t0, t1));
      if (std::getenv("CVL_BENCH_VERBOSE")) std::printf("open %d: %.2f ms\n", turn, Ms(t0, t1));
      if (p->Register.usNumRec != ULONG(n)) std::abort();
      return true;
    }
    if (turn == 7) {
      ++turn;
      for (int i = 0; i < 200; ++i) {
        const bool byPage = i % 2 == 1;
        const auto t0 = Clock::now();
        WinSendMsg(hwndClient, WM_VSCROLL, MPFROMSHORT(ID_SCROLL_REGISTER),
                   MPFROM2SHORT(0, byPage ? SB_PAGEDOWN : SB_LINEDOWN));
        WinUpdateWindow(hwndClient);
        (byPage ? page : line).ms.push_back(Ms(t0, Clock::now()));
      }
      platform::pm::test::Press(platform::display::kKeyF1 + 2);  // F3 ends the program
      return true;
    }
    return false;
  });
  char name[] = "CVL";
  char* args[] = {name, nullptr};
  RunProgram(1, args);
  open.Print("open (count, load, first paint)");
  line.Print("scroll one line (repaint)");
  page.Print("scroll one page (repaint)");
  return 0;
}
