#include "pelmont_fixture.h"

#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

void PelmontTest::SetUp() {
  std::string why;
  if (!pgtest::ServerConfigured(&why)) GTEST_SKIP() << why;
  ASSERT_TRUE(pgtest::RecreateFinance(&why)) << why;
  char tmpl[] = "/tmp/pelmont-test.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  dir_ = tmpl;
  ASSERT_EQ(Connect(), 0);
  admin_ = std::make_unique<pgtest::Admin>();
  ASSERT_TRUE(admin_->ok());
}

void PelmontTest::TearDown() {
  admin_.reset();
  DBDisconnect();
  if (!dir_.empty()) std::filesystem::remove_all(dir_);
}

LONG PelmontTest::Connect() {
  char error[256] = "";
  LONG rc = DBConnectFinance(const_cast<PSZ>(""), error);
  EXPECT_EQ(rc, 0) << error;
  return rc;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f);
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

ACCOUNT Account(const char* holder, const char* name) {
  ACCOUNT a;
  std::memset(&a, 0, sizeof a);
  std::snprintf(a.Account_Holder, sizeof a.Account_Holder, "%s", holder);
  std::snprintf(a.Account_Name, sizeof a.Account_Name, "%s", name);
  a.Account_Type = 1;
  std::snprintf(a.Active_From, sizeof a.Active_From, "01-01-2020");
  std::snprintf(a.Active_To, sizeof a.Active_To, "01/01/2100");
  std::snprintf(a.Expired, sizeof a.Expired, " ");
  return a;
}

ACC_INFO Entry(USHORT account, const char* date, double amount, const char* payee) {
  ACC_INFO e;
  std::memset(&e, 0, sizeof e);
  e.Account_Ref = account;
  std::snprintf(e.Acc_Date, sizeof e.Acc_Date, "%s", date);
  e.Amount = amount;
  std::snprintf(e.Payee, sizeof e.Payee, "%s", payee);
  return e;
}

USHORT InsertAccount(const char* holder, const char* name) {
  ACCOUNT a = Account(holder, name);
  if (DBInsertAccount(&a) != 0) return 0;
  ACCOUNT k = Account(holder, name);
  if (DBSelectAccountRecNum(&k) != 0) return 0;
  return k.Record_Number;
}

ULONG InsertEntry(USHORT account, const char* date, double amount, const char* payee) {
  ACC_INFO e = Entry(account, date, amount, payee);
  char error[512] = "";
  if (DBInsertAccountInfo(&e, 1, error) != 0) {
    ADD_FAILURE() << "insert of " << date << " " << amount << ": " << error;
    return 0;
  }
  return e.Record_Number;
}

ACC_INFO Stored(ULONG number) {
  ACC_INFO e;
  std::memset(&e, 0, sizeof e);
  e.Record_Number = number;
  if (DBSelectAccount_Info(&e) != 0) e.Record_Number = 0;
  return e;
}

double AccountBalance(USHORT account) {
  ACCOUNT a;
  std::memset(&a, 0, sizeof a);
  a.Record_Number = account;
  EXPECT_EQ(DBSelectAccountFromNumber(&a), 0);
  return a.Account_Balance;
}
