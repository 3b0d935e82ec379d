// Batch import of a QIF file into the embedded-SQL store in the order its entries come: the
// same 10,000 entries, one a day, listed oldest first and newest first, into an empty account;
// and 10,000 older entries into an account that already holds 10,000 newer ones. Each run
// imports the way the batch list does (ImportQIF, a commit per entry, durability kept), then
// loads the register through its cursor as the register view does, so balances brought up to
// date later are paid for inside the timed part.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "datehelpers.h"
#include "globals.h"
#include "qifreader.h"
#include "store.h"

namespace {

constexpr int kEntries = 10000;

// A QIF file of `count` entries, one a day from `first_day` on, written oldest first or
// newest first.
void WriteQif(const std::string& path, LONG first_day, int count, bool newest_first) {
  std::string out = "!Type:Bank\r\n";
  char date[11];
  char buf[256];
  for (int k = 0; k < count; ++k) {
    const int i = newest_first ? count - 1 - k : k;
    DateNumber(first_day + i, date);
    const double amount = (i % 7 == 0) ? 1234.56 + i % 100 : -(12.34 + i % 1000);
    std::snprintf(buf, sizeof buf, "D%s\r\nT%.2f\r\nN%d\r\nPPayee %d\r\nMEntry %d\r\n^\r\n", date,
                  amount, i, i % 500, i);
    out += buf;
  }
  std::ofstream(path, std::ios::binary) << out;
}

struct Store {
  std::string dir;
  ACCOUNT account{};

  bool Open(benchmark::State& state) {
    dir = (std::filesystem::temp_directory_path() / "cvl_finsql_order_XXXXXX").string();
    if (mkdtemp(dir.data()) == nullptr) {
      state.SkipWithError("cannot make a temporary directory");
      return false;
    }
    setenv("CVL_FINANCE_DIR", dir.c_str(), 1);
    char error[256] = "";
    DBStart();
    if (DBConnectFinance(const_cast<PSZ>(""), error) != 0) {
      state.SkipWithError(error);
      return false;
    }
    lDBConnected = 0;
    std::strcpy(account.Account_Holder, "Bench");
    std::strcpy(account.Account_Name, "Checking");
    std::strcpy(account.Expired, " ");
    account.Account_Type = 1;
    DBInsertAccount(&account);
    DBSelectAccountRecNum(&account);
    DBCommit();
    return true;
  }

  bool Import(const std::string& path) {
    ULONG deposits = 0, withdrawals = 0, images = 0;
    ACCOUNT target = account;
    return ImportQIF(path.c_str(), &target, &deposits, &withdrawals, &images, NULLHANDLE, 0, 0,
                     0) == 0;
  }

  // The register as the register view loads it; answers the number of entries read.
  ULONG LoadRegister() {
    ACC_INFO e{};
    e.Account_Ref = USHORT(account.Record_Number);
    if (DBOpenAccount_InfoCursor(&e) != 0) return 0;
    ULONG n = 0;
    while (DBFetchAccount_InfoCursor(&e) == 0) ++n;
    DBCloseAccount_InfoCursor();
    return n;
  }

  void Close() {
    DBDisconnect();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

// state.range(0): 1 newest first, 0 oldest first.
void BM_ImportQif10k(benchmark::State& state) {
  const bool newest_first = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    Store store;
    if (!store.Open(state)) return;
    const std::string file = store.dir + "/entries.qif";
    WriteQif(file, NumberDate("01/01/1990"), kEntries, newest_first);
    state.ResumeTiming();

    const bool ok = store.Import(file);
    const ULONG n = store.LoadRegister();

    state.PauseTiming();
    store.Close();
    if (!ok || n != ULONG(kEntries)) state.SkipWithError("the import did not store every entry");
    state.ResumeTiming();
  }
  state.SetLabel(newest_first ? "newest first" : "oldest first");
}
BENCHMARK(BM_ImportQif10k)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(
    benchmark::kMillisecond);

// 10,000 older entries, newest first as bank files list them, into an account holding 10,000
// newer ones (imported before the timed part).
void BM_ImportOlderIntoNewer10k(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Store store;
    if (!store.Open(state)) return;
    const LONG first_day = NumberDate("01/01/1981");
    const std::string newer = store.dir + "/newer.qif", older = store.dir + "/older.qif";
    WriteQif(newer, first_day + kEntries, kEntries, false);
    WriteQif(older, first_day, kEntries, true);
    const bool setup = store.Import(newer) && store.LoadRegister() == ULONG(kEntries);
    state.ResumeTiming();

    const bool ok = store.Import(older);
    const ULONG n = store.LoadRegister();

    state.PauseTiming();
    store.Close();
    if (!setup || !ok || n != ULONG(2 * kEntries))
      state.SkipWithError("the import did not store every entry");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ImportOlderIntoNewer10k)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
