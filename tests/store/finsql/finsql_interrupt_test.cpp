// Ctrl-C during a batch import into the embedded-SQL store, in a real process: the import
// stops with nothing half stored, the rest of the list is left, the program ends by the
// interrupt once the store is closed, and the store reconnects holding exactly the entries
// committed before it, every invariant holding.
//
// The interrupt comes at a fixed point: the test binary is linked with sqlite3_step wrapped
// (--wrap), and the wrapper raises SIGINT in the child at its n-th statement step, while the
// runtime runs that statement.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "batchimport.h"
#include "datehelpers.h"
#include "globals.h"
#include "store.h"
#include "storerecords.h"
#include "interruptstep.h"

namespace {

constexpr int kEntries = 1500;

std::string DateOf(int i) {
  char date[11];
  DateNumber(NumberDate("01/01/2000") + i, date);
  return date;
}

// Entry i: one a day, check number i, a category and one split; every seventh a transfer to
// Pat:Savings (an entry, its mirror and their link in one unit of work).
std::string QifFile() {
  std::string out = "!Type:Bank\r\n";
  char buf[256];
  for (int i = 0; i < kEntries; ++i) {
    const double amount = -(10.0 + i % 90) - 0.25;
    std::snprintf(buf, sizeof buf,
                  "D%s\r\nT%.2f\r\nN%d\r\nPPayee %d\r\nL%s\r\nSFood\r\n$%.2f\r\n^\r\n",
                  DateOf(i).c_str(), amount, i, i,
                  i % 7 == 3 ? "[Pat:Savings]" : "Household", amount);
    out += buf;
  }
  return out;
}

class FinsqlInterruptTest : public ::testing::TestWithParam<long> {
 protected:
  void SetUp() override {
    std::string tmpl = ::testing::TempDir() + "cvl_finsql_intr_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    setenv("CVL_FINANCE_DIR", dir_.c_str(), 1);
    std::ofstream(Path("big.qif"), std::ios::binary) << QifFile();
    std::ofstream(Path("list.txt"), std::ios::binary)
        << Path("big.qif") << ",Pat,Checking,0,0\r\n" << Path("big.qif") << ",Pat,Second,0,0\r\n";
  }
  void TearDown() override {
    DBDisconnect();
    lDBConnected = -1;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string Path(const char* name) const { return dir_ + "/" + name; }
  std::string ReadFile(const char* name) const {
    std::ifstream f(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  USHORT Account(const char* holder, const char* name) {
    ACCOUNT a = MakeAccount(holder, name);
    return DBSelectAccountRecNum(&a) == 0 ? USHORT(a.Record_Number) : 0;
  }
  // Splits stored for the account's entries, counted in the database file (the store
  // disconnected).
  long SplitsOf(USHORT account) {
    sqlite3* db = nullptr;
    long n = -1;
    if (sqlite3_open(Path("FINANCE.db").c_str(), &db) == SQLITE_OK) {
      std::string sql =
          "SELECT COUNT(*) FROM SPLIT_INFO s JOIN ACC_INFO e ON e.Record_Number = s.Account_Ref "
          "WHERE s.Memorized = 0 AND e.Account_Ref = " + std::to_string(account);
      sqlite3_exec(
          db, sql.c_str(),
          [](void* p, int, char** v, char**) {
            *static_cast<long*>(p) = std::atol(v[0]);
            return 0;
          },
          &n, nullptr);
    }
    sqlite3_close(db);
    return n;
  }

  std::string dir_;
};

TEST_P(FinsqlInterruptTest, ImportStopsCleanlyAndTheProgramEndsByTheInterrupt) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (!std::freopen(Path("stderr.txt").c_str(), "w", stderr)) _exit(10);
    setvbuf(stderr, nullptr, _IONBF, 0);  // as on a terminal: nothing lost at the signal
    if (!std::freopen(Path("stdout.txt").c_str(), "w", stdout)) _exit(10);
    DBStart();
    char error[256] = "";
    if (DBConnectFinance(const_cast<PSZ>(""), error) != 0) _exit(11);
    lDBConnected = 0;
    g_steps = 0;
    g_interrupt_at = GetParam();
    RunBatchImport(Path("list.txt").c_str());
    std::fflush(stderr);
    DBDisconnect();  // closes the store, then ends the program by the interrupt
    _exit(12);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  const std::string err = ReadFile("stderr.txt");
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status << "\n" << err;
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  EXPECT_NE(err.find("-952"), std::string::npos) << err;  // the failure the reader reported
  EXPECT_NE(err.find("the rest of the list is left"), std::string::npos) << err;

  DBStart();
  char error[256] = "";
  ASSERT_EQ(DBConnectFinance(const_cast<PSZ>(""), error), 0) << error;
  EXPECT_EQ(Account("Pat", "Second"), 0) << "the list went on after the interrupt";
  const USHORT checking = Account("Pat", "Checking");
  const USHORT savings = Account("Pat", "Savings");
  ASSERT_NE(checking, 0);
  std::vector<ACC_INFO> rows = LoadRegister(checking);
  // Exactly the first entries of the file, each whole: its split and, for a transfer, its
  // linked mirror.
  ASSERT_GT(rows.size(), 0u);
  ASSERT_LT(rows.size(), size_t(kEntries));
  int transfers = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    EXPECT_EQ(std::string(rows[i].Chk_Num), std::to_string(i));
    EXPECT_STREQ(rows[i].Acc_Date, DateOf(int(i)).c_str());
    if (i % 7 == 3) {
      ++transfers;
      ASSERT_EQ(rows[i].CrossAcc, savings);
      ACC_INFO mirror = Stored(rows[i].CrossNum);
      EXPECT_EQ(mirror.CrossNum, rows[i].Record_Number);
      EXPECT_EQ(double(mirror.Amount), -double(rows[i].Amount));
    }
  }
  EXPECT_EQ(LoadRegister(savings).size(), size_t(transfers));
  for (USHORT account : {checking, savings}) {
    double balance = 0.0;
    for (const ACC_INFO& r : LoadRegister(account)) {
      balance = r.Amount + balance;
      EXPECT_EQ(double(r.Balance), balance);
    }
    EXPECT_NEAR(AccountBalance(account), balance, 1e-6);
  }
  ASSERT_EQ(DBDisconnect(), 0);
  EXPECT_EQ(SplitsOf(checking), long(rows.size()));
}

// Steps that fall on different statements of an entry's unit of work.
INSTANTIATE_TEST_SUITE_P(FixedPoints, FinsqlInterruptTest, ::testing::Values(600L, 2001L, 3502L));

}  // namespace
