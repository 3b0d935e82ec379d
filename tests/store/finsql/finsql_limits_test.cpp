// Numbers and counts at the edges of what the embedded-SQL store and its record fields hold,
// with the database set up directly in its SQLite file so that no test inserts tens of
// thousands of rows through the store; a database that lost some of its tables; and the
// words every SQL code of the store is reported with.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "sqlca.h"
#include "sqlcodewords.h"
#include "finsql_dirfixture.h"
#include "store.h"
#include "storerecords.h"
#include "texthelpers.h"

namespace {

class FinsqlLimitsTest : public FinsqlDirTest {
 protected:
  FinsqlLimitsTest() : FinsqlDirTest("cvl_finsql_limits") {}
  // Runs sql on the database file while the store is disconnected, then connects again.
  void Direct(const std::string& sql) {
    ASSERT_EQ(DBDisconnect(), 0);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ + "/FINANCE.db").c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
        << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
    Connect();
  }
  ULONG Count(const char* table) {
    ULONG n = 0;
    if (std::strcmp(table, "ACCOUNTS") == 0) EXPECT_EQ(DBNumAccounts(&n), 0);
    return n;
  }

};

// Account numbers from 32,768 to 65,535 travel whole: entries stay in their own account, the
// accounts list gives every account with its number, and the 65,536th account is refused in
// words with nothing stored.
TEST_F(FinsqlLimitsTest, AccountNumbersRunToTheirFieldsLimitAndNoFurther) {
  const USHORT low = AddAccount("Pat", "Low");
  Direct("UPDATE sqlite_sequence SET seq = 32767 WHERE name = 'ACCOUNTS'");
  const USHORT mid = AddAccount("Pat", "Mid");
  EXPECT_EQ(mid, 32768);
  Direct("UPDATE sqlite_sequence SET seq = 65534 WHERE name = 'ACCOUNTS'");
  const USHORT top = AddAccount("Pat", "Top");
  EXPECT_EQ(top, 65535);

  struct Case { USHORT account; double amount; };
  for (const Case& c : {Case{low, 1.0}, Case{mid, 20.0}, Case{top, 300.0}}) {
    AddEntry(c.account, "06/15/2020", c.amount);
    AddEntry(c.account, "06/16/2020", c.amount);
  }
  ASSERT_EQ(DBCommit(), 0);
  for (const Case& c : {Case{low, 1.0}, Case{mid, 20.0}, Case{top, 300.0}}) {
    std::vector<ACC_INFO> rows = LoadRegister(c.account);
    ASSERT_EQ(rows.size(), 2u) << c.account;
    for (const ACC_INFO& r : rows) {
      EXPECT_EQ(r.Account_Ref, c.account);
      EXPECT_EQ(double(r.Amount), c.amount);
    }
    EXPECT_EQ(AccountBalance(c.account), 2 * c.amount);
  }

  std::vector<USHORT> listed;
  ASSERT_EQ(DBOpenAllAccountCursor(), 0);
  ACCOUNT a{};
  while (DBFetchAllAccountsCursor(&a) == 0) listed.push_back(a.Record_Number);
  ASSERT_EQ(DBCloseAllAccountCursor(), 0);
  EXPECT_EQ(listed, (std::vector<USHORT>{low, mid, top}));

  ACCOUNT more = MakeAccount("Pat", "One too many");
  EXPECT_EQ(DBInsertAccount(&more), SQL_RC_ACCOUNTS_FULL);
  EXPECT_STREQ(SqlCodeWords(SQL_RC_ACCOUNTS_FULL),
               "the database holds the most accounts it can number (65,535)");
  EXPECT_EQ(DBSelectAccountRecNum(&more), 100);
  EXPECT_EQ(Count("ACCOUNTS"), 3u);
}

// More accounts than a 16-bit count holds: counted and listed in full.
TEST_F(FinsqlLimitsTest, AccountsListGivesEveryAccountPastSixteenBits) {
  Direct(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
      "INSERT INTO ACCOUNTS (Account_Holder, Account_Name) "
      "SELECT 'H', printf('A%05d', i) FROM n");
  EXPECT_EQ(Count("ACCOUNTS"), 40000u);
  ASSERT_EQ(DBOpenAllAccountCursor(), 0);
  ACCOUNT a{};
  ULONG fetched = 0, last = 0;
  while (DBFetchAllAccountsCursor(&a) == 0) {
    ++fetched;
    last = a.Record_Number;
  }
  ASSERT_EQ(DBCloseAllAccountCursor(), 0);
  EXPECT_EQ(fetched, 40000u);
  EXPECT_EQ(last, 40000u);
}

// Every entry of a date comes back however many share it, in order, with balances that end
// at the account's balance; the entry that would be the 65,536th of its date is refused.
TEST_F(FinsqlLimitsTest, EveryEntryOfADateComesBackAndTheDateHasItsLimit) {
  const USHORT acc = AddAccount("Pat", "Busy");
  ASSERT_EQ(DBCommit(), 0);
  Direct(
      "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 32770) "
      "INSERT INTO ACC_INFO (Record_Number, Account_Ref, Acc_Date, Amount) "
      "SELECT i, " + std::to_string(acc) + ", '2020-06-15', 1.0 FROM n; "
      "INSERT INTO ACC_INFO (Record_Number, Account_Ref, Acc_Date, Amount) "
      "VALUES (32771, " + std::to_string(acc) + ", '2020-06-16', 5.0); COMMIT;");
  ACC_INFO count{};
  count.Account_Ref = acc;
  ASSERT_EQ(DBSelectAccount_InfoCount(&count), 0);
  EXPECT_EQ(count.Record_Number, 32771u);
  std::vector<ACC_INFO> rows = LoadRegister(acc);
  ASSERT_EQ(rows.size(), 32771u);
  EXPECT_EQ(rows[32769].Trans_Num, 32770);
  EXPECT_STREQ(rows[32770].Acc_Date, "06/16/2020");
  EXPECT_EQ(double(rows[32770].Balance), 32775.0);
  EXPECT_EQ(AccountBalance(acc), 32775.0);

  // One more on the busy date lands after the others and before the later day.
  const ULONG added = AddEntry(acc, "06/15/2020", 10.0);
  rows = LoadRegister(acc);
  ASSERT_EQ(rows.size(), 32772u);
  EXPECT_EQ(rows[32770].Record_Number, added);
  EXPECT_EQ(rows[32770].Trans_Num, 32771);
  EXPECT_EQ(double(rows[32771].Balance), 32785.0);
  EXPECT_EQ(AccountBalance(acc), 32785.0);

  // The date's numbering at its end: refused in words, nothing stored.
  Direct("UPDATE ACC_INFO SET Trans_Num = 65535 WHERE Record_Number = " + std::to_string(added));
  ACC_INFO e = MakeEntry(acc, "06/15/2020", 1.0);
  char error[512] = "";
  EXPECT_EQ(DBInsertAccountInfo(&e, TRUE, error), SQL_RC_DATE_FULL);
  EXPECT_STREQ(error,
               "Opppss... DB/2 Error -3594: the account holds the most entries one date can "
               "number (65,535) (SQL code -3594)");
  EXPECT_EQ(LoadRegister(acc).size(), 32772u);
  EXPECT_EQ(AccountBalance(acc), 32785.0);
  e = MakeEntry(acc, "06/17/2020", 1.0);
  EXPECT_EQ(DBInsertAccountInfo(&e, TRUE, error), 0) << error;
}

// Entry numbers stop at the largest 32-bit signed number, category numbers at 32,767: the
// insert past them is refused in words, never numbered negative or cut.
TEST_F(FinsqlLimitsTest, EntryAndCategoryNumbersStopAtTheirLimits) {
  const USHORT acc = AddAccount("Pat", "Checking");
  Direct("UPDATE SEQUENCES SET Highest = 2147483646 WHERE Name = 'ACC_INFO'; "
         "DELETE FROM sqlite_sequence WHERE name = 'CATEGORY'; "
         "INSERT INTO sqlite_sequence (name, seq) VALUES ('CATEGORY', 32766)");
  CATEGORY c = MakeCategory(0, "Last");
  ASSERT_EQ(DBInsertCategory(&c), 0);
  ASSERT_EQ(DBSelectCategoryName(&c), 0);
  EXPECT_EQ(c.Record_Number, 32767u);
  CATEGORY over = MakeCategory(0, "Over");
  EXPECT_EQ(DBInsertCategory(&over), SQL_RC_CATEGORIES_FULL);
  EXPECT_EQ(DBSelectCategoryName(&over), 100);

  ACC_INFO e = MakeEntry(acc, "01/02/2024", 4.0);
  e.Category = c.Record_Number;
  char error[512] = "";
  ASSERT_EQ(DBInsertAccountInfo(&e, TRUE, error), 0) << error;
  EXPECT_EQ(e.Record_Number, 2147483647u);
  ACC_INFO next = MakeEntry(acc, "01/03/2024", 5.0);
  EXPECT_EQ(DBInsertAccountInfo(&next, TRUE, error), SQL_RC_ENTRIES_FULL);
  EXPECT_NE(std::string(error).find("the database holds the most register entries it can "
                                    "number (2,147,483,647) (SQL code -3593)"),
            std::string::npos)
      << error;
  std::vector<ACC_INFO> rows = LoadRegister(acc);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Record_Number, 2147483647u);
  EXPECT_EQ(rows[0].Category, 32767u);
  char name[256] = "";
  short parent = -1;
  EXPECT_EQ(DBCategoryName(32767, name, &parent), 0);
  EXPECT_STREQ(name, "Last:");
}

// A database that lost some of its tables is refused as damaged, naming them, and nothing is
// made anew in it; one that holds all of them or none opens.
TEST_F(FinsqlLimitsTest, ADatabaseMissingSomeTablesIsRefusedNamingThem) {
  struct Case {
    const char* damage;
    LONG rc;
    const char* words;  // in the connect text; "" when it opens
  };
  const Case cases[] = {
      {"DROP TABLE ACC_INFO", SQL_RC_UNDEFINED_NAME, "the table ACC_INFO is missing"},
      {"ALTER TABLE ACCOUNTS RENAME TO OLD_ACCOUNTS", SQL_RC_UNDEFINED_NAME,
       "the table ACCOUNTS is missing"},
      {"DROP TABLE ACC_INFO; DROP TABLE SEQUENCES; DROP TABLE GAS_REC", SQL_RC_UNDEFINED_NAME,
       "the tables ACC_INFO, SEQUENCES and GAS_REC are missing"},
      // A work table that older databases did not have is made where it is missing.
      {"DROP TABLE REGISTER_DIRTY", 0, ""},
      {"SELECT 1", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    std::error_code ec;
    std::filesystem::remove(dir_ + "/FINANCE.db", ec);
    std::filesystem::remove(dir_ + "/FINANCE.db-check", ec);  // a new database, not a lost one
    Connect();
    const USHORT acc = AddAccount("Pat", "Checking");
    AddEntry(acc, "01/02/2024", 7.0);
    ASSERT_EQ(DBDisconnect(), 0);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ + "/FINANCE.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, c.damage, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    char error[256] = "";
    ASSERT_EQ(DBConnectFinance(const_cast<PSZ>(""), error), c.rc) << error;
    if (c.rc == 0) {
      EXPECT_EQ(AccountBalance(acc), 7.0);
      EXPECT_EQ(LoadRegister(acc).size(), 1u);
      ASSERT_EQ(DBDisconnect(), 0);
      continue;
    }
    EXPECT_EQ(isDBConnected(), 0);
    const std::string text = error;
    EXPECT_EQ(text.rfind("The database FINANCE cannot be opened: the database is damaged: ", 0),
              0u) << text;
    EXPECT_NE(text.find(c.words), std::string::npos) << text;
    EXPECT_NE(text.find("(SQL code -204)"), std::string::npos) << text;
    // Nothing was made: the missing tables are still missing.
    ASSERT_EQ(sqlite3_open((dir_ + "/FINANCE.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM sqlite_master WHERE name IN "
                                     "('ACC_INFO', 'ACCOUNTS', 'SEQUENCES', 'GAS_REC')",
                                 -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_LT(sqlite3_column_int(stmt, 0), 4);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
  }
  // A database holding none of the tables gets them all.
  std::filesystem::remove(dir_ + "/FINANCE.db");
  std::filesystem::remove(dir_ + "/FINANCE.db-check");
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ + "/FINANCE.db").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE OTHER (x)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  Connect();
  EXPECT_NE(AddAccount("Pat", "Fresh"), 0);
}

// Every code the store and its runtime answer has words of its own; the insert's text keeps
// its title and adds them.
TEST(FinsqlCodeWordsTest, EveryCodeOfTheStoreHasWords) {
  const LONG codes[] = {
      SQL_RC_SYNTAX, SQL_RC_DATETIME, SQL_RC_UNDEFINED_NAME, SQL_RC_INCOMPATIBLE,
      SQL_RC_OVERFLOW, SQL_RC_NULL_NO_IND, SQL_RC_NOT_NULL, SQL_RC_BAD_NUMBER, SQL_RC_RAISED,
      SQL_RC_FILE, SQL_RC_CURSOR_NOT_OPEN, SQL_RC_CURSOR_OPEN, SQL_RC_NOT_CURSOR,
      SQL_RC_NO_STATEMENT, SQL_RC_CHECK, SQL_RC_DUPLICATE, SQL_RC_DESCRIPTOR, SQL_RC_PACKAGE,
      SQL_RC_MORE_ROWS, SQL_RC_TOKEN, SQL_RC_SYSTEM, SQL_RC_IO, SQL_RC_LOCKED,
      SQL_RC_NO_MEMORY, SQL_RC_INTERRUPTED, SQL_RC_FULL, SQL_RC_FILE_LIMIT, -1001,
      SQL_RC_DB_EXISTS, SQL_RC_NOT_CONNECTED, SQL_RC_NO_DIRECTORY, SQL_RC_DAMAGED, SQL_RC_BAD_PATH,
      SQL_RC_ACCOUNTS_FULL, SQL_RC_CATEGORIES_FULL, SQL_RC_ENTRIES_FULL, SQL_RC_DATE_FULL};
  std::vector<std::string> seen;
  for (LONG code : codes) {
    const char* words = SqlCodeWords(code);
    ASSERT_NE(words, nullptr) << code;
    EXPECT_GT(std::strlen(words), 8u) << code;
    seen.emplace_back(words);
  }
  EXPECT_EQ(SqlCodeWords(0), nullptr);
  EXPECT_EQ(SqlCodeWords(100), nullptr);
  struct Known { LONG code; const char* words; };
  for (const Known& k : {Known{-438, "a rule of the database refused the row"},
                         Known{-930, "not enough memory"},
                         Known{-968, "the disk is full"},
                         Known{-969, "the file has reached the largest size allowed"},
                         Known{-1034, "the database file is damaged"},
                         Known{-803, "a record with that key is stored already"}}) {
    EXPECT_STREQ(SqlCodeWords(k.code), k.words);
  }
  // The codes the application tells apart are the runtime's, each with words of its own.
  EXPECT_EQ(SQL_CODE_NO_MEMORY, SQL_RC_NO_MEMORY);
  EXPECT_EQ(SQL_CODE_DISK_FULL, SQL_RC_FULL);
  EXPECT_EQ(SQL_CODE_FILE_TOO_LARGE, SQL_RC_FILE_LIMIT);
  EXPECT_EQ(SQL_CODE_DAMAGED, SQL_RC_DAMAGED);
  EXPECT_STRNE(SqlCodeWords(SQL_CODE_DISK_FULL), SqlCodeWords(SQL_CODE_FILE_TOO_LARGE));
}

TEST_F(FinsqlLimitsTest, ARefusedInsertKeepsItsTitleAndSaysWhy) {
  const USHORT acc = AddAccount("Pat", "Checking");
  Direct("CREATE TRIGGER refuse BEFORE INSERT ON ACC_INFO WHEN NEW.Amount < -1000 "
         "BEGIN SELECT RAISE(ABORT, 'over the limit'); END");
  ACC_INFO e = MakeEntry(acc, "01/02/2024", -5000.0);
  char error[512] = "stale";
  EXPECT_EQ(DBInsertAccountInfo(&e, TRUE, error), SQL_RC_RAISED);
  EXPECT_STREQ(error, "Opppss... DB/2 Error -438: a rule of the database refused the row "
                      "(SQL code -438)");
  EXPECT_EQ(LoadRegister(acc).size(), 0u);
}

}  // namespace
