/*
 * Opens and closes the store around each case and supplies the helpers that add records, normalise
 * texts and check results. What differs between stores is looked up in StoreTraitsOf, so the same
 * cases run against each of them. The helpers report failures through the test macros, and those
 * that return a value still return one after a failed check.
 */
#include "fixture.h"

#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>

bool ConnectFinance(std::string* why) {
  char error[256] = "";
  if (DBConnectFinance(const_cast<PSZ>(""), error) != 0) {
    *why = std::string("DBConnectFinance failed: ") + error;
    return false;
  }
  return true;
}

// mkdtemp replaces the six X characters in place, which is why it gets the string's own buffer.
// The caller's dir is set only on success.
bool MakeTempDir(const char* prefix, std::string* dir, std::string* why) {
  std::string tmpl = ::testing::TempDir() + prefix + "XXXXXX";
  if (mkdtemp(tmpl.data()) == nullptr) {
    *why = "cannot make a temporary directory";
    return false;
  }
  *dir = tmpl;
  return true;
}

void StoreTest::SetUp() {
  std::string why;
  // The skip returns at once, so opened_ stays false and TearDown does not close a store that was
  // not opened.
  if (!OpenFreshStore(&why)) GTEST_SKIP() << why;
  opened_ = true;
}

void StoreTest::TearDown() {
  if (opened_) CloseStore();
  opened_ = false;
}

void StoreTest::Reconnect() {
  std::string why;
  if (!ReconnectStore(&why)) GTEST_SKIP() << why;
}

// Reads MM-DD-YYYY by position: "01-05-1995" gives 19950105. Such values sort by date, but their
// difference is not a number of days. A text shorter than 10 characters gives 0.
long DayOf(const char* date) {
  int m = 0, d = 0, y = 0;
  if (std::strlen(date) < 10) return 0;
  m = (date[0] - '0') * 10 + (date[1] - '0');
  d = (date[3] - '0') * 10 + (date[4] - '0');
  y = std::atoi(date + 6);
  return y * 10000L + m * 100L + d;
}

void ExpectRegisterConsistent(USHORT account, double opening_balance) {
  std::vector<ACC_INFO> rows = LoadRegister(account);
  const int first = StoreTraitsOf().first_trans_num;
  // The running balance starts at 0 even when the account has an opening balance; that is taken
  // off the account's total at the end. With no rows, the total must equal the opening balance.
  double prev = 0.0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const ACC_INFO& r = rows[i];
    EXPECT_EQ(r.Account_Ref, account);
    EXPECT_NEAR(r.Balance, prev + r.Amount, 1e-6) << "row " << i << " entry " << r.Record_Number;
    if (i > 0) {
      long d0 = DayOf(rows[i - 1].Acc_Date), d1 = DayOf(r.Acc_Date);
      EXPECT_LE(d0, d1) << "row " << i << " out of date order";
      // Within a date the numbers must rise strictly; on a new date they may start over, but not
      // below the store's first number.
      if (d0 == d1)
        EXPECT_GT(r.Trans_Num, rows[i - 1].Trans_Num) << "row " << i;
      else
        EXPECT_GE(r.Trans_Num, first) << "row " << i;
    } else {
      EXPECT_GE(r.Trans_Num, first);
    }
    prev = r.Balance;
  }
  EXPECT_NEAR(AccountBalance(account) - opening_balance, prev, 1e-6) << "account " << account;
}

std::string Text(const char* field) {
  std::string s(field);
  if (StoreTraitsOf().pads_texts)
    while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

ULONG AddCategory(ULONG parent, const char* name, ULONG type) {
  CATEGORY c = MakeCategory(parent, name, type);
  EXPECT_EQ(DBInsertCategory(&c), 0) << name;
  // A fresh record is used for the lookup because not every store writes the number back on
  // insert. The name should be unique under its parent, or the number found may be another
  // category's.
  CATEGORY k = MakeCategory(parent, name, type);
  EXPECT_EQ(DBSelectCategoryName(&k), 0) << name;
  return k.Record_Number;
}

ULONG AddCategorizedEntry(USHORT account, const char* date, double amount, ULONG category) {
  ACC_INFO e = MakeEntry(account, date, amount);
  e.Category = category;
  return AddEntry(e);
}

bool Supported(const char* function) {
  return StoreTraitsOf().fixed_answers.count(function) == 0;
}

LONG FixedAnswer(const char* function) {
  auto it = StoreTraitsOf().fixed_answers.find(function);
  EXPECT_NE(it, StoreTraitsOf().fixed_answers.end()) << function << " has no fixed answer";
  // The failed check above does not stop the function, so a missing entry gives -1 instead of
  // reading past the end of the map.
  return it == StoreTraitsOf().fixed_answers.end() ? -1 : it->second;
}

void ExpectFailure(LONG rc, const char* what) {
  switch (StoreTraitsOf().failures) {
    case FailureStyle::kOsCode:
      EXPECT_TRUE(rc != 0 && rc != 100) << what << " answered " << rc;
      break;
    case FailureStyle::kAlways100:
      EXPECT_EQ(rc, 100) << what;
      break;
    case FailureStyle::kSqlCode:
      EXPECT_LT(rc, 0) << what;
      break;
  }
}
