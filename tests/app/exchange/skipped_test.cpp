// Nothing of a statement file or a batch list is left out without a word: the
// sections, records, statements and list lines the readers do not store are named with their
// line and reason, the batch counts the file as failed (status 2), and the counts are 32-bit.
#include <gmock/gmock.h>

#include <cstring>
#include <string>
#include <type_traits>

#include "batchimport.h"
#include "csvfile.h"
#include "doserror.h"
#include "exchange_fixture.h"
#include "ofxreader.h"
#include "qifreader.h"
#include "receipts.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class SkippedTest : public ExchangeTest {
 protected:
  // Imports content as in.qif into holder:Checking; the messages (on standard error) into
  // report_.
  LONG ImportQif(const std::string& content, const char* holder = "Home") {
    WriteFile("in.qif", content);
    ACCOUNT a = AccountKey(holder, "Checking");
    ::testing::internal::CaptureStderr();
    const LONG rc = ImportQIF("in.qif", &a, &dep_, &wd_, &img_, NULLHANDLE, 0, 0, 0);
    report_ = ::testing::internal::GetCapturedStderr();
    return rc;
  }
  // Runs the batch list; its failures, standard error into report_.
  ULONG Batch(const std::string& list) {
    WriteFile("list.txt", list);
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    const ULONG failed = RunBatchImport("list.txt");
    ::testing::internal::GetCapturedStdout();
    report_ = ::testing::internal::GetCapturedStderr();
    return failed;
  }
  ULONG dep_ = 0, wd_ = 0, img_ = 0;
  std::string report_;
};

// Sections the reader does not read, and records outside every section: each named with its
// line; the records of the sections it reads are stored.
TEST_F(SkippedTest, QifSectionsAndRecordsNotReadAreNamed) {
  struct Case {
    const char* what;
    std::string file;
    LONG rc;
    size_t stored;                     // entries stored into the target account
    std::vector<std::string> named;    // texts the report holds
  } cases[] = {
      {"unknown type before the records",
       CrLf({"!Type:Bogus", "D1/5/2003", "T-1", "^", "D1/6/2003", "T-2", "^", "!Type:Bank",
             "D1/7/2003", "T-3", "^"}),
       0, 1,
       {"3 records of in.qif could not be stored",
        "line 1: the section header !Type:Bogus names no section this program reads",
        "lines 2-4: a record in the section !Type:Bogus of line 1 was skipped",
        "lines 5-7: a record in the section !Type:Bogus of line 1 was skipped"}},
      {"a NUL inside the type",
       std::string("!Type:Ba") + '\0' + "nk\r\n" +
           CrLf({"D1/5/2003", "T-1", "^", "!Type:Bank", "D1/7/2003", "T-3", "^"}),
       0, 1,
       {"line 1: the section header !Type:Ba\\x00nk names no section",
        "lines 2-4: a record in the section !Type:Ba\\x00nk of line 1 was skipped"}},
      {"only an unknown section: no QIF file, and still named",
       CrLf({"!Type:Prices", "\"ABC\",12.5,\"1/5/03\"", "^"}), -LONG(ERROR_OPEN_FAILED), 0,
       {"line 1: the section header !Type:Prices", "lines 2-3: a record in the section"}},
      {"a record cut off by the end of an unknown section",
       CrLf({"!Type:Bank", "D1/5/2003", "T-1", "^", "!Type:Invoice", "D1/6/2003", "T-2"}), 0, 1,
       {"line 5: the section header !Type:Invoice", "lines 6-7: a record in the section "
                                                    "!Type:Invoice of line 5 was skipped"}},
      {"a record cut off by the next header",
       CrLf({"!Type:Bogus", "D1/6/2003", "T-2", "!Type:Bank", "D1/5/2003", "T-1", "^"}), 0, 1,
       {"lines 2-3: a record in the section !Type:Bogus of line 1 was skipped"}},
      {"a record after an option header that opens no section",
       CrLf({"!Type:Bank", "D1/5/2003", "T-1", "^", "!Option:MDY", "D1/6/2003", "T-2", "^"}), 0,
       1,
       {"lines 6-8: a record after the header of line 5 (it opens no section) was skipped"}},
      {"a record before any header",
       CrLf({"D1/6/2003", "T-2", "^", "!Type:Bank", "D1/5/2003", "T-1", "^"}), 0, 1,
       {"lines 1-3: a record before any section header was skipped"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string holder = "H" + std::to_string(++n);
    const ACCOUNT target = InsertAccount(holder.c_str(), "Checking");
    EXPECT_EQ(ImportQif(c.file, holder.c_str()), c.rc);
    for (const std::string& text : c.named) EXPECT_THAT(report_, HasSubstr(text)) << report_;
    EXPECT_EQ(Register(target.Record_Number).size(), c.stored);
  }
}

// A file of the sections the reader reads says nothing; nor does a blank "^".
TEST_F(SkippedTest, AFileOfKnownSectionsIsNotReported) {
  InsertAccount("Home", "Checking");
  EXPECT_EQ(ImportQif(CrLf({"^", "!Type:Bank", "D1/5/2003", "T-1", "^", "!Type:Cat", "NFood",
                            "E", "^"})),
            0);
  EXPECT_EQ(report_, "");
}

// Through the batch: the file with a skipped section fails the batch (exit status 2) and its
// records are named; so is a list line without a comma, by its number, which imports nothing.
TEST_F(SkippedTest, BatchNamesSkippedRecordsAndLinesWithoutFields) {
  WriteFile("bogus.qif", CrLf({"!Type:Bogus", "D1/5/2003", "T-1", "^"}));
  WriteFile("one.qif", CrLf({"!Type:Bank", "D1/5/2003", "T-1", "^"}));
  struct Case {
    const char* what;
    std::string list;
    ULONG failed;
    std::vector<std::string> named;
    bool imported;  // Alice:Checking holds one.qif's entry
  } cases[] = {
      {"a skipped section", "bogus.qif,Bob,Checking,0,0\r\n", 1,
       {"line 1: the section header !Type:Bogus", "Batch import of bogus.qif failed"}, false},
      {"semicolons", "one.qif;Alice;Checking;0;0\r\n", 1,
       {"Batch list line 1 was skipped: \"one.qif;Alice;Checking;0;0\" holds no comma"}, false},
      {"a word on line 2", "one.qif,Alice,Checking,0,0\r\nnonsense\r\n\r\n", 1,
       {"Batch list line 2 was skipped: \"nonsense\""}, true},
      {"tabs, LF line ends", "\none.qif\tAlice\tChecking\t0\t0\n", 1,
       {"Batch list line 2 was skipped: \"one.qif?Alice?Checking?0?0\""}, false},
      {"empty and blank lines say nothing", "\r\n   \r\none.qif,Alice,Checking,0,0\r\n", 0, {},
       true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case imports into an account of its own holder ("Alice" becomes "Alice1" ...).
    const std::string alice = "Alice" + std::to_string(++n);
    std::string list = c.list;
    for (size_t at; (at = list.find("Alice\t")) != std::string::npos ||
                    (at = list.find("Alice,")) != std::string::npos ||
                    (at = list.find("Alice;")) != std::string::npos;)
      list.replace(at, 5, alice);
    EXPECT_EQ(Batch(list), c.failed);
    for (std::string text : c.named) {
      if (size_t at = text.find("Alice"); at != std::string::npos) text.replace(at, 5, alice);
      EXPECT_THAT(report_, HasSubstr(text)) << report_;
    }
    if (c.named.empty()) EXPECT_EQ(report_, "");
    ACCOUNT account;
    const bool found = FindAccount(alice.c_str(), "Checking", &account);
    EXPECT_EQ(found, c.imported);
    if (found) EXPECT_EQ(Register(account.Record_Number).size(), 1u);
  }
}

// The counters are 32-bit wherever a reader fills them (16-bit ones counted 99,000
// withdrawals as 33,464).
static_assert(std::is_same_v<decltype(&exchange::ImportQIF),
                             LONG (*)(PCSZ, ACCOUNT*, ULONG*, ULONG*, ULONG*,
                                      exchange::ImportSink&, SHORT, SHORT)>);
static_assert(std::is_same_v<decltype(&exchange::ImportCSV),
                             LONG (*)(PCSZ, ACCOUNT*, ULONG*, ULONG*, exchange::ImportSink&)>);
static_assert(std::is_same_v<decltype(&exchange::ImportSamsClubReceipts),
                             LONG (*)(PCSZ, ACCOUNT*, ULONG*, ULONG*, exchange::ImportSink&)>);
static_assert(sizeof(ULONG) >= 4);

// 99,000 register entries of one file are counted as 99,000: the deposits of a cash register
// with the ignore-deposits flag are counted as they are read and not stored, so the count is
// tried without storing 99,000 entries (the withdrawals take the same counting step; the
// dialogs' totals and results text are tried in ofxstatements_test.cpp).
TEST_F(SkippedTest, NinetyNineThousandEntriesAreCounted) {
  const ACCOUNT target = InsertAccount("Home", "Checking");
  std::string qif = "!Type:Cash\r\n";
  qif.reserve(99000 * 24);
  for (int i = 0; i < 99000; ++i) qif += "D1/5/2003\r\nT1\r\n^\r\n";
  WriteFile("in.qif", qif);
  ACCOUNT a = AccountKey("Home", "Checking");
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(ImportQIF("in.qif", &a, &dep_, &wd_, &img_, NULLHANDLE, 0, 0, 1), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(dep_, 99000u);
  EXPECT_EQ(wd_, 0u);
  EXPECT_EQ(Register(target.Record_Number).size(), 0u);  // ignored deposits are not stored
}

// OFX: more than 32,767 statements of a message set, or transactions of a list, are all read
// (nothing stored depends on a 16-bit count).
TEST(OfxCounts, MoreThan32767StatementsAndTransactionsAreRead) {
  const int kMany = 40000;
  std::string cards = "OFXHEADER:100\n<OFX><CREDITCARDMSGSRSV1>";
  cards.reserve(size_t(kMany) * 180);
  for (int i = 0; i < kMany; ++i)
    cards += "<CCSTMTTRNRS><CCSTMTRS><CCACCTFROM><ACCTID>4111</CCACCTFROM><BANKTRANLIST>"
             "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240105<TRNAMT>-1.00</STMTTRN>"
             "</BANKTRANLIST></CCSTMTRS></CCSTMTTRNRS>";
  cards += "</CREDITCARDMSGSRSV1></OFX>\n";
  OFX_FILE_STRUCT f;
  std::memset(&f, 0, sizeof f);
  ASSERT_EQ(ParseOFX(cards, &f), 0);
  EXPECT_EQ(f.OFX.sCCMsgSrSV1Count, kMany);
  long transactions = 0;
  for (LONG i = 0; i < f.OFX.sCCMsgSrSV1Count; ++i)
    for (const STMTTRN_STRUCT* t = f.OFX.CCMsgSrSV1[i].StmtTrnRS.StmTRS.BankTranList.StmtTrn; t;
         t = t->Next)
      ++transactions;
  EXPECT_EQ(transactions, kMany);
  FreeOFXStatement(&f);

  std::string list = "OFXHEADER:100\n<OFX><CREDITCARDMSGSRSV1><CCSTMTTRNRS><CCSTMTRS>"
                     "<CCACCTFROM><ACCTID>4111</CCACCTFROM><BANKTRANLIST>";
  for (int i = 0; i < kMany; ++i)
    list += "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240105<TRNAMT>-1.00</STMTTRN>";
  list += "</BANKTRANLIST></CCSTMTRS></CCSTMTTRNRS></CREDITCARDMSGSRSV1></OFX>\n";
  std::memset(&f, 0, sizeof f);
  ASSERT_EQ(ParseOFX(list, &f), 0);
  ASSERT_EQ(f.OFX.sCCMsgSrSV1Count, 1);
  transactions = 0;
  for (const STMTTRN_STRUCT* t = f.OFX.CCMsgSrSV1[0].StmtTrnRS.StmTRS.BankTranList.StmtTrn; t;
       t = t->Next)
    ++transactions;
  EXPECT_EQ(transactions, kMany);
  FreeOFXStatement(&f);
}

// OFX: every statement of a bank message set is read, the first where it always was and the
// others after it, in file order.
TEST(OfxCounts, EveryBankStatementIsRead) {
  const std::string text =
      "OFXHEADER:100\n<OFX><BANKMSGSRSV1>"
      "<STMTTRNRS><TRNUID>1<STMTRS><BANKACCTFROM><ACCTID>9100</BANKACCTFROM><BANKTRANLIST>"
      "<STMTTRN><TRNAMT>-1.00<NAME>first</STMTTRN></BANKTRANLIST></STMTRS></STMTTRNRS>"
      "<STMTTRNRS><TRNUID>2<STMTRS><BANKACCTFROM><ACCTID>9200</BANKACCTFROM><BANKTRANLIST>"
      "<STMTTRN><TRNAMT>-2.00<NAME>second</STMTTRN><STMTTRN><TRNAMT>-3.00<NAME>third</STMTTRN>"
      "</BANKTRANLIST></STMTRS></STMTTRNRS>"
      "<STMTTRNRS><TRNUID>3<STMTRS><BANKACCTFROM><ACCTID>9100</BANKACCTFROM></STMTRS>"
      "</STMTTRNRS></BANKMSGSRSV1></OFX>\n";
  OFX_FILE_STRUCT f;
  std::memset(&f, 0, sizeof f);
  ASSERT_EQ(ParseOFX(text, &f), 0);
  EXPECT_STREQ(f.OFX.BankMsgSrSV1.StmtTrnRS.TRNUID, "1");
  EXPECT_STREQ(f.OFX.BankMsgSrSV1.StmtTrnRS.StmTRS.BankTranList.StmtTrn->NAME, "first");
  ASSERT_EQ(f.OFX.lBankMoreCount, 2);
  EXPECT_STREQ(f.OFX.BankMore[0].StmtTrnRS.TRNUID, "2");
  EXPECT_STREQ(f.OFX.BankMore[0].StmtTrnRS.StmTRS.BankAcctFrom.AcctID, "9200");
  const STMTTRN_STRUCT* t = f.OFX.BankMore[0].StmtTrnRS.StmTRS.BankTranList.StmtTrn;
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t->NAME, "second");
  ASSERT_NE(t->Next, nullptr);
  EXPECT_STREQ(t->Next->NAME, "third");
  EXPECT_STREQ(f.OFX.BankMore[1].StmtTrnRS.TRNUID, "3");
  FreeOFXStatement(&f);
  EXPECT_EQ(f.OFX.BankMore, nullptr);
  EXPECT_EQ(f.OFX.lBankMoreCount, 0);
}

}  // namespace
