// Crash safety: a process that dies inside any store call leaves, after the next connect,
// the files exactly as they were before that call; a process killed at random points of a
// long run leaves files whose indexes, running balances and account balances agree.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <random>

#include "datehelpers.h"
#include "findb_fixture.h"
#include "findb_internal.h"

namespace {

const USHORT kAccounts = 3;

LONG Insert(ACC_INFO* e) {
  char err[512] = "";
  return DBInsertAccountInfo(e, 1, err);
}

// Indexes, running balances, account balances and transfer links agree. Amounts are whole
// numbers, so every sum is exact.
void ExpectConsistent(const char* when) {
  SCOPED_TRACE(when);
  size_t total = 0;
  for (USHORT a = 1; a <= kAccounts; ++a) {
    std::vector<ACC_INFO> rows = LoadRegister(a);
    total += rows.size();
    double balance = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
      const ACC_INFO& r = rows[i];
      balance += r.Amount;
      EXPECT_EQ(double(r.Balance), balance) << "account " << a << " row " << i;
      long day = NumberDate(r.Acc_Date);
      if (i > 0) {
        long prev = NumberDate(rows[i - 1].Acc_Date);
        EXPECT_LE(prev, day);
        EXPECT_EQ(r.Trans_Num, prev == day ? rows[i - 1].Trans_Num + 1 : 0) << "row " << i;
      } else {
        EXPECT_EQ(r.Trans_Num, 0);
      }
      ACC_INFO s;
      std::memset(&s, 0, sizeof s);
      s.Record_Number = r.Record_Number;
      EXPECT_EQ(DBSelectAccount_Info(&s), 0) << "entry " << r.Record_Number << " not in AccInfo";
      if (r.CrossNum != 0 && r.CrossRec == 0) {
        ACC_INFO m;
        std::memset(&m, 0, sizeof m);
        m.Record_Number = r.CrossNum;
        ASSERT_EQ(DBSelectAccount_Info(&m), 0) << "mirror of " << r.Record_Number;
        EXPECT_EQ(m.CrossNum, r.Record_Number);
        EXPECT_EQ(double(m.Amount), -double(r.Amount));
        EXPECT_STREQ(m.Acc_Date, r.Acc_Date);
      }
    }
    ACCOUNT acc;
    std::memset(&acc, 0, sizeof acc);
    acc.Record_Number = a;
    ASSERT_EQ(DBSelectAccountFromNumber(&acc), 0);
    EXPECT_EQ(double(acc.Account_Balance), balance) << "account " << a;
  }
  EXPECT_EQ(ReadDbFile("AccInfo.idx").size(), total * 8);
}

class CrashTest : public FlatDbTest {
 protected:
  // Three accounts with entries, a transfer pair, categories and a budget.
  void BuildBase() {
    const char* names[] = {"Checking", "Savings", "Card"};
    for (const char* n : names) {
      ACCOUNT a = MakeAccount("Pat", n);
      ASSERT_EQ(DBInsertAccount(&a), 0);
    }
    const char* dates[] = {"01-01-2021", "01-02-2021", "01-02-2021", "01-03-2021", "01-05-2021"};
    int amount = 10;
    for (const char* d : dates) {
      for (USHORT a = 1; a <= 2; ++a) {
        ACC_INFO e = MakeEntry(a, d, amount++);
        ASSERT_EQ(Insert(&e), 0);
      }
    }
    ACC_INFO t = MakeEntry(1, "01-02-2021", -100);
    t.CrossAcc = 2;
    std::strcpy(t.CrossHolder, "Pat");
    std::strcpy(t.CrossName, "Savings");
    ASSERT_EQ(Insert(&t), 0);
    ACC_INFO m = MakeEntry(2, "01-02-2021", 100);
    m.CrossRec = 1;
    m.CrossAcc = 1;
    m.CrossNum = t.Record_Number;
    ASSERT_EQ(Insert(&m), 0);
    t.CrossNum = m.Record_Number;
    ASSERT_EQ(DBUpdateAccountInfoCross(&t), 0);
    transfer_ = t.Record_Number;
    CATEGORY c = MakeCategory(0, "Food");
    ASSERT_EQ(DBInsertCategory(&c), 0);
    BUDGET b = MakeBudget(1, 1, 2021, 5);
    ASSERT_EQ(DBInsertBudget(&b), 0);
    std::ofstream("image.jpg", std::ios::binary) << "image bytes";
    ASSERT_EQ(DBCommit(), 0);
    ExpectConsistent("base");  // reads create the empty index files they open
    DBDisconnect();
    std::filesystem::copy("FLATDB", "base", std::filesystem::copy_options::recursive);
  }

  void RestoreBase() {
    std::filesystem::remove_all("FLATDB");
    std::filesystem::copy("base", "FLATDB", std::filesystem::copy_options::recursive);
  }

  ULONG transfer_ = 0;
};

// Runs op in a child that ends itself right after its k-th journaled write; answers
// whether the child died there (false: the operation finished first).
bool CrashedAt(uint64_t k, const std::function<void()>& op) {
  pid_t pid = fork();
  if (pid == 0) {
    char err[256] = "";
    if (DBConnectFinance(const_cast<char*>(""), err) != 0) _exit(2);
    findb::SetCrashAfterWrites(k);
    op();
    findb::SetCrashAfterWrites(0);
    DBDisconnect();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_TRUE(WEXITSTATUS(status) == 86 || WEXITSTATUS(status) == 0) << WEXITSTATUS(status);
  return WEXITSTATUS(status) == 86;
}

TEST_F(CrashTest, DeathAtEveryWriteOfACallLeavesTheFilesAsBefore) {
  DBDisconnect();
  std::filesystem::remove_all("FLATDB");
  Connect();
  BuildBase();
  const ULONG t = transfer_;
  struct Op {
    const char* name;
    std::function<void()> run;
  } ops[] = {
      {"insert early", [] { ACC_INFO e = MakeEntry(1, "12-31-2020", 7); Insert(&e); }},
      {"insert same day", [] { ACC_INFO e = MakeEntry(2, "01-02-2021", 3); Insert(&e); }},
      {"delete", [] { ACC_INFO d; std::memset(&d, 0, sizeof d); d.Record_Number = 3;
                      DBDeleteAccountInfo(&d); }},
      {"date and amount of a transfer", [t] {
         ACC_INFO a; std::memset(&a, 0, sizeof a); a.Record_Number = t;
         DBSelectAccount_Info(&a);
         ACC_INFO b = a;
         std::strcpy(b.Acc_Date, "01-04-2021");
         b.Amount = -60;
         std::strcpy(b.Memo, "moved");
         char img[] = "image.jpg";
         DBUpdateAccountInfo(&a, &b, img); }},
      {"retarget a transfer", [t] {
         ACC_INFO a; std::memset(&a, 0, sizeof a); a.Record_Number = t;
         DBSelectAccount_Info(&a);
         ACC_INFO b = a;
         std::strcpy(b.CrossName, "Card");
         char img[] = "";
         DBUpdateAccountInfo(&a, &b, img); }},
      {"insert account", [] { ACCOUNT a; std::memset(&a, 0, sizeof a);
                              std::strcpy(a.Account_Holder, "Ann"); DBInsertAccount(&a); }},
      {"rename account", [] { ACCOUNT a; std::memset(&a, 0, sizeof a); a.Record_Number = 2;
                              DBSelectAccountFromNumber(&a); a.Record_Number = 2;
                              std::strcpy(a.Account_Name, "Alpha"); DBUpdateAccount(&a); }},
      {"insert category", [] { CATEGORY c; std::memset(&c, 0, sizeof c);
                               std::strcpy(c.Name, "Auto"); DBInsertCategory(&c); }},
      {"rename category", [] { CATEGORY c; std::memset(&c, 0, sizeof c); c.Record_Number = 1;
                               DBSelectCategory(&c); std::strcpy(c.Name, "Car");
                               c.Cat_Type = 0; DBChangeCategory(&c); }},
      {"insert budget", [] { BUDGET b; std::memset(&b, 0, sizeof b); b.Category = 1;
                             b.Month = 2; b.Year = 2021; DBInsertBudget(&b); }},
      {"update budget", [] { BUDGET b; std::memset(&b, 0, sizeof b); b.Category = 1;
                             b.Month = 1; b.Year = 2021; b.Amount = 9; DBBudgetUpdate(&b); }},
      {"image", [] { char p[] = "image.jpg"; DBInsertChkImg(p, 11, 1); }},
      {"split", [] { SPLIT_INFO s; std::memset(&s, 0, sizeof s); s.Account_Ref = 1;
                     DBInsertSplitInfo(&s); }},
  };
  RestoreBase();
  const auto base = Files();
  for (const Op& op : ops) {
    SCOPED_TRACE(op.name);
    const auto run = [&op] {
      op.run();
      DBCommit();
    };
    // What the call and its commit leave when nothing stops them.
    RestoreBase();
    ASSERT_FALSE(CrashedAt(0, run));
    Connect();
    DBDisconnect();
    const auto done = Files();
    EXPECT_NE(done, base) << op.name << " changed nothing";
    bool finished = false;
    for (uint64_t k = 1; k < 400 && !finished; ++k) {
      RestoreBase();
      // The commit's writes are the crash points: the log's record first, then the files.
      bool crashed = CrashedAt(k, run);
      Connect();
      ExpectConsistent(op.name);
      DBDisconnect();
      if (crashed) {
        const auto now = Files();
        EXPECT_TRUE(now == base || now == done)
            << op.name << ": neither undone nor whole after write " << k;
        ASSERT_FALSE(HasFailure());
      } else {
        finished = true;
        EXPECT_GT(k, 1u);
        EXPECT_EQ(Files(), done);
      }
      if (HasFailure()) return;
    }
    EXPECT_TRUE(finished);
  }
  Connect();
}

TEST_F(CrashTest, KilledAtRandomPointsOfALongRun) {
  DBDisconnect();
  std::filesystem::remove_all("FLATDB");
  Connect();
  BuildBase();
  std::mt19937 rng(7);
  for (int round = 0; round < 8; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const unsigned seed = unsigned(rng());
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      char err[256] = "";
      if (DBConnectFinance(const_cast<char*>(""), err) != 0) _exit(2);
      std::mt19937 r(seed);
      for (;;) {
        int op = int(r() % 10);
        USHORT acc = USHORT(1 + r() % kAccounts);
        char date[16];
        std::snprintf(date, sizeof date, "%02u-%02u-2021", unsigned(1 + r() % 3), unsigned(1 + r() % 5));
        ACC_INFO k;
        std::memset(&k, 0, sizeof k);
        k.Account_Ref = acc;
        DBSelectAccount_InfoCount(&k);
        std::vector<ULONG> numbers;
        if (k.Record_Number > 0) {
          DBOpenAccount_InfoCursor(&k);
          ACC_INFO row;
          while (DBFetchAccount_InfoCursor(&row) == 0)
            if (row.CrossNum == 0) numbers.push_back(row.Record_Number);
          DBCloseAccount_InfoCursor();
        }
        if (numbers.empty() || op < 5) {
          ACC_INFO e = MakeEntry(acc, date, double(int(r() % 2001) - 1000));
          Insert(&e);
        } else if (op < 7) {
          ACC_INFO d;
          std::memset(&d, 0, sizeof d);
          d.Record_Number = numbers[r() % numbers.size()];
          DBDeleteAccountInfo(&d);
        } else {
          ACC_INFO a;
          std::memset(&a, 0, sizeof a);
          a.Record_Number = numbers[r() % numbers.size()];
          DBSelectAccount_Info(&a);
          ACC_INFO b = a;
          b.Amount = double(int(r() % 2001) - 1000);
          std::strcpy(b.Acc_Date, date);
          char img[] = "";
          DBUpdateAccountInfo(&a, &b, img);
        }
        char one = 1;
        if (write(fds[1], &one, 1) != 1) _exit(3);
      }
    }
    close(fds[1]);
    // Let the child finish a random number of calls, then kill it in the middle of the next.
    int calls = 1 + int(rng() % 40);
    char c;
    for (int i = 0; i < calls; ++i) ASSERT_EQ(read(fds[0], &c, 1), 1);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(fds[0]);
    EXPECT_TRUE(WIFSIGNALED(status));
    Connect();
    ExpectConsistent(("after kill " + std::to_string(round)).c_str());
    DBDisconnect();
    if (HasFailure()) return;
  }
  Connect();
}

// A transfer is one unit of work: its entry, its mirror and their link, then DBCommit. A
// process that dies at any write leaves neither half or both; once committed, both stay. A transfer committed earlier is never touched.
TEST_F(CrashTest, DeathAnywhereInATransferLeavesBothHalvesOrNeither) {
  DBDisconnect();
  std::filesystem::remove_all("FLATDB");
  Connect();
  BuildBase();
  RestoreBase();
  const auto base = Files();
  auto transfer = [] {
    ACC_INFO t = MakeEntry(1, "01-01-2021", -25, "Move");  // before every entry of both
    t.CrossAcc = 3;
    if (Insert(&t) != 0) _exit(3);
    ACC_INFO m = MakeEntry(3, "01-01-2021", 25, "Move");
    m.CrossRec = 1;
    m.CrossAcc = 1;
    m.CrossNum = t.Record_Number;
    if (Insert(&m) != 0) _exit(3);
    t.CrossNum = m.Record_Number;
    if (DBUpdateAccountInfoCross(&t) != 0) _exit(3);
    DBCommit();
    findb::SetCrashAfterWrites(0);
    ACC_INFO later = MakeEntry(2, "01-09-2021", 1, "Uncommitted");
    Insert(&later);  // ends the child's run below without a commit
    _exit(0);
  };
  bool finished = false;
  for (uint64_t k = 1; k < 400 && !finished; ++k) {
    SCOPED_TRACE("death at write " + std::to_string(k));
    RestoreBase();
    const bool crashed = CrashedAt(k, transfer);
    Connect();
    ExpectConsistent("after the death");
    std::vector<ACC_INFO> one = LoadRegister(1), three = LoadRegister(3);
    auto moves = [](const std::vector<ACC_INFO>& rows) {
      return std::count_if(rows.begin(), rows.end(),
                           [](const ACC_INFO& r) { return std::strcmp(r.Payee, "Move") == 0; });
    };
    EXPECT_EQ(LoadRegister(2).size(), 6u) << "the uncommitted entry was undone";
    // Both halves or neither: a death once the commit's record is in the log keeps both.
    const auto kept = moves(one);
    ASSERT_EQ(moves(three), kept);
    ASSERT_LE(kept, 1);
    if (!crashed) {
      finished = true;
      ASSERT_EQ(kept, 1);
    }
    if (kept == 1) {
      auto move = [](const std::vector<ACC_INFO>& rows) {
        return *std::find_if(rows.begin(), rows.end(),
                             [](const ACC_INFO& r) { return std::strcmp(r.Payee, "Move") == 0; });
      };
      EXPECT_EQ(move(one).CrossNum, move(three).Record_Number);
      EXPECT_EQ(move(three).CrossNum, move(one).Record_Number);
      EXPECT_DOUBLE_EQ(one.back().Balance, AccountBalance(1));
      DBDisconnect();
    } else {
      DBDisconnect();
      EXPECT_EQ(Files(), base);
    }
    if (HasFailure()) return;
  }
  EXPECT_TRUE(finished);
  Connect();
}

// Entries arriving newest first, each committed, as a bank file's import stores them: a
// process killed at any moment leaves a store that opens with every invariant holding and
// with every committed entry.
TEST_F(CrashTest, KilledDuringANewestFirstRun) {
  DBDisconnect();
  std::filesystem::remove_all("FLATDB");
  Connect();
  BuildBase();
  std::mt19937 rng(11);
  // Counts down: each entry older than the one before. Twenty years of days, so that a child
  // left running by a busy machine is still inside its run when the kill comes.
  int day = 20 * 336 - 1;
  size_t committed = 0;
  for (int round = 0; round < 6; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const int first_day = day;
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      char err[256] = "";
      if (DBConnectFinance(const_cast<char*>(""), err) != 0) _exit(2);
      for (int d = first_day; d >= 0; --d) {
        char date[16];
        std::snprintf(date, sizeof date, "%02d-%02d-%04d", 1 + d % 336 / 28, 1 + d % 28,
                      2000 + d / 336);
        ACC_INFO e = MakeEntry(USHORT(1 + d % 2), date, double(d % 7) - 3, "Older");
        if (Insert(&e) != 0) _exit(3);
        DBCommit();
        char one = 1;
        if (write(fds[1], &one, 1) != 1) _exit(4);
      }
      _exit(5);
    }
    close(fds[1]);
    const int calls = 1 + int(rng() % 30);
    char c;
    for (int i = 0; i < calls; ++i) ASSERT_EQ(read(fds[0], &c, 1), 1);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    int reported = calls;
    while (read(fds[0], &c, 1) == 1) ++reported;  // commits made before the kill landed
    close(fds[0]);
    EXPECT_TRUE(WIFSIGNALED(status));
    Connect();
    ExpectConsistent(("after kill " + std::to_string(round)).c_str());
    size_t stored = 0;
    for (USHORT a = 1; a <= kAccounts; ++a)
      for (const ACC_INFO& r : LoadRegister(a)) stored += std::strcmp(r.Payee, "Older") == 0;
    // Every reported commit is there; one more may have been committed before its report.
    EXPECT_GE(stored, committed + size_t(reported));
    EXPECT_LE(stored, committed + size_t(reported) + 1);
    committed = stored;
    day = first_day - reported - 1;
    DBDisconnect();
    if (HasFailure()) return;
  }
  Connect();
}

// Closing writes back what the store kept in memory (the register index, running balances):
// a process that dies at any point of it leaves its committed work whole for the next
// connect, which then writes the files exactly as a clean close would have.
TEST_F(CrashTest, DeathWhileClosingKeepsTheCommittedWork) {
  DBDisconnect();
  std::filesystem::remove_all("FLATDB");
  Connect();
  BuildBase();
  auto run = [](uint64_t k) {
    pid_t pid = fork();
    if (pid == 0) {
      char err[256] = "";
      if (DBConnectFinance(const_cast<char*>(""), err) != 0) _exit(2);
      const char* dates[] = {"12-29-2020", "12-28-2020", "12-27-2020"};  // newest first
      for (const char* d : dates) {
        ACC_INFO e = MakeEntry(1, d, 4, "Closing");
        if (Insert(&e) != 0) _exit(3);
      }
      if (DBCommit() != 0) _exit(4);
      findb::SetCrashAfterWrites(k);
      DBDisconnect();
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    return WEXITSTATUS(status);
  };
  RestoreBase();
  ASSERT_EQ(run(0), 0);
  Connect();
  DBDisconnect();
  const auto clean = Files();
  bool finished = false;
  for (uint64_t k = 1; k < 50 && !finished; ++k) {
    SCOPED_TRACE("death at write " + std::to_string(k) + " of the close");
    RestoreBase();
    const int rc = run(k);
    ASSERT_TRUE(rc == 0 || rc == 86) << rc;
    finished = rc == 0;
    Connect();
    ExpectConsistent("after the close");
    EXPECT_EQ(LoadRegister(1).front().Payee, std::string("Closing"));
    EXPECT_EQ(LoadRegister(1).size(), 9u);
    DBDisconnect();
    EXPECT_EQ(Files(), clean);
    if (HasFailure()) return;
  }
  EXPECT_TRUE(finished);
  Connect();
}

}  // namespace
