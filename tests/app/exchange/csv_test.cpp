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
    bool unterminated;
  } cases[] = {
      {"a,b,c", {"a", "b", "c"}, false},
      {"a,,c,", {"a", "", "c", ""}, false},
      {"\"x,y\",z", {"x,y", "z"}, false},
      {"\"say \"\"hi\"\", ok\",z", {"say \"hi\", ok", "z"}, false},  // "" is one quote
      {"\"\"\"\",z", {"\"", "z"}, false},
      {"\"\",z", {"", "z"}, false},
      {"\"a\"b,c\",d", {"ab", "c\"", "d"}, false},  // closed after a; the rest is ordinary
      {"a\\,b,c", {"a\\,b", "c"}, false},  // the backslash stays, the comma is ordinary
      {"\"a\\\",b\",c", {"a\\\",b", "c"}, false},  // an escaped quote does not close
      {"x\"y,z", {"x\"y", "z"}, false},  // quotes inside an unquoted field are ordinary
      {"\"", {""}, true},
      {"1/5/2003,\"open,x,,1", {"1/5/2003", "open,x,,1"}, true},
      {"\"a\"\",b", {"a\",b"}, true},  // the doubled quote does not close it
      {"a\\", {"a\\"}, false},
      {"", {""}, false},
  };
  for (const Case& c : cases) {
    bool unterminated = !c.unterminated;
    EXPECT_EQ(exchange::CsvFields(c.line, &unterminated), c.fields) << c.line;
    EXPECT_EQ(unterminated, c.unterminated) << c.line;
  }
}

TEST(CsvTokens, WrittenFieldsReadBackAsTheyWere) {
  struct Case {
    const char* text;
    const char* field;
  } cases[] = {
      {"plain", "plain"},
      {"Shop, Inc", "\"Shop, Inc\""},
      {"Say \"hi\"", "\"Say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(exchange::CsvField(c.text), c.field) << c.text;
    bool unterminated = true;
    EXPECT_EQ(exchange::CsvFields(exchange::CsvField(c.text) + ",next", &unterminated),
              (std::vector<std::string>{c.text, "next"}));
    EXPECT_FALSE(unterminated) << c.text;
  }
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
    target_ = InsertAccount("Home", "Checking");
  }
  LONG Import(const std::string& content, ACCOUNT* account = nullptr) {
    WriteFile("in.csv", content);
    ACCOUNT a = AccountKey("Home", "Checking");
    if (!account) account = &a;
    dep_ = wd_ = 0;
    return ImportCSV("in.csv", account, &dep_, &wd_, &img_, NULLHANDLE, 0, 0);
  }
  ACCOUNT target_;
  ULONG dep_ = 0, wd_ = 0, img_ = 7;
};

// Each line of a file from elsewhere is stored with its amount negated, or refused whole
// (nothing of it stored, nothing counted) and named with its line in one report at the end.
// Every case stands between two good lines, in an account of its own.
TEST_F(CsvTest, EveryLineIsStoredAsMeantOrRefusedWithItsReason) {
  struct Case {
    const char* line;
    const char* payee;   // stored: the payee; refused: null
    double amount;       // stored amount
    const char* reason;  // refused: what the report says
  } cases[] = {
      {"1/5/2003,Shop,Food,12.50", "Shop", -12.5, nullptr},
      {"01-06-2003,\"Smith, John\",Memo,-1234.25", "Smith, John", 1234.25, nullptr},
      {"1/7/2003,Only payee", "Only payee", 0, nullptr},
      {"1/8/2003,\"Say \"\"hi\"\"\",, +3 ", "Say \"hi\"", -3, nullptr},
      {"1/9/2003,Largest,,9999999.99", "Largest", -9999999.99, nullptr},
      {"Date,Description,Amount", nullptr, 0, "not a date from 1980 to 2079: Date"},
      {"13/45/2024,Bad date,,1", nullptr, 0, "not a date from 1980 to 2079: 13/45/2024"},
      {"2/30/2024,Bad date,,1", nullptr, 0, "not a date from 1980 to 2079: 2/30/2024"},
      {"1/5/1975,Too early,,1", nullptr, 0, "not a date from 1980 to 2079: 1/5/1975"},
      {"1/5/2003,Tail,,-1234567.25xyz", nullptr, 0, "not an amount: -1234567.25xyz"},
      {"1/5/2003,Comma,,\"12,50\"", nullptr, 0, "not an amount: 12,50"},
      {"1/5/2003,Huge,,1e308", nullptr, 0, "not an amount: 1e308"},
      {"1/5/2003,Inf,,inf", nullptr, 0, "not an amount: inf"},
      {"1/5/2003,NaN,,nan", nullptr, 0, "not an amount: nan"},
      {"1/5/2003,Twice,,--5", nullptr, 0, "not an amount: --5"},
      {"1/5/2003,Over,,10000000", nullptr, 0, "amount beyond 9,999,999.99: 10000000"},
      {"1/5/2003,Digits,,9999999999999999999", nullptr, 0, "amount beyond 9,999,999.99"},
      {"1/5/2003,\"Open,,1", nullptr, 0, "a quote is not closed"},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ACCOUNT a = InsertAccount("Case", std::to_string(++k).c_str());
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(Import("1/1/2003,Before,,1\r\n" + std::string(c.line) + "\r\n1/2/2003,After,,-2\r\n",
                     &a),
              0);
    const std::string report = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(FindAccount("Case", std::to_string(k).c_str(), &a));
    auto rows = Register(a.Record_Number);
    if (c.payee == nullptr) {
      EXPECT_THAT(report, ::testing::HasSubstr("1 record of in.csv could not be stored"));
      EXPECT_THAT(report, ::testing::HasSubstr("line 2: " + std::string(c.reason)));
      EXPECT_EQ(rows.size(), 2u);
      EXPECT_EQ(dep_, 1);
      EXPECT_EQ(wd_, 1);
      EXPECT_DOUBLE_EQ(double(a.Account_Balance), 1.0);
      continue;
    }
    EXPECT_EQ(report, "");
    ASSERT_EQ(rows.size(), 3u);
    const ACC_INFO* row = nullptr;
    for (const ACC_INFO& r : rows)
      if (std::strcmp(r.Payee, c.payee) == 0) row = &r;
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(double(row->Amount), c.amount);
    EXPECT_EQ(dep_, 1 + (c.amount > 0));
    EXPECT_EQ(wd_, 1 + (c.amount < 0));
    EXPECT_DOUBLE_EQ(double(a.Account_Balance), 1.0 + c.amount);
  }
  EXPECT_EQ(img_, 7);
}

// Two-digit years take the program's window, as the QIF reader's do: 80-99 are 19xx, 00-79
// are 20xx.
TEST_F(CsvTest, TwoDigitYearsTakeTheWindow) {
  ACCOUNT a = InsertAccount("Short", "Years");
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(Import("1/5/18,Eighteen,,1\r\n12-31-85,Eighty-five,,1\r\n2/1/79,Seventy-nine,,1\r\n"
                   "3/1/00,Zero,,1\r\n",
                   &a),
            0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  std::vector<std::string> dates;
  for (const ACC_INFO& e : Register(a.Record_Number)) dates.push_back(e.Acc_Date);
  EXPECT_EQ(dates, (std::vector<std::string>{"12-31-1985", "03-01-2000", "01-05-2018",
                                             "02-01-2079"}));
}

// Blank lines count in the numbers the report gives; an entry the store refuses is named
// and counts as neither deposit nor withdrawal.
TEST_F(CsvTest, StoreRefusalsAreReportedAndNotCounted) {
  g_rec.failEntryInsertAt = 2;
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(Import("\r\n1/5/2003,First,,1\r\n\r\n\r\n1/6/2003,Second,,2\r\n1/7/2003,Bad,,x\r\n"
                   "1/8/2003,Third,,-3\r\n"),
            0);
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(report, ::testing::HasSubstr("2 records of in.csv"));
  EXPECT_THAT(report, ::testing::HasSubstr("line 5: the disk is full (store code 112): Second"));
  EXPECT_THAT(report, ::testing::HasSubstr("line 6: not an amount: x"));
  EXPECT_EQ(Register(target_.Record_Number).size(), 2u);
  EXPECT_EQ(dep_, 1);
  EXPECT_EQ(wd_, 1);
}

// A file's entries go in one unit: a commit the store refuses keeps none of them, and the
// words say so with the count of what it undid (entries the store refused are not among them).
TEST_F(CsvTest, AFailedCommitSaysThatNoneOfTheFilesEntriesIsStored) {
  g_rec.failEntryInsertAt = 2;
  g_rec.failCommitAt = g_rec.commits + 1;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Import("1/5/2003,First,,1\r\n1/6/2003,Second,,2\r\n1/7/2003,Third,,-3\r\n"),
            CSV_COMMIT_FAILED);
  const std::string words = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(words, ::testing::HasSubstr("could not be kept"));
  EXPECT_THAT(words, ::testing::HasSubstr(". None of its 2 entries is stored."));
}

// A store that gives its reason as a sentence: the report line reads "<line>: <reason>:
// <payee>", the reason's full stop left out.
TEST_F(CsvTest, AStoreReasonGivenAsASentenceReadsWithinTheReportLine) {
  g_rec.failEntryInsertAt = 1;
  g_rec.failEntryText = "The entry of 2.00 would carry the balance past 9,999,999.99; it was not stored.";
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(Import("1/6/2003,Second,,2\r\n1/8/2003,Third,,-3\r\n"), 0);
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(report, ::testing::HasSubstr("line 1: The entry of 2.00 would carry the balance past "
                                           "9,999,999.99; it was not stored: Second"));
  EXPECT_THAT(report, ::testing::Not(::testing::HasSubstr("stored.")));
  EXPECT_EQ(Register(target_.Record_Number).size(), 1u);
}

TEST_F(CsvTest, KeyLinesSwitchAccountsMidFile) {
  ACCOUNT numbered = InsertAccount("Bank", "Giro");
  std::strcpy(numbered.Account_Number, "NL-1");
  ASSERT_EQ(DBUpdateAccount(&numbered), 0);
  ACCOUNT caller = AccountKey("Home", "Checking");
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
  // The unknown key is a data line whose first field, "Note", is no date: refused.
  EXPECT_EQ(Register(plain.Record_Number).size(), 1u);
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
            "01-06-2003,\"Say \"\"hi\"\"\",\"m,emo\",100000.00\r\n");
  ASSERT_EQ(ExportCSV("all.csv", &acc, "", "01-01-1990"), 0);
  std::string all = ReadFile("all.csv");
  EXPECT_NE(all.find("02-01-2003,Later"), std::string::npos);

  // Read back into a new account: the key lines name the exported account, so the rows go
  // to it; the file begins with the program's own key lines, so the amounts are as written.
  ACCOUNT other = InsertAccount("Copy", "Target");
  std::string text = all;
  text.replace(0, text.find("Account Number"), "Account Holder: Copy\r\nAccount Name: Target\r\n");
  WriteFile("back.csv", text);
  ACCOUNT caller = AccountKey("Copy", "Target");
  ULONG d = 0, w = 0, i = 0;
  ASSERT_EQ(ImportCSV("back.csv", &caller, &d, &w, &i, NULLHANDLE, 0, 0), 0);
  auto rows = Register(other.Record_Number);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_STREQ(rows[0].Acc_Date, "01-05-2003");
  EXPECT_STREQ(rows[0].Payee, "Shop, Inc");
  EXPECT_STREQ(rows[0].Memo, "m,emo");
  EXPECT_EQ(double(rows[0].Amount), -12.5);
  EXPECT_STREQ(rows[1].Payee, "Say \"hi\"");
  EXPECT_EQ(double(rows[1].Amount), 100000.0);
  EXPECT_EQ(d, 1);
  EXPECT_EQ(w, 2);

  // Without the key lines at its start the same rows are a bank's file: negated.
  WriteFile("bank.csv", all.substr(all.find("01-05-2003")));
  ACCOUNT bank = InsertAccount("Bank", "File");
  ASSERT_EQ(ImportCSV("bank.csv", &bank, &d, &w, &i, NULLHANDLE, 0, 0), 0);
  rows = Register(bank.Record_Number);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(double(rows[0].Amount), 12.5);
}

TEST_F(CsvTest, FilesThatCannotBeRead) {
  ACCOUNT a = AccountKey("Home", "Checking");
  ULONG d, w, i;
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
