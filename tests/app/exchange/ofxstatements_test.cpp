// The statements of an OFX or QFX file posted from the preview: every bank statement of the
// first one's account is posted, every statement left out is named in the file's report, and
// the counts the preview and the import dialogs show are 32-bit.
#include <gmock/gmock.h>

#include <cstring>
#include <string>
#include <type_traits>

#include "exchange_fixture.h"
#include "notesink.h"
#include "importfiles.h"
#include "importsink.h"
#include "ofxpost.h"
#include "ofxreader.h"
#include "ofxstatement.h"

namespace {

using namespace finance;
using ::testing::ElementsAre;
using ::testing::HasSubstr;


// One bank statement response of account id with the transactions' amounts.
std::string Bank(const char* id, std::initializer_list<const char*> amounts) {
  // The SGML form: ACCTID, NAME and the other values have no end tag, so each ends at the next
  // tag. All transactions are dated 01/05, inside the list's January range.
  std::string s = std::string("<STMTTRNRS><STMTRS><BANKACCTFROM><ACCTID>") + id +
                  "</BANKACCTFROM><BANKTRANLIST><DTSTART>20240101<DTEND>20240131";
  for (const char* a : amounts)
    s += std::string("<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240105<TRNAMT>") + a + "<NAME>n" + a +
         "</STMTTRN>";
  return s + "</BANKTRANLIST></STMTRS></STMTTRNRS>";
}

// Differs from Bank in the response, statement and account tags; the list inside has the same form
// but no NAME.
std::string Card(const char* id, std::initializer_list<const char*> amounts) {
  std::string s = std::string("<CCSTMTTRNRS><CCSTMTRS><CCACCTFROM><ACCTID>") + id +
                  "</CCACCTFROM><BANKTRANLIST><DTSTART>20240101<DTEND>20240131";
  for (const char* a : amounts)
    s += std::string("<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20240105<TRNAMT>") + a + "</STMTTRN>";
  return s + "</BANKTRANLIST></CCSTMTRS></CCSTMTTRNRS>";
}

using OfxStatementsTest = ExchangeTest;

// Each case takes one file through parse, collect, default dates, range and post, then checks both
// sides: the amounts that reached the register and the report lines for the statements that did
// not.
TEST_F(OfxStatementsTest, EveryStatementIsPostedOrNamed) {
  const std::string twoAccounts = "OFXHEADER:100\n<OFX><BANKMSGSRSV1>" +
                                  Bank("9100", {"-1.00"}) + Bank("9200", {"-2.00", "-3.00"}) +
                                  "</BANKMSGSRSV1></OFX>\n";
  const std::string oneAccount = "OFXHEADER:100\n<OFX><BANKMSGSRSV1>" + Bank("9100", {"-1.00"}) +
                                 Bank("9100", {"-2.00", "4.00"}) + "</BANKMSGSRSV1></OFX>\n";
  // The card statement comes first here, yet the flag alone decides which kind is posted: -1.00
  // from the bank when read as OFX, -5.00 from the card when read as QFX.
  const std::string cardAndBank = "OFXHEADER:100\n<OFX><CREDITCARDMSGSRSV1>" +
                                  Card("4111", {"-5.00"}) + "</CREDITCARDMSGSRSV1><BANKMSGSRSV1>" +
                                  Bank("9100", {"-1.00"}) + "</BANKMSGSRSV1></OFX>\n";
  // An empty second statement leaves nothing out (the real multiple_accounts files).
  const std::string emptySecond = "OFXHEADER:100\n<OFX><BANKMSGSRSV1>" +
                                  Bank("9100", {"-1.00"}) + Bank("9200", {}) +
                                  "</BANKMSGSRSV1></OFX>\n";
  struct Case {
    const char* what;
    const std::string* file;
    BOOL bQFX;
    std::vector<double> posted;     // amounts stored, in row order
    // Statements are numbered within their kind: the bank statement after the card in cardAndBank
    // is still "bank statement 1".
    std::vector<std::string> named;  // the beginnings of the report's lines, in order
  } cases[] = {
      {"two accounts", &twoAccounts, FALSE, {-1.0},
       {"the bank statement 2 (account 9200, 2 transactions) was not posted: it is for another "
        "account than the first statement (9100)"}},
      {"two statements of one account", &oneAccount, FALSE, {-1.0, -2.0, 4.0}, {}},
      {"card and bank read as OFX", &cardAndBank, FALSE, {-1.0},
       {"the credit-card statement 1 (account 4111, 1 transaction) was not posted: an OFX "
        "import posts the bank statements"}},
      {"card and bank read as QFX", &cardAndBank, TRUE, {-5.0},
       {"the bank statement 1 (account 9100, 1 transaction) was not posted: a QFX import of a "
        "file with credit-card statements posts those"}},
      {"an empty second statement", &emptySecond, FALSE, {-1.0}, {}},
  };
  // Gives each case an account of its own, A1 to A5, so the register read back holds only that
  // case's entries.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "A" + std::to_string(++n);
    ACCOUNT account = InsertAccount("Ofx", name.c_str());
    ASSERT_TRUE(FindAccount("Ofx", name.c_str(), &account));
    OfxStatement s;
    std::memset(&s, 0, sizeof s);
    ASSERT_EQ(ParseOFX(*c.file, &s.OFX_File), 0);
    ASSERT_TRUE(CollectOfxRows(&s, c.bQFX));
    // Counts transaction rows, not statements: the two statements of oneAccount give 1 + 2 = 3.
    EXPECT_EQ(s.usStmtCount, c.posted.size());
    std::strcpy(s.szFileName, "st.ofx");
    // Takes the same bQFX as the collecting step, so that rows and dates come from the same kind
    // of statement.
    SetDefaultOfxDates(&s, c.bQFX);
    LONG begin = 0, end = 0;
    OfxRange(&s, &begin, &end);
    NoteSink sink;
    const OfxPostResult r = PostOfxStatement(s, account, begin, end, sink);
    // The parsed tree is released before the result is checked, so the report's lines must not
    // point into it.
    ReleaseOfxStatement(&s);
    EXPECT_EQ(r.lCommit, 0);
    ASSERT_EQ(r.refused.size(), c.named.size());
    for (size_t i = 0; i < c.named.size(); ++i)
      EXPECT_THAT(r.refused[i], ::testing::StartsWith(c.named[i]));
    auto rows = Register(account.Record_Number);
    ASSERT_EQ(rows.size(), c.posted.size());
    // Exact comparison works because the amounts are whole numbers, which a double holds without
    // rounding.
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(double(rows[i].Amount), c.posted[i]);
  }
}

// A QFX file of 40,000 credit-card statements: all 40,000 rows are shown and posted.
TEST_F(OfxStatementsTest, FortyThousandCardStatementsAreAllRows) {
  std::string text = "OFXHEADER:100\n<OFX><CREDITCARDMSGSRSV1>";
  // One transaction per statement makes the row count equal the statement count. 40,000 is past
  // 32,767, so a signed 16-bit count or index would go negative.
  for (int i = 0; i < 40000; ++i) text += Card("4111", {"-1.00"});
  text += "</CREDITCARDMSGSRSV1></OFX>\n";
  OfxStatement s;
  std::memset(&s, 0, sizeof s);
  ASSERT_EQ(ParseOFX(text, &s.OFX_File), 0);
  ASSERT_TRUE(CollectOfxRows(&s, TRUE));
  EXPECT_EQ(s.usStmtCount, 40000u);
  // All the statements are cards of one account read as QFX, so none has a reason to be reported.
  EXPECT_TRUE(OfxStatementsLeftOut(&s).empty());
  ReleaseOfxStatement(&s);
}

// The import dialogs' totals are 32-bit and shown whole.
static_assert(std::is_same_v<decltype(IMPORT_TOTALS::usTotWithdrawals), ULONG>);
static_assert(std::is_same_v<decltype(IMPORT_TOTALS::usTotDeposits), ULONG>);
static_assert(std::is_same_v<decltype(IMPORT_TOTALS::usTotChkImgs), ULONG>);
static_assert(std::is_same_v<decltype(IMPORT_TOTALS::usImportedFiles), ULONG>);

// Each of the three large totals is above 65,535, so a 16-bit step anywhere would show: 99000
// would come out as 33464, 70000 as 4464 and 66000 as 464.
TEST(ImportTotals, NinetyNineThousandWithdrawalsAreShown) {
  IMPORT_TOTALS t;
  std::memset(&t, 0, sizeof t);
  t.usImportedFiles = 1;
  t.usTotWithdrawals = 99000;
  t.usTotDeposits = 70000;
  t.usTotChkImgs = 66000;
  EXPECT_EQ(ImportResultsText(ImportFormat::QIF, t),
            "1 File Imported\r\n70000 Deposits\r\n99000 Withdrawals\r\n66000 Check image(s)");
  // The same totals still hold 66000 images, but the CSV text has no line for them.
  EXPECT_EQ(ImportResultsText(ImportFormat::CSV, t),
            "1 File Imported\r\n70000 Deposits\r\n99000 Withdrawals");
}

}  // namespace
