// Registers whose entries arrive in any order: the store brings running balances up to date in
// one pass per account before the next read instead of rewriting every later entry on each
// insert. Reads always see the balances of oldest-first inserts, the database at rest is exact
// after DBDisconnect, and a program killed in the middle leaves a store that reconnects exact.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "datehelpers.h"
#include "finsql_dirfixture.h"
#include "store.h"
#include "storerecords.h"
#include "texthelpers.h"

namespace {

// Entry i of a run, one a day from 01/01/2000, with an amount in cents whose sums round.
std::string DateOf(int i) {
  char date[11];
  DateNumber(NumberDate("01/01/2000") + i, date);
  return date;
}
double AmountOf(int i) { return double((i * 7919) % 200000 - 100000) / 100.0 + 0.07; }

// Inserts entry i into the account and commits, as the QIF reader does.
ULONG InsertAndCommit(USHORT account, int i) {
  char payee[32];
  std::snprintf(payee, sizeof payee, "Entry %d", i);
  ULONG number = AddEntry(account, DateOf(i).c_str(), AmountOf(i), payee);
  EXPECT_EQ(DBCommit(), 0);
  return number;
}

// Each balance is exactly the previous one plus the entry's amount, added in register order.
void ExpectExactRunningBalances(const std::vector<ACC_INFO>& rows) {
  double balance = 0.0;
  for (size_t i = 0; i < rows.size(); ++i) {
    balance = rows[i].Amount + balance;
    ASSERT_EQ(double(rows[i].Balance), balance)
        << "row " << i << " entry " << rows[i].Record_Number;
  }
}

// The two registers hold the same entries with the same dates, amounts, balances and
// Trans_Nums, row by row.
void ExpectSameRegister(const std::vector<ACC_INFO>& a, const std::vector<ACC_INFO>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    EXPECT_STREQ(a[i].Acc_Date, b[i].Acc_Date);
    EXPECT_STREQ(a[i].Payee, b[i].Payee);
    EXPECT_EQ(double(a[i].Amount), double(b[i].Amount));
    EXPECT_EQ(double(a[i].Balance), double(b[i].Balance));
    EXPECT_EQ(a[i].Trans_Num, b[i].Trans_Num);
    if (::testing::Test::HasFailure()) return;
  }
}

class FinsqlRegisterOrderTest : public FinsqlDirTest {
 protected:
  FinsqlRegisterOrderTest() : FinsqlDirTest("cvl_finsql_order") {}
  void Reconnect() {
    ASSERT_EQ(DBDisconnect(), 0);
    Connect();
  }

  // Runs SQL on the database file while the store is disconnected; answers the first column
  // of every row as text.
  std::vector<std::string> Query(const std::string& sql) {
    std::vector<std::string> out;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open((dir_ + "/FINANCE.db").c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(
                  db, sql.c_str(),
                  [](void* p, int, char** values, char**) {
                    auto* rows = static_cast<std::vector<std::string>*>(p);
                    rows->push_back(values[0] ? values[0] : "");
                    return 0;
                  },
                  &out, &message),
              SQLITE_OK)
        << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
    return out;
  }
  // The stored balances of the account at rest, in register order.
  std::vector<double> BalancesAtRest(USHORT account) {
    std::vector<double> out;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open((dir_ + "/FINANCE.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT Balance FROM ACC_INFO WHERE Account_Ref = ? "
                                 "ORDER BY Acc_Date, Trans_Num, Record_Number",
                                 -1, &stmt, nullptr),
              SQLITE_OK);
    sqlite3_bind_int(stmt, 1, account);
    while (sqlite3_step(stmt) == SQLITE_ROW) out.push_back(sqlite3_column_double(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
  }
  static std::vector<double> Balances(const std::vector<ACC_INFO>& rows) {
    std::vector<double> out;
    for (const ACC_INFO& r : rows) out.push_back(double(r.Balance));
    return out;
  }

};

TEST_F(FinsqlRegisterOrderTest, NewestFirstAndOldestFirstGiveIdenticalRegisters) {
  constexpr int kEntries = 400;
  USHORT oldest = AddAccount("Pat", "Oldest first");
  USHORT newest = AddAccount("Pat", "Newest first");
  ASSERT_EQ(DBCommit(), 0);
  for (int i = 0; i < kEntries; ++i) InsertAndCommit(oldest, i);
  for (int i = kEntries - 1; i >= 0; --i) InsertAndCommit(newest, i);

  std::vector<ACC_INFO> a = LoadRegister(oldest), b = LoadRegister(newest);
  ASSERT_EQ(a.size(), size_t(kEntries));
  ExpectExactRunningBalances(a);
  ExpectSameRegister(a, b);
  for (const ACC_INFO& r : a) ASSERT_EQ(r.Trans_Num, 1);
  // The account balance is raised by each amount as it comes (the store's rule for it), so
  // the two sums were added in opposite orders and may differ in their last bits.
  EXPECT_NEAR(AccountBalance(oldest), AccountBalance(newest), 1e-9);
  EXPECT_EQ(AccountBalance(oldest), double(a.back().Balance));
  EXPECT_NEAR(AccountBalance(newest), double(b.back().Balance), 1e-9);
  // A single entry read by number has its register balance.
  for (size_t i : {size_t(0), size_t(kEntries / 2), size_t(kEntries - 1)}) {
    ACC_INFO e = Stored(b[i].Record_Number);
    EXPECT_EQ(double(e.Balance), double(b[i].Balance));
    EXPECT_EQ(e.Trans_Num, b[i].Trans_Num);
  }

  // Once more newest first without any read in between: the database at rest after the
  // disconnect holds the exact balances, and so does the store after the next connect.
  USHORT unread = AddAccount("Pat", "Unread");
  ASSERT_EQ(DBCommit(), 0);
  for (int i = kEntries - 1; i >= 0; --i) InsertAndCommit(unread, i);
  ASSERT_EQ(DBDisconnect(), 0);
  EXPECT_EQ(Query("SELECT COUNT(*) FROM REGISTER_DIRTY"), std::vector<std::string>{"0"});
  EXPECT_EQ(BalancesAtRest(unread), Balances(a));
  Connect();
  ExpectSameRegister(a, LoadRegister(unread));
}

// Every kind of change to a register, each followed by reads: the store always answers the
// balances of inserting its entries oldest first (an independent model keeps them).
TEST_F(FinsqlRegisterOrderTest, ReadsAfterEveryChangeSeeExactBalances) {
  USHORT a = AddAccount("Pat", "Checking");
  ASSERT_EQ(DBCommit(), 0);
  struct Entry {
    ULONG number;
    std::string date;
    double amount;
    int order;  // insert order within its date
  };
  std::vector<Entry> model;
  int inserted = 0;
  auto insert = [&](int day, double amount) {
    ACC_INFO e = MakeEntry(a, DateOf(day).c_str(), amount);
    ULONG n = AddEntry(e);
    model.push_back({n, DateOf(day), amount, inserted++});
  };
  auto remove = [&](size_t register_row) {
    std::vector<ACC_INFO> rows = LoadRegister(a);
    ACC_INFO e{};
    e.Record_Number = rows.at(register_row).Record_Number;
    ASSERT_EQ(DBDeleteAccountInfo(&e), 0);
    model.erase(std::find_if(model.begin(), model.end(),
                             [&](const Entry& m) { return m.number == e.Record_Number; }));
  };
  auto expect_model = [&](const char* step) {
    SCOPED_TRACE(step);
    std::vector<Entry> order = model;
    std::stable_sort(order.begin(), order.end(), [](const Entry& x, const Entry& y) {
      long dx = NumberDate(x.date.c_str()), dy = NumberDate(y.date.c_str());
      return dx != dy ? dx < dy : x.order < y.order;
    });
    std::vector<ACC_INFO> rows = LoadRegister(a);
    ASSERT_EQ(rows.size(), order.size());
    double balance = 0.0;
    for (size_t i = 0; i < rows.size(); ++i) {
      balance = order[i].amount + balance;
      EXPECT_EQ(rows[i].Record_Number, order[i].number) << "row " << i;
      EXPECT_EQ(double(rows[i].Balance), balance) << "row " << i;
      EXPECT_EQ(double(Stored(rows[i].Record_Number).Balance), balance) << "row " << i;
      if (i > 0 && std::strcmp(rows[i].Acc_Date, rows[i - 1].Acc_Date) == 0)
        EXPECT_GT(rows[i].Trans_Num, rows[i - 1].Trans_Num) << "row " << i;
    }
    EXPECT_NEAR(AccountBalance(a), balance, 1e-6);
  };

  for (int day : {10, 20, 30}) insert(day, AmountOf(day));
  expect_model("in date order");
  insert(5, 0.1);
  insert(15, 0.2);
  expect_model("before the first and in the middle");
  insert(15, 0.3);
  insert(40, 0.7);
  insert(1, 1.1);
  expect_model("a second entry on a date, one at the end after older ones, a new first one");
  remove(1);
  expect_model("deleted from the middle");
  remove(LoadRegister(a).size() - 1);
  insert(12, -0.05);
  remove(0);
  expect_model("deleted the last and the first, around an insert");

  // Undone work takes its marks with it: the rolled-back insert leaves no trace.
  ASSERT_EQ(DBCommit(), 0);
  std::vector<ACC_INFO> committed = LoadRegister(a);
  ACC_INFO undone = MakeEntry(a, DateOf(2).c_str(), 1000.0);
  AddEntry(undone);
  ASSERT_EQ(DBRollback(), 0);
  ExpectSameRegister(committed, LoadRegister(a));
  expect_model("after a rollback of an early insert");

  // A date edit moves the entry (delete and insert under its own number).
  std::vector<ACC_INFO> rows = LoadRegister(a);
  ACC_INFO loaded = rows.back(), changed = rows.back();
  CopyText(changed.Acc_Date, DateOf(3).c_str());
  ASSERT_EQ(DBUpdateAccountInfo(&loaded, &changed, const_cast<PSZ>("")), 0);
  for (Entry& m : model) {
    if (m.number == loaded.Record_Number) {
      m.date = DateOf(3);
      m.order = inserted++;
    }
  }
  expect_model("after a date edit");

  // An amount edit moves the later balances by the difference while others are still stale.
  insert(0, 2.5);
  rows = LoadRegister(a);
  loaded = rows[2];
  changed = rows[2];
  changed.Amount = loaded.Amount + 100.25;
  insert(1, 0.01);  // stale balances again before the edit
  ASSERT_EQ(DBUpdateAccountInfo(&loaded, &changed, const_cast<PSZ>("")), 0);
  rows = LoadRegister(a);
  double balance = 0.0;
  for (size_t i = 0; i < rows.size(); ++i) {
    balance += rows[i].Amount;
    EXPECT_NEAR(double(rows[i].Balance), balance, 1e-6) << "row " << i;
  }
  EXPECT_NEAR(AccountBalance(a), balance, 1e-6);
}

// A program killed in the middle of a newest-first run, at each kind of point: the store
// reconnects with exactly the committed entries and exact balances (a mark of stale balances
// that was committed is finished at the connect).
TEST_F(FinsqlRegisterOrderTest, KillDuringNewestFirstInsertsLeavesAStoreThatReconnectsExact) {
  enum class KillPoint { kBeforeCommit, kAfterCommit, kAfterAReadBeforeCommit };
  struct Case {
    KillPoint point;
    const char* name;
    int committed;  // of the 60 entries, newest first
  };
  const Case cases[] = {
      {KillPoint::kBeforeCommit, "after an insert, before its commit", 24},
      {KillPoint::kAfterCommit, "right after a commit", 25},
      {KillPoint::kAfterAReadBeforeCommit, "after a read brought balances up to date", 24},
  };
  constexpr int kEntries = 60;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    USHORT account = AddAccount("Pat", c.name);
    ASSERT_EQ(DBCommit(), 0);
    ASSERT_EQ(DBDisconnect(), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      char error[256] = "";
      if (DBConnectFinance(const_cast<PSZ>(""), error) != 0) _exit(3);
      for (int k = 0; k < kEntries; ++k) {
        const int i = kEntries - 1 - k;
        ACC_INFO e = MakeEntry(account, DateOf(i).c_str(), AmountOf(i));
        char insert_error[512];
        if (DBInsertAccountInfo(&e, TRUE, insert_error) != 0) _exit(4);
        const bool last = k == 24;
        if (last && c.point == KillPoint::kBeforeCommit) raise(SIGKILL);
        if (last && c.point == KillPoint::kAfterAReadBeforeCommit) {
          ACC_INFO read{};
          read.Record_Number = e.Record_Number;
          if (DBSelectAccount_Info(&read) != 0) _exit(5);
          raise(SIGKILL);
        }
        if (DBCommit() != 0) _exit(6);
        if (last) raise(SIGKILL);
      }
      _exit(7);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    // The stale balances were left marked with the committed work (a read's pass was undone
    // with its unit of work).
    EXPECT_EQ(Query("SELECT COUNT(*) FROM REGISTER_DIRTY WHERE Account_Ref = " +
                    std::to_string(account)),
              std::vector<std::string>{"1"});

    Connect();
    std::vector<ACC_INFO> rows = LoadRegister(account);
    ASSERT_EQ(rows.size(), size_t(c.committed));
    ExpectExactRunningBalances(rows);
    for (int k = 0; k < c.committed; ++k)  // the newest entries, in date order
      EXPECT_STREQ(rows[size_t(k)].Acc_Date, DateOf(kEntries - c.committed + k).c_str());
    EXPECT_NEAR(AccountBalance(account), double(rows.back().Balance), 1e-9);
    ASSERT_EQ(DBDisconnect(), 0);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM REGISTER_DIRTY"), std::vector<std::string>{"0"});
    EXPECT_EQ(BalancesAtRest(account), Balances(rows));
    Connect();
  }
}

// A database written when every insert rewrote the later balances kept triggers of its own;
// they are replaced at connect, so no balance is moved twice.
TEST_F(FinsqlRegisterOrderTest, TriggersOfAnOlderDatabaseAreReplaced) {
  USHORT a = AddAccount("Pat", "Checking");
  ASSERT_EQ(DBCommit(), 0);
  ASSERT_EQ(DBDisconnect(), 0);
  Query(
      "CREATE TRIGGER ACC_INFO_INSERTED AFTER INSERT ON ACC_INFO BEGIN "
      "UPDATE ACC_INFO SET Balance = Balance + NEW.Amount "
      "WHERE Account_Ref = NEW.Account_Ref AND Acc_Date > NEW.Acc_Date; "
      "UPDATE ACCOUNTS SET Account_Balance = Account_Balance + NEW.Amount "
      "WHERE Record_Number = NEW.Account_Ref; END");
  Connect();
  for (int i : {3, 2, 1}) InsertAndCommit(a, i);
  std::vector<ACC_INFO> rows = LoadRegister(a);
  ExpectExactRunningBalances(rows);
  EXPECT_NEAR(AccountBalance(a), double(rows.back().Balance), 1e-9);
}

}  // namespace
