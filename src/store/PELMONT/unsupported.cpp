// The store functions this store does not support: each answers 100 at once and touches
// neither its arguments nor the database. The tables TAXFORMS, TAXFORMDATA, ACC_TAXINFO
// and GAS_REC exist but nothing reads or writes them.
#include "store.h"

extern "C" {

LONG DBInsertTaxForm(TAXFORMS*) { return DB_NOT_FOUND; }
LONG DBOpenTaxFormsCursor(TAXFORMS*) { return DB_NOT_FOUND; }
LONG DBFetchTaxFormsCursor(TAXFORMS*) { return DB_NOT_FOUND; }
LONG DBCloseTaxFormsCursor(void) { return DB_NOT_FOUND; }
LONG DBTaxFormDataCount(TAXFORMDATA*) { return DB_NOT_FOUND; }
LONG DBOpenTaxFormDataCursor(TAXFORMDATA*) { return DB_NOT_FOUND; }
LONG DBFetchTaxFormDataCursor(TAXFORMDATA*) { return DB_NOT_FOUND; }
LONG DBCloseTaxFormDataCursor(void) { return DB_NOT_FOUND; }
LONG DBInsertAccTaxInfo(ACC_TAXINFO*) { return DB_NOT_FOUND; }
LONG DBSelectCategoryCount(short*) { return DB_NOT_FOUND; }
LONG DBOpenBudgetValuesCursor(BUDGET*) { return DB_NOT_FOUND; }
LONG DBFetchBudgetValuesCursor(BUDGET*) { return DB_NOT_FOUND; }
LONG DBCloseBudgetValuesCursor(void) { return DB_NOT_FOUND; }
LONG DBInsertGas_Rec(GAS_REC*) { return DB_NOT_FOUND; }
LONG DBBudgets(PSZ, PSZ) { return DB_NOT_FOUND; }
LONG DBFetchBudgetDataCursor(PSZ, short*, double*, short*) { return DB_NOT_FOUND; }
LONG DBCloseBudgetDataCursor(void) { return DB_NOT_FOUND; }
LONG DBCategoryName(short, PSZ, short*) { return DB_NOT_FOUND; }
LONG DBBudgetMonthYearAmount(short, short, short, double*) { return DB_NOT_FOUND; }
LONG DBCategoryAllData(void) { return DB_NOT_FOUND; }
LONG DBCategoryAllDataCursor(CATEGORY*) { return DB_NOT_FOUND; }
LONG DBCloseCategoryAllDataCursor(void) { return DB_NOT_FOUND; }
LONG DBBudgetAllYearOpen(BUDGET*) { return DB_NOT_FOUND; }
LONG DBBudgetAllYearCursor(BUDGET*) { return DB_NOT_FOUND; }
LONG DBBudgetAllYearClose(void) { return DB_NOT_FOUND; }
LONG DBBudgetUpdate(BUDGET*) { return DB_NOT_FOUND; }

}  // extern "C"
