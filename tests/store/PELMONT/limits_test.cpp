// The numbers the store gives out end where the columns or the records' fields end: an insert
// that would need a number beyond them (accounts past 65,535, categories past 32,767, entries
// past 2,147,483,647, entries of one account and date past 65,535) is refused in words, nothing of
// it is stored, and no record is given another's number or a cut one. The rows at the limits
// are made directly in the database.
#include <cstring>
#include <functional>
#include <string>

#include "pelmont_fixture.h"
#include "pg_testdb.h"
#include "pgsession.h"

namespace {

struct LimitCase {
  const char* what;
  std::string prepare;  // SQL that puts a row at (or near) the limit
  // Tries the insert: answers its result and the words of its refusal.
  std::function<LONG(USHORT account, std::string* words)> insert;
  const char* words;  // the reason of the refusal; null when the insert is taken
  const char* count;  // a query on what the insert adds
  const char* after;  // its value after an insert that is taken
};

LONG InsertAccount(USHORT, std::string* words) {
  ACCOUNT a = MakeAccount("Limit", "Next");
  const LONG rc = DBInsertAccount(&a);
  *words = pelmont::LastRefusal();
  return rc;
}

LONG InsertCategory(USHORT, std::string* words) {
  CATEGORY c = MakeCategory(0, "Next");
  const LONG rc = DBInsertCategory(&c);
  *words = pelmont::LastRefusal();
  return rc;
}

LONG InsertEntryOn(const char* date, USHORT account, std::string* words, BOOL numbered = 1,
                   ULONG number = 0) {
  ACC_INFO e = MakeEntry(account, date, 5.0, "Next");
  e.Record_Number = number;
  char error[512] = "stale";
  const LONG rc = DBInsertAccountInfo(&e, numbered, error);
  *words = error;
  return rc;
}

const char kRow[] =
    "INSERT INTO ACC_INFO(RECORD_NUMBER, ACCOUNT_REF, CROSSREC, CROSSACC, CROSSNUM, ACC_DATE, "
    "TRANS_NUM, AMOUNT, BALANCE, CATEGORY) VALUES ";

}  // namespace

TEST_F(PelmontTest, InsertsBeyondTheNumbersTheStoreKeepsAreRefusedInWords) {
  const LimitCase cases[] = {
      {"the 65,536th account", "UPDATE ACCOUNTS SET RECORD_NUMBER = 65535", InsertAccount,
       "The database holds the most accounts it can number (65,535).",
       "SELECT COUNT(*) FROM ACCOUNTS", nullptr},
      {"the 65,535th account", "UPDATE ACCOUNTS SET RECORD_NUMBER = 65534", InsertAccount,
       nullptr, "SELECT MAX(RECORD_NUMBER) FROM ACCOUNTS", "65535"},
      {"the 32,768th category",
       "INSERT INTO CATEGORY VALUES (32767, 0, 'Last', 'Last', 1, 0, 0)", InsertCategory,
       "The database holds the most categories it can number (32,767).",
       "SELECT COUNT(*) FROM CATEGORY", nullptr},
      {"an entry naming the highest category",
       std::string(kRow) + "(7, 1, 0, 0, 0, '2020-01-01', 1, 1, 1, 32767)", InsertCategory,
       "The database holds the most categories it can number (32,767).",
       "SELECT COUNT(*) FROM CATEGORY", nullptr},
      {"an entry past the column", std::string(kRow) + "(2147483647, 1, 0, 0, 0, '2020-01-01', 1, 1, 1, 0)",
       [](USHORT a, std::string* w) { return InsertEntryOn("06-16-2020", a, w); }, 
       "The database holds the most entries it can number (2,147,483,647).",
       "SELECT COUNT(*) FROM ACC_INFO", nullptr},
      {"an entry given a number past the column", "",
       [](USHORT a, std::string* w) { return InsertEntryOn("06-16-2020", a, w, 0, 3000000000u); },
       "The entry number 3000000000 is beyond 2,147,483,647, the most the database can number.",
       "SELECT COUNT(*) FROM ACC_INFO", nullptr},
      {"the 65,536th entry of a date", std::string(kRow) + "(1, 1, 0, 0, 0, '2020-06-15', 65535, 1, 1, 0)",
       [](USHORT a, std::string* w) { return InsertEntryOn("06-15-2020", a, w); }, 
       "The account holds the most entries it can number on 06/15/2020 (65,535).",
       "SELECT COUNT(*) FROM ACC_INFO", nullptr},
      {"the next day after a full date",
       std::string(kRow) + "(1, 1, 0, 0, 0, '2020-06-15', 65535, 1, 1, 0)",
       [](USHORT a, std::string* w) { return InsertEntryOn("06-16-2020", a, w); }, nullptr,
       "SELECT MAX(TRANS_NUM) FROM ACC_INFO WHERE ACC_DATE = '2020-06-16'", "1"},
      {"the 65,535th entry of a date",
       std::string(kRow) + "(1, 1, 0, 0, 0, '2020-06-15', 65534, 1, 1, 0)",
       [](USHORT a, std::string* w) { return InsertEntryOn("06-15-2020", a, w); }, nullptr,
       "SELECT MAX(TRANS_NUM) FROM ACC_INFO", "65535"},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    ASSERT_EQ(DBDisconnect(), 0);
    ASSERT_TRUE(pgtest::RecreateFinance(&why)) << why;
    ASSERT_EQ(Connect(), 0);
    pgtest::Admin admin;
    const USHORT account = AddAccount("Holder", "Checking");
    ASSERT_EQ(account, 1);
    ASSERT_EQ(DBCommit(), 0);
    if (!c.prepare.empty()) ASSERT_TRUE(admin.Run(c.prepare)) << c.prepare;
    const char kBalances[] = "SELECT SUM(ACCOUNT_BALANCE)::text FROM ACCOUNTS";
    const std::string balance = admin.Value(kBalances);
    const std::string before = admin.Value(c.count);

    std::string words;
    const LONG rc = c.insert(account, &words);
    ASSERT_EQ(DBCommit(), 0);
    if (c.words) {
      EXPECT_EQ(rc, 100);
      EXPECT_EQ(words, c.words);
      EXPECT_EQ(admin.Value(c.count), before) << "nothing is stored";
      EXPECT_EQ(admin.Value(kBalances), balance);
    } else {
      // The last number the column or field holds is given.
      EXPECT_EQ(rc, 0) << words;
      EXPECT_EQ(words, "");
      EXPECT_EQ(admin.Value(c.count), c.after);
    }
  }
}

// The ordinal of an entry is its place among the entries of its date: read back in full from
// the register at the highest ordinal the 16-bit field holds.
TEST_F(PelmontTest, TheHighestOrdinalOfADateIsReadBackInFull) {
  const USHORT account = AddAccount("Holder", "Checking");
  ASSERT_EQ(DBCommit(), 0);
  ASSERT_TRUE(admin().Run(std::string(kRow) + "(1, 1, 0, 0, 0, '2020-06-15', 65534, 1, 1, 0)"));
  ASSERT_TRUE(admin().Run("UPDATE ACCOUNTS SET ACCOUNT_BALANCE = 1"));
  const ULONG last = AddEntry(account, "06-15-2020", 2.0);
  ASSERT_EQ(DBCommit(), 0);
  std::vector<ACC_INFO> rows = LoadRegister(account);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].Record_Number, last);
  EXPECT_EQ(rows[1].Trans_Num, 65535);
  EXPECT_DOUBLE_EQ(rows[1].Balance, 3.0);
}
