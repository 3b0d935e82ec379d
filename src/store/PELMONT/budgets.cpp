// Budgets of the PostgreSQL store: one amount per category and month. The year is not kept;
// every row carries the fixed dates January 1, 1990.
#include "pgsession.h"
#include "store.h"

using namespace pelmont;

extern "C" {

// The new row takes the highest budget number plus 1, written back.
LONG DBInsertBudget(BUDGET* Budget) {
  return Guarded([&]() -> LONG {
    Params p;
    p.Int(Budget->Category).Int(Budget->Month);
    if (!p.Amount(Budget->Amount)) return DB_NOT_FOUND;
    Result r = Exec(
        "INSERT INTO BUDGET(RECORD_NUMBER, CATEGORY, BEGIN_DATE, END_DATE, MONTH, AMOUNT)"
        " SELECT COALESCE(MAX(RECORD_NUMBER), 0) + 1, $1::integer, DATE '1990-01-01',"
        " DATE '1990-01-01', $2::integer, $3::numeric FROM BUDGET RETURNING RECORD_NUMBER",
        p);
    if (!OneRow(r.get())) return DB_NOT_FOUND;
    Budget->Record_Number = static_cast<ULONG>(GetInt(r.get(), 0, 0));
    return 0;
  });
}

// The first budget row of the category and month; the year plays no part.
LONG DBSelectBudget(BUDGET* Budget) {
  return Guarded([&]() -> LONG {
    Params p;
    p.Int(Budget->Category).Int(Budget->Month);
    Result r = Exec(
        "SELECT RECORD_NUMBER, AMOUNT FROM BUDGET WHERE CATEGORY = $1::integer"
        " AND MONTH = $2::integer ORDER BY RECORD_NUMBER LIMIT 1",
        p);
    if (!HasRow(r.get())) return DB_NOT_FOUND;
    Budget->Record_Number = static_cast<ULONG>(GetInt(r.get(), 0, 0));
    Budget->Amount = GetAmount(r.get(), 0, 1);
    return 0;
  });
}

// Not kept by this store: each answers 100 at once and touches neither its arguments nor the
// database.
LONG DBBudgetMonthYearAmount(short, short, short, double*) { return DB_NOT_FOUND; }
LONG DBBudgetUpdate(BUDGET*) { return DB_NOT_FOUND; }
LONG DBOpenBudgetValuesCursor(BUDGET*) { return DB_NOT_FOUND; }
LONG DBFetchBudgetValuesCursor(BUDGET*) { return DB_NOT_FOUND; }
LONG DBCloseBudgetValuesCursor(void) { return DB_NOT_FOUND; }
LONG DBBudgets(PSZ, PSZ) { return DB_NOT_FOUND; }
LONG DBFetchBudgetDataCursor(PSZ, short*, double*, short*) { return DB_NOT_FOUND; }
LONG DBCloseBudgetDataCursor(void) { return DB_NOT_FOUND; }
LONG DBBudgetAllYearOpen(BUDGET*) { return DB_NOT_FOUND; }
LONG DBBudgetAllYearCursor(BUDGET*) { return DB_NOT_FOUND; }
LONG DBBudgetAllYearClose(void) { return DB_NOT_FOUND; }

}  // extern "C"
