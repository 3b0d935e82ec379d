// The batch import list run before the window system starts.
#include <gmock/gmock.h>

#include "batchimport.h"
#include "exchange_fixture.h"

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
  std::string out = Run("a.qif,H,A,1,1\nnot a line\n\n");
  EXPECT_EQ(out, "a.qif,H,A,1,1\r\nnot a line\r\n\r\n\r\n");
  ACCOUNT a, other;
  ASSERT_TRUE(FindAccount("H", "A", &a));
  auto rows = Register(a.Record_Number);
  ASSERT_EQ(rows.size(), 1u);  // the deposit is ignored
  EXPECT_EQ(rows[0].CrossAcc, 0);  // no cross posting
  EXPECT_FALSE(FindAccount("H", "Other", &other));
  ULONG accounts = 0;
  DBNumAccounts(&accounts);
  EXPECT_EQ(accounts, 1u);  // one-field lines create nothing
}

TEST_F(BatchTest, MissingFieldsAndExistingAccounts) {
  ACCOUNT existing = MakeAccount("H", "");
  WriteFile("b.qif", "!Type:Bank\r\nD1/5/2003\r\nT5\r\n^\r\n");
  std::string longName(50, 'n');
  Run("b.qif,H\r\nb.qif,H2," + longName + ",x,7junk\r\nmissing.qif,H3,C\r\n");
  EXPECT_EQ(Register(existing.Record_Number).size(), 1u);
  ACCOUNT cut;
  ASSERT_TRUE(FindAccount("H2", longName.substr(0, 40).c_str(), &cut));
  EXPECT_EQ(Register(cut.Record_Number).size(), 1u);  // ignore flag 7 is not 1
  ACCOUNT c;
  EXPECT_TRUE(FindAccount("H3", "C", &c));  // created even though its file is missing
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
