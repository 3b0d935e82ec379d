// The warehouse club's receipts export, read through the CSV import into the flat-file store.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <cmath>

#include "csvfile.h"
#include "exchange_fixture.h"
#include "receipts.h"

namespace {

const char* const kHeading =
    "\xEF\xBB\xBF\"Transaction number\",\"Purchase date\",\"Activity date\",\"Club Number\","
    "\"Club Name\",\"Item number\",\"Name\",\"Quantity\",\"Price(includes savings)\",\"Tax flag\","
    "\"Tax rate\",\"Sales tax(per entire order)\",\"SubTotal(per entire order)\","
    "\"Total(per entire order)\"";

// One data row from its 14 values, each in double quotes.
std::string Row(std::vector<std::string> v) {
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) out += std::string(i ? "," : "") + "\"" + v[i] + "\"";
  return out;
}

class ReceiptsTest : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    target_ = AccountKey("Club", "Card");
    std::strcpy(target_.Account_Number, "1234567   ");
    ASSERT_EQ(DBInsertAccount(&target_), 0);
    ASSERT_TRUE(FindAccount("Club", "Card", &target_));
    std::filesystem::create_directory("in");
  }
  // Writes the file with the heading line and rows (CR LF each) and imports it into account;
  // the counts go to deposits_ and withdrawals_, the messages shown to report_.
  LONG Import(const std::string& name, const std::vector<std::string>& rows,
              const char* holder = "Club", const char* account = "Card") {
    std::string text = std::string(kHeading) + "\r\n";
    for (const auto& r : rows) text += r + "\r\n";
    WriteFile(name, text);
    ACCOUNT a;  // the whole record, as the import dialog hands it over
    EXPECT_TRUE(FindAccount(holder, account, &a));
    ULONG i = 0;
    deposits_ = withdrawals_ = 9;
    ::testing::internal::CaptureStderr();
    const LONG rc = ImportCSV(name.c_str(), &a, &deposits_, &withdrawals_, &i, NULLHANDLE, 0, 0);
    report_ = ::testing::internal::GetCapturedStderr();
    return rc;
  }
  std::vector<ACC_INFO> Entries() { return Register(target_.Record_Number); }
  static const ACC_INFO* Find(const std::vector<ACC_INFO>& rows, const char* payee) {
    for (const auto& r : rows)
      if (std::strcmp(r.Payee, payee) == 0) return &r;
    return nullptr;
  }
  ACCOUNT target_;
  ULONG deposits_ = 0, withdrawals_ = 0;
  std::string report_;
};

const std::string kFile = "in/inclub-purchases-1234567-2024-03.csv";

TEST_F(ReceiptsTest, HeadItemsRefundTaxAndCorrection) {
  WriteFile("in/receipt-0001234-20240305.png", std::string(300, 'x'));
  ASSERT_EQ(Import(kFile,
                   {Row({"T0001234", "2024-03-05", "2024-03-06", "4711", "Club Town", "990001",
                         "Paper, towels", "2", "$12.99", "Y", "8.25%", "8.25", "100.00",
                         "108.24"}),
                    Row({"", "2024-03-05", "", "", "", "990002", "Milk", "1", "(3.50)", "N", "",
                         "", "", ""}),
                    ""}),
            0);
  auto rows = Entries();
  ASSERT_EQ(rows.size(), 5u);
  for (const auto& r : rows) EXPECT_STREQ(r.Acc_Date, "03-05-2024") << r.Payee;

  const ACC_INFO* head = Find(rows, "4711 - Club Town");
  ASSERT_NE(head, nullptr);
  EXPECT_STREQ(head->Chk_Num, "0001234");
  EXPECT_EQ(head->Amount, 0.0);
  USHORT images = 0;
  ASSERT_EQ(DBGetChkCount(head->Record_Number, &images), 0);
  EXPECT_EQ(images, 1);

  const ACC_INFO* item = Find(rows, "Paper, towels");
  ASSERT_NE(item, nullptr);
  EXPECT_STREQ(item->Memo, "990001, 2");
  EXPECT_DOUBLE_EQ(item->Amount, -12.99);

  const ACC_INFO* refund = Find(rows, "Milk - Refund");
  ASSERT_NE(refund, nullptr);
  EXPECT_STREQ(refund->Memo, "");
  EXPECT_DOUBLE_EQ(refund->Amount, 3.50);

  const ACC_INFO* tax = Find(rows, "Sales Tax 8.25%");
  ASSERT_NE(tax, nullptr);
  EXPECT_STREQ(tax->Memo, "SubTotal: 100.00 - Total: 108.24");
  EXPECT_DOUBLE_EQ(tax->Amount, -8.25);

  const ACC_INFO* correction = Find(rows, "Sales Tax");
  ASSERT_NE(correction, nullptr);
  EXPECT_DOUBLE_EQ(correction->Amount, 0.01);
  // What was stored is counted: the refund and the correction in, the item and the tax out.
  EXPECT_EQ(deposits_, 2);
  EXPECT_EQ(withdrawals_, 2);
  EXPECT_EQ(report_, "");
}

TEST_F(ReceiptsTest, ReceiptsAreStoredOldestFirstThoseOfADayInTheFilesOrder) {
  auto item = [](const char* trans, const char* date, const char* name) {
    return Row({trans, date, "", "4711", "Club Town", "990001", name, "1", "$1.00", "N", "", "",
                "", ""});
  };
  ASSERT_EQ(Import(kFile, {item("T1", "2024-03-07", "Late A"), item("", "2024-03-05", "Early"),
                           item("T2", "2024-03-07", "Late B")}),
            0);
  auto rows = Entries();
  std::vector<std::string> payees;
  for (const auto& r : rows) payees.push_back(r.Payee);
  EXPECT_THAT(payees, testing::ElementsAre("Early", "4711 - Club Town", "Late A",
                                           "4711 - Club Town", "Late B"));
  for (size_t i = 1; i < rows.size(); ++i)  // each went to the end of the register
    EXPECT_GT(rows[i].Record_Number, rows[i - 1].Record_Number) << rows[i].Payee;
  EXPECT_STREQ(rows[1].Chk_Num, "1");
  EXPECT_STREQ(rows[3].Chk_Num, "2");
}

TEST_F(ReceiptsTest, AmountsThatAddUpInCentsStoreNoCorrection) {
  // 0.1 + 0.2 differs from 0.3 as doubles; in cents they add up.
  ASSERT_EQ(Import(kFile, {Row({"", "2024-03-05", "", "", "", "1", "Gum", "1", "$0.20", "", "5%",
                               "0.10", "0.20", "0.30"}),
                           Row({"", "2024-03-05", "", "", "", "2", "Tea", "1", "1.00", "", "",
                                "", "", ""})}),
            0);
  auto rows = Entries();
  EXPECT_EQ(rows.size(), 3u);  // item, tax, item
  EXPECT_EQ(Find(rows, "Sales Tax"), nullptr);
  ASSERT_NE(Find(rows, "Sales Tax 5%"), nullptr);
  EXPECT_DOUBLE_EQ(Find(rows, "Sales Tax 5%")->Amount, -0.10);
}

TEST_F(ReceiptsTest, LongNamesAreBounded) {
  const std::string name(70, 'N');
  ASSERT_EQ(Import(kFile, {Row({"", "2024-03-05", "", "", "", "1", name, "1", "(1.00)", "", "",
                               "", "", ""}),
                           Row({"", "2024-03-05", "", "", "", "2", name, "3", "1.00", "", "", "",
                                "", ""})}),
            0);
  auto rows = Entries();
  ASSERT_EQ(rows.size(), 2u);
  std::vector<std::string> payees{rows[0].Payee, rows[1].Payee};
  // The name keeps 59 characters; " - Refund" after it is cut at the payee's 60.
  EXPECT_THAT(payees, ::testing::UnorderedElementsAre(std::string(59, 'N'),
                                                      std::string(59, 'N') + " "));
}

TEST_F(ReceiptsTest, MemberNumberMismatchStoresNothing) {
  ACCOUNT other = AccountKey("Other", "Card");
  std::strcpy(other.Account_Number, "7654321");
  ASSERT_EQ(DBInsertAccount(&other), 0);
  const std::vector<std::string> rows{
      Row({"T1", "2024-03-05", "", "1", "Club", "1", "Gum", "1", "1.00", "", "", "", "", ""})};
  // 2: no account has the file's number; 3: another account has it.
  EXPECT_EQ(Import("in/inclub-purchases-9999999-2024-03.csv", rows), 2);
  EXPECT_EQ(Import("in/inclub-purchases-7654321-2024-03.csv", rows), 3);
  // A name of another form has no member number: only an account without a number takes it.
  EXPECT_EQ(Import("in/purchases.csv", rows), 2);
  EXPECT_TRUE(Entries().empty());
  ASSERT_TRUE(FindAccount("Other", "Card", &other));
  EXPECT_TRUE(Register(other.Record_Number).empty());
}

// Quoted money values hold thousands separators: "$1,299.99" is 1299.99; a comma that does not
// part groups of three digits ("1,2") still refuses the row.
TEST_F(ReceiptsTest, ThousandsSeparatorsInsideTheQuotes) {
  ASSERT_EQ(Import(kFile,
                   {Row({"", "2024-03-05", "", "", "", "1", "Television", "1", "$1,299.99", "",
                         "", "", "", ""}),
                    Row({"", "2024-03-05", "", "", "", "2", "Sofa", "1", "($12,345.67)", "", "",
                         "", "", ""}),
                    Row({"", "2024-03-05", "", "", "", "3", "Odd", "1", "1,2", "", "", "", "",
                         ""})}),
            0);
  const auto rows = Entries();
  const ACC_INFO* tv = Find(rows, "Television");
  ASSERT_NE(tv, nullptr);
  EXPECT_DOUBLE_EQ(tv->Amount, -1299.99);
  const ACC_INFO* sofa = Find(rows, "Sofa - Refund");
  ASSERT_NE(sofa, nullptr);
  EXPECT_DOUBLE_EQ(sofa->Amount, 12345.67);
  EXPECT_EQ(Find(rows, "Odd"), nullptr);
  EXPECT_THAT(report_, ::testing::HasSubstr("line 4: not an amount: 1,2"));
}

// A receipt's image is taken from inside the receipts file's folder only, as a regular file
// reached without a link, with a safe name: a link (out of the folder to the user's 0600
// secret, or inside it), a pipe and a folder are refused with the reason and the head entry
// is stored without them; the user's 0600 file is stored with its bytes; a name with a blank
// is not looked for.
TEST_F(ReceiptsTest, ImagesComeFromInsideTheFilesFolderOnly) {
  WriteFile("secret", "password hashes");
  ::chmod("secret", 0600);
  WriteFile("in/shot.png", "inside");
  WriteFile("in/receipt-0000004-20240305.png", "mine");
  ::chmod("in/receipt-0000004-20240305.png", 0600);
  std::filesystem::create_symlink("../secret", "in/receipt-0000001-20240305.png");
  ASSERT_EQ(::mkfifo("in/receipt-0000002-20240305.png", 0600), 0);
  std::filesystem::create_directory("in/receipt-0000003-20240305.png");
  std::filesystem::create_symlink("shot.png", "in/receipt-0000005-20240305.png");
  WriteFile("in/receipt-12 34-20240305.png", "x");  // a blank is no name character
  struct Case {
    const char* trans;
    const char* stored;   // the image's bytes, nullptr for none
    const char* refusal;  // part of the reason shown, nullptr for none
  } cases[] = {
      {"0000001", nullptr, "receipt-0000001-20240305.png goes through a link"},
      {"0000002", nullptr, "receipt-0000002-20240305.png is a pipe (FIFO)"},
      {"0000003", nullptr, "receipt-0000003-20240305.png is a folder"},
      {"0000004", "mine", nullptr},
      {"0000005", nullptr, "receipt-0000005-20240305.png goes through a link"},
      {"12 34", nullptr, nullptr},
  };
  std::vector<std::string> rows;
  for (const Case& c : cases)
    rows.push_back(Row({std::string("T") + c.trans, "2024-03-05", "", "1", "A", "1", "Gum", "1",
                        "1.00", "", "", "", "", ""}));
  ASSERT_EQ(Import(kFile, rows), 0);
  const std::string messages = report_;
  const auto entries = Entries();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trans);
    if (c.refusal) EXPECT_THAT(messages, ::testing::HasSubstr(c.refusal));
    const ACC_INFO* head = nullptr;
    for (const auto& r : entries)
      if (std::strcmp(r.Chk_Num, c.trans) == 0) head = &r;
    ASSERT_NE(head, nullptr) << "the head entry is stored, image or not";
    USHORT images = 7;
    DBGetChkCount(head->Record_Number, &images);
    EXPECT_EQ(images, c.stored ? 1 : 0);
    if (c.stored) {
      ASSERT_EQ(DBGetChkImg(head->Record_Number, const_cast<char*>("back.png")), 0);
      EXPECT_EQ(ReadFile("back.png"), c.stored);
    }
  }
  size_t boxes = 0;
  for (size_t at = messages.find("Import File Error"); at != std::string::npos;
       at = messages.find("Import File Error", at + 1))
    ++boxes;
  EXPECT_EQ(boxes, 4u);
  EXPECT_TRUE(std::filesystem::is_fifo("in/receipt-0000002-20240305.png"));
}

// The receipt's image is opened before its head entry is stored and stored from that open
// file: swapped meanwhile (as the head entry goes to the store) for a link out of the folder,
// a pipe or a folder, it is not stored, and the report names it.
TEST_F(ReceiptsTest, AnImageSwappedAfterItsCheckIsNotStored) {
  WriteFile("secret", "password hashes");
  const std::string image = "in/receipt-0000001-20240305.png";
  struct Case {
    const char* what;
    void (*swap)(const std::string& path);
    const char* reason;
  } cases[] = {
      {"link", [](const std::string& p) { std::filesystem::create_symlink("../secret", p); },
       "is now a link"},
      {"pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       "is now a pipe (FIFO)"},
      {"folder", [](const std::string& p) { std::filesystem::create_directory(p); },
       "is now a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(image);
    WriteFile(image, "checked");
    g_rec.beforeEntryInsert = [&](int) {
      if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(image))) return;
      std::filesystem::remove(image);
      c.swap(image);
    };
    ASSERT_EQ(Import(kFile, {Row({"T0000001", "2024-03-05", "", "1", "A", "1", "Gum", "1", "1.00",
                                 "", "", "", "", ""})}),
              0);
    g_rec.beforeEntryInsert = nullptr;
    EXPECT_THAT(report_, ::testing::HasSubstr(std::string("receipt-0000001-20240305.png ") +
                                              c.reason));
    const ACC_INFO* head = nullptr;
    const auto entries = Entries();
    for (const auto& r : entries)  // this round's head: the newest one
      if (std::strcmp(r.Chk_Num, "0000001") == 0 &&
          (!head || r.Record_Number > head->Record_Number))
        head = &r;
    ASSERT_NE(head, nullptr);
    USHORT images = 7;
    DBGetChkCount(head->Record_Number, &images);
    EXPECT_EQ(images, 0);
  }
}

TEST(ReceiptsFile, RecognisedOnlyWithTheMarkAndExactlyTheFourteenHeadings) {
  const std::string dir = ::testing::TempDir();
  std::string heading = kHeading;
  struct Case {
    const char* what;
    std::string text;
    USHORT expected;
  } cases[] = {
      {"exact", heading + "\r\n", 1},
      {"LF alone", heading + "\n", 1},
      {"no mark", heading.substr(3) + "\r\n", 0},
      {"13 values", heading.substr(0, heading.rfind(',')) + "\r\n", 0},
      {"15 values", heading + ",\"Extra\"\r\n", 0},
      {"misspelled", std::string(kHeading).replace(heading.find("Club Name"), 9, "Club Nmae"), 0},
      {"empty", "", 0},
  };
  for (const Case& c : cases) {
    const std::string path = dir + "receipts_case.csv";
    {
      std::ofstream f(path, std::ios::binary);
      f << c.text;
    }
    EXPECT_EQ(CheckForSamsClubCSV(path.c_str()), c.expected) << c.what;
  }
  EXPECT_EQ(CheckForSamsClubCSV((dir + "no_such_file.csv").c_str()), 0);
}

TEST(ReceiptsFile, MemberNumberFromTheBaseName) {
  struct Case {
    const char* path;
    const char* number;
  } cases[] = {
      {"inclub-purchases-1234567-2024-03", "1234567"},
      {"/home/me/Downloads/inclub-purchases-1234567-2024-03.csv", "1234567"},
      {"C:\\data\\inclub-purchases-42-2024-03.csv", "42"},
      {"/x-y-z/inclub-purchases-1234567-2024-03.csv", "1234567"},  // '-' in the directory
      {"inclub-purchases-1234567-2024", ""},  // four parts
      {"inclub-purchases-1-2-3-4", ""},  // six parts
      {"Inclub-purchases-1234567-2024-03", ""},  // case matters
      {"inclub-purchases", ""},
  };
  for (const Case& c : cases) {
    char number[100] = "junk";
    EXPECT_STREQ(SamsClubMemberNumCSV(c.path, number), c.number) << c.path;
  }
}

TEST(ReceiptsFile, RowsTakeQuotedValuesWithCommasAndStopShort) {
  const std::string path = ::testing::TempDir() + "rows.csv";
  {
    std::ofstream f(path, std::ios::binary);
    f << kHeading << "\r\n"
      << "\"T1\",\"2024-03-05\",\"x\",\"1\",\"Club, North\",\"7\",\"A \"\"big\"\" one\"\r\n"
      << "\r\n";
  }
  ULONG count = 0;
  auto rows = ImportSamsClubCSV(path.c_str(), &count);
  EXPECT_EQ(count, 3u);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_STREQ(rows[0].szTransNumber, "T1");
  EXPECT_STREQ(rows[0].szClubName, "Club, North");
  EXPECT_STREQ(rows[0].szName, "A \"\"big\"\" one");
  EXPECT_STREQ(rows[0].szQuantity, "");  // the line ran out
  EXPECT_STREQ(rows[1].szName, "");
}

TEST_F(ReceiptsTest, AGenericFileIsNotReadAsReceipts) {
  // Fourteen values, one heading misspelled: the generic reading takes the heading line as a
  // data line, whose first field is no date.
  std::string heading = kHeading;
  heading.replace(heading.find("Tax rate"), 8, "Tax rat");
  WriteFile("in/inclub-purchases-1234567-2024-03.csv", heading.substr(3) + "\r\n");
  ACCOUNT a = target_;
  ULONG d = 0, w = 0, i = 0;
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(ImportCSV("in/inclub-purchases-1234567-2024-03.csv", &a, &d, &w, &i, NULLHANDLE, 0,
                      0),
            0);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              ::testing::HasSubstr("line 1: not a date from 1980 to 2079: Transaction number"));
  EXPECT_TRUE(Entries().empty());
}

// A row whose date or one of whose amounts is refused stores nothing of itself (no head, no
// item, no tax) and is named with its line in one report; the other rows are stored and
// counted as deposits and withdrawals.
TEST_F(ReceiptsTest, HostileRowsAreRefusedWholeAndReported) {
  auto row = [](const char* date, const char* price, const char* tax = "", const char* sub = "",
                const char* total = "") {
    return Row({"T9", date, "", "1", "Club", "7", "Item", "1", price, "", "5%", tax, sub, total});
  };
  struct Case {
    std::string row;
    const char* reason;  // null: stored
  } cases[] = {
      {row("2024-03-05", "$12.99"), nullptr},
      {row("2024-03-06", "(3.50)"), nullptr},
      {row("2024-13-45", "$1.00"), "not a date from 1980 to 2079: 2024-13-45"},
      {row("2024-02-30", "$1.00"), "not a date from 1980 to 2079: 2024-02-30"},
      {row("1975-01-01", "$1.00"), "not a date from 1980 to 2079: 1975-01-01"},
      {row("03/05/2024", "$1.00"), "not a date from 1980 to 2079: 03/05/2024"},
      {row("2024-03-05", "$1e300"), "not an amount: $1e300"},
      {row("2024-03-05", "$12,99"), "not an amount: $12,99"},
      {row("2024-03-05", "$inf"), "not an amount: $inf"},
      {row("2024-03-05", "$99999999"), "amount beyond 9,999,999.99: $99999999"},
      {row("2024-03-05", "$1.00", "nan", "1.00", "1.00"), "not an amount: nan"},
      {row("2024-03-05", "$1.00", "0.05", "1.00", "1.05x"), "not an amount: 1.05x"},
  };
  std::vector<std::string> rows;
  for (const Case& c : cases) rows.push_back(c.row);
  ASSERT_EQ(Import(kFile, rows), 0);
  for (size_t k = 0; k < std::size(cases); ++k) {
    if (cases[k].reason == nullptr) continue;
    EXPECT_THAT(report_, ::testing::HasSubstr("line " + std::to_string(k + 2) + ": " +
                                              cases[k].reason));
  }
  EXPECT_THAT(report_, ::testing::HasSubstr("10 records of"));
  // Two heads (amount 0), the item and the refund.
  auto stored = Entries();
  ASSERT_EQ(stored.size(), 4u);
  EXPECT_DOUBLE_EQ(Find(stored, "Item")->Amount, -12.99);
  EXPECT_DOUBLE_EQ(Find(stored, "Item - Refund")->Amount, 3.50);
  EXPECT_EQ(deposits_, 1);
  EXPECT_EQ(withdrawals_, 1);
  ACCOUNT a;
  ASSERT_TRUE(FindAccount("Club", "Card", &a));
  EXPECT_DOUBLE_EQ(double(a.Account_Balance), -12.99 + 3.50);
}

// The results count what was stored: items, refunds, taxes and corrections by their sign;
// an entry the store refuses is named in the report and not counted.
TEST_F(ReceiptsTest, DepositsAndWithdrawalsAreCountedAsStored) {
  g_rec.failEntryInsertAt = 5;  // after the first row's head, item, tax and correction: Jam
  ASSERT_EQ(Import(kFile, {Row({"T1", "2024-03-05", "", "1", "Club", "7", "Soap", "1", "$2.00", "",
                                "5%", "0.10", "2.00", "2.11"}),
                           Row({"", "2024-03-05", "", "", "", "8", "Jam", "1", "$4.00", "", "", "",
                                "", ""}),
                           Row({"", "2024-03-05", "", "", "", "9", "Tea", "1", "(1.00)", "", "", "",
                                "", ""})}),
            0);
  EXPECT_THAT(report_, ::testing::HasSubstr("line 3: the disk is full (store code 112): Jam"));
  // Head (0), soap, tax and a correction of -0.01 out; the tea refund in.
  EXPECT_EQ(Entries().size(), 5u);
  EXPECT_EQ(withdrawals_, 3);
  EXPECT_EQ(deposits_, 1);
}

}  // namespace
