// A fresh flat-file store in a temporary directory of its own, made the current directory,
// and a record of the store calls the flat-file store does not keep (memorized transactions,
// classes, addresses), of splits, budgets and commits. Calls can be made to fail.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "globals.h"
#include "store.h"
#include "storerecords.h"

struct StoreRecorder {
  std::vector<MEMORIZED> memorized;
  std::vector<CLASS> classes;
  std::vector<ACC_ADDRESS> addresses;
  std::vector<SPLIT_INFO> splits;
  std::vector<BUDGET> budgets;
  int commits = 0;
  int entryInserts = 0;
  int failEntryInsertAt = 0;  // the n-th DBInsertAccountInfo (from 1) fails; 0 none
  const char* failEntryText = nullptr;  // the error text that failing insert writes
  bool failCrossLink = false;  // DBUpdateAccountInfoCross fails when it sets a link
  bool memorizedFound = false;  // DBSelectMemorized answers 0
  bool failAccountInsert = false;  // DBInsertAccount fails
  int failCommitAt = 0;  // the n-th DBCommit (from 1) fails; 0 none
  bool failBudgets = false;  // DBInsertBudget fails
  int accountInserts = 0;  // DBInsertAccount calls
  // Runs before every DBInsertAccountInfo reaches the store (its number, from 1).
  std::function<void(int)> beforeEntryInsert;
  void Reset() { *this = StoreRecorder(); }
};
extern StoreRecorder g_rec;

class ExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_rec.Reset();
    std::string tmpl = ::testing::TempDir() + "cvl_exchange_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    home_ = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    char err[256] = "";
    ASSERT_EQ(DBConnectFinance(const_cast<char*>(""), err), 0);
    lDBConnected = 0;
  }
  void TearDown() override {
    lDBConnected = -1;
    DBDisconnect();
    if (chdir(home_.c_str()) != 0) return;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    g_rec.Reset();
  }

  static void WriteFile(const std::string& name, const std::string& content) {
    std::ofstream f(name, std::ios::binary);
    f << content;
  }
  static std::string ReadFile(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  // Lines joined with CR LF, each ended by CR LF.
  static std::string CrLf(std::initializer_list<const char*> lines) {
    std::string out;
    for (const char* l : lines) out += std::string(l) + "\r\n";
    return out;
  }

  // Inserts and commits an account with no register type yet, so that an imported file's
  // type is written to it; answers the record as inserted, with its number.
  static ACCOUNT InsertAccount(const char* holder, const char* name) {
    ACCOUNT a = ::MakeAccount(holder, name);
    a.Account_Type = 0;
    a.Record_Number = ::AddAccount(a);
    DBCommit();
    return a;
  }
  static bool FindAccount(const char* holder, const char* name, ACCOUNT* out) {
    *out = AccountKey(holder, name);
    return DBSelectAccount(out) == 0;
  }
  static std::vector<ACC_INFO> Register(USHORT account) { return ReadRegister(account); }
  static ULONG CategoryNumber(ULONG parent, const char* name, CATEGORY* out = nullptr) {
    CATEGORY c;
    std::memset(&c, 0, sizeof c);
    c.Parent = parent;
    std::strcpy(c.Name, name);
    if (DBSelectCategoryName(&c) != 0) return 0;
    if (out) *out = c;
    return c.Record_Number;
  }

  std::string dir_, home_;
};
