// A power cut at every point of the store's work: each write and sync of the database file and
// its log is recorded (a recording SQLite file system) while a batch of inserts and a
// register's add, edit and delete run, each unit ending with DBCommit; then the files a cut
// after each recorded operation could leave are rebuilt (synced writes kept; the writes after a
// file's last sync dropped, kept, or kept in part), opened and checked: the database opens,
// its running balances agree with the account balances, and it holds every unit whose
// DBCommit returned and nothing of one that had not begun to commit (a unit whose commit was
// under way is there whole or not at all).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "recordingvfs.h"
#include "store.h"
#include "storerecords.h"
#include "texthelpers.h"

namespace {

using recvfs::Unsynced;

// What the store holds, as a text: every account's entries in register order (number, date,
// amount, payee). Balances are checked on their own.
std::string Snapshot(const std::vector<USHORT>& accounts) {
  std::string out;
  for (USHORT a : accounts) {
    out += "[" + std::to_string(a) + "]";
    for (const ACC_INFO& r : LoadRegister(a)) {
      char line[160];
      std::snprintf(line, sizeof line, "%lu %s %.2f %s;", static_cast<unsigned long>(r.Record_Number),
                    r.Acc_Date, r.Amount, r.Payee);
      out += line;
    }
  }
  return out;
}

// Running balances follow the amounts in register order and end at the account's balance.
std::string BalanceFault(const std::vector<USHORT>& accounts) {
  for (USHORT a : accounts) {
    double balance = 0.0;
    for (const ACC_INFO& r : LoadRegister(a)) {
      balance += r.Amount;
      if (std::fabs(r.Balance - balance) > 0.001) {
        return "entry " + std::to_string(r.Record_Number) + " balance " +
               std::to_string(r.Balance) + ", expected " + std::to_string(balance);
      }
    }
    if (std::fabs(AccountBalance(a) - balance) > 0.001) {
      return "account " + std::to_string(a) + " balance " + std::to_string(AccountBalance(a)) +
             ", register ends at " + std::to_string(balance);
    }
  }
  return "";
}

struct Unit {
  size_t begun;  // operations recorded before the unit began
  size_t returned;  // operations recorded when its DBCommit returned
  std::string after;  // what the store holds after it
};

class FinsqlPowerCutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    recvfs::Install();
    std::string tmpl = ::testing::TempDir() + "cvl_finsql_cut_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
    UseFolder(root_ + "/live");
    DBStart();
  }
  void TearDown() override {
    recvfs::Stop();
    DBDisconnect();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  void UseFolder(const std::string& dir) {
    std::filesystem::create_directories(dir);
    setenv("CVL_FINANCE_DIR", dir.c_str(), 1);
  }
  bool Connect() {
    char error[256] = "";
    return DBConnectFinance(const_cast<PSZ>(""), error) == 0;
  }
  // Runs one unit of work and notes where it began and where its commit returned.
  template <typename F>
  void RunUnit(F&& work) {
    Unit u;
    u.begun = recvfs::Ops().size();
    work();
    ASSERT_EQ(DBCommit(), 0);
    u.returned = recvfs::Ops().size();
    u.after = Snapshot(accounts_);
    units_.push_back(u);
  }

  // Opens the files a cut leaves and checks them; answers what is wrong, or "".
  std::string CheckCut(const recvfs::Files& files, size_t cut, const std::string& folder) {
    if (!recvfs::WriteFolder(folder, files)) return "cannot write the files";
    UseFolder(folder);
    if (!Connect()) return "the database does not open";
    std::string fault = BalanceFault(accounts_);
    const std::string held = Snapshot(accounts_);
    DBDisconnect();
    if (!fault.empty()) return fault;
    // Units whose commit returned must be there; units not yet begun must not.
    size_t lo = 0, hi = 0;
    for (size_t k = 0; k < units_.size(); ++k) {
      if (units_[k].returned <= cut) lo = k + 1;
      if (units_[k].begun < cut) hi = k + 1;
    }
    for (size_t j = lo; j <= hi; ++j) {
      if (held == (j == 0 ? before_ : units_[j - 1].after)) return "";
    }
    return "holds a state no unit boundary between " + std::to_string(lo) + " and " +
           std::to_string(hi) + " left: " + held.substr(0, 200);
  }

  std::string root_;
  std::vector<USHORT> accounts_;
  std::string before_;
  std::vector<Unit> units_;
};

TEST_F(FinsqlPowerCutTest, EveryCutLeavesADatabaseThatOpensConsistentWithEveryReturnedCommit) {
  ASSERT_TRUE(Connect());
  accounts_ = {AddAccount("Pat", "Checking"), AddAccount("Pat", "Savings")};
  AddEntry(accounts_[0], "01/05/2024", 100.0, "opening");
  ASSERT_EQ(DBDisconnect(), 0);
  const recvfs::Files base = recvfs::ReadFolder(root_ + "/live");

  recvfs::Start();
  ASSERT_TRUE(Connect());
  before_ = Snapshot(accounts_);
  // A batch of inserts, one unit each, some dated before entries already stored.
  for (int i = 0; i < 8; ++i) {
    RunUnit([&] {
      char date[16], payee[20];
      std::snprintf(date, sizeof date, "01/%02d/2024", i % 2 ? 10 + i : 1 + i);
      std::snprintf(payee, sizeof payee, "batch %d", i);
      AddEntry(accounts_[i % 2], date, -1.25 * (i + 1), payee);
    });
  }
  // The register's add, edit (amount and payee: the store commits it itself) and delete.
  RunUnit([&] { AddEntry(accounts_[0], "01/07/2024", 42.0, "added"); });
  RunUnit([&] {
    ACC_INFO old = LoadRegister(accounts_[0])[1];
    ACC_INFO changed = old;
    changed.Amount = old.Amount - 10.0;
    CopyText(changed.Payee, "edited");
    ASSERT_EQ(DBUpdateAccountInfo(&old, &changed, const_cast<PSZ>("")), 0);
  });
  RunUnit([&] {
    ACC_INFO gone = LoadRegister(accounts_[1])[0];
    ASSERT_EQ(DBDeleteAccountInfo(&gone), 0);
  });
  ASSERT_EQ(DBDisconnect(), 0);  // its checkpoint moves the log into the database file
  recvfs::Stop();

  const std::vector<recvfs::Op> ops = recvfs::Ops();
  size_t syncs = 0;
  for (const auto& op : ops) syncs += op.kind == recvfs::Op::kSync;
  ASSERT_GE(syncs, units_.size()) << "each commit syncs the log";
  // Every cut point when they are few, else a sample that keeps the points next to syncs.
  const size_t step = ops.size() > 240 ? ops.size() / 240 + 1 : 1;
  std::vector<std::string> faults;
  size_t tried = 0;
  for (size_t cut = 0; cut <= ops.size(); ++cut) {
    const bool near_sync = (cut > 0 && ops[cut - 1].kind == recvfs::Op::kSync) ||
                           (cut < ops.size() && ops[cut].kind == recvfs::Op::kSync);
    if (cut % step != 0 && !near_sync && cut != ops.size()) continue;
    const bool unsynced = recvfs::HasUnsynced(ops, cut);
    for (Unsynced kind : {Unsynced::kDropped, Unsynced::kKept, Unsynced::kKeptInPart}) {
      if (!unsynced && kind != Unsynced::kDropped) continue;
      const std::string folder = root_ + "/cut" + std::to_string(cut) + "_" +
                                 std::to_string(static_cast<int>(kind));
      const std::string fault = CheckCut(recvfs::AfterCut(base, ops, cut, kind), cut, folder);
      ++tried;
      if (!fault.empty() && faults.size() < 10) {
        faults.push_back("cut " + std::to_string(cut) + "/" + std::to_string(ops.size()) +
                         " kind " + std::to_string(static_cast<int>(kind)) + ": " + fault);
      }
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    }
  }
  EXPECT_GT(tried, units_.size());
  for (const std::string& f : faults) ADD_FAILURE() << f;
}

}  // namespace
