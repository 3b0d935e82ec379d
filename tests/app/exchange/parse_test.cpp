// The parsers alone: text into records, with neither a store nor a window linked.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "csvparse.h"
#include "qifparse.h"
#include "receiptsparse.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Writes every record the QIF parser hands out as one line of text.
struct QifRecorder : exchange::QifHandler {
  // Callbacks are logged in the order they come, and the tests compare the whole list, so an
  // extra, missing or reordered call fails as surely as a wrong text.
  std::vector<std::string> events;
  // The default of -1 never stops the parser; 0 would already answer true before the first entry.
  int stopAfterEntries = -1;  // Stopped() once this many entries came
  int entries = 0;

  bool Stopped() const override { return stopAfterEntries >= 0 && entries >= stopAfterEntries; }
  void SectionEnds() override { events.push_back("section ends"); }
  void RegisterType(const char* pszType) override {
    events.push_back(std::string("register ") + pszType);
  }
  // The entry passed along is not looked at, so the log shows when an image is handed out relative
  // to its entry, not which fields the entry had by then.
  void Image(std::string_view value, exchange::QifEntry&) override {
    events.push_back("image " + std::string(value));
  }
  void Entry(exchange::QifEntry& e) override {
    ++entries;
    char amount[32];
    std::snprintf(amount, sizeof amount, "%.2f", e.Acc_Info.Amount);
    std::string text = "entry line " + std::to_string(e.ulLine) + " " + e.Acc_Info.Acc_Date +
                       " " + amount + " " + e.Acc_Info.Payee + " [" + e.Category + "]";
    if (e.Acc_Info.Chk_Num[0]) text += std::string(" #") + e.Acc_Info.Chk_Num;
    if (e.bBankOrCard) text += " bank";
    for (const std::string& a : e.Addresses) text += " A:" + a;
    // Splits and SplitCategories are read with one index, so the parser has to keep both lists
    // equally long and in the same order.
    for (size_t i = 0; i < e.Splits.size(); ++i) {
      std::snprintf(amount, sizeof amount, "%.2f", e.Splits[i].Amount);
      text += " S:" + e.SplitCategories[i] + "/" + e.Splits[i].Memo + "/" + amount;
    }
    events.push_back(text);
  }
  // Lookups answer the number of levels as the parent, 9 for the category "Home".
  ULONG CategoryParent(const std::vector<std::string_view>& levels) override {
    // The levels are those above the category's own name: "Food:Market" asks for "Food" and gets
    // 1, which later shows as "category 1>Market". A top-level "Food" asks with an empty list,
    // logs a bare "parent of" and gets 0.
    std::string text = "parent of";
    for (std::string_view l : levels) text += " " + std::string(l);
    events.push_back(text);
    return ULONG(levels.size());
  }
  ULONG MemorizedCategory(std::string_view text) override {
    events.push_back("memorized category " + std::string(text));
    // Answering 0 for other names shows what a failed lookup does: in the sections test LHome
    // gives 9, LNone then gives 0, and the memorized record still carries 9.
    return text == "Home" ? 9 : 0;
  }
  void Category(exchange::QifCategory& c) override {
    std::string text = "category " + std::to_string(c.Category.Parent) + ">";
    text += std::string(c.Category.Name) + " " + c.Category.Descrip +
            (c.Category.Cat_Type ? " expense" : " income");
    // The cast drops the cents, so B1,200 is logged as 1200.
    for (const BUDGET& b : c.Budgets) text += " " + std::to_string(int(b.Amount));
    events.push_back(text);
  }
  // Both uses of an account block arrive here, and bList tells them apart: an account header
  // naming where entries go, or one item of an account list.
  void Account(ACCOUNT& a, bool bList) override {
    events.push_back(std::string(bList ? "list account " : "header account ") +
                     a.Account_Holder + ":" + a.Account_Name + " type " +
                     std::to_string(a.Account_Type));
  }
  void Memorized(MEMORIZED& m, exchange::QifEntry& e) override {
    std::string text = std::string("memorized ") + m.Payee + " type " +
                       std::to_string(m.Trans_Type) + " category " +
                       std::to_string(m.Category);
    for (const std::string& s : e.SplitCategories) text += " S:" + s;
    events.push_back(text);
  }
  void Class(CLASS& c) override {
    events.push_back(std::string("class ") + c.Name + " " + c.Descrip);
  }
  void Refused(const std::string& why) override { events.push_back("refused " + why); }
};

// One file runs through five kinds of section. "section ends" is logged ahead of each header's
// records, the first included, and nothing is logged for the end of the file, so five headers give
// five such events.
TEST(QifParser, EverySectionGivesItsRecordsInTheFilesOrder) {
  const std::string text =
      "!Type:Bank\r\n"
      "D1/ 2'21\r\nT-1,234.50\r\nPGrocer\r\nN101\r\nLFood:Market\r\nAStreet 1\r\n"
      "SFood\r\nEbread\r\n$-1,000.00\r\nSHome:Garden\r\n$-234.50\r\n^\r\n"
      "D12/31/1999\r\nT20\r\nPMove\r\nL[Jane:Savings]\r\nIchecks/101.png\r\nIsecond.png\r\n^\r\n"
      "!Type:Cat\r\nNFood:Market\r\nDShops\r\nE\r\nB100\r\nB1,200\r\n^\r\n"
      "!Account\r\nNJane:Cash\r\nTCash\r\n^\r\n"
      "!Type:Memorized\r\nKP\r\nPRent\r\nLHome\r\nLNone\r\nSHome:Rent\r\n^\r\n"
      "!Type:Class\r\nNWork\r\nDOffice\r\n^\r\n";
  QifRecorder r;
  EXPECT_TRUE(exchange::ParseQif(text, r));
  EXPECT_THAT(r.events,
              ElementsAre("section ends", "register CHECKING",
                          "entry line 13 1/02/2021 -1234.50 Grocer [Food:Market] #101 bank "
                          "A:Street 1 S:Food/bread/-1000.00 S:Home:Garden//-234.50",
                          "image checks/101.png",
                          "entry line 20 12/31/1999 20.00 Move [[Jane:Savings]] bank",
                          "section ends", "parent of Food",
                          "category 1>Market Shops expense 100 1200",
                          "section ends", "header account Jane:Cash type 4",
                          "section ends", "memorized category Home", "memorized category None",
                          "memorized Rent type 5 category 9 S:Home:Rent",
                          "section ends", "class Work Office"));
}

// A refused record gives one "refused" event in place of its own, and the parser goes on with the
// next record. The line named is that of the bad field, such as 7 for T12abc, while a good entry
// is named by its "^" line.
TEST(QifParser, RefusedRecordsAreNamedInWordsAndHandOutNothing) {
  // Seven levels of 40 characters: a full name of 286.
  std::string longPath = std::string(40, 'x');
  for (int i = 0; i < 6; ++i) longPath += ":" + std::string(40, 'y');
  const std::string text = "!Type:Cash\n"
                           "D2/30/2020\nT5\nPBadDate\n^\n"
                           "D3/1/2020\nT12abc\nT1e99\nPBadAmount\n^\n"
                           "D3/2/2020\nT1\nL" + longPath + "\n^\n"
                           "D3/3/2020\nT7\nPGood\n^\n"
                           "!Type:Cat\nNFood\nB1x\n^\n";
  QifRecorder r;
  // True says the text was recognised as QIF, not that its records were accepted: four of the five
  // here are refused.
  EXPECT_TRUE(exchange::ParseQif(text, r));
  // The long path is quoted only up to its first 80 characters. "parent of" stands before the last
  // refusal because the name line is looked up when it is read, ahead of the bad budget line after
  // it.
  EXPECT_THAT(r.events,
              ElementsAre("section ends", "register CASH",
                          "refused line 2: not a date from 1980 to 2079: 2/30/2020",
                          "refused line 7: not an amount: 12abc",  // the first reason counts
                          "refused line 13: category path longer than 254 characters: " +
                              longPath.substr(0, 80),
                          "entry line 18 3/3/2020 7.00 Good []", "section ends",
                          "parent of", "refused line 21: not an amount: 1x"));
}

TEST(QifParser, TextWithoutHeaderOrRecordEndIsNoQifFileAndAStopEndsTheReading) {
  QifRecorder none;
  // Neither a "!" header nor a "^" occurs, so the answer is false and the handler is never called,
  // although the second line starts with D like a date field.
  EXPECT_FALSE(exchange::ParseQif("just some words\nDand more\n", none));
  EXPECT_THAT(none.events, IsEmpty());

  QifRecorder stop;
  stop.stopAfterEntries = 1;
  EXPECT_TRUE(exchange::ParseQif("\xEF\xBB\xBF!Type:Bank\nT1\n^\nT2\n^\n!Type:Class\n", stop));
  EXPECT_THAT(stop.events, ElementsAre("section ends", "register CHECKING",
                                       "entry line 3  1.00  [] bank"));
}

// Writes every record the CSV parser hands out as one line of text.
struct CsvRecorder : exchange::CsvHandler {
  std::vector<std::string> events;
  // SAVINGS is the one description known here. For others *type is left untouched, so its value
  // counts only when the answer is true.
  bool AccountType(std::string_view description, USHORT* type) override {
    if (description != "SAVINGS") return false;
    *type = 2;
    return true;
  }
  void Account(const ACCOUNT& a) override {
    events.push_back(std::string("account ") + a.Account_Holder + ":" + a.Account_Name + " #" +
                     a.Account_Number + " type " + std::to_string(a.Account_Type));
  }
  void Entry(ACC_INFO& e, ULONG line) override {
    char amount[32];
    std::snprintf(amount, sizeof amount, "%.2f", e.Amount);
    // The slash marks where payee ends and memo begins, so an empty memo is still visible, as in
    // "Pay/ 100.00".
    events.push_back("line " + std::to_string(line) + " " + e.Acc_Date + " " + e.Payee + "/" +
                     e.Memo + " " + amount);
  }
  void Refused(const std::string& why) override { events.push_back("refused " + why); }
};

// Four key lines give a single account event, sent before the entry that follows them. The later
// name line keeps the holder Jane but drops the number and type of the first account, hence
// "Jane:Other # type 0".
TEST(CsvParser, KeyLinesNameTheAccountOfTheEntriesAfterThem) {
  // The chosen account has a holder of its own, "Me", so the expected events prove that the key
  // lines in the text take its place.
  ACCOUNT chosen{};
  std::snprintf(chosen.Account_Holder, sizeof chosen.Account_Holder, "Me");
  const std::string text =
      "Account Holder: Jane\r\nAccount Name: Main\r\nAccount Number: 42\r\n"
      "Account Type: SAVINGS\r\n"
      "1/2/2020,\"Shop, big\",memo,-12.50\r\n\r\n"
      "Account Name: Other\r\n1/3/2020,Pay,,100\r\n";
  CsvRecorder r;
  EXPECT_TRUE(exchange::ParseCsv(text, chosen, r));
  // The program's own export: amounts as written; the blank line is counted.
  EXPECT_THAT(r.events, ElementsAre("account Jane:Main #42 type 2",
                                    "line 5 01-02-2020 Shop, big/memo -12.50",
                                    "account Jane:Other # type 0",
                                    "line 8 01-03-2020 Pay/ 100.00"));
}

TEST(CsvParser, BankFilesAreNegatedAndBadLinesRefusedInWords) {
  const std::string text =
      "1/2/2020,Shop,,12.50\n"
      "13/45/2020,BadDate,,1\n"
      "1/4/2020,BadAmount,,1.2.3\n"
      "1/5/2020,\"open,x\n"
      "1/6/2020,NoAmount\n";
  CsvRecorder r;
  EXPECT_TRUE(exchange::ParseCsv(text, ACCOUNT{}, r));
  EXPECT_THAT(r.events,
              ElementsAre("line 1 01-02-2020 Shop/ -12.50",
                          "refused line 2: not a date from 1980 to 2079: 13/45/2020",
                          "refused line 3: not an amount: 1.2.3",
                          "refused line 4: a quote is not closed: 1/5/2020,\"open,x",
                          "line 5 01-06-2020 NoAmount/ 0.00"));

  CsvRecorder none;
  EXPECT_FALSE(exchange::ParseCsv("", ACCOUNT{}, none));
  // The explicit length of 16 keeps the text after the zero byte; built from the bare literal, the
  // string would end there. A zero byte makes the whole text no CSV file, and no line of it is
  // handed out.
  EXPECT_FALSE(exchange::ParseCsv(std::string("1/2/2020,a\0b,,1\n", 16), ACCOUNT{}, none));
  EXPECT_THAT(none.events, IsEmpty());
}

// Parsing has two steps: ReceiptRows splits the text into rows without judging them, and
// ReadReceiptRow turns one row into entries or a refusal. So four rows come back although two of
// them are bad.
TEST(ReceiptsParser, RowsMakeTheirEntriesOrAreRefusedWhole) {
  const std::string heading =
      "\xEF\xBB\xBF\"Transaction number\",\"Purchase date\",\"Activity date\",\"Club Number\","
      "\"Club Name\",\"Item number\",\"Name\",\"Quantity\",\"Price(includes savings)\","
      "\"Tax flag\",\"Tax rate\",\"Sales tax(per entire order)\","
      "\"SubTotal(per entire order)\",\"Total(per entire order)\"\r\n";
  const std::string text =
      heading +
      "\"#778\",\"2021-03-04\",\"\",\"6612\",\"Town\",\"9001\",\"Milk, 2%\",\"2\",\"$7.50\","
      "\"Y\",\"8.25%\",\"$0.62\",\"$7.50\",\"$8.20\"\r\n"
      "\"\",\"2021-03-05\",\"\",\"\",\"\",\"9002\",\"Chair\",\"1\",\"($20.00)\",\"\",\"\","
      "\"\",\"\",\"\"\r\n"
      "\"#779\",\"2021-02-30\",\"\",\"\",\"\",\"\",\"Bad\",\"1\",\"1.00\",\"\",\"\",\"\",\"\","
      "\"\"\r\n"
      "\"#780\",\"2021-03-06\",\"\",\"\",\"\",\"\",\"Bad\",\"1\",\"1.0x\",\"\",\"\",\"\",\"\","
      "\"\"\r\n";
  EXPECT_TRUE(exchange::ReceiptsHeading(text));
  // Dropping the first three bytes takes away just the byte-order mark; the heading itself is
  // still complete, but is no longer recognised.
  EXPECT_FALSE(exchange::ReceiptsHeading(text.substr(3)));  // no byte-order mark
  ULONG lines = 0;
  std::vector<SAMS_CLUB_STRUCT> rows = exchange::ReceiptRows(text, &lines);
  EXPECT_EQ(lines, 5u);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(exchange::ReceiptDay(rows[0]), 20210304u);

  // A row with a transaction number opens a receipt and gets a head entry. The price becomes a
  // negative amount and is not multiplied by the quantity: 7.50 with quantity 2 stays -7.50.
  exchange::ReceiptEntries milk = exchange::ReadReceiptRow(rows[0], 2, 7);
  EXPECT_EQ(milk.Refusal, "");
  ASSERT_TRUE(milk.bHead);
  EXPECT_STREQ(milk.Head.Payee, "6612 - Town");
  EXPECT_STREQ(milk.Head.Chk_Num, "778");
  EXPECT_STREQ(milk.Head.Acc_Date, "03-04-2021");
  EXPECT_EQ(milk.Head.Account_Ref, 7);
  EXPECT_EQ(milk.Image, "receipt-778-20210304.png");
  EXPECT_STREQ(milk.Item.Payee, "Milk, 2%");
  EXPECT_STREQ(milk.Item.Memo, "9001, 2");
  EXPECT_DOUBLE_EQ(milk.Item.Amount, -7.50);
  ASSERT_TRUE(milk.bTax);
  EXPECT_STREQ(milk.Tax.Payee, "Sales Tax 8.25%");
  EXPECT_DOUBLE_EQ(milk.Tax.Amount, -0.62);
  // 7.50 + 0.62 is not 8.20: the difference is corrected.
  ASSERT_TRUE(milk.bCorrection);
  // 7.50 + 0.62 = 8.12, and 8.20 - 8.12 leaves 0.08, booked as an expense like the item and the
  // tax.
  EXPECT_DOUBLE_EQ(milk.Correction.Amount, -0.08);

  // With no transaction number the row adds an item without a head. Parentheses mark a negative
  // price, so the turned sign makes it +20.00 and the payee gets " - Refund".
  exchange::ReceiptEntries chair = exchange::ReadReceiptRow(rows[1], 3, 7);
  EXPECT_FALSE(chair.bHead);
  EXPECT_STREQ(chair.Item.Payee, "Chair - Refund");
  EXPECT_DOUBLE_EQ(chair.Item.Amount, 20.00);
  EXPECT_FALSE(chair.bTax);

  EXPECT_EQ(exchange::ReadReceiptRow(rows[2], 4, 7).Refusal,
            "line 4: not a date from 1980 to 2079: 2021-02-30");
  EXPECT_EQ(exchange::ReadReceiptRow(rows[3], 5, 7).Refusal, "line 5: not an amount: 1.0x");
}

}  // namespace
