// The readers report through the sink they are handed: the progress, the status line and
// the messages reach it, and nothing goes to a box of the window system.
#include <gmock/gmock.h>

#include "batchimport.h"
#include "csvfile.h"
#include "exchange_fixture.h"
#include "importsink.h"
#include "qifreader.h"
#include "receipts.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Turns the calls into text that a test can compare as one sequence. The prefix tells the channels
// apart: "status: ", "ask " and "tell " mark their own calls, a Note starts with its bare title,
// and kError puts " (error)" before the colon.
struct RecordingSink : exchange::ImportSink {
  // The running count handed over at each call, not an increment: two stored records give 1, 2.
  std::vector<ULONG> progress;
  std::vector<std::string> lines;  // status lines and messages, in their order
  void Progress(ULONG records) override { progress.push_back(records); }
  void Status(const std::string& text) override { lines.push_back("status: " + text); }
  void Note(const std::string& text, const std::string& title,
            exchange::NoteKind kind) override {
    lines.push_back(title + (kind == exchange::NoteKind::kError ? " (error): " : ": ") + text);
  }
  // Answers yes, so a reader that asks carries on; the question stays in lines, where an exact
  // comparison would show it.
  bool Ask(const std::string& text, const std::string& title) override {
    lines.push_back("ask " + title + ": " + text);
    return true;
  }
  void Tell(const std::string& text, const std::string& title,
            exchange::NoteKind kind) override {
    lines.push_back("tell " + title + (kind == exchange::NoteKind::kError ? " (error): " : ": ") +
                    text);
  }
};

// SetUp starts the capture of standard error and ExpectNoBox ends it, so each test calls
// ExpectNoBox once, after its last reader has run.
class SinkTest : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    target_ = InsertAccount("Home", "Checking");
    ::testing::internal::CaptureStderr();  // where boxes go while no window system runs
  }
  // What reached standard error (the boxes) must be nothing.
  void ExpectNoBox() { EXPECT_EQ(::testing::internal::GetCapturedStderr(), ""); }
  ACCOUNT target_;
  RecordingSink sink_;
  ULONG dep_ = 0, wd_ = 0, img_ = 0;
};

TEST_F(SinkTest, QifAndCsvReadersCountAndReportThroughTheSink) {
  WriteFile("in.qif", CrLf({"!Type:Bank", "D1/5/2003", "T10", "^", "D1/6/2003", "T1x", "^",
                            "D1/7/2003", "T-3", "^"}));
  ACCOUNT a = AccountKey("Home", "Checking");
  EXPECT_EQ(exchange::ImportQIF("in.qif", &a, &dep_, &wd_, &img_, sink_, 0, 0), 0);
  EXPECT_THAT(sink_.progress, ElementsAre(1u, 2u));
  EXPECT_THAT(sink_.lines, ElementsAre("Import Error: 1 record of in.qif could not be stored "
                                       "and was skipped:\r\nline 6: not an amount: 1x"));

  // A sink of its own keeps the QIF messages out of the exact comparisons below.
  RecordingSink csv;
  WriteFile("in.csv", CrLf({"1/5/2003,Shop,,1", "1/6/2003,Bad,,x"}));
  EXPECT_EQ(exchange::ImportCSV("in.csv", &a, &dep_, &wd_, csv), 0);
  EXPECT_THAT(csv.progress, ElementsAre(1u));
  EXPECT_THAT(csv.lines, ElementsAre("Import Error: 1 record of in.csv could not be stored and "
                                     "was skipped:\r\nline 2: not an amount: x"));
  ExpectNoBox();
}

TEST_F(SinkTest, ReceiptsOfAnotherMemberGiveAStatusLine) {
  WriteFile("inclub-purchases-999-2024-03.csv",
            "\xEF\xBB\xBF\"Transaction number\",\"Purchase date\",\"Activity date\","
            "\"Club Number\",\"Club Name\",\"Item number\",\"Name\",\"Quantity\","
            "\"Price(includes savings)\",\"Tax flag\",\"Tax rate\","
            "\"Sales tax(per entire order)\",\"SubTotal(per entire order)\","
            "\"Total(per entire order)\"\r\n");
  ACCOUNT a = AccountKey("Home", "Checking");
  ASSERT_EQ(DBSelectAccountRecNum(&a), 0);
  // The file holds the heading alone, so the member number in its name decides the result: 2 when
  // no account has that number. The mismatch comes as a status line, not as a message.
  EXPECT_EQ(exchange::ImportSamsClubReceipts("inclub-purchases-999-2024-03.csv", &a, &dep_, &wd_,
                                             sink_),
            2);
  EXPECT_THAT(sink_.lines, ElementsAre("status: Sams Club Member #999 does not match account"));
  EXPECT_THAT(sink_.progress, ::testing::IsEmpty());
  ExpectNoBox();
}

TEST_F(SinkTest, BatchFailuresAreErrorsAndAReadersMessageMakesAPartialImport) {
  WriteFile("part.qif", CrLf({"!Type:Bank", "D1/5/2003", "T1x", "^"}));
  WriteFile("list.txt", "part.qif,Home,Checking\r\nmissing.qif,Home,Checking\r\n");
  // Both list lines count as failed: part.qif because its reader reported a skipped record,
  // missing.qif because there is no such file.
  EXPECT_EQ(exchange::RunBatchImport("list.txt", sink_), 2u);
  // Three lines for two failures: the reader's own message comes first, since the batch error
  // after it refers to "the message above".
  ASSERT_EQ(sink_.lines.size(), 3u);
  EXPECT_THAT(sink_.lines[0], HasSubstr("Import Error: 1 record of part.qif"));
  EXPECT_EQ(sink_.lines[1],
            "Import Error (error): Batch import of part.qif failed: imported only in part; see "
            "the message above");
  EXPECT_THAT(sink_.lines[2],
              HasSubstr("Import Error (error): Batch import of missing.qif failed: "));
  ExpectNoBox();
}

}  // namespace
