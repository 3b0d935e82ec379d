// The store short of file size and of memory: a write refused at the file-size limit (EFBIG,
// the program ignoring SIGXFSZ) and allocations of the database refused from some point on.
// Each failure is answered with its code and words, and the database keeps every unit
// committed before it, consistent.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sqlca.h"
#include "sqlcodewords.h"
#include "finsql_dirfixture.h"
#include "recordingvfs.h"
#include "store.h"
#include "storerecords.h"

namespace {

// SQLite's allocations through these, so that a test can refuse them from some point on.
sqlite3_mem_methods g_real_mem;
long g_allow = -1;  // allocations still granted; -1: all
long g_refused = 0;

void* Malloc(int n) {
  if (g_allow == 0) {
    ++g_refused;
    return nullptr;
  }
  if (g_allow > 0) --g_allow;
  return g_real_mem.xMalloc(n);
}
void* Realloc(void* p, int n) {
  if (g_allow == 0) {
    ++g_refused;
    return nullptr;
  }
  if (g_allow > 0) --g_allow;
  return g_real_mem.xRealloc(p, n);
}

const bool g_installed = [] {
  sqlite3_shutdown();
  sqlite3_config(SQLITE_CONFIG_GETMALLOC, &g_real_mem);
  sqlite3_mem_methods mem = g_real_mem;
  mem.xMalloc = Malloc;
  mem.xRealloc = Realloc;
  sqlite3_config(SQLITE_CONFIG_MALLOC, &mem);
  return sqlite3_initialize() == SQLITE_OK;
}();

// A disk that fills (recvfs::SetRoom): the recording file system passes every call through.
const bool g_full_installed = [] {
  recvfs::Install();
  return sqlite3_vfs_find("recording") != nullptr;
}();

class FinsqlShortageTest : public FinsqlDirTest {
 protected:
  FinsqlShortageTest() : FinsqlDirTest("cvl_finsql_short") {}
  void SetUp() override {
    ASSERT_TRUE(g_installed);
    FinsqlDirTest::SetUp();
  }
  void TearDown() override {
    g_allow = -1;
    recvfs::SetRoom(-1);
    FinsqlDirTest::TearDown();
  }
  // Running balances agree with the amounts and end at the account balance.
  void ExpectConsistent(USHORT account) {
    double balance = 0.0;
    for (const ACC_INFO& r : LoadRegister(account)) {
      balance += r.Amount;
      EXPECT_NEAR(r.Balance, balance, 0.001) << "entry " << r.Record_Number;
    }
    EXPECT_NEAR(AccountBalance(account), balance, 0.001);
  }
  off_t FileSize(const char* name) {
    struct stat st {};
    return stat((dir_ + "/" + name).c_str(), &st) == 0 ? st.st_size : 0;
  }

};

// Under a file-size limit the write that reaches it fails with EFBIG: the unit is refused as
// "the file has reached the largest size allowed" and every unit committed before it is kept.
TEST_F(FinsqlShortageTest, TheFileSizeLimitIsReportedInWordsAndCommittedWorkIsKept) {
  const USHORT account = AddAccount("Pat", "Checking");
  // The child connects on its own: a connection is not shared across a fork.
  ASSERT_EQ(DBDisconnect(), 0);
  const off_t limit = std::max(FileSize("FINANCE.db"), FileSize("FINANCE.db-wal")) + 48 * 1024;
  const std::string report = dir_ + "/report.txt";
  const pid_t pid = fork();
  if (pid == 0) {
    char connect_error[256] = "";
    if (DBConnectFinance(const_cast<PSZ>(""), connect_error) != 0) _exit(12);
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit rl {static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    if (setrlimit(RLIMIT_FSIZE, &rl) != 0) _exit(10);
    int committed = 0;
    LONG code = 0;
    char error[512] = "";
    for (int i = 0; i < 20000 && code == 0; ++i) {
      ACC_INFO e = MakeEntry(account, "03/04/2024", 1.0, "a payee long enough to fill pages");
      code = DBInsertAccountInfo(&e, TRUE, error);
      if (code == 0) code = DBCommit();
      if (code == 0) ++committed;
    }
    DBDisconnect();
    FILE* out = std::fopen(report.c_str(), "w");
    if (out == nullptr) _exit(11);
    std::fprintf(out, "%d\n%d\n%s\n", committed, int(code), error);
    std::fclose(out);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  std::ifstream in(report);
  int committed = 0, code = 0;
  std::string error;
  in >> committed >> code;
  std::getline(in, error);
  std::getline(in, error);
  EXPECT_GT(committed, 0);
  EXPECT_EQ(code, SQL_RC_FILE_LIMIT) << error;
  EXPECT_STREQ(SqlCodeWords(code), "the file has reached the largest size allowed");
  if (!error.empty()) {
    EXPECT_NE(error.find("the file has reached the largest size allowed (SQL code -969)"),
              std::string::npos) << error;
  }

  Connect();
  EXPECT_EQ(LoadRegister(account).size(), static_cast<size_t>(committed));
  ExpectConsistent(account);
}

// A full disk met inside a unit of several entries: the unit is refused as "the disk is full"
// (-968, a code apart from the file-size limit's) and undone whole; the units committed before
// it are kept, and the store opens consistent once there is room again.
TEST_F(FinsqlShortageTest, AFullDiskUndoesTheWholeUnitAndSaysSoInWords) {
  ASSERT_TRUE(g_full_installed);
  const USHORT account = AddAccount("Pat", "Checking");
  AddEntry(account, "01/02/2024", 5.0, "first");
  ASSERT_EQ(DBCommit(), 0);
  for (long long room : {0LL, 1000LL, 5000LL, 20000LL, 60000LL}) {
    SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
    const size_t before = LoadRegister(account).size();
    recvfs::SetRoom(room);
    LONG code = 0;
    int committed_units = 0;
    char error[512] = "";
    while (code == 0 && committed_units < 1000) {
      for (int i = 0; i < 12 && code == 0; ++i) {
        ACC_INFO e = MakeEntry(account, "02/03/2024", 2.0, "a payee long enough to fill pages");
        code = DBInsertAccountInfo(&e, TRUE, error);
      }
      if (code == 0) code = DBCommit();
      if (code == 0) ++committed_units;
    }
    recvfs::SetRoom(-1);
    EXPECT_EQ(code, SQL_RC_FULL) << error;
    EXPECT_EQ(code, SQL_CODE_DISK_FULL);
    EXPECT_STREQ(SqlCodeWords(code), "the disk is full");
    if (error[0] != '\0') {
      EXPECT_NE(std::string(error).find("the disk is full (SQL code -968)"), std::string::npos)
          << error;
    }
    DBRollback();
    DBDisconnect();  // may report the unit the failure undid (-911)
    Connect();
    EXPECT_EQ(LoadRegister(account).size(), before + 12 * size_t(committed_units));
    ExpectConsistent(account);
  }
}

// The database's allocations refused from the n-th on, for every n through an insert and its
// commit: each call answers 0 or "not enough memory" (-930), never another failure, and the
// store stays consistent, keeping the entry whenever both calls succeeded.
TEST_F(FinsqlShortageTest, RefusedAllocationsAnswerNotEnoughMemoryAndKeepTheStoreWhole) {
  const USHORT account = AddAccount("Pat", "Checking");
  AddEntry(account, "01/02/2024", 5.0, "first");
  AddEntry(account, "01/09/2024", 6.0, "later");
  ASSERT_EQ(DBCommit(), 0);
  size_t expected = 2;
  for (long n = 0; n < 2000; n += (n < 200 ? 1 : 7)) {
    SCOPED_TRACE("allocations granted: " + std::to_string(n));
    g_refused = 0;
    g_allow = n;
    ACC_INFO e = MakeEntry(account, "01/05/2024", 1.5, "squeezed");
    char error[512] = "";
    const LONG insert = DBInsertAccountInfo(&e, TRUE, error);
    const LONG commit = insert == 0 ? DBCommit() : DBRollback();
    const bool refused = g_refused > 0;
    g_allow = -1;
    EXPECT_TRUE(insert == 0 || insert == SQL_RC_NO_MEMORY) << insert << " " << error;
    if (insert == SQL_RC_NO_MEMORY) {
      EXPECT_NE(std::string(error).find("not enough memory (SQL code -930)"), std::string::npos)
          << error;
    }
    EXPECT_TRUE(commit == 0 || commit == SQL_RC_NO_MEMORY || commit == SQL_RC_ROLLED_BACK)
        << commit;
    DBDisconnect();  // may report the unit the refusal undid (-911)
    Connect();
    const size_t held = LoadRegister(account).size();
    if (insert == 0 && commit == 0) {
      EXPECT_EQ(held, expected + 1);
    } else {
      EXPECT_TRUE(held == expected || held == expected + 1) << held;
    }
    expected = held;
    ExpectConsistent(account);
    if (!refused) break;  // the whole unit ran without meeting a refusal
  }
}

}  // namespace
