// Batch import of a generated QIF file through the batch import list (as the -IMPORT= option
// runs it at start-up), timed from the list's start to the store's disconnect, with the
// account's balance and entry count read in between (a store may bring its register up to
// date lazily, before the next read or at the disconnect). The register is checked after a
// reconnect, untimed: count, order, running balances and the account's balance.
//
//   bench_import_order_<store> SCENARIO ENTRIES [OPTION...]
//     newest  ENTRIES entries newest first into an empty account
//     oldest  the same entries oldest first
//     older   ENTRIES older entries (newest first) into an account that holds ENTRIES newer
//             ones, imported before the timing starts
//   Options:
//     splits  every entry carries two split lines
//     onedate every entry is on one date (at most 65,535: the ordinals of a date end there)
//     stats   before the timing starts, another account of the same holder gets ENTRIES/10
//             entries (at least 1,000) and the PostgreSQL server gathers statistics (ANALYZE),
//             as it has them on any database in use
//
// Prints one line on standard output: "RESULT <seconds> <entries in the account> ok" or
// "RESULT <seconds or -> <entries> FAILED <why>" (the batch list's echo is silenced).
// The flat-file store works in a temporary current directory, the embedded-SQL store in a
// temporary CVL_FINANCE_DIR; the PostgreSQL store drops and creates the database FINANCE on
// the server named by PGHOST and PGPORT.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "batchimport.h"
#include "bench_util.h"
#include "datehelpers.h"
#include "globals.h"
#include "store.h"

#ifdef CVL_ORDER_STORE_PELMONT
#include <libpq-fe.h>
#endif

namespace {

const char* const kCategories[] = {"Food", "Auto:Fuel", "House:Rent", "Salary", "Leisure"};

// Standard output as it was before the batch list's echo was silenced.
std::FILE* g_out = stdout;

int Fail(const std::string& why) {
  std::fprintf(g_out, "RESULT - - FAILED %s\n", why.c_str());
  return 1;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// n dates, MM/DD/YYYY, from 01/01/1980 on, never past 12/31/2079 (the years every reader and
// store takes): four a day, or as many more a day as keep n entries inside those 100 years.
std::vector<std::string> QifDates(size_t n) {
  const size_t kDays = 36525;  // 1980-01-01 to 2079-12-31
  const size_t per_day = std::max<size_t>(4, (n + kDays - 1) / kDays);
  static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::vector<std::string> out;
  out.reserve(n);
  int y = 1980, m = 1, d = 1;
  char buf[16];
  while (out.size() < n) {
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", m, d, y);
    for (size_t i = 0; i < per_day && out.size() < n; ++i) out.emplace_back(buf);
    const int last = kMonthDays[m - 1] + (m == 2 && IsLeap(y) ? 1 : 0);
    if (++d > last) {
      d = 1;
      if (++m > 12) m = 1, ++y;
    }
  }
  return out;
}

bool g_splits = false;  // option "splits"

// Entries `first` to `first + n - 1` of one long run of dates (QifDates),
// written as a bank register, newest first or oldest first.
void WriteQif(const std::string& path, const std::vector<std::string>& dates, size_t first,
              size_t n, bool newestFirst) {
  std::string out = "!Type:Bank\r\n";
  char buf[256];
  for (size_t k = 0; k < n; ++k) {
    const size_t i = newestFirst ? first + n - 1 - k : first + k;
    // Credits and debits nearly even out, so that the running balance stays within what
    // every store holds (the PostgreSQL store's columns end at 9,999,999.99) for any size.
    const double amount = (i % 7 == 0) ? 3050.0 + double(i % 100) : -(12.34 + double(i % 1000));
    std::snprintf(buf, sizeof buf,
                  "D%s\r\nT%.2f\r\nN%zu\r\nPPayee %zu\r\nMMemo of entry %zu\r\nL%s\r\n^\r\n",
                  dates[i].c_str(), amount, i, i % 500, i, kCategories[i % 5]);
    out += buf;
    if (g_splits) {
      out.pop_back(), out.pop_back(), out.pop_back();  // the "^\r\n" goes after the splits
      const double half = std::round(amount * 50) / 100;
      std::snprintf(buf, sizeof buf, "S%s\r\nEPart one\r\n$%.2f\r\nS%s\r\nEPart two\r\n$%.2f\r\n^\r\n",
                    kCategories[i % 5], half, kCategories[(i + 1) % 5], amount - half);
      out += buf;
    }
  }
  std::ofstream(path, std::ios::binary) << out;
}

bool BatchImport(const std::string& qif, const char* account = "Checking") {
  const std::string list = qif + ".lst";
  std::ofstream(list, std::ios::binary) << qif << ",Bench," << account << ",0,0\r\n";
  return RunBatchImport(list.c_str()) == 0;
}

#ifdef CVL_ORDER_STORE_PELMONT
bool RecreateFinance(std::string* why) {
  const char* keywords[] = {"dbname", nullptr};
  const char* values[] = {"postgres", nullptr};
  PGconn* conn = PQconnectdbParams(keywords, values, 0);
  bool ok = conn && PQstatus(conn) == CONNECTION_OK;
  for (const char* sql : {"DROP DATABASE IF EXISTS \"FINANCE\" WITH (FORCE)",
                          "CREATE DATABASE \"FINANCE\""}) {
    if (!ok) break;
    PGresult* r = PQexec(conn, sql);
    ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
  }
  if (!ok) *why = conn ? PQerrorMessage(conn) : "out of memory";
  PQfinish(conn);
  return ok;
}

// Gathers the statistics of the database FINANCE, as autovacuum does on a database in use.
bool Analyze(std::string* why) {
  const char* keywords[] = {"dbname", nullptr};
  const char* values[] = {"FINANCE", nullptr};
  PGconn* conn = PQconnectdbParams(keywords, values, 0);
  bool ok = conn && PQstatus(conn) == CONNECTION_OK;
  if (ok) {
    PGresult* r = PQexec(conn, "ANALYZE");
    ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
  }
  if (!ok) *why = conn ? PQerrorMessage(conn) : "out of memory";
  PQfinish(conn);
  return ok;
}
#endif

bool Connect(std::string* why) {
  char error[256] = "";
  if (DBConnectFinance(const_cast<PSZ>(""), error) != 0) {
    *why = std::string("cannot connect: ") + error;
    return false;
  }
  lDBConnected = 0;
  return true;
}

// The account's register read back: its count, order by date, running balances and balance.
bool CheckRegister(ULONG expected, std::string* why) {
  ACCOUNT a;
  std::memset(&a, 0, sizeof a);
  std::strcpy(a.Account_Holder, "Bench");
  std::strcpy(a.Account_Name, "Checking");
  if (DBSelectAccount(&a) != 0) return *why = "no account", false;
  ACC_INFO k;
  std::memset(&k, 0, sizeof k);
  k.Account_Ref = a.Record_Number;
  if (DBOpenAccount_InfoCursor(&k) != 0) return *why = "no register", false;
  ULONG count = 0;
  double balance = 0;
  long lastDay = 0;
  bool ok = true;
  ACC_INFO r;
  while (ok && DBFetchAccount_InfoCursor(&r) == 0) {
    char date[11];
    std::snprintf(date, sizeof date, "%.10s", r.Acc_Date);
    date[2] = date[5] = '/';
    const long day = NumberDate(date);
    balance += r.Amount;
    if (day < lastDay) ok = false, *why = "out of date order at entry " + std::to_string(count);
    if (std::fabs(double(r.Balance) - balance) > 0.005)
      ok = false, *why = "running balance wrong at entry " + std::to_string(count);
    lastDay = day;
    ++count;
  }
  DBCloseAccount_InfoCursor();
  if (!ok) return false;
  if (count != expected)
    return *why = std::to_string(count) + " entries, not " + std::to_string(expected), false;
  if (DBSelectAccount(&a) != 0 || std::fabs(double(a.Account_Balance) - balance) > 0.005)
    return *why = "account balance differs from the register", false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s newest|oldest|older ENTRIES [splits] [onedate] [stats]\n",
                 argv[0]);
    return 2;
  }
  const std::string scenario = argv[1];
  const size_t n = std::strtoul(argv[2], nullptr, 10);
  if ((scenario != "newest" && scenario != "oldest" && scenario != "older") || n == 0)
    return Fail("unknown scenario or count");
  bool one_date = false, stats = false;
  for (int i = 3; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "splits") {
      g_splits = true;
    } else if (option == "onedate") {
      one_date = true;
    } else if (option == "stats") {
      stats = true;
    } else {
      return Fail("unknown option " + option);
    }
  }

  TempDir dir;
  std::string why;
#ifdef CVL_ORDER_STORE_FINSQL
  setenv("CVL_FINANCE_DIR", dir.path.c_str(), 1);
#endif
#ifdef CVL_ORDER_STORE_PELMONT
  if (!std::getenv("PGHOST") || !std::getenv("PGPORT")) return Fail("PGHOST and PGPORT not set");
  if (!RecreateFinance(&why)) return Fail(why);
#endif
  // The batch list echoes its lines; only the result line goes to standard output.
  std::fflush(stdout);
  const int kept = dup(STDOUT_FILENO);
  if (kept < 0 || !(g_out = fdopen(kept, "w")) || !std::freopen("/dev/null", "w", stdout)) {
    g_out = stderr;
    return Fail("cannot quiet standard output");
  }

  const bool older = scenario == "older";
  std::vector<std::string> dates = QifDates(older ? 2 * n : n);
  if (one_date) std::fill(dates.begin(), dates.end(), dates.front());
  const size_t seed = std::max<size_t>(1000, n / 10);
  if (stats) WriteQif("seed.qif", QifDates(seed), 0, seed, false);
  if (older) {
    WriteQif("newer.qif", dates, n, n, true);
    WriteQif("older.qif", dates, 0, n, true);
  } else {
    WriteQif("import.qif", dates, 0, n, scenario == "newest");
  }

  DBStart();
  if (!Connect(&why)) return Fail(why);
  if (older && !BatchImport("newer.qif")) return Fail("the newer entries did not import");
  if (stats && !BatchImport("seed.qif", "Seed")) return Fail("the seed entries did not import");
#ifdef CVL_ORDER_STORE_PELMONT
  if (stats && !Analyze(&why)) return Fail(why);
#endif

  const auto start = std::chrono::steady_clock::now();
  const bool imported = BatchImport(older ? "older.qif" : "import.qif");
  ACCOUNT a;
  std::memset(&a, 0, sizeof a);
  std::strcpy(a.Account_Holder, "Bench");
  std::strcpy(a.Account_Name, "Checking");
  ACC_INFO count;
  std::memset(&count, 0, sizeof count);
  const bool read = DBSelectAccount(&a) == 0 &&
                    (count.Account_Ref = a.Record_Number, DBSelectAccount_InfoCount(&count) == 0);
  const bool closed = DBDisconnect() == 0;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  std::string result;
  const ULONG expected = ULONG(older ? 2 * n : n);
  if (!imported) {
    result = "FAILED the import reported a failure";
  } else if (!read || !closed) {
    result = "FAILED the store could not be read or closed";
  } else if (count.Record_Number != expected) {
    result = "FAILED count " + std::to_string(count.Record_Number);
  } else if (!Connect(&why) || !CheckRegister(expected, &why)) {
    result = "FAILED " + why;
  } else {
    DBDisconnect();
    result = "ok";
  }
  std::fprintf(g_out, "RESULT %.3f %lu %s\n", seconds, static_cast<unsigned long>(expected),
               result.c_str());
  return result == "ok" ? 0 : 1;
}
