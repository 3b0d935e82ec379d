// An import the store stops says how many of the file's entries are stored and which, on
// standard error (the batch) as in a box: the reader stores a part of the file oldest first,
// so what is kept is the oldest entries of the file, not the lines up to one.
#include <gmock/gmock.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <regex>
#include <string>

#include "batchimport.h"
#include "datedentries.h"
#include "batch_fixture.h"
#include "exchange_fixture.h"
#include "qifreader.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class StoppedImport : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    target_ = InsertAccount("Home", "Checking");
    g_rec.commits = 0;  // the target account's own commit is behind us
  }
  // Imports content into Home/Checking; standard error into *err.
  LONG Import(const std::string& content, std::string* err) {
    WriteFile("in.qif", content);
    ACCOUNT a = AccountKey("Home", "Checking");
    ULONG d = 0, w = 0, i = 0;
    ::testing::internal::CaptureStderr();
    const LONG rc = ImportQIF("in.qif", &a, &d, &w, &i, NULLHANDLE, 0, 0, 0);
    *err = ::testing::internal::GetCapturedStderr();
    return rc;
  }
  ACCOUNT target_;
};

TEST_F(StoppedImport, TheOldestEntriesAreNamedByTheDateOfTheLastOneStored) {
  // Newest first, as bank files list them: the oldest are stored first.
  g_rec.failCommitAt = 3;  // 1/1 and 1/2 are kept; the store fails at 1/3
  std::string err;
  EXPECT_EQ(Import(CrLf({"!Type:Bank", "D1/6/2003", "T-6", "^", "D1/5/2003", "T-5", "^",
                         "D1/4/2003", "T-4", "^", "D1/3/2003", "T-3", "^", "D1/2/2003", "T-2",
                         "^", "D1/1/2003", "T-1", "^"}),
                   &err),
            QIF_COMMIT_FAILED);
  // The recorder's failed commit leaves the entry of 1/3 in the store's open unit: the store
  // still holds it, and the words count it.
  const auto rows = Register(target_.Record_Number);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_STREQ(rows.back().Acc_Date, "01-03-2003");
  EXPECT_THAT(err, HasSubstr("3 of 6 entries are stored: those dated up to 01-03-2003."));
  EXPECT_THAT(err, HasSubstr("(the database undid the changes after an error (store code -911))"));
  EXPECT_THAT(err, Not(HasSubstr("line")));
  EXPECT_EQ(exchange::LastQifStoppedWords(),
            "3 of 6 entries are stored: those dated up to 01-03-2003");
}

TEST_F(StoppedImport, ADayStoredInPartIsNamedSo) {
  g_rec.failCommitAt = 2;  // 1/1, then the first of 1/2
  std::string err;
  EXPECT_EQ(Import(CrLf({"!Type:Bank", "D1/2/2003", "T-2", "PA", "^", "D1/2/2003", "T-3", "PB",
                         "^", "D1/2/2003", "T-4", "PC", "^", "D1/1/2003", "T-1", "^"}),
                   &err),
            QIF_COMMIT_FAILED);
  ASSERT_EQ(Register(target_.Record_Number).size(), 2u);
  EXPECT_THAT(err, HasSubstr("2 of 4 entries are stored: those dated before 01-02-2003 and 1 "
                             "of the 3 dated 01-02-2003."));
}

TEST_F(StoppedImport, EntriesOfEarlierSectionsAreNamedByLine) {
  g_rec.failCommitAt = 3;  // both of the first section, then 1/1 of the second
  std::string err;
  EXPECT_EQ(Import(CrLf({"!Type:Bank", "D1/6/2003", "T-6", "^", "D1/5/2003", "T-5", "^",
                         "!Type:Bank", "D1/2/2003", "T-2", "^", "D1/1/2003", "T-1", "^",
                         "!Type:Bank", "D1/9/2003", "T-9", "^"}),
                   &err),
            QIF_COMMIT_FAILED);
  ASSERT_EQ(Register(target_.Record_Number).size(), 3u);
  // The entries after the stop are counted, not stored: 5 in the file.
  EXPECT_THAT(err, HasSubstr("3 of 5 entries are stored: those before line 11, and of those "
                             "after it those dated up to 01-01-2003."));
}

TEST_F(StoppedImport, OneEntryStoredIsSaidSo) {
  g_rec.failCommitAt = 1;
  std::string err;
  // The failed commit's entry stays in the recorder's open unit; it is the only one stored.
  EXPECT_EQ(Import(CrLf({"!Type:Bank", "D1/2/2003", "T-2", "^", "D1/1/2003", "T-1", "^"}), &err),
            QIF_COMMIT_FAILED);
  EXPECT_THAT(err, HasSubstr("1 of 2 entries is stored: those dated up to 01-01-2003."));
}

using StoppedBatch = BatchListTest;

TEST_F(StoppedBatch, TheBatchNamesTheStoredEntriesWhenTheStoreStopsBeforeTheEnd) {
  WriteFile("a.qif", CrLf({"!Type:Bank", "D3/15/1996", "T-4", "^", "D3/14/1996", "T-3", "^",
                           "D3/13/1996", "T-2", "^"}));
  ACCOUNT a = InsertAccount("H", "A");
  (void)a;
  g_rec.commits = 0;
  g_rec.failCommitAt = 2;  // 3/13, then 3/14 (kept in the recorder's open unit)
  ULONG failures = 0;
  const std::string err = Run("a.qif,H,A,0,0\r\n", &failures);
  EXPECT_GE(failures, 1u);
  EXPECT_THAT(err, HasSubstr("Batch import of a.qif failed: imported in part: the store stopped "
                             "taking entries; 2 of 3 entries are stored: those dated up to "
                             "03-14-1996"));
}

// The file-size limit (ulimit -f) reached by the flat-file store during a batch: the words
// name it as such, never a server, and the count and date they give are what the store
// holds when it is opened again.
TEST_F(StoppedBatch, AFileSizeLimitIsNamedAndTheCountIsWhatTheStoreHolds) {
  std::string qif = "!Type:Bank\r\n";
  int n = 0;
  for (int y = 2010; y >= 1990 && n < 3000; --y)
    for (int m = 12; m >= 1 && n < 3000; --m)
      for (int d = 28; d >= 1 && n < 3000; d -= 2, ++n)
        qif += "D" + std::to_string(m) + "/" + std::to_string(d) + "/" + std::to_string(y) +
               "\r\nT-1\r\nPPayee " + std::to_string(n) + "\r\n^\r\n";
  WriteFile("big.qif", qif);
  WriteFile("list.txt", "big.qif,H,A,0,0\r\n");

  struct rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = old;
  limit.rlim_cur = 192 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const ULONG failures = RunBatchImport("list.txt");
  const std::string err = ::testing::internal::GetCapturedStderr();
  ::testing::internal::GetCapturedStdout();
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);

  EXPECT_GE(failures, 1u);
  EXPECT_THAT(err, HasSubstr("the file has reached the largest size allowed (store code 223)"));
  EXPECT_THAT(err, Not(HasSubstr("server")));
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      err, m,
      std::regex(R"(([0-9,]+) of 3,000 entries are stored: those dated (up to|before) ([0-9-]+))")))
      << err;
  std::string count = m[1];
  count.erase(std::remove(count.begin(), count.end(), ','), count.end());
  const std::string date = m[3];

  // What the store holds once it is opened again (its log replayed).
  DBDisconnect();
  char szErr[256] = "";
  ASSERT_EQ(DBConnectFinance(const_cast<char*>(""), szErr), 0) << szErr;
  ACCOUNT a;
  ASSERT_TRUE(FindAccount("H", "A", &a));
  const auto rows = Register(a.Record_Number);
  EXPECT_EQ(rows.size(), size_t(std::stoul(count))) << err;
  ASSERT_FALSE(rows.empty());
  ULONG last = 0;
  for (const ACC_INFO& r : rows) last = std::max(last, exchange::SortableDay(r.Acc_Date));
  if (std::string(m[2]) == "up to") {
    EXPECT_EQ(last, exchange::SortableDay(date)) << err;
  } else {
    EXPECT_EQ(last, exchange::SortableDay(date)) << err;  // some of that day are stored
  }
}

}  // namespace
