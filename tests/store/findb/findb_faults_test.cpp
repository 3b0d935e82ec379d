// The flat-file store under faults: a second program on the same FLATDB, a journal no call
// wrote, and connection failures that name their cause.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "dosclock.h"
#include "doserror.h"
#include "findb_fixture.h"
#include "flatfiles.h"

namespace {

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

// A journal larger than any call can write was not written by this store: the store stays
// closed and says so, instead of trying to hold it in memory.
TEST_F(FaultsTest, AnAbsurdJournalIsReportedAsDamaged) {
  AddAccount("Holder", "Checking");
  DBDisconnect();
  ASSERT_EQ(::truncate("FLATDB/CvLDB.jnl", off_t(1) << 40), 0);  // 1 TiB, sparse
  char err[256] = "";
  const LONG rc = DBConnectFinance(const_cast<char*>(""), err);
  EXPECT_NE(rc, 0);
  EXPECT_NE(rc, 100);
  EXPECT_NE(std::string(err).find("journal FLATDB/CvLDB.jnl is damaged"), std::string::npos)
      << err;
  EXPECT_EQ(isDBConnected(), 0);
  // Moved away, the database opens as it is.
  ASSERT_EQ(::unlink("FLATDB/CvLDB.jnl"), 0);
  Connect();
  EXPECT_EQ(isDBConnected(), 1);
}

// A folder the program may not write names its cause.
TEST_F(FaultsTest, AnUnwritableFolderNamesItsCause) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  DBDisconnect();
  std::filesystem::remove_all("FLATDB");
  ASSERT_EQ(::chmod(".", 0500), 0);
  char err[256] = "";
  EXPECT_NE(DBConnectFinance(const_cast<char*>(""), err), 0);
  ::chmod(".", 0700);
  EXPECT_NE(std::string(err).find(std::strerror(EACCES)), std::string::npos) << err;
}

// A full disk, or a disk that fails, at any write of an insert: the call fails with the
// cause in its error text, and once the store is open again every file is as it was before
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
      const LONG rc = DBInsertAccountInfo(&early, 1, text);
      findb::SetFailWritesAfter(0, 0);
      if (rc == 0) {
        finished = true;  // k lies beyond the writes of the call
        DBDisconnect();
        continue;
      }
      EXPECT_NE(rc, 100);
      EXPECT_NE(std::string(text).find(words), std::string::npos) << text;
      Reconnect();  // a call the failure kept from undoing itself is undone here
      DBDisconnect();
      EXPECT_EQ(Files(), before);
    }
    EXPECT_TRUE(finished) << "the insert never got through";
  }
  Connect();
}

}  // namespace
