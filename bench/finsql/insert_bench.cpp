// Register inserts with a commit after each, as the entry form makes them: 10,000 entries in
// date order into one account, durability kept (write-ahead log, full sync at every commit).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "datehelpers.h"
#include "store.h"

namespace {

// Times one pass of kEntries inserts, each followed by its own commit, against a database set up
// in a temporary directory. Connecting, creating the account and cleaning up run with the clock
// paused, so the insert loop is what gets measured. The account's Record_Number, read back during
// setup, ties every entry to that account.
constexpr int kEntries = 10000;

void BM_InsertCommit10k(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::string dir = (std::filesystem::temp_directory_path() / "cvl_finsql_bench_XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) {
      state.SkipWithError("cannot make a temporary directory");
      return;
    }
    setenv("CVL_FINANCE_DIR", dir.c_str(), 1);
    char error[256] = "";
    DBStart();
    if (DBConnectFinance(const_cast<PSZ>(""), error) != 0) {
      state.SkipWithError(error);
      return;
    }
    ACCOUNT account{};
    std::strcpy(account.Account_Holder, "Bench");
    std::strcpy(account.Account_Name, "Checking");
    std::strcpy(account.Expired, " ");
    account.Account_Type = 1;
    DBInsertAccount(&account);
    DBSelectAccountRecNum(&account);
    DBCommit();
    const LONG first_day = NumberDate("01/01/1995");
    state.ResumeTiming();

    for (int i = 0; i < kEntries; ++i) {
      ACC_INFO e{};
      e.Account_Ref = account.Record_Number;
      // Integer division puts four entries on each day: i 0 to 3 get first_day, i 4 to 7 the next
      // day, and i 9999 gets first_day + 2499.
      DateNumber(first_day + i / 4, e.Acc_Date);
      e.Amount = (i % 7 == 0) ? 1500.0 : -12.34;
      std::snprintf(e.Payee, sizeof e.Payee, "Payee %d", i % 50);
      char insert_error[512];
      if (DBInsertAccountInfo(&e, TRUE, insert_error) != 0 || DBCommit() != 0) {
        state.SkipWithError("insert failed");
        break;
      }
    }

    state.PauseTiming();
    DBDisconnect();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    state.ResumeTiming();
  }
  state.counters["entries_per_second"] = benchmark::Counter(
      double(kEntries) * double(state.iterations()), benchmark::Counter::kIsRate);
}
// One iteration already holds 10,000 commits. Wall-clock time is used because waiting for a disk
// sync takes hardly any CPU time, and the rate counter follows the same clock.
BENCHMARK(BM_InsertCommit10k)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
