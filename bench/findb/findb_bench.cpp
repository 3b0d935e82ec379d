// The flat-file store's register upkeep against SQLite doing the same work.
//
// Both keep, per insert: the entry in register order (account, day, entry order within the
// day), its running balance, the balances of the later entries and the account's balance,
// each call durable on its own against a killed process (the store's rollback journal;
// SQLite in WAL mode with synchronous=OFF, one transaction per insert).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_util.h"
#include "store.h"

namespace {

// Starts from an empty store: InsertFlat and the cursor benchmark name the account by the fixed
// number 1, so the account made here has to be the store's first. Callers make their TempDir
// before this call and disconnect before it goes out of scope.
void ConnectFresh() {
  char err[256] = "";
  if (DBConnectFinance(const_cast<char*>(""), err) != 0) std::abort();
  ACCOUNT a;
  std::memset(&a, 0, sizeof a);
  std::strcpy(a.Account_Holder, "Bench");
  std::strcpy(a.Account_Name, "Checking");
  if (DBInsertAccount(&a) != 0) std::abort();
}

void InsertFlat(const std::string& date, double amount, bool commit) {
  ACC_INFO e;
  std::memset(&e, 0, sizeof e);
  e.Account_Ref = 1;
  // Copies ten characters and the closing NUL, so the date has to be ten characters long; a
  // shorter string would be read past its end.
  std::memcpy(e.Acc_Date, date.c_str(), 11);
  e.Amount = amount;
  std::strcpy(e.Payee, "Payee");
  char err[512];
  if (DBInsertAccountInfo(&e, 1, err) != 0) std::abort();
  if (commit) DBCommit();
}

void FlatInsert(benchmark::State& state, int n, bool newest_first) {
  // Built once outside the loop, so making and reversing the dates is never timed.
  std::vector<std::string> dates = Dates(n, 4);
  if (newest_first) std::reverse(dates.begin(), dates.end());
  for (auto _ : state) {
    state.PauseTiming();
    {
      TempDir dir;
      ConnectFresh();
      state.ResumeTiming();
      // The amounts run from -100 to 99 and each 200 of them sum to -100, so 100,000 entries end
      // at a balance of -50,000.
      for (int i = 0; i < n; ++i) InsertFlat(dates[size_t(i)], double(i % 200) - 100, false);
      state.PauseTiming();
      // Closing is left out of the time here, whereas Import counts it.
      DBDisconnect();
    }
    // The timer has to run again before the loop ends, because the library stops it there itself.
    // By this point the inner block has closed, so removing the directory is not timed.
    state.ResumeTiming();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

// SQLite baseline: one table in register order and the account balance.
struct Sqlite {
  sqlite3* db = nullptr;
  // Prepared once and reused for every insert; each is reset after its step so that it can be
  // bound and run again.
  sqlite3_stmt *trans = nullptr, *prev = nullptr, *ins = nullptr, *shift = nullptr,
               *acct = nullptr;
  Sqlite() {
    sqlite3_open("baseline.db", &db);
    // The tables are created without IF NOT EXISTS, so a leftover baseline.db would abort the run.
    // They also have to exist before the statements below can be prepared.
    Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF;"
         "CREATE TABLE account(id INTEGER PRIMARY KEY, balance REAL);"
         "INSERT INTO account VALUES(1, 0);"
         "CREATE TABLE entry(id INTEGER PRIMARY KEY, account INTEGER, day INTEGER,"
         " trans INTEGER, amount REAL, balance REAL, payee TEXT);"
         "CREATE INDEX entry_order ON entry(account, day, trans);");
    // MAX over no rows is NULL, which COALESCE turns into 0: a day's entries get the ordinals 0,
    // 1, 2 and so on.
    Prep("SELECT COALESCE(MAX(trans) + 1, 0) FROM entry WHERE account=?1 AND day=?2", &trans);
    // The nearest entry before (day, trans), found by reading the index backwards; no row comes
    // back when the new entry is the earliest.
    Prep("SELECT balance FROM entry WHERE account=?1 AND (day<?2 OR (day=?2 AND trans<?3))"
         " ORDER BY day DESC, trans DESC LIMIT 1", &prev);
    Prep("INSERT INTO entry(account, day, trans, amount, balance, payee)"
         " VALUES(?1, ?2, ?3, ?4, ?5, 'Payee')", &ins);
    // Strictly later entries only, so the row just inserted, whose balance already includes its
    // amount, is not raised twice.
    Prep("UPDATE entry SET balance=balance+?4 WHERE account=?1 AND"
         " (day>?2 OR (day=?2 AND trans>?3))", &shift);
    Prep("UPDATE account SET balance=balance+?2 WHERE id=?1", &acct);
  }
  // Statements go first, since sqlite3_close refuses to close a connection that still has
  // unfinalized ones.
  ~Sqlite() {
    for (sqlite3_stmt* s : {trans, prev, ins, shift, acct}) sqlite3_finalize(s);
    sqlite3_close(db);
  }
  void Exec(const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
  }
  void Prep(const char* sql, sqlite3_stmt** s) {
    if (sqlite3_prepare_v2(db, sql, -1, s, nullptr) != SQLITE_OK) std::abort();
  }
  // Places one entry and repairs all balances in one transaction. With balances of 10 on day 0 and
  // 30 on day 2, an amount of 5 on day 1 is stored with balance 15, the day 2 entry becomes 35 and
  // the account grows by 5.
  void Insert(int day, double amount) {
    Exec("BEGIN");
    sqlite3_bind_int(trans, 1, 1);
    sqlite3_bind_int(trans, 2, day);
    sqlite3_step(trans);
    // Read before the reset, which discards the current row.
    int t = sqlite3_column_int(trans, 0);
    sqlite3_reset(trans);
    sqlite3_bind_int(prev, 1, 1);
    sqlite3_bind_int(prev, 2, day);
    sqlite3_bind_int(prev, 3, t);
    // Stands as it is when no earlier entry exists.
    double balance = amount;
    if (sqlite3_step(prev) == SQLITE_ROW) balance += sqlite3_column_double(prev, 0);
    sqlite3_reset(prev);
    sqlite3_bind_int(ins, 1, 1);
    sqlite3_bind_int(ins, 2, day);
    sqlite3_bind_int(ins, 3, t);
    sqlite3_bind_double(ins, 4, amount);
    sqlite3_bind_double(ins, 5, balance);
    sqlite3_step(ins);
    sqlite3_reset(ins);
    sqlite3_bind_int(shift, 1, 1);
    sqlite3_bind_int(shift, 2, day);
    sqlite3_bind_int(shift, 3, t);
    sqlite3_bind_double(shift, 4, amount);
    sqlite3_step(shift);
    sqlite3_reset(shift);
    sqlite3_bind_int(acct, 1, 1);
    sqlite3_bind_double(acct, 2, amount);
    sqlite3_step(acct);
    sqlite3_reset(acct);
    Exec("COMMIT");
  }
};

void SqliteInsert(benchmark::State& state, int n, bool newest_first) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      TempDir dir;
      // Declared after dir and therefore destroyed before it, so the database is closed before its
      // directory goes.
      Sqlite s;
      state.ResumeTiming();
      for (int i = 0; i < n; ++i) {
        // Integer division puts four entries on a day. Newest first with n = 10,000, the first
        // entry is alone on day 2500, the next four fall on 2499, and the last three on day 0.
        int day = newest_first ? (n - i) / 4 : i / 4;
        s.Insert(day, double(i % 200) - 100);
      }
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

void BM_FlatInsertInDateOrder100k(benchmark::State& s) { FlatInsert(s, 100000, false); }
void BM_SqliteInsertInDateOrder100k(benchmark::State& s) { SqliteInsert(s, 100000, false); }
void BM_FlatInsertNewestFirst10k(benchmark::State& s) { FlatInsert(s, 10000, true); }
// Nearly every earlier insert is later in date, so the shift statement updates about 50 million
// rows in total.
void BM_SqliteInsertNewestFirst10k(benchmark::State& s) { SqliteInsert(s, 10000, true); }

void BM_FlatCursor100k(benchmark::State& state) {
  TempDir dir;
  ConnectFresh();
  std::vector<std::string> dates = Dates(100000, 4);
  for (int i = 0; i < 100000; ++i) InsertFlat(dates[size_t(i)], 1.0, false);
  std::vector<ACC_INFO> rows;
  for (auto _ : state) {
    ACC_INFO k;
    std::memset(&k, 0, sizeof k);
    k.Account_Ref = 1;
    // The count comes back in k.Record_Number and sizes the buffer; k then serves as the cursor's
    // key.
    DBSelectAccount_InfoCount(&k);
    rows.assign(k.Record_Number, ACC_INFO{});
    DBOpenAccount_InfoCursor(&k);
    size_t i = 0;
    while (i < rows.size() && DBFetchAccount_InfoCursor(&rows[i]) == 0) ++i;
    DBCloseAccount_InfoCursor();
    if (i != 100000) std::abort();
    benchmark::DoNotOptimize(rows.data());
  }
  DBDisconnect();
  state.SetItemsProcessed(int64_t(state.iterations()) * 100000);
}

// 10,000 entries inserted in date order, each followed by DBCommit.
void BM_InsertCommit10k(benchmark::State& state) {
  std::vector<std::string> dates = Dates(10000, 4);
  for (auto _ : state) {
    state.PauseTiming();
    {
      TempDir dir;
      ConnectFresh();
      state.ResumeTiming();
      for (int i = 0; i < 10000; ++i) InsertFlat(dates[size_t(i)], double(i % 200) - 100, true);
      state.PauseTiming();
      DBDisconnect();
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}

// Register upkeep when entries arrive out of date order, as a bank file's import stores
// them: one insert and one DBCommit per entry, the store opened and closed inside the timing
// (closing writes back what is kept in memory).
void Import(benchmark::State& state, int n, int older, bool newest_first) {
  // One run of dates is cut in two: the first `older` dates are the older entries, the rest the
  // newer. With older = 0 the old list is empty and the whole run is timed.
  std::vector<std::string> dates = Dates(n + older, 1);
  std::vector<std::string> newer(dates.begin() + older, dates.end());
  std::vector<std::string> old(dates.begin(), dates.begin() + older);
  // Each part is reversed by itself, so the newer entries still form a separate, earlier import.
  if (newest_first) {
    std::reverse(newer.begin(), newer.end());
    std::reverse(old.begin(), old.end());
  }
  for (auto _ : state) {
    state.PauseTiming();
    {
      TempDir dir;
      ConnectFresh();
      if (older > 0) {
        // The account already holds the newer entries.
        for (size_t i = 0; i < newer.size(); ++i) InsertFlat(newer[i], double(i % 200) - 100.5, true);
        // Closing and reconnecting makes the setup's pending writes happen before the timer
        // starts.
        DBDisconnect();
        char err[256] = "";
        if (DBConnectFinance(const_cast<char*>(""), err) != 0) std::abort();
      }
      const std::vector<std::string>& timed = older > 0 ? old : newer;
      state.ResumeTiming();
      for (size_t i = 0; i < timed.size(); ++i) InsertFlat(timed[i], double(i % 200) - 99.25, true);
      // Timed on purpose: balance work put off until closing would otherwise go unmeasured.
      DBDisconnect();
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  // Counts only the timed entries, not those inserted as setup.
  state.SetItemsProcessed(int64_t(state.iterations()) * (older > 0 ? older : n));
}

void BM_ImportOldestFirst100k(benchmark::State& s) { Import(s, 100000, 0, false); }
void BM_ImportNewestFirst100k(benchmark::State& s) { Import(s, 100000, 0, true); }
void BM_ImportNewestFirst30k(benchmark::State& s) { Import(s, 30000, 0, true); }
void BM_Import10kOlderInto10kNewer(benchmark::State& s) { Import(s, 10000, 10000, false); }
void BM_Import10kOlderInto10kNewerNewestFirst(benchmark::State& s) { Import(s, 10000, 10000, true); }

}  // namespace

BENCHMARK(BM_FlatInsertInDateOrder100k)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SqliteInsertInDateOrder100k)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FlatInsertNewestFirst10k)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SqliteInsertNewestFirst10k)->Unit(benchmark::kMillisecond)->Iterations(1);
// With no fixed iteration count, the library may call the function several times to settle on one,
// repeating the untimed 100,000-entry setup each time.
BENCHMARK(BM_FlatCursor100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertCommit10k)->Unit(benchmark::kMillisecond)->Iterations(1);

// A single iteration gives one sample per run, so use repetitions to see the spread.
BENCHMARK(BM_ImportOldestFirst100k)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportNewestFirst100k)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ImportNewestFirst30k)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Import10kOlderInto10kNewer)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Import10kOlderInto10kNewerNewestFirst)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
