// The flat-file store under faults: a second program on the same FLATDB, a journal no call
// wrote, and connection failures that name their cause.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <tuple>
#include <utility>

#include "dosclock.h"
#include "doserror.h"
#include "findb_fixture.h"
#include "flatfiles.h"
#include "texthelpers.h"

// mkdir is wrapped at link time (see CMakeLists.txt): it fails with mkdir_errno while that is
// set and is the real call otherwise.
int mkdir_errno = 0;
extern "C" int __real_mkdir(const char* path, mode_t mode);
extern "C" int __wrap_mkdir(const char* path, mode_t mode) {
  if (mkdir_errno != 0) {
    errno = mkdir_errno;
    return -1;
  }
  return __real_mkdir(path, mode);
}

namespace {

int errno_for_case = 0;

// Running balances are the sums of the amounts in register order; the account's balance is
// the last of them. Amounts are whole numbers, so every sum is exact.
void ExpectRegisterConsistent(USHORT account) {
  double balance = 0;
  for (const ACC_INFO& r : LoadRegister(account)) {
    balance += r.Amount;
    EXPECT_EQ(double(r.Balance), balance) << "entry " << r.Record_Number;
  }
  EXPECT_EQ(AccountBalance(account), balance);
}  // the failure the running case injects

class FaultsTest : public FlatDbTest {
 protected:
  void TearDown() override {
    platform::clock::UseSystem();
    FlatDbTest::TearDown();
  }
};

// One program at a time: while another holds FLATDB a connection waits a few seconds (on the
// program's clock, fixed here) and fails with a clear text; once the other lets go it works.
TEST_F(FaultsTest, ASecondProgramOnOneFlatDbIsRefusedWhileTheFirstHoldsIt) {
  DBDisconnect();
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char err[256] = "";
    const char ok = DBConnectFinance(const_cast<char*>(""), err) == 0 ? 'y' : 'n';
    if (::write(ready[1], &ok, 1) != 1) _exit(2);
    char go;
    if (::read(done[0], &go, 1) != 1) _exit(3);
    DBDisconnect();
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');

  platform::clock::SetFixed(2026, 1, 1);
  const ULONG before = platform::clock::MillisecondCounter();
  char err[256] = "";
  EXPECT_EQ(DBConnectFinance(const_cast<char*>(""), err), LONG(ERROR_SHARING_VIOLATION));
  EXPECT_STREQ(err, "The database FLATDB is in use by another program.");
  EXPECT_EQ(isDBConnected(), 0);
  EXPECT_GE(platform::clock::MillisecondCounter() - before, 5000u) << "it waited for the other";

  const char go = 'g';
  ASSERT_EQ(::write(done[1], &go, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  Connect();  // the other let go
  EXPECT_EQ(isDBConnected(), 1);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}

// A log (or an older build's journal) larger than any commit can write was not written by
// this store: the store stays closed and says so, instead of trying to hold it in memory.
TEST_F(FaultsTest, AnAbsurdLogIsReportedAsDamaged) {
  AddAccount("Holder", "Checking");
  DBDisconnect();
  for (const char* name : {"CvLDB.jnl", "CvLDB.redo"}) {
    SCOPED_TRACE(name);
    const std::string path = std::string("FLATDB/") + name;
    std::ofstream(path, std::ios::binary) << "";
    ASSERT_EQ(::truncate(path.c_str(), off_t(1) << 40), 0);  // 1 TiB, sparse
    char err[256] = "";
    const LONG rc = DBConnectFinance(const_cast<char*>(""), err);
    EXPECT_NE(rc, 0);
    EXPECT_NE(rc, 100);
    EXPECT_NE(std::string(err).find(path + " is damaged"), std::string::npos) << err;
    EXPECT_EQ(isDBConnected(), 0);
    // Moved away, the database opens as it is.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    Connect();
    EXPECT_EQ(isDBConnected(), 1);
    DBDisconnect();
  }
  Connect();
}

// A folder the program may not write names its cause. The refusal is forced at the call
// that makes the database folder (wrapped at link time), so it holds for root as well.
TEST_F(FaultsTest, AnUnwritableFolderNamesItsCause) {
  DBDisconnect();
  std::filesystem::remove_all("FLATDB");
  mkdir_errno = EACCES;
  char err[256] = "";
  const LONG rc = DBConnectFinance(const_cast<char*>(""), err);
  mkdir_errno = 0;
  EXPECT_NE(rc, 0);
  EXPECT_NE(std::string(err).find(std::strerror(EACCES)), std::string::npos) << err;
  EXPECT_EQ(isDBConnected(), 0);
  EXPECT_FALSE(std::filesystem::exists("FLATDB"));
}

// A full disk, or a disk that fails, at any write of an insert and its commit: the call or
// the commit fails with the cause in words, and once the store is open again every file is as it was before
// the call, byte for byte (never a SIGBUS from a mapped page the disk had no room for).
TEST_F(FaultsTest, AWriteFailureAtAnyPointOfAnInsertLeavesTheFilesAsBefore) {
  const USHORT a = AddAccount("Holder", "Checking");
  for (int d = 1; d <= 20; ++d) {
    char date[11];
    std::snprintf(date, sizeof date, "01-%02d-2021", d);
    AddEntry(a, date, d);
  }
  DBDisconnect();
  std::filesystem::copy("FLATDB", "base", std::filesystem::copy_options::recursive);
  for (const auto& [error, words] : {std::pair{ENOSPC, "the disk is full"},
                                     std::pair{EIO, "a read or write failed"}}) {
    bool finished = false;
    for (uint64_t k = 1; k <= 200 && !finished; ++k) {
      SCOPED_TRACE(std::to_string(error) + " at write " + std::to_string(k));
      std::filesystem::remove_all("FLATDB");
      std::filesystem::copy("base", "FLATDB", std::filesystem::copy_options::recursive);
      Connect();
      const auto before = Files();
      findb::SetFailWritesAfter(k, error);
      ACC_INFO early = MakeEntry(a, "12-31-2020", 5, "Early");  // moves every later entry
      char text[512] = "";
      LONG rc = DBInsertAccountInfo(&early, 1, text);
      if (rc == 0) rc = DBCommit();  // where the unit's writes happen
      findb::SetFailWritesAfter(0, 0);
      if (rc == 0) {
        finished = true;  // k lies beyond the writes of the call and its commit
        DBDisconnect();
        continue;
      }
      EXPECT_NE(rc, 100);
      EXPECT_STREQ(DosErrorWords(APIRET(rc)), words);
      Reconnect();  // a call the failure kept from undoing itself is undone here
      DBDisconnect();
      EXPECT_EQ(Files(), before);
    }
    EXPECT_TRUE(finished) << "the insert never got through";
  }
  Connect();
}

// A call that fails inside a unit of work undoes only its own writes: the unit's earlier
// calls stay, and a commit then keeps them.
TEST_F(FaultsTest, AFailedCallLeavesTheUnitsEarlierCallsInPlace) {
  const USHORT a = AddAccount("Holder", "Checking");
  for (int d = 10; d <= 20; ++d) {
    char date[11];
    std::snprintf(date, sizeof date, "01-%02d-2021", d);
    AddEntry(a, date, d);
  }
  ASSERT_EQ(DBCommit(), 0);
  bool finished = false;
  for (uint64_t k = 1; k <= 200 && !finished; ++k) {
    SCOPED_TRACE("ENOSPC at write " + std::to_string(k));
    const ULONG kept = AddEntry(a, "01-05-2021", 100, "Kept");  // uncommitted
    const auto before = LoadRegister(a);
    findb::SetFailWritesAfter(k, ENOSPC);
    ACC_INFO early = MakeEntry(a, "01-01-2021", 7, "Failed");
    char text[512] = "";
    const LONG rc = DBInsertAccountInfo(&early, 1, text);
    findb::SetFailWritesAfter(0, 0);
    if (rc == 0) {
      finished = true;
      EXPECT_EQ(LoadRegister(a).size(), before.size() + 1);
      break;
    }
    EXPECT_EQ(rc, LONG(ERROR_DISK_FULL));
    const auto after = LoadRegister(a);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i].Record_Number, before[i].Record_Number);
      EXPECT_EQ(double(after[i].Balance), double(before[i].Balance));
    }
    EXPECT_DOUBLE_EQ(AccountBalance(a), before.back().Balance);
    ASSERT_EQ(DBCommit(), 0);
    Reconnect();
    const auto kept_now = LoadRegister(a);
    EXPECT_EQ(kept_now.size(), before.size());
    EXPECT_TRUE(std::any_of(kept_now.begin(), kept_now.end(),
                            [&](const ACC_INFO& r) { return r.Record_Number == kept; }));
    ExpectRegisterConsistent(a);
    ACC_INFO gone;
    std::memset(&gone, 0, sizeof gone);
    gone.Record_Number = kept;
    ASSERT_EQ(DBDeleteAccountInfo(&gone), 0);  // the next round starts from the same register
    ASSERT_EQ(DBCommit(), 0);
    if (HasFailure()) return;
  }
  EXPECT_TRUE(finished) << "the insert never got through";
}

// Every write call names the cause of a failed write through its result: a full disk is
// ERROR_DISK_FULL, another write failure a read/write error, both in words for the user.
// A change the store keeps in memory until the commit (an index written back then) fails
// at that DBCommit instead, with the same cause.
TEST_F(FaultsTest, EveryWriteCallAnswersTheCauseOfAFailedWrite) {
  const USHORT a = AddAccount("Holder", "Checking");
  CATEGORY cat = MakeCategory(0, "Food");
  ASSERT_EQ(DBInsertCategory(&cat), 0);
  const ULONG food = cat.Record_Number;
  AddBudget(food, 1, 2021, 5);
  std::ofstream("image.jpg", std::ios::binary) << "image";
  struct Case {
    const char* name;
    std::function<LONG()> call;
  } cases[] = {
      {"DBInsertAccount", [] { ACCOUNT x = MakeAccount("Ann", "New"); return DBInsertAccount(&x); }},
      {"DBUpdateAccount", [a] { ACCOUNT x = MakeAccount("Holder", "Renamed");
                                x.Record_Number = a; return DBUpdateAccount(&x); }},
      {"DBInsertAccountInfo", [a] { ACC_INFO e = MakeEntry(a, "01-01-2021", 1);
                                    char t[512]; return DBInsertAccountInfo(&e, 1, t); }},
      {"DBUpdateAccountInfo", [a] {
         findb::SetFailWritesAfter(0, 0);
         ACC_INFO e = MakeEntry(a, "01-02-2021", 2);
         char t[512];
         if (DBInsertAccountInfo(&e, 1, t) != 0) return LONG(-1);
         ACC_INFO x = e;
         std::strcpy(x.Acc_Date, "01-03-2021");
         findb::SetFailWritesAfter(1, errno_for_case);
         return DBUpdateAccountInfo(&e, &x, const_cast<char*>("")); }},
      {"DBDeleteAccountInfo", [a] {
         findb::SetFailWritesAfter(0, 0);
         ACC_INFO e = MakeEntry(a, "01-02-2021", 2);
         char t[512];
         if (DBInsertAccountInfo(&e, 1, t) != 0) return LONG(-1);
         findb::SetFailWritesAfter(1, errno_for_case);
         return DBDeleteAccountInfo(&e); }},
      {"DBInsertCategory", [] { CATEGORY c = MakeCategory(0, "Auto"); return DBInsertCategory(&c); }},
      {"DBChangeCategory", [food] { CATEGORY c = MakeCategory(0, "Groceries");
                                    c.Record_Number = food; return DBChangeCategory(&c); }},
      {"DBInsertBudget", [food] { BUDGET x = MakeBudget(food, 2, 2021, 6); return DBInsertBudget(&x); }},
      {"DBInsertSplitInfo", [] { SPLIT_INFO x; std::memset(&x, 0, sizeof x); x.Account_Ref = 1;
                                 return DBInsertSplitInfo(&x); }},
      {"DBInsertChkImg", [] { return DBInsertChkImg(const_cast<char*>("image.jpg"), 5, 1); }},
  };
  ASSERT_EQ(DBCommit(), 0);
  for (const auto& [error, code, words] :
       {std::tuple{ENOSPC, ERROR_DISK_FULL, "the disk is full"},
        std::tuple{EIO, ERROR_OPEN_FAILED, "a read or write failed"}}) {
    errno_for_case = error;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " under " + std::strerror(error));
      findb::SetFailWritesAfter(1, error);
      LONG rc = c.call();
      if (rc == 0) rc = DBCommit();
      findb::SetFailWritesAfter(0, 0);
      EXPECT_EQ(rc, LONG(code));
      EXPECT_STREQ(DosErrorWords(APIRET(rc)), words);
      char name[40] = "";
      GetDosError(rc, name);
      EXPECT_STRNE(name, "");
      ASSERT_EQ(DBCommit(), 0);
    }
  }
}

// A long unit of work (an import that never commits) keeps its changes in memory: a program
// killed at its end has written nothing of it (the log holds no record), and the next
// connect finds the committed register.
TEST_F(FaultsTest, ALongUnitWritesNothingBeforeItsCommit) {
  const USHORT a = AddAccount("Holder", "Checking");
  const int n = 2000;
  for (int i = 0; i < n; ++i) {
    char date[11];
    std::snprintf(date, sizeof date, "%02d-%02d-2021", 1 + i / 28 % 12, 1 + i % 28);
    AddEntry(a, date, 1);
  }
  DBDisconnect();  // committed, and the index written back
  const auto before = Files();
  EXPECT_EQ(before.count("CvLDB.redo"), 0u) << "a clean close leaves no log";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char err[256] = "";
    if (DBConnectFinance(const_cast<char*>(""), err) != 0) _exit(2);
    // Older entries newest first: each goes in front of every entry of the account.
    for (int i = n; i > 0; --i) {
      char date[11];
      std::snprintf(date, sizeof date, "%02d-%02d-2020", 1 + i / 28 % 12, 1 + i % 28);
      ACC_INFO e = MakeEntry(a, date, 2);
      char text[512];
      if (DBInsertAccountInfo(&e, 1, text) != 0) _exit(3);
      ACC_INFO x = e;
      x.Amount = 3;  // and an edit of each, which moves every later balance
      if (DBUpdateAccountInfo(&e, &x, const_cast<char*>("")) != 0) _exit(4);
    }
    _exit(0);  // killed before any commit
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  auto after = Files();
  const std::string log = after["CvLDB.redo"];
  // Past the log's header (256 bytes): zeros only.
  EXPECT_EQ(log.size() > 256 ? log.find_first_not_of('\0', 256) : std::string::npos,
            std::string::npos)
      << "the log holds a record";
  after.erase("CvLDB.redo");
  EXPECT_EQ(after, before);
  Connect();
  EXPECT_EQ(LoadRegister(a).size(), size_t(n));
  ExpectRegisterConsistent(a);
}

// A commit whose write-back fails undoes the whole unit and answers the cause; the store
// goes on from the last commit that held.
TEST_F(FaultsTest, AFailedCommitUndoesTheUnitAndSaysWhy) {
  const USHORT a = AddAccount("Holder", "Checking");
  AddEntry(a, "01-05-2021", 5, "Kept");
  ASSERT_EQ(DBCommit(), 0);
  CATEGORY c = MakeCategory(0, "Food");
  ASSERT_EQ(DBInsertCategory(&c), 0);
  ACC_INFO e = MakeEntry(a, "01-04-2021", 7, "Lost");
  char text[512];
  ASSERT_EQ(DBInsertAccountInfo(&e, 1, text), 0);
  findb::SetFailWritesAfter(1, ENOSPC);
  EXPECT_EQ(DBCommit(), LONG(ERROR_DISK_FULL));
  findb::SetFailWritesAfter(0, 0);
  for (int pass = 0; pass < 2; ++pass) {
    CATEGORY found = MakeCategory(0, "Food");
    EXPECT_EQ(DBSelectCategoryName(&found), 100);
    const auto reg = LoadRegister(a);
    ASSERT_EQ(reg.size(), 1u);
    EXPECT_STREQ(reg[0].Payee, "Kept");
    ExpectRegisterConsistent(a);
    Reconnect();
  }
  AddEntry(a, "01-06-2021", 1, "After");
  ASSERT_EQ(DBCommit(), 0);
  EXPECT_EQ(LoadRegister(a).size(), 2u);
}

}  // namespace
