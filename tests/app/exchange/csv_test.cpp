// The CSV reader and writer over the flat-file store.
#include <gmock/gmock.h>

#include "csvfile.h"
#include "doserror.h"
#include "csvtokens.h"
#include "exchange_fixture.h"

using ::testing::ElementsAre;

namespace {

TEST(CsvTokens, QuotingAndBackslashRules) {
  struct Case {
    const char* line;
    std::vector<std::string> fields;
  } cases[] = {
      {"a,b,c", {"a", "b", "c"}},
      {"a,,c,", {"a", "", "c", ""}},
      {"\"x,y\",z", {"x,y", "z"}},
      {"\"say \"\"hi\"\", ok\",z", {"say \"\"hi\"\", ok", "z"}},  // quotes switch in and out
      {"\"a\"b,c\",d", {"a\"", "c\"", "d"}},  // the second quote closed it; the last character goes
      {"a\\,b,c", {"a\\,b", "c"}},  // the backslash stays, the comma is ordinary
      {"\"a\\\",b\",c", {"a\\\",b", "c"}},  // an escaped quote does not close
      {"x\"y,z", {"x\"y", "z"}},  // quotes inside an unquoted field are ordinary
      {"\"", {""}},
      {"a\\", {"a\\"}},
      {"", {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(exchange::CsvFields(c.line), c.fields) << c.line;
}

TEST(CsvTokens, LinesSkipBlankLinesAndLeadingBlanks) {
  EXPECT_THAT(exchange::CsvLines("a\r\n\r\n  b\n\nc\rd"), ElementsAre("a", "b", "c", "d"));
  EXPECT_THAT(exchange::CsvLines("a,b\r\n"), ElementsAre("a,b"));
  EXPECT_TRUE(exchange::CsvLines("\r\n  \n").empty());
}

class CsvTest : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    target_ = MakeAccount("Home", "Checking");
  }
  LONG Import(const std::string& content, ACCOUNT* account = nullptr) {
    WriteFile("in.csv", content);
    ACCOUNT a = Named("Home", "Checking");
    if (!account) account = &a;
    dep_ = wd_ = 0;
    return ImportCSV("in.csv", account, &dep_, &wd_, &img_, NULLHANDLE, 0, 0);
  }
  ACCOUNT target_;
  USHORT dep_ = 0, wd_ = 0, img_ = 7;
};

TEST_F(CsvTest, DataLinesAreStoredNegated) {
  ASSERT_EQ(Import("1/5/2003,Shop,Food,12.50\r\n01-06-2003,\"Smith, John\",Memo,-1234567.25xyz\r\n"
                   "Date,Description,Amount\r\n1/7/2003,Only payee\n"),
            0);
  auto rows = Register(target_.Record_Number);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_STREQ(rows[0].Payee, "Shop");
  EXPECT_STREQ(rows[0].Memo, "Food");
  EXPECT_EQ(double(rows[0].Amount), -12.5);
  EXPECT_STREQ(rows[1].Payee, "Smith, John");
  EXPECT_EQ(double(rows[1].Amount), 1234567.25);
  EXPECT_STREQ(rows[2].Payee, "Only payee");
  EXPECT_STREQ(rows[2].Memo, "");
  EXPECT_EQ(double(rows[2].Amount), 0.0);
  EXPECT_STREQ(rows[3].Payee, "Description");  // a heading line: dated today, amount 0
  EXPECT_STREQ(rows[3].Memo, "Amount");
  EXPECT_EQ(dep_, 1);
  EXPECT_EQ(wd_, 1);
  EXPECT_EQ(img_, 7);
}

TEST_F(CsvTest, KeyLinesSwitchAccountsMidFile) {
  ACCOUNT numbered = MakeAccount("Bank", "Giro");
  std::strcpy(numbered.Account_Number, "NL-1");
  ASSERT_EQ(DBUpdateAccount(&numbered), 0);
  ACCOUNT caller = Named("Home", "Checking");
  ASSERT_EQ(Import("1/5/2003,First,,1\r\n"
                   "Account Holder: Other\r\nAccount Name: Wrong\r\naccount number:   NL-1\r\n"
                   "1/6/2003,Second,,2\r\n"
                   "Account Holder: New\r\nAccount Name: Card, Visa\r\n"
                   "Account Type: CREDIT CARD\r\n1/7/2003,Third,,3\r\n"
                   "Account Name: Plain\r\n1/8/2003,Fourth,,4\r\n"
                   "Note: something,1/9/2003,ignored\r\n",
                   &caller),
            0);
  EXPECT_EQ(Register(target_.Record_Number).size(), 1u);
  auto giro = Register(numbered.Record_Number);
  ASSERT_EQ(giro.size(), 1u);
  EXPECT_STREQ(giro[0].Payee, "Second");
  ACCOUNT card, plain;
  ASSERT_TRUE(FindAccount("New", "Card, Visa", &card));
  EXPECT_EQ(card.Account_Type, 3);
  EXPECT_STREQ(card.Comments, "Auto Imported");
  EXPECT_STREQ(card.Active_To, "01/01/2100");
  EXPECT_EQ(Register(card.Record_Number).size(), 1u);
  ASSERT_TRUE(FindAccount("New", "Plain", &plain));
  EXPECT_EQ(plain.Account_Type, 6);  // a name line clears the type: LIABILITY
  auto rows = Register(plain.Record_Number);
  ASSERT_EQ(rows.size(), 2u);  // the unknown key is a data line whose first field is "Note"
  EXPECT_STREQ(rows[1].Payee, "1/9/2003");
  // The caller keeps the account chosen for the next file.
  EXPECT_STREQ(caller.Account_Holder, "Home");
  EXPECT_STREQ(caller.Account_Name, "Checking");
}

TEST_F(CsvTest, WriterOutputReadsBack) {
  const char* entries[][3] = {{"1/5/2003", "Shop, Inc", "-12.50"},
                              {"1/6/2003", "Say \"hi\"", "100000"},
                              {"2/1/2003", "Later", "-3"}};
  for (auto& e : entries) {
    ACC_INFO a;
    std::memset(&a, 0, sizeof a);
    a.Account_Ref = target_.Record_Number;
    std::strcpy(a.Acc_Date, e[0]);
    std::strcpy(a.Payee, e[1]);
    std::strcpy(a.Memo, "m,emo");
    a.Amount = std::stod(e[2]);
    char err[512] = "";
    ASSERT_EQ(DBInsertAccountInfo(&a, 1, err), 0);
  }
  ACCOUNT acc;
  std::memset(&acc, 0, sizeof acc);
  acc.Record_Number = target_.Record_Number;
  ASSERT_EQ(ExportCSV("out.csv", &acc, "01-01-2003", "01-31-2003"), 0);
  EXPECT_EQ(ReadFile("out.csv"),
            "Account Holder: Home\r\nAccount Name: Checking\r\nAccount Number: \r\n"
            "Account Type: \r\n"
            "01-05-2003,\"Shop, Inc\",\"m,emo\",-12.50\r\n"
            "01-06-2003,Say \"hi\",\"m,emo\",100000.00\r\n");
  ASSERT_EQ(ExportCSV("all.csv", &acc, "", "01-01-1990"), 0);
  std::string all = ReadFile("all.csv");
  EXPECT_NE(all.find("02-01-2003,Later"), std::string::npos);

  // Read back into a new account: the key lines name the exported account, so the rows go
  // to it, negated.
  ACCOUNT other = MakeAccount("Copy", "Target");
  std::string text = all;
  text.replace(0, text.find("Account Number"), "Account Holder: Copy\r\nAccount Name: Target\r\n");
  WriteFile("back.csv", text);
  ACCOUNT caller = Named("Copy", "Target");
  USHORT d = 0, w = 0, i = 0;
  ASSERT_EQ(ImportCSV("back.csv", &caller, &d, &w, &i, NULLHANDLE, 0, 0), 0);
  auto rows = Register(other.Record_Number);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_STREQ(rows[0].Acc_Date, "01-05-2003");
  EXPECT_STREQ(rows[0].Payee, "Shop, Inc");
  EXPECT_STREQ(rows[0].Memo, "m,emo");
  EXPECT_EQ(double(rows[0].Amount), 12.5);
  EXPECT_EQ(double(rows[1].Amount), -100000.0);
  EXPECT_EQ(d, 2);
  EXPECT_EQ(w, 1);
}

TEST_F(CsvTest, FilesThatCannotBeRead) {
  ACCOUNT a = Named("Home", "Checking");
  USHORT d, w, i;
  EXPECT_EQ(ImportCSV("missing.csv", &a, &d, &w, &i, NULLHANDLE, 0, 0), -2);
  EXPECT_LT(Import(std::string("1/5/2003,a\0b,,1\r\n", 18)), 0);
  EXPECT_LT(Import("\r\n\r\n"), 0);
  EXPECT_TRUE(Register(target_.Record_Number).empty());
  ACCOUNT none;
  std::memset(&none, 0, sizeof none);
  // An account the store does not have: 100 and no file.
  EXPECT_EQ(ExportCSV("x/y/z.csv", &none, "", ""), 100);
  EXPECT_EQ(ExportCSV("none.csv", &none, "", ""), 100);
  EXPECT_FALSE(std::filesystem::exists("none.csv"));
  // A file that cannot be made: the system's code.
  ACCOUNT acc;
  std::memset(&acc, 0, sizeof acc);
  acc.Record_Number = target_.Record_Number;
  EXPECT_EQ(ExportCSV("x/y/z.csv", &acc, "", ""), ERROR_PATH_NOT_FOUND);
}

}  // namespace
