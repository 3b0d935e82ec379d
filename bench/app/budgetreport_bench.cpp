// The monthly budget report on the embedded-SQL store: 1,000 categories on four levels, 24
// months of budgets for each and 100,000 register entries in the two report years. Measures
// writing budget.txt (every query of the report, the file written).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "budgetreport.h"
#include "modelcommands.h"
#include "datehelpers.h"
#include "store.h"
#include "../bench_util.h"

using namespace finance;

namespace {

constexpr int kEntries = 100000;

// The latest failure message. Category and budget failures do not stop Fill; it carries on and
// reports them through its final g_error.empty().
std::string g_error;

// The new record number is read back by parent and name, which identifies one row because n
// differs on every call. Every seventh category gets type 0, the others type 1.
ULONG AddCategory(ULONG parent, int n) {
  CATEGORY c{};
  c.Parent = parent;
  c.Cat_Type = n % 7 == 0 ? 0 : 1;
  std::snprintf(c.Name, sizeof c.Name, "Category %04d", n);
  if (DBInsertCategory(&c) != 0) g_error = "category insert failed";
  CATEGORY k{};
  k.Parent = parent;
  std::snprintf(k.Name, sizeof k.Name, "Category %04d", n);
  DBSelectCategoryName(&k);
  return k.Record_Number;
}

// 10 top-level categories, 30 below them, 150 below those and 810 on the fourth level.
std::vector<ULONG> AddCategories() {
  // Builds the tree level by level: level holds the parents for the next step and all collects
  // every number. The fanouts give 10 * 3 = 30 and 30 * 5 = 150, so 190 exist before the last
  // loop.
  std::vector<ULONG> all, level, next;
  int n = 0;
  for (int i = 0; i < 10; ++i) level.push_back(AddCategory(0, n++));
  all = level;
  const int fanout[] = {3, 5};
  for (int f : fanout) {
    next.clear();
    for (ULONG parent : level)
      for (int i = 0; i < f; ++i) next.push_back(AddCategory(parent, n++));
    all.insert(all.end(), next.begin(), next.end());
    level = next;
  }
  // Stops on n, not i, and deals the remaining 810 out in turn over the 150 parents: the first 60
  // get six children, the others five.
  for (size_t i = 0; n < 1000; ++i) all.push_back(AddCategory(level[i % level.size()], n++));
  return all;
}

bool Fill() {
  char error[256] = "";
  DBStart();
  if (DBConnectFinance(const_cast<PSZ>(""), error) != 0) {
    g_error = error;
    return false;
  }
  const std::vector<ULONG> categories = AddCategories();
  for (size_t i = 0; i < categories.size(); ++i) {
    for (SHORT year : {SHORT(1995), SHORT(1996)}) {
      for (SHORT m = 1; m <= 12; ++m) {
        BUDGET b{};
        b.Category = categories[i];
        b.Year = year;
        b.Month = m;
        // Spreads the amounts over 0 to 490 in steps of 10 without a random source: i = 10 and
        // month 12 give 82 % 50 = 32, so 320.
        b.Amount = double((i * 7 + size_t(m)) % 50) * 10.0;
        if (DBInsertBudget(&b) != 0) g_error = "budget insert failed";
      }
    }
  }
  DBCommit();
  ACCOUNT account{};
  std::strcpy(account.Account_Holder, "Bench");
  std::strcpy(account.Account_Name, "Checking");
  std::strcpy(account.Expired, " ");
  account.Account_Type = 1;
  DBInsertAccount(&account);
  DBSelectAccountRecNum(&account);
  DBCommit();
  const LONG first_day = NumberDate("01/01/1995");
  // Both end days count: 365 + 366 = 731, as 1996 is a leap year.
  const LONG days = NumberDate("12/31/1996") - first_day + 1;
  unsigned seed = 12345;
  for (int i = 0; i < kEntries; ++i) {
    ACC_INFO e{};
    e.Account_Ref = account.Record_Number;
    // Spreads the entries evenly in date order. Entry 50,000 falls 365 days after the first day,
    // on January 1, 1996, and the last one 730 days after it, on December 31. The product stays
    // below 74 million, so a 32-bit LONG holds it.
    DateNumber(first_day + LONG(i) * days / kEntries, e.Acc_Date);
    // A linear congruential step from a fixed seed; unsigned overflow wraps by definition, so
    // every run picks the same categories. The shift below drops the low bits, which repeat
    // soonest.
    seed = seed * 1103515245u + 12345u;
    // Values from 1000 to 1049 lie past the last category, which leaves about one entry in 21
    // uncategorized.
    const unsigned pick = (seed >> 8) % 1050;
    e.Category = pick < categories.size() ? categories[pick] : 0;  // some uncategorized
    e.Amount = (i % 9 == 0) ? 250.0 : -12.34;
    std::strcpy(e.Payee, "Payee");
    std::strcpy(e.Cleared, " ");
    char insert_error[512];
    if (DBInsertAccountInfo(&e, TRUE, insert_error) != 0) {
      g_error = "entry insert failed";
      return false;
    }
    // Keeps a unit of work to 5,000 entries.
    if (i % 5000 == 4999) DBCommit();
  }
  DBCommit();
  return g_error.empty();
}

void BM_BudgetReport(benchmark::State& state) {
  // The folder and its variable must be in place before Fill connects to the store. Filling
  // happens once, outside the timed loop.
  TempDir dir;
  setenv("CVL_FINANCE_DIR", dir.path.c_str(), 1);
  if (!Fill()) {
    state.SkipWithError(g_error.c_str());
    return;
  }
  for (auto _ : state) {
    WriteBudgetReport(NULLHANDLE, nullptr);
  }
  std::error_code ec;
  // The name is relative, so the size is that of the report in the current directory. With ec a
  // missing file does not throw; file_size then returns the largest uintmax_t, which shows as an
  // absurd count.
  state.counters["bytes"] = double(std::filesystem::file_size("budget.txt", ec));
  DBDisconnect();
}
BENCHMARK(BM_BudgetReport)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
