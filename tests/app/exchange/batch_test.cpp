// The batch import list run before the window system starts.
#include <gmock/gmock.h>

#include <signal.h>

#include "batchimport.h"
#include "exchange_fixture.h"
#include "pmsignals.h"
#include "pmtest.h"

namespace {

class BatchTest : public ExchangeTest {
 protected:
  std::string Run(const std::string& list) {
    WriteFile("list.txt", list);
    ::testing::internal::CaptureStdout();
    RunBatchImport("list.txt");
    return ::testing::internal::GetCapturedStdout();
  }
};

const char* kTransferQif =
    "!Type:Cash\r\nD1/5/2003\r\nT-50\r\nL[H:Other]\r\n^\r\nD1/6/2003\r\nT75\r\n^\r\n";

TEST_F(BatchTest, CrLfListCreatesAccountsWithHolderAndNameOnly) {
  WriteFile("a.qif", kTransferQif);
  std::string out = Run("a.qif,H,A,0,0\r\n");
  EXPECT_EQ(out, "a.qif,H,A,0,0\r\n\r\n");
  ACCOUNT a;
  ASSERT_TRUE(FindAccount("H", "A", &a));
  EXPECT_STREQ(a.Comments, "");
  EXPECT_STREQ(a.Account_Number, "");
  EXPECT_STREQ(a.Active_From, "");
  EXPECT_EQ(a.Account_Type, 4);  // set by the Cash register of the file
  auto rows = Register(a.Record_Number);
  ASSERT_EQ(rows.size(), 2u);
  ACCOUNT other;
  ASSERT_TRUE(FindAccount("H", "Other", &other));
  EXPECT_EQ(Register(other.Record_Number).size(), 1u);  // the mirror
}

TEST_F(BatchTest, FlagsReachTheQifReader) {
  WriteFile("a.qif", kTransferQif);
  ::testing::internal::CaptureStderr();
  std::string out = Run("a.qif,H,A,1,1\nnot a line\n\n");
  EXPECT_EQ(out, "a.qif,H,A,1,1\r\nnot a line\r\n\r\n\r\n");
  // The line without a comma is named with its number; the empty ones say nothing.
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, ::testing::HasSubstr("Batch list line 2 was skipped: \"not a line\" holds "
                                        "no comma"));
  EXPECT_THAT(err, ::testing::Not(::testing::HasSubstr("line 3")));
  ACCOUNT a, other;
  ASSERT_TRUE(FindAccount("H", "A", &a));
  auto rows = Register(a.Record_Number);
  ASSERT_EQ(rows.size(), 1u);  // the deposit is ignored
  EXPECT_EQ(rows[0].CrossAcc, 0);  // no cross posting
  EXPECT_FALSE(FindAccount("H", "Other", &other));
  ULONG accounts = 0;
  DBNumAccounts(&accounts);
  EXPECT_EQ(accounts, 1u);  // lines without a comma create nothing
}

TEST_F(BatchTest, MissingFieldsAndExistingAccounts) {
  ACCOUNT existing = InsertAccount("H", "");
  WriteFile("b.qif", "!Type:Bank\r\nD1/5/2003\r\nT5\r\n^\r\n");
  std::string longName(50, 'n');
  ::testing::internal::CaptureStderr();
  Run("b.qif,H\r\nb.qif,H2," + longName + ",x,7junk\r\nmissing.qif,H3,C\r\n");
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(Register(existing.Record_Number).size(), 1u);
  ACCOUNT cut;
  ASSERT_TRUE(FindAccount("H2", longName.substr(0, 40).c_str(), &cut));
  EXPECT_EQ(Register(cut.Record_Number).size(), 1u);  // ignore flag 7 is not 1
  ACCOUNT c;
  EXPECT_TRUE(FindAccount("H3", "C", &c));  // created even though its file is missing
}

// A line without a holder, or naming an account of a holder alone that the store does not
// keep, makes no account: it is named on standard error and the batch fails.
TEST_F(BatchTest, ALineWithoutHolderOrNameMakesNoAccount) {
  WriteFile("b.qif", "!Type:Bank\r\nD1/5/2003\r\nT5\r\n^\r\n");
  ::testing::internal::CaptureStderr();
  WriteFile("list.txt", ",,0,0\r\nb.qif, ,Name\r\nb.qif,Holder,,0,0\r\n");
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(RunBatchImport("list.txt"), 3u);
  ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, ::testing::HasSubstr("Batch import of a line without a file name failed: "
                                        "the line names no account holder"));
  EXPECT_THAT(err, ::testing::HasSubstr("Batch import of b.qif failed: the line names no "
                                        "account name"));
  ULONG accounts = 7;
  DBNumAccounts(&accounts);
  EXPECT_EQ(accounts, 0u);
  EXPECT_EQ(g_rec.accountInserts, 0);
}

// An entry the store refuses is named with its line; the file counts as imported in part.
TEST_F(BatchTest, AnEntryTheStoreRefusesIsNamedAndTheBatchFails) {
  WriteFile("b.qif", "!Type:Bank\r\nD1/5/2003\r\nT5\r\n^\r\nD1/6/2003\r\nT6\r\n^\r\n");
  g_rec.failEntryInsertAt = 1;
  g_rec.failEntryText = "The database holds the most entries it can number.";
  ::testing::internal::CaptureStderr();
  WriteFile("list.txt", "b.qif,H,A,0,0\r\n");
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(RunBatchImport("list.txt"), 1u);
  ::testing::internal::GetCapturedStdout();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, ::testing::HasSubstr("line 4: The database holds the most entries"));
  EXPECT_THAT(err, ::testing::HasSubstr("Batch import of b.qif failed: imported only in part"));
  ACCOUNT a;
  ASSERT_TRUE(FindAccount("H", "A", &a));
  EXPECT_EQ(Register(a.Record_Number).size(), 1u);
}

// SIGTERM or SIGHUP during a file of the list: the import stops at the next entry, what was
// committed stays, the file is named as imported in part and the rest of the list is left.
TEST_F(BatchTest, ASignalDuringAFileStopsAtTheNextEntry) {
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    std::string qif = "!Type:Bank\r\n";
    for (int day = 1; day <= 28; ++day)
      qif += "D2/" + std::to_string(day) + "/2003\r\nT-1\r\n^\r\n";
    WriteFile("long.qif", qif);
    WriteFile("next.qif", "!Type:Bank\r\nD1/5/2003\r\nT5\r\n^\r\n");
    const std::string holder = "H" + std::to_string(signal);
    WriteFile("list.txt", "long.qif," + holder + ",A,0,0\r\nnext.qif," + holder + ",B,0,0\r\n");
    platform::pm::EndOnTerminationSignals();
    g_rec.entryInserts = 0;
    g_rec.beforeEntryInsert = [signal](int n) {
      if (n == 10) ::raise(signal);
    };
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    const ULONG failed = RunBatchImport("list.txt");
    ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    g_rec.beforeEntryInsert = nullptr;
    platform::pm::test::ClearEndRequest();
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGHUP, SIG_DFL);
    EXPECT_EQ(failed, 2u);
    EXPECT_THAT(err, ::testing::HasSubstr("Batch import of long.qif failed: imported in part"));
    EXPECT_THAT(err, ::testing::HasSubstr("the rest of the list is left"));
    ACCOUNT a, b;
    ASSERT_TRUE(FindAccount(holder.c_str(), "A", &a));
    EXPECT_EQ(Register(a.Record_Number).size(), 10u) << "the entries stored before it stay";
    EXPECT_FALSE(FindAccount(holder.c_str(), "B", &b));
  }
}

TEST_F(BatchTest, AMissingOrEmptyListDoesNothing) {
  ::testing::internal::CaptureStdout();
  RunBatchImport("nope.txt");
  RunBatchImport(nullptr);
  WriteFile("empty.txt", "");
  RunBatchImport("empty.txt");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

}  // namespace
