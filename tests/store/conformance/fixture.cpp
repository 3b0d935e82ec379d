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

static void CopyText(char* dst, size_t size, const char* src) {
  std::snprintf(dst, size, "%s", src);
}

ACCOUNT MakeAccount(const char* holder, const char* name, const char* number) {
  ACCOUNT a;
  std::memset(&a, 0, sizeof a);
  CopyText(a.Account_Holder, sizeof a.Account_Holder, holder);
  CopyText(a.Account_Name, sizeof a.Account_Name, name);
  CopyText(a.Account_Number, sizeof a.Account_Number, number);
  a.Account_Type = 1;
  CopyText(a.Active_From, sizeof a.Active_From, "01-01-2020");
  CopyText(a.Active_To, sizeof a.Active_To, "01/01/2100");
  CopyText(a.Expired, sizeof a.Expired, " ");
  return a;
}

USHORT AddAccount(const char* holder, const char* name, const char* number, double balance) {
  ACCOUNT a = MakeAccount(holder, name, number);
  a.Account_Balance = balance;
  EXPECT_EQ(DBInsertAccount(&a), 0) << holder << "/" << name;
  ACCOUNT k = MakeAccount(holder, name);
  EXPECT_EQ(DBSelectAccountRecNum(&k), 0) << holder << "/" << name;
  return k.Record_Number;
}

ACC_INFO MakeEntry(USHORT account, const char* date, double amount, const char* payee) {
  ACC_INFO e;
  std::memset(&e, 0, sizeof e);
  e.Account_Ref = account;
  CopyText(e.Acc_Date, sizeof e.Acc_Date, date);
  e.Amount = amount;
  CopyText(e.Payee, sizeof e.Payee, payee);
  return e;
}

ULONG AddEntry(USHORT account, const char* date, double amount, const char* payee) {
  ACC_INFO e = MakeEntry(account, date, amount, payee);
  char err[512] = "";
  EXPECT_EQ(DBInsertAccountInfo(&e, 1, err), 0) << date << " " << amount;
  EXPECT_STREQ(err, "");
  return e.Record_Number;
}

std::vector<ACC_INFO> LoadRegister(USHORT account) {
  ACC_INFO k;
  std::memset(&k, 0, sizeof k);
  k.Account_Ref = account;
  EXPECT_EQ(DBSelectAccount_InfoCount(&k), 0);
  ULONG count = k.Record_Number;
  std::vector<ACC_INFO> rows;
  std::memset(&k, 0, sizeof k);
  k.Account_Ref = account;
  EXPECT_EQ(DBOpenAccount_InfoCursor(&k), 0);
  for (;;) {
    ACC_INFO r;
    std::memset(&r, 0, sizeof r);
    LONG rc = DBFetchAccount_InfoCursor(&r);
    if (rc == 100) break;
    EXPECT_EQ(rc, 0);
    if (rc != 0 || rows.size() > count + 1) break;
    rows.push_back(r);
  }
  EXPECT_EQ(DBCloseAccount_InfoCursor(), 0);
  EXPECT_EQ(rows.size(), count) << "count and cursor disagree for account " << account;
  return rows;
}

double AccountBalance(USHORT account) {
  ACCOUNT a;
  std::memset(&a, 0, sizeof a);
  a.Record_Number = account;
  EXPECT_EQ(DBSelectAccountFromNumber(&a), 0) << "account " << account;
  return a.Account_Balance;
}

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
  double prev = 0.0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const ACC_INFO& r = rows[i];
    EXPECT_EQ(r.Account_Ref, account);
    EXPECT_NEAR(r.Balance, prev + r.Amount, 1e-6) << "row " << i << " entry " << r.Record_Number;
    if (i > 0) {
      long d0 = DayOf(rows[i - 1].Acc_Date), d1 = DayOf(r.Acc_Date);
      EXPECT_LE(d0, d1) << "row " << i << " out of date order";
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

CATEGORY MakeCategory(ULONG parent, const char* name, ULONG type) {
  CATEGORY c;
  std::memset(&c, 0, sizeof c);
  c.Parent = parent;
  CopyText(c.Name, sizeof c.Name, name);
  CopyText(c.Descrip, sizeof c.Descrip, name);
  c.Cat_Type = type;
  return c;
}

ULONG AddCategory(ULONG parent, const char* name, ULONG type) {
  CATEGORY c = MakeCategory(parent, name, type);
  EXPECT_EQ(DBInsertCategory(&c), 0) << name;
  CATEGORY k = MakeCategory(parent, name, type);
  EXPECT_EQ(DBSelectCategoryName(&k), 0) << name;
  return k.Record_Number;
}

ULONG AddCategorizedEntry(USHORT account, const char* date, double amount, ULONG category) {
  ACC_INFO e = MakeEntry(account, date, amount);
  e.Category = category;
  char err[512] = "";
  EXPECT_EQ(DBInsertAccountInfo(&e, 1, err), 0) << date << " " << amount;
  EXPECT_STREQ(err, "");
  return e.Record_Number;
}

void AddBudget(ULONG category, short month, short year, double amount) {
  BUDGET b;
  std::memset(&b, 0, sizeof b);
  b.Category = category;
  b.Month = month;
  b.Year = year;
  b.Amount = amount;
  EXPECT_EQ(DBInsertBudget(&b), 0) << "budget " << category << " " << month << "/" << year;
}

bool Supported(const char* function) {
  return StoreTraitsOf().fixed_answers.count(function) == 0;
}

LONG FixedAnswer(const char* function) {
  auto it = StoreTraitsOf().fixed_answers.find(function);
  EXPECT_NE(it, StoreTraitsOf().fixed_answers.end()) << function << " has no fixed answer";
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
