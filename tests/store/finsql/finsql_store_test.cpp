// What the embedded-SQL store does beyond the shared conformance suite: SQL codes and error
// texts, units of work, dates in every form, the budget roll-up and report, tax forms,
// budgets by year, and the faults it refuses to repeat.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include <sqlite3.h>

#include "dosclock.h"
#include "sqlca.h"
#include "store.h"
#include "storerecords.h"
#include "texthelpers.h"

namespace {

// Gives each test a temporary directory of its own with a connected, newly made store in it. The
// helpers work through the store's calls, except RefuseUpdates, which opens the database file with
// SQLite directly and so has to take the store off it first.
class FinsqlStoreTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the XXXXXX in place, so it needs the writable buffer of the string itself.
  // The environment variable is set before the connect, which takes the database's directory from
  // it. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    std::string tmpl = ::testing::TempDir() + "cvl_finsql_own_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    setenv("CVL_FINANCE_DIR", dir_.c_str(), 1);
    DBStart();
    char error[256] = "";
    ASSERT_EQ(DBConnectFinance(const_cast<PSZ>(""), error), 0) << error;
  }
  // The store lets go of its file before the directory is removed. The clock is put back because a
  // test may have fixed it, and that would carry over into later tests of the same process. The
  // error_code overload keeps a failed removal from throwing.
  void TearDown() override {
    DBDisconnect();
    platform::clock::UseSystem();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // Disconnecting commits the open unit of work, so what is read afterwards comes from the
  // database file. A failed ASSERT leaves only this helper; the calling test runs on.
  void Reconnect() {
    ASSERT_EQ(DBDisconnect(), 0);
    char error[256] = "";
    ASSERT_EQ(DBConnectFinance(const_cast<PSZ>(""), error), 0) << error;
  }
  std::string Path(const char* name) const { return dir_ + "/" + name; }
  // Makes the database refuse every update of `column` in ACC_INFO to a row for which `when`
  // holds, as a rule of the database of its own would.
  void RefuseUpdates(const char* column, const char* when) {
    // The store keeps the database for itself while connected, so the trigger is added between a
    // disconnect and a new connect. It is part of the stored schema and therefore still acts on
    // the new connection. ABORT takes back only the refused statement and leaves the transaction
    // open, so undoing the earlier statements of an edit is left to the store.
    ASSERT_EQ(DBDisconnect(), 0);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Path("FINANCE.db").c_str(), &db), SQLITE_OK);
    std::string sql = std::string("CREATE TRIGGER refuse_update BEFORE UPDATE OF ") + column +
                      " ON ACC_INFO WHEN " + when + " BEGIN SELECT RAISE(ABORT, 'refused'); END";
    char* message = nullptr;
    // EXPECT rather than ASSERT, so that the message is freed, the handle closed and the store
    // reconnected even when the trigger cannot be created.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
        << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
    char error[256] = "";
    ASSERT_EQ(DBConnectFinance(const_cast<PSZ>(""), error), 0) << error;
  }

  // Inserts a categorized entry with bUpdate TRUE into *e; answers the store's code.
  LONG AddEntry(USHORT account, const char* date, double amount, ULONG category, ACC_INFO* e,
                char* error = nullptr) {
    *e = MakeEntry(account, date, amount);
    // Set after MakeEntry, whose result replaces the whole record. The local buffer takes the
    // error text when the caller passes none.
    e->Category = category;
    char local[512];
    return DBInsertAccountInfo(e, TRUE, error ? error : local);
  }
  // The insert does not hand back the new number, so a second call looks the category up by its
  // name to fill Record_Number.
  ULONG AddCategory(ULONG parent, const char* name) {
    CATEGORY c{};
    c.Parent = parent;
    CopyText(c.Name, name);
    EXPECT_EQ(DBInsertCategory(&c), 0);
    EXPECT_EQ(DBSelectCategoryName(&c), 0);
    return c.Record_Number;
  }
  // Ignores the answer code: a month without a row gives 0.0, the same as a stored zero. A test
  // that must tell the two apart has to call DBBudgetMonthYearAmount itself and look for 100.
  double BudgetOf(ULONG category, SHORT month, SHORT year) {
    double d = -1;
    DBBudgetMonthYearAmount(static_cast<short>(category), month, year, &d);
    return d;
  }

  std::string dir_;
};

// Walks from connected to failed connect and back. While disconnected, a query answers
// SQL_RC_NOT_CONNECTED, and a further disconnect still answers 0.
TEST_F(FinsqlStoreTest, FailedConnectNamesTheCauseAndStaysDisconnected) {
  ASSERT_EQ(DBDisconnect(), 0);
  EXPECT_EQ(isDBConnected(), 0);
  setenv("CVL_FINANCE_DIR", Path("missing").c_str(), 1);
  char error[256] = "";
  EXPECT_EQ(DBConnectFinance(const_cast<PSZ>("any host"), error), SQL_RC_NO_DIRECTORY);
  // The cause in words with the code, for the "Database Error" box.
  EXPECT_NE(std::string(error).find("The database FINANCE cannot be opened: "), std::string::npos)
      << error;
  EXPECT_NE(std::string(error).find("(SQL code -1031)"), std::string::npos) << error;
  // The literal is the message with an empty cause, so a strictly longer text means that something
  // stands between the colon and the code.
  EXPECT_GT(std::strlen(error), std::strlen("The database FINANCE cannot be opened:  (SQL code -1031)"))
      << "the cause itself is named";
  EXPECT_EQ(isDBConnected(), 0);
  ULONG n = 0;
  EXPECT_EQ(DBNumAccounts(&n), SQL_RC_NOT_CONNECTED);
  EXPECT_EQ(DBDisconnect(), 0);
  EXPECT_EQ(isDBConnected(), 0);
  setenv("CVL_FINANCE_DIR", dir_.c_str(), 1);
  // The same process connects once the directory is valid again, and the host name given makes no
  // difference to that.
  EXPECT_EQ(DBConnectFinance(const_cast<PSZ>("other host"), error), 0);
  EXPECT_EQ(isDBConnected(), 1);
}

// The entry of 10.0 is committed by the reconnect and the entry of 5.0 is rolled back. The account
// must then show 10.0, not 15.0, which proves that the balance is undone together with the row.
TEST_F(FinsqlStoreTest, UncommittedWorkSurvivesDisconnectAndRollbackDiscards) {
  USHORT a = AddAccount("Pat", "Checking");
  ACC_INFO e;
  ASSERT_EQ(AddEntry(a, "01/02/2024", 10.0, 0, &e), 0);
  Reconnect();  // CONNECT RESET commits
  EXPECT_EQ(LoadRegister(a).size(), 1u);

  ASSERT_EQ(AddEntry(a, "01/03/2024", 5.0, 0, &e), 0);
  ASSERT_EQ(DBRollback(), 0);
  ASSERT_EQ(LoadRegister(a).size(), 1u);
  ACCOUNT acc{};
  acc.Record_Number = a;
  ASSERT_EQ(DBSelectAccountFromNumber(&acc), 0);
  EXPECT_DOUBLE_EQ(acc.Account_Balance, 10.0);  // the trigger's work went with it
}

TEST_F(FinsqlStoreTest, DuplicateNumberIsRefusedWithItsText) {
  USHORT a = AddAccount("Pat", "Checking");
  ACC_INFO e;
  ASSERT_EQ(AddEntry(a, "01/02/2024", 10.0, 0, &e), 0);
  // The copy carries the key of the stored entry, and FALSE makes the insert collide on it instead
  // of storing a second row. The buffer starts as "stale" to show that the error text is really
  // written.
  ACC_INFO again = e;
  char error[512] = "stale";
  EXPECT_EQ(DBInsertAccountInfo(&again, FALSE, error), SQL_RC_DUPLICATE);
  EXPECT_STREQ(error, "Opppss... DB/2 Error -803: a record with that key is stored already "
                      "(SQL code -803)");
  EXPECT_EQ(LoadRegister(a).size(), 1u);
}

// The four dates go in as 5 March, 4 March, 6 March and 31 December of the year before, each in a
// different spelling. Sorted as plain text, they would not come back in calendar order.
TEST_F(FinsqlStoreTest, DatesInEveryFormSortAndComeBackAtFixedPositions) {
  USHORT a = AddAccount("Pat", "Checking");
  ACC_INFO e;
  ASSERT_EQ(AddEntry(a, "3/5/2024", 1.0, 0, &e), 0);
  ASSERT_EQ(AddEntry(a, "03-04-2024", 2.0, 0, &e), 0);
  ASSERT_EQ(AddEntry(a, "2024-3-6", 4.0, 0, &e), 0);
  ASSERT_EQ(AddEntry(a, "12/31/2023", 8.0, 0, &e), 0);
  std::vector<std::string> dates;
  for (const ACC_INFO& r : LoadRegister(a)) dates.push_back(r.Acc_Date);
  EXPECT_EQ(dates, (std::vector<std::string>{"12/31/2023", "03/04/2024", "03/05/2024",
                                             "03/06/2024"}));
  char error[512];
  // February 2024 has 29 days, so the 30th is well formed but no real date. The register must
  // still hold the four earlier entries.
  EXPECT_EQ(AddEntry(a, "02/30/2024", 1.0, 0, &e, error), SQL_RC_DATETIME);
  EXPECT_STREQ(error, "Opppss... DB/2 Error -181: a date is not a valid date (SQL code -181)");
  EXPECT_EQ(LoadRegister(a).size(), 4u);
}

// Month 13 is refused during an edit. The old date must remain, and the running balance of the
// second row must still be 10.0 + 5.0 = 15.0, so the refused edit may neither drop the first entry
// nor count it twice.
TEST_F(FinsqlStoreTest, DateEditToAnInvalidDateKeepsTheEntry) {
  USHORT a = AddAccount("Pat", "Checking");
  ACC_INFO e;
  ASSERT_EQ(AddEntry(a, "01/02/2024", 10.0, 0, &e), 0);
  ASSERT_EQ(AddEntry(a, "01/05/2024", 5.0, 0, &e), 0);
  ACC_INFO before = LoadRegister(a)[0];
  ACC_INFO changed = before;
  CopyText(changed.Acc_Date, "13/45/2024");
  EXPECT_EQ(DBUpdateAccountInfo(&before, &changed, const_cast<PSZ>("")), SQL_RC_DATETIME);
  auto rows = LoadRegister(a);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_STREQ(rows[0].Acc_Date, "01/02/2024");
  EXPECT_DOUBLE_EQ(rows[1].Balance, 15.0);
}

TEST_F(FinsqlStoreTest, NullAccountColumnsComeBackEmptyAndContactIsKept) {
  ACCOUNT a{};
  CopyText(a.Account_Holder, "Pat");
  CopyText(a.Account_Name, "Cash");
  CopyText(a.Contact, "Lee");
  CopyText(a.Phone, "555-0100");
  CopyText(a.Comments, "notes");
  CopyText(a.Expired, " ");  // no active dates: stored as NULL
  ASSERT_EQ(DBInsertAccount(&a), 0);
  ACCOUNT f;
  // Filling the record with 'z' exposes a field that the fetch leaves untouched: a NULL column has
  // to be written as an empty string. The two terminators keep the date comparisons inside their
  // fields should that fail.
  std::memset(&f, 'z', sizeof f);
  f.Active_From[10] = f.Active_To[10] = '\0';
  ASSERT_EQ(DBOpenAllAccountCursor(), 0);
  ASSERT_EQ(DBFetchAllAccountsCursor(&f), 0);
  // The second fetch gets the same record, and its fields are checked only afterwards, so reaching
  // the end with 100 must not overwrite the row fetched before.
  EXPECT_EQ(DBFetchAllAccountsCursor(&f), 100);
  ASSERT_EQ(DBCloseAllAccountCursor(), 0);
  EXPECT_STREQ(f.Contact, "Lee");
  EXPECT_STREQ(f.Phone, "555-0100");
  EXPECT_STREQ(f.Comments, "notes");
  EXPECT_STREQ(f.Active_From, "");
  EXPECT_STREQ(f.Active_To, "");
}

// An amount is added to the ancestors when the child's row is inserted, so the parents' rows have
// to be there first. For March, Home ends at 100 + 40 + 10 = 150 and Utilities at 40 + 10 = 50.
TEST_F(FinsqlStoreTest, BudgetRollsUpToEveryAncestorWithARow) {
  ULONG top = AddCategory(0, "Home");
  ULONG mid = AddCategory(top, "Utilities");
  ULONG leaf = AddCategory(mid, "Power");
  ULONG other = AddCategory(0, "Car");
  AddBudget(top, 3, 1995, 100.0);
  AddBudget(mid, 3, 1995, 40.0);  // adds 40 to Home
  EXPECT_DOUBLE_EQ(BudgetOf(top, 3, 1995), 140.0);
  AddBudget(leaf, 3, 1995, 10.0);  // adds 10 to Utilities and Home
  EXPECT_DOUBLE_EQ(BudgetOf(leaf, 3, 1995), 10.0);
  EXPECT_DOUBLE_EQ(BudgetOf(mid, 3, 1995), 50.0);
  EXPECT_DOUBLE_EQ(BudgetOf(top, 3, 1995), 150.0);
  AddBudget(leaf, 4, 1995, 7.0);  // no parent rows for April: they are not made up
  EXPECT_EQ(BudgetOf(mid, 4, 1995), 0.0);
  double d = 1;
  // The code 100 shows that Utilities has no April row at all; the 0.0 from BudgetOf alone could
  // also be a stored zero.
  EXPECT_EQ(DBBudgetMonthYearAmount(static_cast<short>(mid), 4, 1995, &d), 100);
  EXPECT_DOUBLE_EQ(BudgetOf(top, 3, 1996), 0.0);
  EXPECT_DOUBLE_EQ(BudgetOf(other, 3, 1995), 0.0);
}

TEST_F(FinsqlStoreTest, BudgetsByYear) {
  ULONG c = AddCategory(0, "Food");
  AddBudget(c, 1, 1995, 10.0);
  AddBudget(c, 1, 1996, 20.0);
  AddBudget(c, 2, 1996, 30.0);
  EXPECT_DOUBLE_EQ(BudgetOf(c, 1, 1995), 10.0);
  EXPECT_DOUBLE_EQ(BudgetOf(c, 1, 1996), 20.0);
  BUDGET b{};
  b.Category = c;
  b.Month = 1;
  b.Year = 1996;
  b.Amount = 25.0;
  EXPECT_EQ(DBBudgetUpdate(&b), 0);
  EXPECT_DOUBLE_EQ(BudgetOf(c, 1, 1996), 25.0);
  EXPECT_DOUBLE_EQ(BudgetOf(c, 1, 1995), 10.0);
  // An update for a year without a row answers 100, unlike the 0 for the row changed above.
  b.Year = 1990;
  EXPECT_EQ(DBBudgetUpdate(&b), 100);

  // The second round shows that the cursor can be opened again after a close and starts from the
  // first year. 1996 has rows for January and February but must be listed once.
  for (int round = 0; round < 2; ++round) {
    BUDGET y{};
    y.Category = c;
    ASSERT_EQ(DBBudgetAllYearOpen(&y), 0);
    std::vector<int> years;
    while (DBBudgetAllYearCursor(&y) == 0) years.push_back(y.Year);
    EXPECT_EQ(DBBudgetAllYearClose(), 0);
    EXPECT_EQ(years, (std::vector<int>{1995, 1996}));
  }

  // The range covers January 1996 only, with its two ends written in different date forms. Of the
  // three rows, January 1995 and February 1996 fall outside, which leaves the one row updated to
  // 25.0.
  BUDGET range{};
  range.Category = c;
  CopyText(range.Begin_Date, "01/01/1996");
  CopyText(range.End_Date, "01-31-1996");
  ASSERT_EQ(DBOpenBudgetValuesCursor(&range), 0);
  BUDGET row{};
  ASSERT_EQ(DBFetchBudgetValuesCursor(&row), 0);
  EXPECT_EQ(row.Category, c);
  EXPECT_EQ(row.Year, 1996);
  EXPECT_EQ(row.Month, 1);
  EXPECT_DOUBLE_EQ(row.Amount, 25.0);
  EXPECT_EQ(DBFetchBudgetValuesCursor(&row), 100);
  EXPECT_EQ(DBCloseBudgetValuesCursor(), 0);
}

// Both ends of the range count. The entries of 1 March (-2.0) and 31 March (-4.0) are in it, those
// of 28 February and 1 April are not, so there are two rows with a total of -6.0.
TEST_F(FinsqlStoreTest, BudgetReportRowsOfTheDateRange) {
  ULONG food = AddCategory(0, "Food");
  USHORT a = AddAccount("Pat", "Checking");
  ACC_INFO e;
  ASSERT_EQ(AddEntry(a, "02/28/1995", -1.0, food, &e), 0);
  ASSERT_EQ(AddEntry(a, "03-01-1995", -2.0, food, &e), 0);
  ASSERT_EQ(AddEntry(a, "3/31/1995", -4.0, 0, &e), 0);
  ASSERT_EQ(AddEntry(a, "04/01/1995", -8.0, food, &e), 0);
  // The report writes its range as year-month-day without leading zeros.
  ASSERT_EQ(DBBudgets(const_cast<PSZ>("1995-3-1"), const_cast<PSZ>("1995-3-31")), 0);
  char name[256] = "junk";
  short cat = -1, parent = -1;
  double amount = 0, total = 0;
  int rows = 0;
  while (DBFetchBudgetDataCursor(name, &cat, &amount, &parent) == 0) {
    // The name buffer started as "junk" and the parent as -1, so the fetch has to write both, even
    // though the report gets no name and no parent from it.
    EXPECT_STREQ(name, "");
    EXPECT_EQ(parent, 0);
    EXPECT_TRUE(cat == 0 || cat == static_cast<short>(food));
    total += amount;
    ++rows;
  }
  EXPECT_EQ(rows, 2);
  EXPECT_DOUBLE_EQ(total, -6.0);
  // The fetch that ended the loop also cleared its outputs; otherwise the amount of the last row
  // would still be here.
  EXPECT_EQ(cat, 0);
  EXPECT_EQ(amount, 0.0);
  EXPECT_EQ(DBCloseBudgetDataCursor(), 0);
  EXPECT_EQ(DBFetchBudgetDataCursor(name, &cat, &amount, &parent), SQL_RC_CURSOR_NOT_OPEN);
}

TEST_F(FinsqlStoreTest, CategoryNamePrefixesUpTheChain) {
  ULONG top = AddCategory(0, "Home   ");
  ULONG mid = AddCategory(top, "Utilities");
  ULONG leaf = AddCategory(mid, "Power");
  char name[256] = "";
  short next = static_cast<short>(leaf);
  int calls = 0;
  // Each call puts the name of one category and a colon in front of the text so far and sets next
  // to the parent: "Power:", then "Utilities:Power:", then the full chain. The parent 0 of a top
  // category ends the loop, and the limit of five stops it if the chain should never reach 0.
  while (next > 0 && calls < 5) {
    ASSERT_EQ(DBCategoryName(next, name, &next), 0);
    ++calls;
  }
  EXPECT_EQ(calls, 3);
  EXPECT_STREQ(name, "Home:Utilities:Power:");
  // An unknown number must clear the text left by the earlier calls and set next to 0, so that a
  // loop like the one above ends.
  EXPECT_EQ(DBCategoryName(999, name, &next), 100);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(next, 0);

  short count = -1;
  EXPECT_EQ(DBSelectCategoryCount(&count), 0);
  EXPECT_EQ(count, 3);
  ASSERT_EQ(DBCategoryAllData(), 0);
  CATEGORY c{};
  ASSERT_EQ(DBCategoryAllDataCursor(&c), 0);
  EXPECT_STREQ(c.Name, "Home");  // trailing blanks cut
  EXPECT_EQ(DBCloseCategoryAllDataCursor(), 0);
}

TEST_F(FinsqlStoreTest, TaxFormsOfAnAccount) {
  USHORT a = AddAccount("Pat", "Checking");
  for (const char* form : {"1040", "Schedule C"}) {
    TAXFORMS t{};
    t.Account_Ref = a;
    CopyText(t.Form_Num, form);
    EXPECT_EQ(DBInsertTaxForm(&t), 0);
  }
  // One record serves as both question and answer: its Account_Ref selects the forms, and each
  // fetch then fills Form_Num.
  TAXFORMS t{};
  t.Account_Ref = a;
  ASSERT_EQ(DBOpenTaxFormsCursor(&t), 0);
  std::vector<std::string> forms;
  while (DBFetchTaxFormsCursor(&t) == 0) forms.push_back(t.Form_Num);
  EXPECT_EQ(DBCloseTaxFormsCursor(), 0);
  EXPECT_EQ(forms, (std::vector<std::string>{"1040", "Schedule C"}));

  TAXFORMDATA d{};
  CopyText(d.Form_Num, "1040");
  // Starts at 9 so that the 0 expected below must have been written by the count call, which
  // answers through LineNum.
  d.LineNum = 9;
  EXPECT_EQ(DBTaxFormDataCount(&d), 0);
  EXPECT_EQ(d.LineNum, 0);  // the store has no lines of its own
  ASSERT_EQ(DBOpenTaxFormDataCursor(&d), 0);
  EXPECT_EQ(DBFetchTaxFormDataCursor(&d), 100);
  EXPECT_EQ(DBCloseTaxFormDataCursor(), 0);
  ACC_TAXINFO link{1, 1};
  EXPECT_EQ(DBInsertAccTaxInfo(&link), 0);
}

// An empty Amort1PayDate is replaced by the default date in the caller's record, and the insert
// writes the new number back there too. The lookup by type and payee must pick the second of two
// entries of the same type and return its date with month and day padded to two digits.
TEST_F(FinsqlStoreTest, MemorizedDefaultDateAndNumbers) {
  MEMORIZED m{};
  m.Trans_Type = 2;
  CopyText(m.Payee, "Rent");
  m.Amount = -500;
  ASSERT_EQ(DBInsertMemorized(&m), 0);
  EXPECT_EQ(m.Record_Number, 1u);
  EXPECT_STREQ(m.Amort1PayDate, "01/01/1111");
  MEMORIZED second{};
  second.Trans_Type = 2;
  CopyText(second.Payee, "Gym");
  CopyText(second.Amort1PayDate, "2-3-2024");
  ASSERT_EQ(DBInsertMemorized(&second), 0);
  EXPECT_EQ(second.Record_Number, 2u);
  MEMORIZED found{};
  found.Trans_Type = 2;
  CopyText(found.Payee, "Gym");
  ASSERT_EQ(DBSelectMemorized(&found), 0);
  EXPECT_EQ(found.Record_Number, 2u);
  EXPECT_STREQ(found.Amort1PayDate, "02/03/2024");
}

TEST_F(FinsqlStoreTest, ImportHistoryIsStampedByTheProgramClock) {
  // With the clock fixed, the stored date and time can be compared exactly. They must come from
  // this clock, not from the database's own.
  platform::clock::SetFixed(2024, 3, 5, 14, 30, 15);
  IMPORTFILE f{};
  f.Account_Ref = 3;
  CopyText(f.File_Name, "/home/pat/statement.qif");
  ASSERT_EQ(DBInsertImportFile(&f), 0);
  IMPORTFILE q{};
  q.Account_Ref = 3;
  CopyText(q.File_Name, "/home/pat/statement.qif");
  ASSERT_EQ(DBSelectImportFile(&q), 0);
  EXPECT_STREQ(q.Import_Date, "03/05/2024");
  EXPECT_STREQ(q.Import_Time, "14:30:15");
  // Only the first 19 characters, down to the seconds, are compared; what follows them is left
  // open.
  EXPECT_EQ(std::string(q.Import_Timestamp).substr(0, 19), "2024-03-05-14.30.15");
  // The same file name under another account is not found, so the history is kept by account as
  // well as by file.
  q.Account_Ref = 4;
  EXPECT_EQ(DBSelectImportFile(&q), 100);
}

TEST_F(FinsqlStoreTest, UnreadableNewImageKeepsTheOldOne) {
  USHORT a = AddAccount("Pat", "Checking");
  ACC_INFO e;
  ASSERT_EQ(AddEntry(a, "01/02/2024", 10.0, 0, &e), 0);
  std::ofstream(Path("old.jpg"), std::ios::binary) << "old image";
  // 9 is the length in bytes of "old image", written to the file just above.
  ASSERT_EQ(DBInsertChkImg(const_cast<PSZ>(Path("old.jpg").c_str()), 9, e.Record_Number), 0);
  ACC_INFO loaded = LoadRegister(a)[0];
  ASSERT_EQ(loaded.ChkImg, 1);
  ACC_INFO changed = loaded;
  // The answer of this edit is not checked. What counts is that the stored image can still be
  // exported unchanged afterwards.
  DBUpdateAccountInfo(&loaded, &changed, const_cast<PSZ>(Path("missing.jpg").c_str()));
  ASSERT_EQ(DBGetChkImg(e.Record_Number, const_cast<PSZ>(Path("back.jpg").c_str())), 0);
  std::ifstream in(Path("back.jpg"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old image");
  // A path too long for the file reference is refused without a call.
  std::string long_path(300, 'a');
  EXPECT_EQ(DBInsertChkImg(long_path.data(), 1, e.Record_Number), SQL_RC_FILE);
}

TEST_F(FinsqlStoreTest, TransferPartnersAndFuelRecords) {
  USHORT a = AddAccount("Pat", "Checking");
  USHORT b = AddAccount("Pat", "Savings");
  ACC_INFO first;
  ASSERT_EQ(AddEntry(a, "01/02/2024", -50.0, 0, &first), 0);
  // The second half of the transfer, built by hand: it sits in Savings, is marked with CrossRec 1
  // and points back to the first entry. The first entry can be pointed at it only after the insert
  // has given it a number.
  ACC_INFO mirror{};
  mirror.Account_Ref = b;
  mirror.CrossRec = 1;
  mirror.CrossAcc = a;
  mirror.CrossNum = first.Record_Number;
  CopyText(mirror.Acc_Date, "01/02/2024");
  mirror.Amount = 50.0;
  char error[512];
  ASSERT_EQ(DBInsertAccountInfo(&mirror, TRUE, error), 0);
  first.CrossAcc = b;
  first.CrossNum = mirror.Record_Number;
  ASSERT_EQ(DBUpdateAccountInfoCross(&first), 0);
  ACC_INFO q{};
  q.CrossAcc = a;
  ASSERT_EQ(DBOpenCrossAccCursor(&q), 0);
  ASSERT_EQ(DBFetchCrossAccCursor(&q), 0);
  // In this cursor's answer CrossRec holds the number of the partner account, not the mark 1 that
  // the stored mirror entry has.
  EXPECT_EQ(q.CrossRec, b);
  EXPECT_EQ(DBFetchCrossAccCursor(&q), 100);
  EXPECT_EQ(DBCloseCrossAccCursor(), 0);

  GAS_REC g{};
  g.Account_Ref = a;
  CopyText(g.Acc_Date, "01/02/2024");
  g.Cleared = 'C';
  g.Fill_UP = 'Y';
  g.Fuel_Amt = 10.5;
  EXPECT_EQ(DBInsertGas_Rec(&g), 0);
}

TEST_F(FinsqlStoreTest, AmountChangeAndRelinkCommitThemselves) {
  USHORT a = AddAccount("Pat", "Checking");
  USHORT b = AddAccount("Pat", "Savings");
  ACC_INFO e;
  ASSERT_EQ(AddEntry(a, "01/02/2024", -100.0, 0, &e), 0);
  // Closes the setup, so that the rollback further down could only undo work of the edit itself.
  ASSERT_EQ(DBCommit(), 0);
  ACC_INFO loaded = LoadRegister(a)[0];
  ACC_INFO changed = loaded;
  changed.Amount = -150.0;
  // Holder and name choose the account to link to. Savings has no entries yet; the edit makes the
  // mirror there with the opposite sign, 150.0 for -150.0, and each entry ends up holding the
  // other's number.
  CopyText(changed.CrossHolder, "Pat");
  CopyText(changed.CrossName, "Savings");
  ASSERT_EQ(DBUpdateAccountInfo(&loaded, &changed, const_cast<PSZ>("")), 0);
  ASSERT_EQ(DBRollback(), 0);  // nothing left to undo: both steps committed
  auto rows = LoadRegister(a);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_DOUBLE_EQ(rows[0].Amount, -150.0);
  EXPECT_EQ(rows[0].CrossAcc, b);
  auto mirror = LoadRegister(b);
  ASSERT_EQ(mirror.size(), 1u);
  EXPECT_DOUBLE_EQ(mirror[0].Amount, 150.0);
  EXPECT_EQ(mirror[0].CrossRec, 1);
  EXPECT_EQ(mirror[0].CrossNum, rows[0].Record_Number);
  EXPECT_EQ(rows[0].CrossNum, mirror[0].Record_Number);
}

// A statement the database refuses in the middle of an edit of a transfer entry.
struct RefusedEdit {
  // Goes into the trigger as it stands, so it must be a column name of ACC_INFO. It also serves as
  // the name of the case.
  const char* column;
  const char* when;  // which rows refuse the update
  double amount;     // the edited amount of the entry (it was -100)
  const char* payee;
};

// Each case runs on a fixture of its own, so its trigger never meets the other case.
class FinsqlEditFailureTest : public FinsqlStoreTest,
                              public ::testing::WithParamInterface<RefusedEdit> {};

// Builds a linked pair of -100.0 and 100.0, commits it, makes one statement fail and then edits
// the entry. The edit must answer the error and leave both entries and both account balances as
// they were, although other statements of the same edit could have succeeded.
TEST_P(FinsqlEditFailureTest, AFailedStatementInAnEditIsAnsweredAndUndoesTheWholeEdit) {
  const RefusedEdit& c = GetParam();
  USHORT a = AddAccount("Pat", "Checking");
  USHORT b = AddAccount("Pat", "Savings");
  ACC_INFO e;
  ASSERT_EQ(AddEntry(a, "01/02/2024", -100.0, 0, &e), 0);
  ACC_INFO loaded = LoadRegister(a)[0];
  ACC_INFO changed = loaded;
  CopyText(changed.Payee, "Grocer");
  CopyText(changed.CrossHolder, "Pat");
  CopyText(changed.CrossName, "Savings");
  ASSERT_EQ(DBUpdateAccountInfo(&loaded, &changed, const_cast<PSZ>("")), 0);
  ASSERT_EQ(DBCommit(), 0);
  // Installed only after the linking edit is committed, so the trigger can refuse nothing but the
  // edit under test.
  RefuseUpdates(c.column, c.when);

  // Loaded afresh after the reconnect, these copies are what the stored rows are compared with at
  // the end.
  const ACC_INFO entry = LoadRegister(a)[0];
  const ACC_INFO mirror = LoadRegister(b)[0];
  ASSERT_EQ(entry.CrossNum, mirror.Record_Number);
  ACC_INFO before = entry;
  ACC_INFO edited = entry;
  edited.Amount = c.amount;
  CopyText(edited.Payee, c.payee);
  EXPECT_EQ(DBUpdateAccountInfo(&before, &edited, const_cast<PSZ>("")), SQL_RC_RAISED);
  // The caller's record is as it was loaded.
  EXPECT_STREQ(before.Payee, "Grocer");
  EXPECT_DOUBLE_EQ(before.Amount, -100.0);

  // If the failed edit had left some of its statements in the open unit of work, this commit would
  // make them permanent and the checks after the reconnect would find them.
  ASSERT_EQ(DBCommit(), 0);  // nothing of the edit is left to be committed
  Reconnect();
  for (const auto& [account, kept, balance] :
       {std::tuple{a, entry, -100.0}, std::tuple{b, mirror, 100.0}}) {
    auto rows = LoadRegister(account);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_STREQ(rows[0].Payee, "Grocer");
    EXPECT_DOUBLE_EQ(rows[0].Amount, kept.Amount);
    EXPECT_DOUBLE_EQ(rows[0].Balance, kept.Balance);
    ACCOUNT acc{};
    acc.Record_Number = account;
    ASSERT_EQ(DBSelectAccountFromNumber(&acc), 0);
    EXPECT_DOUBLE_EQ(acc.Account_Balance, balance);
  }
}

INSTANTIATE_TEST_SUITE_P(
    RefusedStatements, FinsqlEditFailureTest,
    ::testing::Values(
        // The mirror refuses its amount; the balance statements after it would succeed.
        RefusedEdit{"Amount", "OLD.CrossRec = 1", -150.0, "Market"},
        // The entry refuses its payee; the mirror's payee update after it would succeed.
        RefusedEdit{"Payee", "OLD.CrossRec = 0", -100.0, "Market"}),
    [](const ::testing::TestParamInfo<RefusedEdit>& info) {
      // The column becomes part of the test's name, which has to be unique and made of letters,
      // digits and underscores. A second case on the same column would need another name.
      return std::string(info.param.column);
    });

// Runs without the fixture because it needs a directory that has no database yet. A missing folder
// is refused and leaves the store disconnected; a good one gets the database and a connection at
// once, with 12 account types already in it. Repeating the call must refuse to replace the
// existing database.
TEST(FinsqlMakeFinanceTest, CreatesTheDatabaseOnTheDriveGiven) {
  std::string tmpl = ::testing::TempDir() + "cvl_finsql_make_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  DBStart();
  EXPECT_EQ(DBMakeFinance(const_cast<PSZ>((tmpl + "/none").c_str())), SQL_RC_BAD_PATH);
  EXPECT_EQ(isDBConnected(), 0);
  ASSERT_EQ(DBMakeFinance(tmpl.data()), 0);
  EXPECT_EQ(isDBConnected(), 1);
  EXPECT_TRUE(std::filesystem::exists(tmpl + "/FINANCE.db"));
  ULONG types = 0;
  EXPECT_EQ(DBNumAccount_Type(&types), 0);
  EXPECT_EQ(types, 12u);
  EXPECT_EQ(DBMakeFinance(tmpl.data()), SQL_RC_DB_EXISTS);
  DBDisconnect();
  std::error_code ec;
  std::filesystem::remove_all(tmpl, ec);
}

}  // namespace
