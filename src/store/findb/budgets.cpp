// Monthly budgets: records, Budgets.idx ordered by the key sum, lookups, years cursor.
#include <cstring>
#include <vector>

#include "doserror.h"
#include "findb_internal.h"
#include "sortedindex.h"
#include "store.h"

using namespace findb;

namespace {

// The sum is taken in 64 bits so that a large category number cannot wrap. Different budgets may
// share a sum: category 5, year 2024, month 3 and category 4, year 2024, month 4 both give 2032,
// so an equal sum is only a candidate, not a match.
long long KeySum(ULONG category, SHORT year, SHORT month) {
  return (long long)category + year + month;
}
long long KeySum(const BUDGET_IDX& e) { return KeySum(e.Category, e.Year, e.Month); }

// The first entry in index order with that category, month and year, found through the
// key sum; 100 none.
APIRET FindBudget(ULONG category, SHORT month, SHORT year, ULONG* slot) {
  IndexView<BUDGET_IDX> v;
  APIRET rc = LoadIndex(kBudgetsIdx, &v);
  if (rc) return rc;
  size_t n = v.size();
  if (n == 0) return 100;
  const long long k = KeySum(category, year, month);
  // A hit may land anywhere in a run of equal sums, so the loop below it steps back to the first
  // of the run.
  Probe p = ProbeSearch(n, (n - 1) / 2, [&](size_t i) { return Sign(k - KeySum(v.at(i))); });
  if (p.r != 0) return 100;
  size_t i = p.probe;
  while (i > 0 && KeySum(v.at(i - 1)) == k) --i;
  for (; i < n && KeySum(v.at(i)) == k; ++i) {
    BUDGET_IDX e = v.at(i);
    // Tells apart budgets whose sums collide; the scan goes on until the sum changes.
    if (e.Category == category && e.Month == month && e.Year == year) {
      *slot = e.ulBudget;
      return NO_ERROR;
    }
  }
  return 100;
}

// The one years cursor of the process: a new open replaces the years of the last one.
std::vector<SHORT> g_years;
size_t g_year_pos = 0;

}  // namespace

BUDGET_IDX findb::BudgetEntryOf(const BUDGET& b, ULONG slot) {
  BUDGET_IDX e;
  // Clears padding bytes too, so no leftover stack bytes get into an entry.
  std::memset(&e, 0, sizeof e);
  e.ulBudget = slot;
  e.ulRecNo = b.Record_Number;
  e.Category = b.Category;
  e.Year = b.Year;
  e.Month = b.Month;
  return e;
}

// Orders by the sum alone, so different budgets can compare equal. FindBudget searches by the same
// sum; the two must change together.
int findb::CompareBudgets(const BUDGET_IDX& a, const BUDGET_IDX& b) {
  return Sign(KeySum(a) - KeySum(b));
}

extern "C" {

static LONG DBInsertBudgetBody(BUDGET* Budget) {
  if (!Connected()) return ERROR_INVALID_HANDLE;
  Call call;
  ULONG number;
  APIRET rc = DBNumBudgetNew(&number);
  if (rc) return LONG(call.Fail(rc));
  ULONG slot;
  // The slot is asked for after the number: a new counter appends its value to CvLDB.dat, and with
  // an empty free stack the slot is the end of that file. Taken earlier, it would be the place the
  // counter then fills.
  rc = DBGetDelRec(kBudgetDel, &slot);
  if (rc) return LONG(call.Fail(rc));
  // The caller's record gets its number only once the data and the index entry are both in place.
  BUDGET rec = *Budget;
  rec.Record_Number = number;
  rc = DataWrite(slot, &rec, sizeof rec);
  if (rc) return LONG(call.Fail(rc));
  rc = SortedInsert(kBudgetsIdx, BudgetEntryOf(rec, slot), CompareBudgets);
  if (rc) return LONG(call.Fail(rc));
  Budget->Record_Number = number;
  return 0;
}

LONG DBInsertBudget(BUDGET* Budget) {
  return Guarded([&] { return DBInsertBudgetBody(Budget); });
}

static LONG DBSelectBudgetBody(BUDGET* Budget) {
  if (!Connected()) return ERROR_INVALID_HANDLE;
  IndexView<BUDGET_IDX> v;
  APIRET rc = LoadIndex(kBudgetsIdx, &v);
  if (rc) return LONG(rc);
  for (size_t i = 0; i < v.size(); ++i) {
    BUDGET_IDX e = v.at(i);
    // The year is neither compared nor filled in. As the key sum includes it, the index is walked
    // in order, and for one category and month the earliest year wins.
    if (e.Category != Budget->Category || e.Month != Budget->Month) continue;
    BUDGET b;
    rc = DataRead(e.ulBudget, &b, sizeof b);
    if (rc) return LONG(rc);
    Budget->Record_Number = b.Record_Number;
    Budget->Amount = b.Amount;
    return 0;
  }
  return 100;
}

LONG DBSelectBudget(BUDGET* Budget) {
  return Guarded([&] { return DBSelectBudgetBody(Budget); });
}

static LONG DBBudgetMonthYearAmountBody(short sCat, short sMonth, short sYear, double* dAmount) {
  *dAmount = 0.0;
  if (!Connected()) return ERROR_INVALID_HANDLE;
  ULONG slot;
  // Going through USHORT keeps numbers above 32767 intact: 40000 arrives as -25536 and becomes
  // 40000 again instead of a huge ULONG.
  APIRET rc = FindBudget(ULONG(USHORT(sCat)), sMonth, sYear, &slot);
  if (rc) return LONG(rc);
  BUDGET b;
  rc = DataRead(slot, &b, sizeof b);
  if (rc) return LONG(rc);
  *dAmount = b.Amount;
  return 0;
}

LONG DBBudgetMonthYearAmount(short sCat, short sMonth, short sYear, double* dAmount) {
  return Guarded([&] { return DBBudgetMonthYearAmountBody(sCat, sMonth, sYear, dAmount); });
}

static LONG DBBudgetUpdateBody(BUDGET* Budget) {
  if (!Connected()) return ERROR_INVALID_HANDLE;
  Call call;
  ULONG slot;
  APIRET rc = FindBudget(Budget->Category, Budget->Month, Budget->Year, &slot);
  if (rc) return LONG(rc);
  // Slots are byte offsets, so the amount is overwritten in place. The key fields stay as they are
  // and Budgets.idx needs no change.
  rc = DataWrite(slot + offsetof(BUDGET, Amount), &Budget->Amount, sizeof(double));
  if (rc) return LONG(call.Fail(rc));
  return 0;
}

LONG DBBudgetUpdate(BUDGET* Budget) {
  return Guarded([&] { return DBBudgetUpdateBody(Budget); });
}

static LONG DBBudgetAllYearOpenBody(BUDGET* Budget) {
  // Emptied before anything can fail, so a failed open leaves no years of an earlier one.
  g_years.clear();
  g_year_pos = 0;
  if (!Connected()) return ERROR_INVALID_HANDLE;
  IndexView<BUDGET_IDX> v;
  APIRET rc = LoadIndex(kBudgetsIdx, &v);
  if (rc) return LONG(rc);
  for (size_t i = 0; i < v.size(); ++i) {
    BUDGET_IDX e = v.at(i);
    if (e.Category != Budget->Category) continue;
    bool seen = false;
    // The whole list is searched because equal years need not be adjacent. Within a category,
    // January 2024 (sum part 2025) comes before December 2023 (2035), so years also come out in
    // order of first appearance, not sorted.
    for (SHORT y : g_years) seen = seen || y == e.Year;
    if (!seen) g_years.push_back(e.Year);
  }
  return 0;
}

LONG DBBudgetAllYearOpen(BUDGET* Budget) {
  return Guarded([&] { return DBBudgetAllYearOpenBody(Budget); });
}

static LONG DBBudgetAllYearCursorBody(BUDGET* Budget) {
  // Works from the copied years alone, so index changes after the open do not show; 100 marks the
  // end.
  if (g_year_pos >= g_years.size()) return 100;
  Budget->Year = g_years[g_year_pos++];
  return 0;
}

LONG DBBudgetAllYearCursor(BUDGET* Budget) {
  return Guarded([&] { return DBBudgetAllYearCursorBody(Budget); });
}

static LONG DBBudgetAllYearCloseBody(void) {
  g_years.clear();
  g_year_pos = 0;
  return 0;
}

LONG DBBudgetAllYearClose(void) {
  return Guarded([&] { return DBBudgetAllYearCloseBody(); });
}

// Not kept by the flat-file store: each answers a fixed result and touches nothing.
LONG DBOpenBudgetValuesCursor(BUDGET*) { return 100; }
LONG DBFetchBudgetValuesCursor(BUDGET*) { return 100; }
LONG DBCloseBudgetValuesCursor(void) { return 100; }
LONG DBBudgets(PSZ, PSZ) { return 100; }
LONG DBFetchBudgetDataCursor(PSZ, short*, double*, short*) { return 100; }
LONG DBCloseBudgetDataCursor(void) { return 100; }

}  // extern "C"
