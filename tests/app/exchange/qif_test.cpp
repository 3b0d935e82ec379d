// The QIF reader over the flat-file store.
#include <gmock/gmock.h>

#include "exchange_fixture.h"
#include "qifdate.h"
#include "qifreader.h"

using ::testing::HasSubstr;

namespace {

// Receives the counts ImportQIF reports: deposits, withdrawals and images. GoogleTest builds a
// fresh fixture for each test, so they start at zero there.
struct Counts {
  ULONG dep = 0, wd = 0, img = 0;
};

class QifTest : public ExchangeTest {
 protected:
  // The base set-up comes first because the account needs an open store. This insert is also the
  // first commit recorded, which the tests that count or fail commits allow for.
  void SetUp() override {
    ExchangeTest::SetUp();
    target_ = InsertAccount("Home", "Checking");
  }
  // Writes the content to in.qif and imports it, by default into Home:Checking. The default key
  // holds just holder and name, so the importer has to find the record itself. Counts land in n_;
  // the result is passed on unchanged.
  LONG Import(const std::string& content, SHORT cross = 0, SHORT ignore = 0,
              ACCOUNT* account = nullptr) {
    WriteFile("in.qif", content);
    ACCOUNT a = AccountKey("Home", "Checking");
    if (!account) account = &a;
    return ImportQIF("in.qif", account, &n_.dep, &n_.wd, &n_.img, NULLHANDLE, 0, cross, ignore);
  }
  // Kept for its Record_Number, by which the tests read the register and check both ends of
  // transfer links.
  ACCOUNT target_;
  Counts n_;
};

// An apostrophe puts the year in 2000 to 2099, so '98 is 2098, while after a slash 80 is 1980 and
// 79 is 2079. Blanks inside a piece turn into zeros, as in " 1/ 5'03". The function checks no
// calendar and cuts nothing; text without separators gives "//".
TEST(QifDate, Table) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {" 1/ 5'03", "01/05/2003"},
      {" 1/ 5'98", "01/05/2098"},
      {"12/31/99", "12/31/1999"},
      {"12/19/18", "12/19/2018"},  // two-digit years after '/' use the 1980-2079 window
      {"1/5/80", "1/5/1980"},
      {"1/5/79", "1/5/2079"},
      {"1/5/1999", "1/5/1999"},
      {"12/31/2001", "12/31/2001"},
      {"1/5\\07", "1/5/2007"},
      {"1/5/99  ", "1/5/9900"},  // the reader takes the blanks around a date away first
      {"20240101", "//"},
      {"1/5", "1//"},
      {"123456/1/5", "123456/1/5"},  // overlong pieces kept; the field cuts at 10
      {"1/123456/19999999", "1/123456/19999999"},
  };
  for (const Case& c : cases) EXPECT_EQ(exchange::QifDateText(c.in), c.out) << c.in;
}

// The sign decides the counter: one positive amount and two negative ones give 1 and 2. T0 is
// stored but raises neither, and the refused Tabc is neither stored nor counted.
TEST_F(QifTest, AmountsAndCountersOfRegisterEntries) {
  ASSERT_EQ(Import(CrLf({"!Type:Bank", "D1/5/2003", "T-1,234.56", "^", "D1/6/2003",
                         "T-123456.78", "^", "D1/7/2003", "T1,234,567.89", "^", "D1/8/2003",
                         "T0", "PZero", "^", "D1/9/2003", "Tabc", "^"})),
            0);
  auto rows = Register(target_.Record_Number);
  ASSERT_EQ(rows.size(), 4u) << "Tabc is no amount: the entry is refused";
  std::vector<double> amounts;
  for (auto& r : rows) amounts.push_back(double(r.Amount));
  EXPECT_THAT(amounts, ::testing::ElementsAre(-1234.56, -123456.78, 1234567.89, 0.0));
  EXPECT_EQ(n_.dep, 1);
  EXPECT_EQ(n_.wd, 2);
  // Whatever form the file used, the register holds month-day-year with dashes and two-digit month
  // and day.
  EXPECT_STREQ(rows[0].Acc_Date, "01-05-2003");
}

// The lengths straddle the limits: a payee of 70 is cut to 60 and a number of 25 to 20, while a
// memo of 59 has to come through whole.
TEST_F(QifTest, FieldsAreCutOnlyAtTheirWidths) {
  std::string payee(70, 'p'), memo(59, 'm'), num(25, '7');
  ASSERT_EQ(Import(CrLf({"!Type:Bank", "D1/5/2003", "T-1", ("P" + payee).c_str(),
                         ("M" + memo).c_str(), ("N" + num).c_str(), "CX", "^"})),
            0);
  auto rows = Register(target_.Record_Number);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(std::string(rows[0].Payee), payee.substr(0, 60));
  EXPECT_EQ(std::string(rows[0].Memo), memo);
  EXPECT_EQ(std::string(rows[0].Chk_Num), num.substr(0, 20));
  EXPECT_STREQ(rows[0].Cleared, "X");
}

// The value is 304 characters long and must be read as one piece. Its first level is cut to 40, so
// the stored path is 40 + 1 + 3 = 44 characters and the part after the colon is not lost.
TEST_F(QifTest, LongCategoryPathsAreOneValue) {
  std::string top(300, 'c');
  ASSERT_EQ(Import(CrLf({"!Type:Bank", "D1/5/2003", "T-1", ("L" + top + ":Sub").c_str(), "^"})),
            0);
  ULONG t = CategoryNumber(0, top.substr(0, 40).c_str());
  ASSERT_NE(t, 0u);
  ULONG sub = CategoryNumber(t, "Sub");
  EXPECT_NE(sub, 0u);
  short count = 0;
  DBSelectCategoryCount(&count);
  // Exactly two categories: the 260 characters cut off did not turn into a level of their own.
  EXPECT_EQ(count, 2);
  EXPECT_EQ(Register(target_.Record_Number)[0].Category, sub);
}

TEST_F(QifTest, ATransferAccountThatCannotBeCreatedEndsTheImport) {
  // Set after SetUp, so the target account exists already and the failure hits the account the
  // transfer needs.
  g_rec.failAccountInsert = true;
  EXPECT_EQ(Import(CrLf({"!Type:Bank", "D1/5/2003", "T-1", "^", "D1/6/2003", "T-2",
                         "L[Nobody:Here]", "^", "D1/7/2003", "T-3", "^"})),
            100);
  // Failing to make an account ends the import with 100, unlike a refused entry, which is reported
  // while the result stays 0. The entry before it stays stored; neither the transfer nor the one
  // after it is.
  auto rows = Register(target_.Record_Number);
  ASSERT_EQ(rows.size(), 1u);  // what was stored before stays
  EXPECT_EQ(double(rows[0].Amount), -1.0);
}

// Each level is looked up under the number of the level above and made only if it is not there.
// Three paths name eight levels, yet four categories result, since Auto, Fuel and Diesel are
// reused.
TEST_F(QifTest, CategoryPathsAreCreatedLevelByLevelAndReused) {
  ASSERT_EQ(Import(CrLf({"!Type:Bank", "D1/5/2003", "T-10", "LAuto:Fuel:Diesel", "^",
                         "D1/6/2003", "T-11", "LAuto:Fuel:Diesel", "^", "D1/7/2003", "T20",
                         "LAuto:Refund", "^"})),
            0);
  CATEGORY autoCat, fuel, diesel, refund;
  ULONG a = CategoryNumber(0, "Auto", &autoCat);
  ULONG f = CategoryNumber(a, "Fuel", &fuel);
  ULONG d = CategoryNumber(f, "Diesel", &diesel);
  ULONG r = CategoryNumber(a, "Refund", &refund);
  ASSERT_TRUE(a && f && d && r);
  EXPECT_STREQ(diesel.Descrip, "QIF Added");
  // The type follows the sign of the entry's amount, so the T line has to stand before the L line,
  // as it does in this text.
  EXPECT_EQ(diesel.Cat_Type, 1u);  // expense: the amount came before the path
  EXPECT_EQ(refund.Cat_Type, 0u);  // income
  short count = 0;
  DBSelectCategoryCount(&count);
  EXPECT_EQ(count, 4);
  auto rows = Register(target_.Record_Number);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].Category, d);
  EXPECT_EQ(rows[1].Category, d);
  EXPECT_EQ(rows[2].Category, r);
}

// A transfer makes two entries with opposite amounts, each naming the other's account and record
// number. The two registers can be walked with one index because both are in date order. Savings
// does not exist at first and is made once for both transfers.
TEST_F(QifTest, TransfersGetLinkedMirrorsInTheOtherAccount) {
  ASSERT_EQ(Import(CrLf({"!Type:Bank", "D1/5/2003", "T-50", "PTo savings", "L[Home:Savings]",
                         "^", "D1/6/2003", "T-25", "L[Home:Savings]", "^", "D1/7/2003", "T-5",
                         "L[Home:Checking]", "^"})),
            0);
  ACCOUNT savings;
  ASSERT_TRUE(FindAccount("Home", "Savings", &savings));
  EXPECT_STREQ(savings.Comments, "Auto Imported");
  EXPECT_STREQ(savings.Active_To, "01/01/2100");
  auto mine = Register(target_.Record_Number);
  auto theirs = Register(savings.Record_Number);
  ASSERT_EQ(mine.size(), 3u);
  ASSERT_EQ(theirs.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(mine[i].CrossAcc, savings.Record_Number);
    EXPECT_EQ(mine[i].CrossNum, theirs[i].Record_Number);
    EXPECT_EQ(theirs[i].CrossAcc, target_.Record_Number);
    EXPECT_EQ(theirs[i].CrossNum, mine[i].Record_Number);
    // The mark is checked on the mirror's side, the entry the import added and not the one read
    // from the file.
    EXPECT_EQ(theirs[i].CrossRec, 1);
    EXPECT_EQ(double(theirs[i].Amount), -mine[i].Amount);
  }
  EXPECT_STREQ(theirs[0].Payee, "To savings");
  EXPECT_EQ(mine[2].CrossAcc, 0);  // a transfer to the target itself is a plain entry
  ULONG accounts = 0;
  DBNumAccounts(&accounts);
  EXPECT_EQ(accounts, 2u);
}

TEST_F(QifTest, NoCrossPostingGivesPlainEntriesWithoutMirror) {
  // The second argument is the cross switch: with 1 the transfer line makes neither an account nor
  // a mirror, and the entry itself is still stored.
  ASSERT_EQ(Import(CrLf({"!Type:Bank", "D1/5/2003", "T-50", "L[Home:Savings]", "^"}), 1), 0);
  ACCOUNT savings;
  EXPECT_FALSE(FindAccount("Home", "Savings", &savings));
  auto rows = Register(target_.Record_Number);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].CrossAcc, 0);
  EXPECT_EQ(rows[0].CrossNum, 0u);
}

TEST_F(QifTest, AMirrorThatCannotBeStoredLeavesAPlainEntryAndStops) {
  // Inserts are counted from the entry itself: 1 is the entry from the file, 2 its counterpart in
  // Savings.
  g_rec.failEntryInsertAt = 2;  // the mirror
  ::testing::internal::CaptureStderr();
  // The result is 0 although the reading stopped, so the failure shows in the error output and in
  // the missing second entry.
  EXPECT_EQ(Import(CrLf({"!Type:Bank", "D1/5/2003", "T-50", "L[Home:Savings]", "^",
                         "D1/6/2003", "T-1", "^"})),
            0);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("Database Error"));
  auto rows = Register(target_.Record_Number);
  ASSERT_EQ(rows.size(), 1u);  // the reading stopped after it
  // Both link fields must be cleared, or the entry would point at a mirror that does not exist.
  EXPECT_EQ(rows[0].CrossAcc, 0);
  EXPECT_EQ(rows[0].CrossNum, 0u);
}

TEST_F(QifTest, ALinkThatFailsRemovesTheMirror) {
  // Both entries get stored here and the step that ties them together fails. The mirror is then
  // taken out again, so Savings does not keep an amount that no entry accounts for; the account
  // itself remains.
  g_rec.failCrossLink = true;
  ::testing::internal::CaptureStderr();
  Import(CrLf({"!Type:Bank", "D1/5/2003", "T-50", "L[Home:Savings]", "^"}));
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("could not be stored"));
  ACCOUNT savings;
  ASSERT_TRUE(FindAccount("Home", "Savings", &savings));
  EXPECT_TRUE(Register(savings.Record_Number).empty());
  auto rows = Register(target_.Record_Number);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].CrossAcc, 0);
}

// The splits add up to the entry: 1,234.56 + 265.44 = 1,500.00. Addresses and splits are stored
// after the entry, as both refer to its record number.
TEST_F(QifTest, SplitsAddressesAndCommits) {
  ASSERT_EQ(Import(CrLf({"!Type:Bank", "D1/5/2003", "T-1,500.00", "AMain Street 1", "ATown",
                         "SHouse:Rent", "ERent for May", "$-1,234.56", "SFood", "$-265.44",
                         "E", "^"})),
            0);
  auto rows = Register(target_.Record_Number);
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(g_rec.splits.size(), 2u);
  ULONG house = CategoryNumber(0, "House");
  ULONG rent = CategoryNumber(house, "Rent");
  EXPECT_EQ(house, 0u);  // a split path does not create its first level
  // Of "House:Rent" only the last level is made, directly at the top, so Rent is looked up under
  // parent 0 and not under House.
  rent = CategoryNumber(0, "Rent");
  EXPECT_NE(rent, 0u);
  EXPECT_EQ(g_rec.splits[0].Category, rent);
  EXPECT_EQ(double(g_rec.splits[0].Amount), -1234.56);
  EXPECT_STREQ(g_rec.splits[0].Memo, "Rent for May");
  EXPECT_EQ(g_rec.splits[0].Account_Ref, rows[0].Record_Number);
  EXPECT_EQ(g_rec.splits[1].Category, CategoryNumber(0, "Food"));
  EXPECT_EQ(double(g_rec.splits[1].Amount), -265.44);
  ASSERT_EQ(g_rec.addresses.size(), 2u);
  EXPECT_STREQ(g_rec.addresses[1].Info_Address, "Town");
  EXPECT_EQ(g_rec.addresses[0].Info_Rec_Num, rows[0].Record_Number);
  EXPECT_EQ(g_rec.commits, 1 /* account */ + 2 /* addresses, splits */);
}

// A section whose dates run backwards is turned round before it is stored. Record numbers show the
// storing order and the register shows the date order, so the test compares both. Sections are not
// merged: the 1/1 entry comes first by date but has the highest number.
TEST_F(QifTest, ASectionNewestFirstIsStoredOldestFirstWithEachEntrysOwnRecords) {
  // Lines 2-7, 8-10 and 11-14 hold the entries of 1/7, 1/6 and 1/5; a second section after.
  ASSERT_EQ(Import(CrLf({"!Type:Bank", "D1/7/2003", "T-7", "AStreet 7", "SFood", "$-7", "^",
                         "D1/6/2003", "T-6", "^", "D1/5/2003", "T-5", "L[Home:Savings]", "^",
                         "!Type:Bank", "D1/1/2003", "T-1", "^"})),
            0);
  auto rows = Register(target_.Record_Number);
  ASSERT_EQ(rows.size(), 4u);
  // The register by date; the first section was stored oldest first, the second after it.
  const double amounts[] = {-1, -5, -6, -7};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(double(rows[i].Amount), amounts[i]) << i;
  EXPECT_LT(rows[1].Record_Number, rows[2].Record_Number);
  EXPECT_LT(rows[2].Record_Number, rows[3].Record_Number);
  EXPECT_LT(rows[3].Record_Number, rows[0].Record_Number);
  ACCOUNT savings;
  ASSERT_TRUE(FindAccount("Home", "Savings", &savings));
  auto theirs = Register(savings.Record_Number);
  ASSERT_EQ(theirs.size(), 1u);
  // Turning the order round must not mix up what belongs to an entry: the link stays with 1/5, the
  // address and the split stay with 1/7.
  EXPECT_EQ(rows[1].CrossNum, theirs[0].Record_Number);
  EXPECT_EQ(theirs[0].CrossNum, rows[1].Record_Number);
  ASSERT_EQ(g_rec.addresses.size(), 1u);
  EXPECT_EQ(g_rec.addresses[0].Info_Rec_Num, rows[3].Record_Number);
  ASSERT_EQ(g_rec.splits.size(), 1u);
  EXPECT_EQ(g_rec.splits[0].Account_Ref, rows[3].Record_Number);
  // Every entry costs one commit, and a link or addresses add one more, so the sum is 1 + 2 + 1 +
  // 2 + 1 = 7. The line has to change with any change to the number of commits an entry makes.
  EXPECT_EQ(g_rec.commits, 1 /* account */ + 2 /* 1/5: link, splits */ + 1 /* 1/6 */ +
                               2 /* 1/7: addresses, splits */ + 1 /* 1/1 */);
}

// A failed commit ends the import with its own result code. The report tells the user how far it
// came, by count and by date, as the entries were stored in another order than the file shows
// them.
TEST_F(QifTest, AFailedCommitWhileASectionIsStoredNamesTheEntriesStored) {
  g_rec.failCommitAt = 3;  // the account's, then 1/5 (line 10), then 1/6 (line 7)
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Import(CrLf({"!Type:Bank", "D1/7/2003", "T-7", "^", "D1/6/2003", "T-6", "^",
                         "D1/5/2003", "T-5", "^", "!Type:Bank", "D1/1/2003", "T-1", "^"})),
            QIF_COMMIT_FAILED);
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              HasSubstr("2 of 4 entries are stored: those dated up to 01-06-2003"));
  auto rows = Register(target_.Record_Number);
  // The entry whose commit failed is still in the register and counts as one of the two in the
  // report.
  ASSERT_EQ(rows.size(), 2u);  // 1/7 and the next section were not stored
  EXPECT_EQ(double(rows[0].Amount), -5.0);
  EXPECT_EQ(double(rows[1].Amount), -6.0);
}

// Three kinds of record share letters with the register but mean other things: K gives the
// transaction type, P being 5 and an unknown letter 0, and N gives a class name. The second
// NBusiness finds the class already there and adds nothing, so three names give two classes.
TEST_F(QifTest, MemorizedTransactionsAndClasses) {
  ASSERT_EQ(Import(CrLf({"!Type:Memorized", "KP", "T-1,200.00", "PLandlord", "MRent",
                         "AStreet", "SRent", "$-1,200.00", "ESplit memo", "^", "KZ", "PShop",
                         "^", "!Type:Class", "NBusiness", "DWork things", "^", "NBusiness", "^",
                         "NPrivate", "^"})),
            0);
  ASSERT_EQ(g_rec.memorized.size(), 2u);
  EXPECT_EQ(g_rec.memorized[0].Trans_Type, 5);
  EXPECT_EQ(double(g_rec.memorized[0].Amount), -1200.0);
  EXPECT_STREQ(g_rec.memorized[0].Payee, "Landlord");
  EXPECT_STREQ(g_rec.memorized[0].Memo, "Rent");
  EXPECT_EQ(g_rec.memorized[1].Trans_Type, 0);  // unknown type letter
  ASSERT_EQ(g_rec.splits.size(), 1u);
  // Memorized splits are kept with the register's splits. The flag tells them apart, since
  // Account_Ref then holds the memorized record's number and not an entry's.
  EXPECT_EQ(g_rec.splits[0].Memorized, 1);
  EXPECT_EQ(g_rec.splits[0].Account_Ref, 1u);
  EXPECT_EQ(double(g_rec.splits[0].Amount), -1200.0);
  CATEGORY rent;
  ASSERT_NE(CategoryNumber(0, "Rent", &rent), 0u);
  EXPECT_EQ(rent.Cat_Type, 1u);  // expense: no register amount in this section
  // The address line of a memorized transaction is read over without storing it.
  EXPECT_TRUE(g_rec.addresses.empty());
  ASSERT_EQ(g_rec.classes.size(), 2u);
  EXPECT_STREQ(g_rec.classes[0].Name, "Business");
  EXPECT_STREQ(g_rec.classes[0].Descrip, "Work things");
  EXPECT_STREQ(g_rec.classes[1].Name, "Private");
}

TEST_F(QifTest, AFoundMemorizedTransactionStoresNoSplits) {
  // Makes the store report the transaction as already present. Its splits must then be dropped
  // with it, as no new record exists for them to refer to.
  g_rec.memorizedFound = true;
  ASSERT_EQ(Import(CrLf({"!Type:Memorized", "KP", "PLandlord", "SRent", "$-1", "^"})), 0);
  EXPECT_TRUE(g_rec.memorized.empty());
  EXPECT_TRUE(g_rec.splits.empty());
}

TEST_F(QifTest, CheckImagesAreStored) {
  WriteFile("check.jpg", std::string(1000, 'j'));
  std::string longPath = "I" + std::string(256, 'x');
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(Import(CrLf({"!Type:Bank", "D1/5/2003", "T-1", "Icheck.jpg", "Iother.jpg", "^",
                         "D1/6/2003", "T-2", longPath.c_str(), "^", "D1/7/2003", "T-3", "I.",
                         "^"})),
            0);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("File name greater than 256 characters"));
  EXPECT_THAT(err, HasSubstr("Not a regular file"));
  EXPECT_EQ(n_.img, 1);
  auto rows = Register(target_.Record_Number);
  ASSERT_EQ(rows.size(), 3u);
  USHORT count = 0;
  EXPECT_EQ(DBGetChkCount(rows[0].Record_Number, &count), 0);
  EXPECT_EQ(count, 1);
  // Set back to 0 so that the 1 from the first entry cannot pass for the answer about the second.
  count = 0;
  DBGetChkCount(rows[1].Record_Number, &count);
  EXPECT_EQ(count, 0);
}

// With the value 1, deposits are left out of a cash register but not out of a bank or credit card
// one. The Oth A row with the value 2 keeps both of its entries.
TEST_F(QifTest, IgnoreDepositsTable) {
  struct Case {
    const char* header;
    SHORT ignore;
    size_t stored;
  } cases[] = {
      {"!Type:Cash", 1, 1}, {"!Type:Cash", 0, 2}, {"!Type:Bank", 1, 2},
      {"!Type:CCard", 1, 2}, {"!Type:Oth A", 2, 2},
  };
  for (const Case& c : cases) {
    ACCOUNT a = InsertAccount("Ignore", c.header);
    WriteFile("dep.qif", CrLf({c.header, "D1/5/2003", "T10", "^", "D1/6/2003", "T-10", "^"}));
    ULONG d = 0, w = 0, i = 0;
    ASSERT_EQ(ImportQIF("dep.qif", &a, &d, &w, &i, NULLHANDLE, 0, 0, c.ignore), 0);
    EXPECT_EQ(Register(a.Record_Number).size(), c.stored) << c.header << " " << c.ignore;
    EXPECT_EQ(d, 1) << c.header;  // counted even when skipped
    EXPECT_EQ(w, 1) << c.header;
  }
  // A bank register anywhere earlier in the file lets later deposits through.
  ACCOUNT a = InsertAccount("Ignore", "Mixed");
  // The bank header has no entries of its own; having occurred is enough to store the cash deposit
  // that would otherwise be left out.
  WriteFile("dep.qif", CrLf({"!Type:Bank", "!Type:Cash", "D1/5/2003", "T10", "^"}));
  ULONG d = 0, w = 0, i = 0;
  ImportQIF("dep.qif", &a, &d, &w, &i, NULLHANDLE, 0, 0, 1);
  EXPECT_EQ(Register(a.Record_Number).size(), 1u);
}

// The same records are written with CR LF, with LF, without the final line end and with a
// byte-order mark in front. Each must give the same rows as the first.
TEST_F(QifTest, LineEndsDoNotChangeTheRecords) {
  const char* lines[] = {"!Type:Bank", "D1/5/2003", "T-10", "PShop", "LFood", "^",
                         "D1/6/2003", "T20", "MPay", "^"};
  std::string crlf, lf, noEnd;
  for (const char* l : lines) crlf += std::string(l) + "\r\n", lf += std::string(l) + "\n";
  noEnd = lf.substr(0, lf.size() - 1);
  std::string bom = "\xEF\xBB\xBF" + crlf;
  std::vector<std::vector<std::string>> seen;
  for (const std::string* content : {&crlf, &lf, &noEnd, &bom}) {
    // A separate account for each variant, named by its index, keeps the registers apart.
    // Categories are shared: the first import makes Food and the later ones find it, so category
    // numbers can be compared too.
    ACCOUNT a = InsertAccount("Ends", std::to_string(seen.size()).c_str());
    WriteFile("ends.qif", *content);
    ULONG d = 0, w = 0, i = 0;
    ASSERT_EQ(ImportQIF("ends.qif", &a, &d, &w, &i, NULLHANDLE, 0, 0, 0), 0);
    std::vector<std::string> rows;
    for (const ACC_INFO& r : Register(a.Record_Number))
      rows.push_back(std::string(r.Acc_Date) + "|" + r.Payee + "|" + r.Memo + "|" +
                     std::to_string(r.Amount) + "|" + std::to_string(r.Category));
    seen.push_back(rows);
  }
  ASSERT_EQ(seen[0].size(), 2u);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i], seen[0]) << i;
}

// An account header moves the entries after it to the named account until the next header.
// Work:Card comes as a credit card and is then retyped by the bank register; Work:Cash has no type
// line and gets type 4 from its register.
TEST_F(QifTest, AccountHeadersRedirectOnlyWithinTheFile) {
  ACCOUNT caller = AccountKey("Home", "Checking");
  ASSERT_EQ(Import(CrLf({"!Account", "NWork:Card", "TCCard", "^", "!Type:Bank", "D1/5/2003",
                         "T-1", "^", "!Account", "NWork:Cash", "^", "!Type:Cash", "D1/6/2003",
                         "T-2", "^"}),
                   0, 0, &caller),
            0);
  ACCOUNT card, cash;
  ASSERT_TRUE(FindAccount("Work", "Card", &card));
  ASSERT_TRUE(FindAccount("Work", "Cash", &cash));
  EXPECT_EQ(card.Account_Type, 1);  // the bank register retyped it
  EXPECT_EQ(cash.Account_Type, 4);
  EXPECT_STREQ(card.Comments, "Auto Imported");
  ASSERT_EQ(Register(card.Record_Number).size(), 1u);
  ASSERT_EQ(Register(cash.Record_Number).size(), 1u);
  EXPECT_TRUE(Register(target_.Record_Number).empty());
  // The caller's account stays the chosen one for the next file.
  EXPECT_STREQ(caller.Account_Name, "Checking");
  EXPECT_EQ(caller.Record_Number, target_.Record_Number);
  // The same struct goes in again without being filled anew. Had the first import written
  // Work:Cash into it, this entry would land there and not in Home:Checking.
  ASSERT_EQ(Import(CrLf({"!Type:Bank", "D1/7/2003", "T-3", "^"}), 0, 0, &caller), 0);
  EXPECT_EQ(Register(target_.Record_Number).size(), 1u);
}

TEST_F(QifTest, ARetypedAccountKeepsItsOtherFields) {
  ACCOUNT stored;
  ASSERT_TRUE(FindAccount("Home", "Checking", &stored));
  std::strcpy(stored.Account_Number, "12-345");
  std::strcpy(stored.Comments, "Main account");
  stored.Account_Type = 1;
  ASSERT_EQ(DBUpdateAccount(&stored), 0);
  // With number and comment blank in this struct, writing it straight to the store would wipe
  // both. The stored record therefore has to be loaded first and only its type changed.
  ACCOUNT caller = AccountKey("Home", "Checking");  // holder and name only, as a dialog passes it
  ASSERT_EQ(Import(CrLf({"!Type:CCard", "D1/5/2003", "T-1", "^"}), 0, 0, &caller), 0);
  ASSERT_TRUE(FindAccount("Home", "Checking", &stored));
  EXPECT_EQ(stored.Account_Type, 3);  // CREDIT CARD
  EXPECT_STREQ(stored.Account_Number, "12-345");
  EXPECT_STREQ(stored.Comments, "Main account");
  // The new type is passed back to the caller, while an account header inside a file does not
  // change the caller's account.
  EXPECT_EQ(caller.Account_Type, 3);
}

// Between the two AutoSwitch lines an account block is a list item and not the target of entries.
// Both the category and the account come twice, and the second block of each makes no new record.
TEST_F(QifTest, CategoriesWithBudgetsAndAccountLists) {
  ASSERT_EQ(Import(CrLf({"!Type:Cat", "NHousehold", "DHome costs", "E", "B1,000.00", "B 2 000",
                         "B3", "^", "NHousehold:Power", "E", "^", "NHousehold", "B99", "^",
                         "NSalary", "I", "^", "!Option:AutoSwitch", "!Account", "NBank:Giro",
                         "TBank", "L5,000", "DGiro account   ", "^", "NBank:Giro", "^",
                         "!Clear:AutoSwitch"})),
            0);
  CATEGORY household, power, salary;
  ULONG h = CategoryNumber(0, "Household", &household);
  ASSERT_NE(h, 0u);
  ASSERT_NE(CategoryNumber(h, "Power", &power), 0u);
  ASSERT_NE(CategoryNumber(0, "Salary", &salary), 0u);
  EXPECT_STREQ(household.Descrip, "Home costs");
  EXPECT_EQ(household.Cat_Type, 1u);
  EXPECT_EQ(household.Budget, 1u);
  EXPECT_EQ(salary.Cat_Type, 0u);
  ASSERT_EQ(g_rec.budgets.size(), 3u);  // the second Household block is dropped
  EXPECT_EQ(double(g_rec.budgets[0].Amount), 1000.0);
  // Blanks in an amount are passed over like the commas: "B 2 000" is 2000.
  EXPECT_EQ(double(g_rec.budgets[1].Amount), 2000.0);
  // Months are numbered from 1 by the order of the B lines, so the third line is month 3, whatever
  // its amount.
  EXPECT_EQ(g_rec.budgets[2].Month, 3);
  EXPECT_EQ(g_rec.budgets[2].Category, h);
  ACCOUNT giro;
  ASSERT_TRUE(FindAccount("Bank", "Giro", &giro));
  EXPECT_EQ(giro.Account_Type, 1);
  EXPECT_EQ(double(giro.Account_Limit), 5000.0);
  // The D line of the list item does not become the comment; accounts made by the import get this
  // fixed text.
  EXPECT_STREQ(giro.Comments, "Auto Imported");
  // Only the length and the first separator are checked, not the date itself.
  EXPECT_EQ(std::strlen(giro.Active_From), 10u);
  EXPECT_EQ(giro.Active_From[2], '/');
  ULONG accounts = 0;
  DBNumAccounts(&accounts);
  EXPECT_EQ(accounts, 2u);
}

TEST_F(QifTest, ResultsOfFilesThatCannotBeRead) {
  ACCOUNT a = AccountKey("Home", "Checking");
  ULONG d = 0, w = 0, i = 0;
  // A missing file has its own result, -2; for a folder, foreign bytes or an empty file the test
  // asks only for a negative one.
  EXPECT_EQ(ImportQIF("missing.qif", &a, &d, &w, &i, NULLHANDLE, 0, 0, 0), -2);
  std::filesystem::create_directory("dir.qif");
  EXPECT_LT(ImportQIF("dir.qif", &a, &d, &w, &i, NULLHANDLE, 0, 0, 0), 0);
  // Nothing a QIF file holds: a failure, not an import.
  EXPECT_LT(Import(std::string("\x7f" "ELF\0\0\1binary", 12)), 0);
  EXPECT_LT(Import(""), 0);
  // A header without records is a valid file with nothing in it, so it succeeds where the empty
  // file fails.
  EXPECT_EQ(Import(CrLf({"!Type:Bank"})), 0);
  // Not connected, or no such target account: nothing is read.
  ACCOUNT nobody = AccountKey("No", "Body");
  WriteFile("one.qif", CrLf({"!Type:Bank", "D1/5/2003", "T-1", "^"}));
  EXPECT_EQ(ImportQIF("one.qif", &nobody, &d, &w, &i, NULLHANDLE, 0, 0, 0), 0);
  lDBConnected = 1;
  // 0 also comes back when there was nothing to import into, so a caller cannot take it as proof
  // that entries were stored. The empty register at the end shows that none were.
  EXPECT_EQ(ImportQIF("one.qif", &a, &d, &w, &i, NULLHANDLE, 0, 0, 0), 0);
  // 0 is the connected state in these tests; it has to be back before the register is read.
  lDBConnected = 0;
  EXPECT_TRUE(Register(target_.Record_Number).empty());
}

// Files as banks write them: a last record that the end of the file closes instead of "^" is
// stored; blanks around a date are not part of it.
TEST_F(QifTest, ARecordCutOffByTheEndOfTheFileAndBlanksAroundDates) {
  // The blanks after "1/5/99" must go before the date is converted, since the conversion alone
  // would fill them with zeros and make the year 9900.
  struct Case {
    const char* what;
    std::string content;
    std::vector<std::string> dates;  // of the stored entries, in register order
  } cases[] = {
      {"no ^ at the end", "!Type:Bank\r\nD1/5/2003\r\nT-1\r\n^\r\nD1/6/2003\r\nT-2",
       {"01-05-2003", "01-06-2003"}},
      {"no ^, line end", "!Type:Bank\nD1/6/2003\nT-2\nPLast\n", {"01-06-2003"}},
      {"blanks after the year", CrLf({"!Type:Bank", "D1/5/99   ", "T-1", "^"}), {"01-05-1999"}},
      {"blanks and a tab around", CrLf({"!Type:Bank", "D \t12/19/18 ", "T-1", "^"}),
       {"12-19-2018"}},
      {"a header alone", CrLf({"!Type:Bank"}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ACCOUNT a = InsertAccount("Cut", c.what);
    WriteFile("cut.qif", c.content);
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(ImportQIF("cut.qif", &a, &n_.dep, &n_.wd, &n_.img, NULLHANDLE, 0, 0, 0), 0);
    // Nothing may be reported: a last record closed by the end of the file counts as complete, not
    // as damaged.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    std::vector<std::string> dates;
    for (const ACC_INFO& e : Register(a.Record_Number)) dates.push_back(e.Acc_Date);
    EXPECT_EQ(dates, c.dates);
  }
}

// A transfer to an account without a holder ("[]", "[", "[:name]") is refused and named in
// the end report; no account is made for it, and the other entries are stored.
TEST_F(QifTest, ATransferToNobodyIsRefusedAndMakesNoAccount) {
  g_rec.accountInserts = 0;  // the target account's own insert is behind us
  // Taken after SetUp, so the target account is part of both counts and a difference can only come
  // from the import.
  ULONG before = 0;
  DBNumAccounts(&before);
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(Import(CrLf({"!Type:Bank", "D1/5/2003", "T-1", "L[]", "^", "D1/6/2003", "T-2",
                         "L[", "^", "D1/7/2003", "T-3", "L[ :Savings]", "^", "D1/8/2003", "T-4",
                         "^"})),
            0);
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(report, HasSubstr("line 5: a transfer to an account without a holder: []"))
      << report;
  EXPECT_THAT(report, HasSubstr("line 9: a transfer to an account without a holder"));
  EXPECT_THAT(report, HasSubstr("line 13: a transfer to an account without a holder"));
  ULONG after = 0;
  DBNumAccounts(&after);
  EXPECT_EQ(after, before);
  // Stricter than the equal counts above: an account inserted and then removed again would show up
  // here.
  EXPECT_EQ(g_rec.accountInserts, 0);
  auto rows = Register(target_.Record_Number);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(double(rows[0].Amount), -4.0);
}

// An entry the store refuses (as past the numbers it can give) is named with its line in the
// end report; the entries after it are stored.
TEST_F(QifTest, AnEntryTheStoreRefusesIsNamedAndTheRestStored) {
  g_rec.failEntryInsertAt = 2;
  g_rec.failEntryText = "The database holds the most entries it can number.";
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(Import(CrLf({"!Type:Bank", "D1/5/2003", "T-1", "^", "D1/6/2003", "T-2", "PSecond",
                         "^", "D1/7/2003", "T-3", "^"})),
            0);
  const std::string report = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(report, HasSubstr("line 8:")) << report;
  EXPECT_THAT(report, HasSubstr("holds the most entries it can number"));
  auto rows = Register(target_.Record_Number);
  ASSERT_EQ(rows.size(), 2u);
  // The second row is the entry after the refused one, so the import went on past the failure.
  EXPECT_EQ(double(rows[1].Amount), -3.0);
}

TEST_F(QifTest, RealFilesFromOtherPrograms) {
  struct Case {
    const char* file;
    size_t entries;
    const char* firstDate;
    double firstAmount;
  } cases[] = {
      {"actual-data-payee-memo.qif", 4, "01-23-2019", -10.0},
      {"actual-data-with-categories.qif", 3, "12-19-2018", -100.58},
      {"actual-qif-account.qif", 1, "12-19-2018", -25.0},
      {"actual-qif-category.qif", 2, "06-23-2024", -20.15},
      {"actual-tracking-number.qif", 2, "06-23-2024", -20.15},
  };
  for (const Case& c : cases) {
    ACCOUNT a = InsertAccount("Real", c.file);
    ULONG d = 0, w = 0, i = 0;
    std::string path = std::string(CVL_FIXTURES) + "/real/qif/" + c.file;
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(ImportQIF(path.c_str(), &a, &d, &w, &i, NULLHANDLE, 0, 0, 0), 0) << c.file;
    // Nothing of them is left out: no record, section or header is named as skipped.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.file;
    // Entries normally go to the account passed in. The one file with an account header sends them
    // elsewhere, so the register to read is chosen before the rows are checked.
    USHORT into = a.Record_Number;
    ACCOUNT header;  // the file's account header names the account its entries go to
    if (std::strcmp(c.file, "actual-qif-account.qif") == 0) {
      // A name without a colon is taken whole as the holder, and the account name stays empty.
      ASSERT_TRUE(FindAccount("Checking Main", "", &header));
      EXPECT_EQ(header.Account_Type, 1);
      into = header.Record_Number;
    }
    auto rows = Register(into);
    ASSERT_EQ(rows.size(), c.entries) << c.file;
    EXPECT_STREQ(rows[0].Acc_Date, c.firstDate) << c.file;
    EXPECT_DOUBLE_EQ(double(rows[0].Amount), c.firstAmount) << c.file;
    // The first amounts are negative, and the withdrawal count equals the number of entries, so a
    // sign lost in any of them would show.
    EXPECT_EQ(w, c.entries) << c.file;
  }
  // The categories came in with the files imported above; the lookup goes through the parent, so
  // Shopping has to sit under Usual Expenses and not at the top.
  ULONG usual = CategoryNumber(0, "Usual Expenses");
  EXPECT_NE(CategoryNumber(usual, "Shopping"), 0u);
}

}  // namespace
