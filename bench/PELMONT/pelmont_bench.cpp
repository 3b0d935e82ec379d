// BM_InsertCommit10k: 10,000 register entries in date order through DBInsertAccountInfo,
// each followed by DBCommit, as the importers write them; the goal is at least 1,000
// entries per second against a local server. Needs PGHOST and PGPORT (scripts/pg_scratch.sh);
// the database "FINANCE" on that server is dropped and created anew.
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

}  // namespace
