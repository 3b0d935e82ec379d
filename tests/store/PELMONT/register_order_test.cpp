// Register upkeep whatever order entries arrive in: the store marks the running balances a
// change leaves stale, brings them up to date in one pass before they are read, at connect
// and at disconnect, and every read gives exactly what adding, deleting and editing entry by
// entry would give.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "pelmont_fixture.h"

namespace {

// The date of day `n` of 2024 (0 = January 1) as the entry form writes it.
std::string Day(int n) {
  static const int kMonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int month = 0;
  while (n >= kMonthDays[month]) n -= kMonthDays[month++];
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d-2024", month + 1, n + 1);
  return buf;
}

// The day number of a date as the store gives it back (MM/DD/YYYY).
int DayOf(const char* date) {
  const int month = std::atoi(date) - 1;
  const int day = std::atoi(date + 3) - 1;
  static const int kBefore[] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};
  return kBefore[month] + day;
}

long long Cents(double v) { return std::llround(v * 100); }

// The amount of the entry of day n: varied, both signs.
double AmountOfDay(int n) { return (n % 3 == 0) ? 100.25 * (n % 7 + 1) : -(n % 11) - 0.5; }

// Checks what every reader must find in a register: register order by date and ordinal,
// ordinals 1, 2, ... within each date, each balance the one before plus the entry's amount,
// and the account's balance the last running balance.
void ExpectRegisterExact(USHORT account) {
  std::vector<ACC_INFO> reg = LoadRegister(account);
  long long running = 0;
  for (size_t i = 0; i < reg.size(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i) + " of account " + std::to_string(account));
    running += Cents(reg[i].Amount);
    EXPECT_EQ(Cents(reg[i].Balance), running);
    const bool same_day = i > 0 && DayOf(reg[i].Acc_Date) == DayOf(reg[i - 1].Acc_Date);
    if (i > 0) {
      EXPECT_LE(DayOf(reg[i - 1].Acc_Date), DayOf(reg[i].Acc_Date));
    }
    EXPECT_EQ(reg[i].Trans_Num, same_day ? reg[i - 1].Trans_Num + 1 : 1);
  }
  EXPECT_EQ(Cents(AccountBalance(account)), running);
}

// Every stored balance of the database equals the running sum of its account's register, as
// another client of the server reads it.
long long StaleBalancesOnTheServer(pgtest::Admin& admin) {
  return admin.Number(
      "SELECT COUNT(*) FROM (SELECT BALANCE, SUM(AMOUNT) OVER (PARTITION BY ACCOUNT_REF "
      "ORDER BY ACC_DATE, TRANS_NUM ROWS UNBOUNDED PRECEDING) AS s FROM ACC_INFO) x "
      "WHERE BALANCE <> s");
}

// The stored balances that differ from the running sum of their account's register where
// no mark of the store says they may (REGISTER_DIRTY: stale from its date on). Zero at every
// commit: a read through the store settles the marked ones first.
long long UnmarkedStaleBalances(pgtest::Admin& admin) {
  return admin.Number(
      "SELECT COUNT(*) FROM (SELECT ACCOUNT_REF, ACC_DATE, BALANCE, SUM(AMOUNT) OVER (PARTITION "
      "BY ACCOUNT_REF ORDER BY ACC_DATE, TRANS_NUM ROWS UNBOUNDED PRECEDING) AS s FROM ACC_INFO) x "
      "WHERE BALANCE <> s AND NOT EXISTS (SELECT 1 FROM REGISTER_DIRTY d "
      "WHERE d.ACCOUNT_REF = x.ACCOUNT_REF AND d.FROM_DATE <= x.ACC_DATE)");
}

// The rows the server has read by whole-table scans of the tables an entry insert reads.
long long RowsScanned(pgtest::Admin& admin) {
  admin.Run("SELECT pg_stat_clear_snapshot()");
  return admin.Number(
      "SELECT COALESCE(SUM(seq_tup_read), 0) FROM pg_stat_user_tables WHERE relname IN "
      "('acc_info', 'checkimg', 'splitinfo', 'acc_address', 'acc_taxinfo')");
}

// Ends the store's session and waits until its server process is gone: a process hands its
// counters to the statistics when it ends.
void DisconnectAndWait(pgtest::Admin& admin) {
  const std::string pid = admin.Value(
      "SELECT pid FROM pg_stat_activity WHERE datname = 'FINANCE' "
      "AND backend_type = 'client backend' AND pid <> pg_backend_pid()");
  ASSERT_EQ(DBDisconnect(), 0);
  if (!pid.empty()) admin.Value("SELECT pg_terminate_backend(" + pid + ", 10000)");
}

}  // namespace

// The same entries, one a day, inserted newest first and oldest first give identical
// registers: dates, amounts, balances, ordinals and the account's balance, whether the
// inserts are committed one by one, in groups or as one unit.
TEST_F(PelmontTest, NewestFirstAndOldestFirstGiveTheSameRegister) {
  const int kDays = 60;
  for (int commit_every : {1, 7, kDays}) {
    SCOPED_TRACE("commit after every " + std::to_string(commit_every));
    const std::string suffix = std::to_string(commit_every);
    const USHORT oldest = AddAccount("Oldest first", suffix.c_str());
    const USHORT newest = AddAccount("Newest first", suffix.c_str());
    ASSERT_EQ(DBCommit(), 0);
    for (int i = 0; i < kDays; ++i) {
      AddEntry(oldest, Day(i).c_str(), AmountOfDay(i));
      ACC_INFO e = MakeEntry(newest, Day(kDays - 1 - i).c_str(), AmountOfDay(kDays - 1 - i));
      char error[512];
      ASSERT_EQ(DBInsertAccountInfo(&e, 1, error), 0) << error;
      // Written back at once: the balance of the earliest entry so far.
      EXPECT_EQ(Cents(e.Balance), Cents(AmountOfDay(kDays - 1 - i)));
      EXPECT_EQ(e.Trans_Num, 1);
      if ((i + 1) % commit_every == 0) {
        ASSERT_EQ(DBCommit(), 0);
        EXPECT_EQ(UnmarkedStaleBalances(admin()), 0);
      }
    }
    std::vector<ACC_INFO> a = LoadRegister(oldest);
    std::vector<ACC_INFO> b = LoadRegister(newest);
    ASSERT_EQ(a.size(), static_cast<size_t>(kDays));
    ASSERT_EQ(b.size(), a.size());
    for (size_t i = 0; i < a.size(); ++i) {
      SCOPED_TRACE("entry " + std::to_string(i));
      EXPECT_STREQ(a[i].Acc_Date, b[i].Acc_Date);
      EXPECT_EQ(Cents(a[i].Amount), Cents(b[i].Amount));
      EXPECT_EQ(Cents(a[i].Balance), Cents(b[i].Balance));
      EXPECT_EQ(a[i].Trans_Num, b[i].Trans_Num);
    }
    EXPECT_EQ(Cents(AccountBalance(oldest)), Cents(AccountBalance(newest)));
    ExpectRegisterExact(newest);
    ASSERT_EQ(DBCommit(), 0);
  }
  EXPECT_EQ(StaleBalancesOnTheServer(admin()), 0);  // the reads settled every mark
}

// Entries in any order, moved, edited and deleted inside one unit, with reads between the
// calls: every read (the register, one entry, the balance written back by an insert) gives
// exact balances, and so does the server after the commit. Older entries arriving in date
// order before newer ones are placed without a pass in between.
TEST_F(PelmontTest, EveryReadInsideAUnitSeesExactBalances) {
  const USHORT acc = AddAccount("Holder", "Checking");
  const USHORT other = AddAccount("Holder", "Savings");
  for (int day = 200; day < 230; ++day) AddEntry(acc, Day(day).c_str(), AmountOfDay(day));
  ASSERT_EQ(DBCommit(), 0);

  // Older entries in date order in front of the newer ones, reading after each insert.
  for (int day = 10; day < 40; ++day) {
    ACC_INFO e = MakeEntry(acc, Day(day).c_str(), AmountOfDay(day));
    char error[512];
    ASSERT_EQ(DBInsertAccountInfo(&e, 1, error), 0) << error;
    EXPECT_EQ(Cents(Stored(e.Record_Number).Balance), Cents(e.Balance));
  }
  ExpectRegisterExact(acc);

  // Scattered days (several on one day), a transfer, deletes, an amount and a date edit.
  unsigned seed = 12345;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
  };
  std::vector<ULONG> numbers;
  for (int i = 0; i < 25; ++i) {
    const int day = next(250);
    numbers.push_back(AddEntry(acc, Day(day).c_str(), AmountOfDay(day + i)));
    if (i % 5 == 4) ExpectRegisterExact(acc);
  }
  ACC_INFO first = MakeEntry(acc, Day(15).c_str(), -60, "Transfer");
  first.CrossAcc = other;
  ULONG first_number = AddEntry(first);
  ACC_INFO mirror = MakeEntry(other, Day(15).c_str(), 60, "Transfer");
  mirror.CrossRec = 1;
  mirror.CrossAcc = acc;
  mirror.CrossNum = first_number;
  ULONG mirror_number = AddEntry(mirror);
  ACC_INFO link = Stored(first_number);
  link.CrossNum = mirror_number;
  ASSERT_EQ(DBUpdateAccountInfoCross(&link), 0);

  ACC_INFO loaded = Stored(first_number);
  ACC_INFO edited = loaded;
  edited.Amount = -95.5;
  ASSERT_EQ(DBUpdateAccountInfo(&loaded, &edited, const_cast<PSZ>("")), 0);
  EXPECT_EQ(Cents(loaded.Balance), Cents(Stored(first_number).Balance));
  ExpectRegisterExact(acc);
  ExpectRegisterExact(other);

  loaded = Stored(numbers[3]);
  edited = loaded;
  std::snprintf(edited.Acc_Date, sizeof edited.Acc_Date, "%s", Day(5).c_str());
  ASSERT_EQ(DBUpdateAccountInfo(&loaded, &edited, const_cast<PSZ>("")), 0);
  EXPECT_EQ(Cents(loaded.Balance), Cents(Stored(numbers[3]).Balance));
  for (size_t i = 0; i < numbers.size(); i += 4) {
    ACC_INFO gone = MakeEntry(acc, "", 0);
    gone.Record_Number = numbers[i];
    ASSERT_EQ(DBDeleteAccountInfo(&gone), 0);
    if (i % 8 == 0) ExpectRegisterExact(acc);
  }
  ExpectRegisterExact(acc);
  ExpectRegisterExact(other);
  ASSERT_EQ(DBCommit(), 0);
  EXPECT_EQ(StaleBalancesOnTheServer(admin()), 0);  // read last, nothing left marked
  ASSERT_EQ(DBDisconnect(), 0);
  ASSERT_EQ(Connect(), 0);
  ExpectRegisterExact(acc);
}

// A program killed in the middle of a newest-first import (committing every few entries)
// leaves a store that connects again with every invariant holding and exactly the committed
// entries: the newest ones.
TEST_F(PelmontTest, AKillDuringANewestFirstImportLeavesAnExactRegister) {
  const USHORT acc = AddAccount("Holder", "Checking");
  ASSERT_EQ(DBCommit(), 0);
  ASSERT_EQ(DBDisconnect(), 0);
  const int kDays = 40, kCommitEvery = 6, kKilledAfter = 27;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char error[512] = "";
    if (DBConnectFinance(const_cast<PSZ>(""), error) != 0) _exit(2);
    for (int i = 0; i < kKilledAfter; ++i) {
      const int day = kDays - 1 - i;
      ACC_INFO e = MakeEntry(acc, Day(day).c_str(), AmountOfDay(day));
      if (DBInsertAccountInfo(&e, 1, error) != 0) _exit(3);
      if ((i + 1) % kCommitEvery == 0 && DBCommit() != 0) _exit(4);
    }
    ::raise(SIGKILL);
    _exit(5);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "child ended with " << WEXITSTATUS(status);

  ASSERT_EQ(Connect(), 0);
  EXPECT_EQ(StaleBalancesOnTheServer(admin()), 0);
  std::vector<ACC_INFO> reg = LoadRegister(acc);
  const int committed = kKilledAfter / kCommitEvery * kCommitEvery;
  ASSERT_EQ(reg.size(), static_cast<size_t>(committed));
  EXPECT_EQ(DayOf(reg.front().Acc_Date), kDays - committed);
  EXPECT_EQ(DayOf(reg.back().Acc_Date), kDays - 1);
  ExpectRegisterExact(acc);
}

// Entries newer than an account's existing ones, inserted after the server has gathered
// statistics (as it does on any database in use), are placed and numbered by index lookups:
// no insert reads a whole table, whatever the other accounts and the tables of split lines,
// images, addresses and tax lines hold.
TEST_F(PelmontTest, NewerEntriesAfterStatisticsReadNoWholeTable) {
  const USHORT acc = AddAccount("Holder", "Checking");
  const USHORT other = AddAccount("Holder", "Savings");
  for (int day = 0; day < 300; ++day) {
    AddEntry(acc, Day(day).c_str(), AmountOfDay(day));
    for (int i = 0; i < 3; ++i) AddEntry(other, Day(day).c_str(), AmountOfDay(day + i));
  }
  ASSERT_EQ(DBCommit(), 0);
  // A split line, an image, an address and a tax line for every entry of the other account.
  const std::string others = " FROM ACC_INFO WHERE ACCOUNT_REF = " + std::to_string(other);
  ASSERT_TRUE(admin().Run(
      "INSERT INTO SPLITINFO(RECORD_NUMBER, ACCOUNT_REF, CATEGORY, MEMO, AMOUNT, MEMORIZED) "
      "SELECT RECORD_NUMBER, RECORD_NUMBER, 0, 'Part', 1, 0" + others));
  ASSERT_TRUE(admin().Run("INSERT INTO CHECKIMG SELECT RECORD_NUMBER, 0" + others));
  ASSERT_TRUE(admin().Run("INSERT INTO ACC_ADDRESS SELECT RECORD_NUMBER, RECORD_NUMBER, 'Street'" + others));
  ASSERT_TRUE(admin().Run("INSERT INTO ACC_TAXINFO SELECT 1, RECORD_NUMBER" + others));
  ASSERT_TRUE(admin().Run("ANALYZE"));
  DisconnectAndWait(admin());
  const long long before = RowsScanned(admin());

  ASSERT_EQ(Connect(), 0);
  for (int day = 300; day < 340; ++day) AddEntry(acc, Day(day).c_str(), AmountOfDay(day));
  ASSERT_EQ(DBCommit(), 0);
  DisconnectAndWait(admin());
  EXPECT_EQ(RowsScanned(admin()) - before, 0) << admin().Value(
      "SELECT string_agg(relname || '=' || seq_tup_read, ' ') FROM pg_stat_user_tables");

  ASSERT_EQ(Connect(), 0);
  ExpectRegisterExact(acc);
  EXPECT_EQ(LoadRegister(acc).size(), 340u);
}

namespace {

// The register rows the server has rewritten (updates of ACC_INFO), as the statistics have
// them once the sessions that wrote have ended.
long long RowsRewritten(pgtest::Admin& admin) {
  admin.Run("SELECT pg_stat_clear_snapshot()");
  return admin.Number("SELECT n_tup_upd FROM pg_stat_user_tables WHERE relname = 'acc_info'");
}

}  // namespace

// Older entries imported one unit each into an account that already holds newer ones rewrite
// the newer entries' balances once, not once per entry: the rows updated grow with the
// register, not with its square, in either order of the file. The balances are exact after.
TEST_F(PelmontTest, OlderEntriesIntoANewerRegisterRewriteItOnce) {
  const int kNewer = 150, kOlder = 150;
  for (bool newest_first : {false, true}) {
    SCOPED_TRACE(newest_first ? "newest first" : "oldest first");
    const USHORT acc = AddAccount("Holder", newest_first ? "Newest" : "Oldest");
    for (int i = 0; i < kNewer; ++i) AddEntry(acc, Day(200 + i % 150).c_str(), AmountOfDay(i));
    ASSERT_EQ(DBCommit(), 0);
    DisconnectAndWait(admin());
    const long long before = RowsRewritten(admin());

    ASSERT_EQ(Connect(), 0);
    for (int i = 0; i < kOlder; ++i) {
      const int day = newest_first ? kOlder - 1 - i : i;
      AddEntry(acc, Day(day).c_str(), AmountOfDay(day + 7));
      ASSERT_EQ(DBCommit(), 0);
    }
    EXPECT_EQ(UnmarkedStaleBalances(admin()), 0);
    DisconnectAndWait(admin());
    // Entry by entry the newer balances would be rewritten 150 times over (22,500 rows).
    EXPECT_LE(RowsRewritten(admin()) - before, kNewer + kOlder);
    EXPECT_EQ(StaleBalancesOnTheServer(admin()), 0);  // settled at the disconnect

    ASSERT_EQ(Connect(), 0);
    ExpectRegisterExact(acc);
    EXPECT_EQ(LoadRegister(acc).size(), static_cast<size_t>(kNewer + kOlder));
  }
}

// A program killed after committing older entries in front of newer ones, before anything read
// the register, leaves the stale balances marked: the next connection settles them, and every
// read gives exact balances.
TEST_F(PelmontTest, AKillBeforeTheBalancesAreReadLeavesThemMarkedAndSettledLater) {
  const USHORT acc = AddAccount("Holder", "Checking");
  for (int day = 100; day < 130; ++day) AddEntry(acc, Day(day).c_str(), AmountOfDay(day));
  ASSERT_EQ(DBCommit(), 0);
  ASSERT_EQ(DBDisconnect(), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char error[512] = "";
    if (DBConnectFinance(const_cast<PSZ>(""), error) != 0) _exit(2);
    for (int day = 40; day > 20; --day) {
      ACC_INFO e = MakeEntry(acc, Day(day).c_str(), AmountOfDay(day));
      if (DBInsertAccountInfo(&e, 1, error) != 0 || DBCommit() != 0) _exit(3);
    }
    ::raise(SIGKILL);
    _exit(5);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "child ended with " << WEXITSTATUS(status);
  // What the killed program left: stale balances, every one of them marked.
  EXPECT_GT(StaleBalancesOnTheServer(admin()), 0);
  EXPECT_EQ(UnmarkedStaleBalances(admin()), 0);

  ASSERT_EQ(Connect(), 0);
  EXPECT_EQ(StaleBalancesOnTheServer(admin()), 0);
  EXPECT_EQ(admin().Number("SELECT COUNT(*) FROM REGISTER_DIRTY"), 0);
  ExpectRegisterExact(acc);
  EXPECT_EQ(LoadRegister(acc).size(), 50u);
}

// A read of balances outside a unit settles the marks in a transaction of its own, committed
// at once: another client then finds exact balances, and the store keeps no transaction open
// while the program waits.
TEST_F(PelmontTest, AReadOutsideAUnitSettlesMarksAndKeepsNoTransactionOpen) {
  const USHORT acc = AddAccount("Holder", "Checking");
  for (int day = 100; day < 120; ++day) AddEntry(acc, Day(day).c_str(), AmountOfDay(day));
  ASSERT_EQ(DBCommit(), 0);
  const ULONG early = AddEntry(acc, Day(10).c_str(), 33.25);
  ASSERT_EQ(DBCommit(), 0);
  ASSERT_GT(StaleBalancesOnTheServer(admin()), 0);
  ASSERT_EQ(admin().Number("SELECT COUNT(*) FROM REGISTER_DIRTY"), 1);

  const ACC_INFO read = Stored(early);  // one entry, outside any unit
  EXPECT_EQ(Cents(read.Balance), Cents(33.25));
  EXPECT_EQ(StaleBalancesOnTheServer(admin()), 0);
  EXPECT_EQ(admin().Number("SELECT COUNT(*) FROM REGISTER_DIRTY"), 0);
  EXPECT_EQ(admin().Value("SELECT string_agg(state, ',') FROM pg_stat_activity "
                          "WHERE datname = 'FINANCE' AND pid <> pg_backend_pid() "
                          "AND backend_type = 'client backend'"),
            "idle");
  ExpectRegisterExact(acc);
}

// A change in front of later entries that would carry one of their running balances past the
// columns' 9,999,999.99 is refused by its own call, in words, with nothing of it stored; the
// unit and the register stay as they were.
TEST_F(PelmontTest, AChangeCarryingALaterBalancePastTheColumnsIsRefusedAtOnce) {
  const USHORT acc = AddAccount("Holder", "Checking");
  const ULONG first = AddEntry(acc, "01-02-2024", -2000000.00);
  AddEntry(acc, "01-03-2024", 9000000.00);
  AddEntry(acc, "01-04-2024", 2000000.00);  // balances -2,000,000, 7,000,000, 9,000,000
  ASSERT_EQ(DBCommit(), 0);

  char error[512] = "";
  ACC_INFO early = MakeEntry(acc, "01-01-2024", 1500000.00);
  EXPECT_EQ(DBInsertAccountInfo(&early, 1, error), 100);
  EXPECT_STREQ(error,
               "The entry of 1500000.00 would carry the balance of account 1 past 9,999,999.99, "
               "the most this store keeps either way; it was not stored.");
  ACC_INFO gone = MakeEntry(acc, "", 0);
  gone.Record_Number = first;
  EXPECT_EQ(DBDeleteAccountInfo(&gone), 100);  // the last balance would be 11,000,000
  ACC_INFO fits = MakeEntry(acc, "01-01-2024", 900000.00);
  EXPECT_EQ(DBInsertAccountInfo(&fits, 1, error), 0) << error;
  ASSERT_EQ(DBCommit(), 0);

  EXPECT_EQ(LoadRegister(acc).size(), 4u);
  ExpectRegisterExact(acc);
  EXPECT_EQ(Cents(AccountBalance(acc)), Cents(9900000.00));
}
