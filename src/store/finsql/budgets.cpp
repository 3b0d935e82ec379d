// Budgets: insert with the roll-up to the parent categories, lookups, update, the budget
// values, budget-report and budget-years cursors (sections 71-75, 79, 81, 83, 85, 86).
#include <cstring>

#include "finsql_frame.h"
#include "store.h"

using namespace finsql;

namespace {

constexpr int kMaxDepth = 1000;  // bound of the walk up the parents

// Ten characters of an MM/DD/YYYY date and the NUL. DBBudgets copies its arguments here because
// Text takes its length from an array, which a PSZ does not have.
CHAR szBSDBegin[11];
CHAR szBSDEnd[11];
SHORT iBSDCategory;
double dBSDAmount;
SHORT iBMACat, iBMAMonth, iBMAYear;
double dBMAAmount;

}  // namespace

extern "C" {

// Stores the row, then adds its amount to the ancestors' rows for the same month and year. With
// category 7 under 3 and 3 under 1, an amount of 50 is added to the rows of 3 and then 1; the
// parent of 1 is 0, which ends the walk.
LONG DBInsertBudget(BUDGET* b) {
  LONG rc = Exec(SQLA_EXECUTE, 71, 102,
                 {Int(&b->Category), Small(&b->Month), Small(&b->Year), Dbl(&b->Amount)}, {});
  if (rc != 0) return rc;  // no roll-up of a row that was not stored
  CATEGORY category{};
  category.Record_Number = b->Category;
  rc = Exec(SQLA_EXECUTE, 72, 103, {Int(&category.Record_Number)}, {Int(&category.Parent)});
  for (int depth = 0; category.Parent > 0 && rc == 0 && depth < kMaxDepth; ++depth) {
    rc = Exec(SQLA_EXECUTE, 73, 104,
              {Dbl(&b->Amount), Int(&category.Parent), Small(&b->Year), Small(&b->Month)}, {});
    // The lookup writes category.Parent, so its key is copied out first. Its code replaces that of
    // the update, so a parent without a row for the month (+100) does not keep the amount from the
    // grandparent.
    ULONG ulParent = category.Parent;
    rc = Exec(SQLA_EXECUTE, 74, 105, {Int(&ulParent)}, {Int(&category.Parent)});
  }
  // 100 here means that a category on the way up has no record; the budget row itself is stored,
  // so the caller gets 0.
  return rc == 100 ? 0 : rc;
}

// The year is not part of this key: with rows for several years the lowest record number is
// answered. DBBudgetMonthYearAmount takes the year as well.
LONG DBSelectBudget(BUDGET* b) {
  return Exec(SQLA_EXECUTE, 75, 106, {Int(&b->Category), Small(&b->Month)},
              {Int(&b->Record_Number), Dbl(&b->Amount)});
}

LONG DBBudgetMonthYearAmount(short sCat, short sMonth, short sYear, double* dAmount) {
  iBMACat = sCat;
  iBMAMonth = sMonth;
  iBMAYear = sYear;
  LONG rc = Exec(SQLA_EXECUTE, 83, 107, {Small(&iBMAMonth), Small(&iBMAYear), Small(&iBMACat)},
                 {Dbl(&dBMAAmount)});
  *dAmount = rc == 0 ? dBMAAmount : 0.0;
  return rc;
}

// Sets the amount of the rows matching month, year and category, without the roll-up that
// DBInsertBudget does.
LONG DBBudgetUpdate(BUDGET* b) {
  return Exec(SQLA_EXECUTE, 86, 108,
              {Dbl(&b->Amount), Small(&b->Month), Small(&b->Year), Int(&b->Category)}, {});
}

// Only the year and month of the two dates count: 03/15/2024 to 05/02/2024 takes in the whole of
// March, April and May.
LONG DBOpenBudgetValuesCursor(BUDGET* b) {
  return Exec(SQLA_OPEN, 79, 109, {Text(b->Begin_Date), Text(b->End_Date), Int(&b->Category)},
              {});
}

LONG DBFetchBudgetValuesCursor(BUDGET* b) {
  return Exec(SQLA_FETCH, 79, 110, {},
              {Int(&b->Category), Small(&b->Year), Small(&b->Month), Dbl(&b->Amount)});
}

LONG DBCloseBudgetValuesCursor(void) { return Exec(SQLA_CLOSE, 79, 111, {}, {}); }

// The rows are register entries from ACC_INFO, not budget rows: one per entry, ordered by category
// and not summed.
LONG DBBudgets(PSZ szBegin, PSZ szEnd) {
  CopyText(szBSDBegin, szBegin);
  CopyText(szBSDEnd, szEnd);
  return Exec(SQLA_OPEN, 81, 112, {Text(szBSDBegin), Text(szBSDEnd)}, {});
}

LONG DBFetchBudgetDataCursor(PSZ szName, short* sCat, double* dAmount, short* sParent) {
  LONG rc = Exec(SQLA_FETCH, 81, 113, {}, {Small(&iBSDCategory), Dbl(&dBSDAmount)});
  // Section 81 yields no name or parent, so both are answered empty; DBCategoryName can supply
  // them from the category number.
  szName[0] = '\0';
  *sParent = 0;
  *sCat = rc == 0 ? iBSDCategory : 0;
  *dAmount = rc == 0 ? dBSDAmount : 0.0;
  return rc;
}

LONG DBCloseBudgetDataCursor(void) { return Exec(SQLA_CLOSE, 81, 114, {}, {}); }

LONG DBBudgetAllYearOpen(BUDGET* b) { return Exec(SQLA_OPEN, 85, 115, {Int(&b->Category)}, {}); }

LONG DBBudgetAllYearCursor(BUDGET* b) {
  return Exec(SQLA_FETCH, 85, 116, {}, {Small(&b->Year)});
}

LONG DBBudgetAllYearClose(void) { return Exec(SQLA_CLOSE, 85, 117, {}, {}); }

}  // extern "C"
