// BM_InsertCommit10k: 10,000 register entries in date order through DBInsertAccountInfo,
// each followed by DBCommit, as the importers write them; the goal is at least 1,000
// entries per second against a local server.
//
// BM_Import: register upkeep by arrival order. 10,000 entries, one a day, into an empty
// account oldest first or newest first (bank files list the newest first), and 10,000 older
// entries in date order into an account that holds 10,000 newer ones; each either as one unit
// of work (the CSV, receipts and OFX readers commit nothing; DBDisconnect commits) or with a
// commit after every entry (the QIF reader's pattern).
//
// Needs PGHOST and PGPORT (scripts/pg_scratch.sh); the database "FINANCE" on that server is
// dropped and created anew for every run.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "store.h"

namespace {

bool RecreateFinance(std::string* why) {
  const char* keywords[] = {"dbname", nullptr};
  const char* values[] = {"postgres", nullptr};
  PGconn* conn = PQconnectdbParams(keywords, values, 0);
  if (!conn || PQstatus(conn) != CONNECTION_OK) {
    *why = conn ? PQerrorMessage(conn) : "out of memory";
    PQfinish(conn);
    return false;
  }
  bool ok = true;
  for (const char* sql : {"DROP DATABASE IF EXISTS \"FINANCE\" WITH (FORCE)",
                          "CREATE DATABASE \"FINANCE\""}) {
    PGresult* r = PQexec(conn, sql);
    if (PQresultStatus(r) != PGRES_COMMAND_OK) {
      *why = PQerrorMessage(conn);
      ok = false;
    }
    PQclear(r);
    if (!ok) break;
  }
  PQfinish(conn);
  return ok;
}

// The date of day `n` after January 1, 2000 as MM-DD-YYYY.
std::string DateOfDay(int n) {
  using namespace std::chrono;
  year_month_day d{sys_days{year{2000} / January / 1} + days{n}};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02u-%02u-%04d", static_cast<unsigned>(d.month()),
                static_cast<unsigned>(d.day()), static_cast<int>(d.year()));
  return buf;
}

void BM_InsertCommit10k(benchmark::State& state) {
  const int kEntries = 10000;
  if (!std::getenv("PGHOST") || !std::getenv("PGPORT")) {
    state.SkipWithError("PGHOST and PGPORT are not set (start scripts/pg_scratch.sh)");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    std::string why;
    char error[512] = "";
    if (!RecreateFinance(&why) || DBConnectFinance(const_cast<PSZ>(""), error) != 0) {
      state.SkipWithError((why + error).c_str());
      return;
    }
    ACCOUNT a;
    std::memset(&a, 0, sizeof a);
    std::strcpy(a.Account_Holder, "Bench");
    std::strcpy(a.Account_Name, "Checking");
    std::strcpy(a.Expired, " ");
    std::strcpy(a.Active_From, "01-01-2000");
    DBInsertAccount(&a);
    DBSelectAccountRecNum(&a);
    state.ResumeTiming();

    for (int i = 0; i < kEntries; ++i) {
      ACC_INFO e;
      std::memset(&e, 0, sizeof e);
      e.Account_Ref = a.Record_Number;
      std::snprintf(e.Acc_Date, sizeof e.Acc_Date, "%s", DateOfDay(i / 4).c_str());
      e.Amount = (i % 5 == 0) ? 1200.0 : -(i % 97) - 0.25;
      std::snprintf(e.Payee, sizeof e.Payee, "Payee %d", i % 50);
      if (DBInsertAccountInfo(&e, 1, error) != 0 || DBCommit() != 0) {
        state.SkipWithError(error);
        break;
      }
    }

    state.PauseTiming();
    DBDisconnect();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}

BENCHMARK(BM_InsertCommit10k)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

enum Order { kOldestFirst = 0, kNewestFirst = 1, kOlderIntoNewer = 2 };

// Connects to a fresh FINANCE with one account; false with the reason in *why.
bool FreshAccount(ACCOUNT* a, std::string* why) {
  char error[512] = "";
  if (!RecreateFinance(why) || DBConnectFinance(const_cast<PSZ>(""), error) != 0) {
    *why += error;
    return false;
  }
  std::memset(a, 0, sizeof *a);
  std::strcpy(a->Account_Holder, "Bench");
  std::strcpy(a->Account_Name, "Checking");
  std::strcpy(a->Expired, " ");
  std::strcpy(a->Active_From, "01-01-2000");
  if (DBInsertAccount(a) != 0 || DBSelectAccountRecNum(a) != 0 || DBCommit() != 0) {
    *why = "cannot add the account";
    return false;
  }
  return true;
}

bool InsertDay(USHORT account, int day, char* error) {
  ACC_INFO e;
  std::memset(&e, 0, sizeof e);
  e.Account_Ref = account;
  std::snprintf(e.Acc_Date, sizeof e.Acc_Date, "%s", DateOfDay(day).c_str());
  e.Amount = (day % 5 == 0) ? 1200.0 : -(day % 97) - 0.25;
  std::snprintf(e.Payee, sizeof e.Payee, "Payee %d", day % 50);
  return DBInsertAccountInfo(&e, 1, error) == 0;
}

// Args: number of entries, Order, 1 = commit after every entry (0 = one unit).
void BM_Import(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const Order order = static_cast<Order>(state.range(1));
  const bool commit_each = state.range(2) != 0;
  if (!std::getenv("PGHOST") || !std::getenv("PGPORT")) {
    state.SkipWithError("PGHOST and PGPORT are not set (start scripts/pg_scratch.sh)");
    return;
  }
  char error[512] = "";
  for (auto _ : state) {
    state.PauseTiming();
    ACCOUNT a;
    std::string why;
    if (!FreshAccount(&a, &why)) {
      state.SkipWithError(why.c_str());
      return;
    }
    if (order == kOlderIntoNewer) {  // the newer entries are there already
      for (int i = 0; i < n; ++i) {
        if (!InsertDay(a.Record_Number, n + i, error)) break;
      }
      if (DBCommit() != 0) std::snprintf(error, sizeof error, "commit failed");
    }
    state.ResumeTiming();

    bool ok = error[0] == '\0';
    for (int i = 0; ok && i < n; ++i) {
      const int day = order == kNewestFirst ? n - 1 - i : i;
      ok = InsertDay(a.Record_Number, day, error) && (!commit_each || DBCommit() == 0);
    }
    ok = ok && DBCommit() == 0;

    state.PauseTiming();
    DBDisconnect();
    state.ResumeTiming();
    if (!ok) {
      state.SkipWithError(error[0] ? error : "commit failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_Import)
    ->ArgNames({"entries", "order", "commit_each"})
    ->Args({10000, kOldestFirst, 0})
    ->Args({10000, kNewestFirst, 0})
    ->Args({10000, kOlderIntoNewer, 0})
    ->Args({2000, kOldestFirst, 1})
    ->Args({2000, kNewestFirst, 1})
    ->Args({2000, kOlderIntoNewer, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
