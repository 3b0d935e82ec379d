// Units of work and database creation: DBRollback undoes the changes since the last commit
// only in a store whose traits say so (elsewhere it does nothing and answers 0), and
// DBMakeFinance creates a database only in a store whose traits say so (elsewhere it does
// nothing and answers 0).
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

using UnitOfWorkTest = StoreTest;

TEST_F(UnitOfWorkTest, RollbackUndoesOnlyWhereTheStoreSaysSo) {
  USHORT a = AddAccount("Pat", "Checking");
  ULONG kept = AddEntry(a, "01-05-2021", -10, "Kept");
  ULONG food = AddCategory(0, "Food");
  ASSERT_EQ(DBCommit(), 0);
  AddEntry(a, "01-04-2021", -20, "Undone?");  // before the kept one: its balance moved
  AddCategory(0, "Undone?");
  AddBudget(food, 1, 2021, 5);
  ASSERT_EQ(DBRollback(), 0);
  const bool undone = traits().rollback_undoes;
  std::vector<ACC_INFO> reg = LoadRegister(a);
  ASSERT_EQ(reg.size(), undone ? 1u : 2u);
  EXPECT_EQ(reg.back().Record_Number, kept);
  EXPECT_DOUBLE_EQ(reg.back().Balance, undone ? -10 : -30);
  EXPECT_DOUBLE_EQ(AccountBalance(a), undone ? -10 : -30);
  ExpectRegisterConsistent(a);
  CATEGORY c = MakeCategory(0, "Undone?");
  EXPECT_EQ(DBSelectCategoryName(&c), undone ? 100 : 0);
  BUDGET b;
  std::memset(&b, 0, sizeof b);
  b.Category = food;
  b.Month = 1;
  EXPECT_EQ(DBSelectBudget(&b), undone ? 100 : 0);
  // Nothing left to undo: a second rollback changes nothing.
  ASSERT_EQ(DBRollback(), 0);
  EXPECT_EQ(LoadRegister(a).size(), undone ? 1u : 2u);
  // Work after the rollback goes on normally and survives a restart once committed.
  AddEntry(a, "01-06-2021", -40, "After");
  ASSERT_EQ(DBCommit(), 0);
  Reconnect();
  EXPECT_EQ(LoadRegister(a).size(), undone ? 2u : 3u);
  EXPECT_DOUBLE_EQ(AccountBalance(a), undone ? -50 : -70);
  ExpectRegisterConsistent(a);
}

TEST_F(UnitOfWorkTest, MakeFinanceCreatesOnlyWhereTheStoreSaysSo) {
  USHORT a = AddAccount("Pat", "Checking");
  AddEntry(a, "01-05-2021", -10);
  ASSERT_EQ(DBCommit(), 0);
  std::string dir = ::testing::TempDir() + "cvl_make_finance_XXXXXX";
  ASSERT_NE(mkdtemp(dir.data()), nullptr);
  struct RemoveDir {
    std::string path;
    ~RemoveDir() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  } remove_dir{dir};
  auto empty = [&] { return std::filesystem::is_empty(dir); };
  if (!traits().make_finance_creates_database) {
    for (int i = 0; i < 2; ++i) EXPECT_EQ(DBMakeFinance(dir.data()), 0);
    EXPECT_TRUE(empty()) << "DBMakeFinance wrote into " << dir;
    EXPECT_EQ(isDBConnected(), 1);
    EXPECT_EQ(LoadRegister(a).size(), 1u);
    EXPECT_DOUBLE_EQ(AccountBalance(a), -10);
    return;
  }
  // A drive that is not a directory is refused and the open store stays as it was.
  std::string missing = dir + "/missing";
  ExpectFailure(DBMakeFinance(missing.data()), "DBMakeFinance of a missing directory");
  EXPECT_EQ(isDBConnected(), 1);
  EXPECT_EQ(LoadRegister(a).size(), 1u);
  EXPECT_TRUE(empty());
  // Created: the store is connected to the new, empty database.
  ASSERT_EQ(DBMakeFinance(dir.data()), 0);
  EXPECT_FALSE(empty()) << "no database in " << dir;
  EXPECT_EQ(isDBConnected(), 1);
  ULONG n = 99;
  EXPECT_EQ(DBNumAccounts(&n), 0);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(DBNumAccount_Type(&n), 0);
  EXPECT_EQ(n, 12u);
  // Creating it again over an existing database fails.
  ExpectFailure(DBMakeFinance(dir.data()), "DBMakeFinance over an existing database");
  // A restart finds the store's own data again.
  Reconnect();
  EXPECT_EQ(LoadRegister(a).size(), 1u);
  EXPECT_DOUBLE_EQ(AccountBalance(a), -10);
}

// Disconnecting keeps the work since the last commit, as a commit would: a program that
// closes the store normally loses nothing it stored.
TEST_F(UnitOfWorkTest, DisconnectKeepsWorkSinceTheLastCommit) {
  USHORT a = AddAccount("Pat", "Checking");
  USHORT b = AddAccount("Pat", "Savings");
  AddEntry(a, "01-05-2021", -10, "Committed");
  ASSERT_EQ(DBCommit(), 0);
  ULONG early = AddEntry(a, "01-04-2021", -20, "Before it");  // moves the later balance
  ACC_INFO t = MakeEntry(a, "01-06-2021", -30, "Transfer");
  t.CrossAcc = b;
  ULONG tn = AddEntry(t);
  ACC_INFO m = MakeEntry(b, "01-06-2021", 30, "Transfer");
  m.CrossRec = 1;
  m.CrossAcc = a;
  m.CrossNum = tn;
  ULONG mn = AddEntry(m);
  t.Record_Number = tn;
  t.CrossNum = mn;
  ASSERT_EQ(DBUpdateAccountInfoCross(&t), 0);
  ULONG food = AddCategory(0, "Food");
  Reconnect();  // no commit since the first entry
  std::vector<ACC_INFO> reg = LoadRegister(a);
  ASSERT_EQ(reg.size(), 3u);
  EXPECT_EQ(reg[0].Record_Number, early);
  EXPECT_EQ(reg[2].Record_Number, tn);
  EXPECT_EQ(reg[2].CrossNum, mn);
  EXPECT_DOUBLE_EQ(AccountBalance(a), -60);
  EXPECT_DOUBLE_EQ(AccountBalance(b), 30);
  ExpectRegisterConsistent(a);
  ExpectRegisterConsistent(b);
  CATEGORY c = MakeCategory(0, "Food");
  ASSERT_EQ(DBSelectCategoryName(&c), 0);
  EXPECT_EQ(c.Record_Number, food);
}

}  // namespace
