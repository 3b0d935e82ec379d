// The store functions the flat-file store does not support: each answers a fixed result
// and touches nothing.
#include "store.h"

extern "C" {

LONG DBOpenCrossAccCursor(ACC_INFO*) { return 100; }
LONG DBFetchCrossAccCursor(ACC_INFO*) { return 100; }
LONG DBCloseCrossAccCursor(void) { return 100; }
LONG DBInsertAcc_Address(ACC_ADDRESS*) { return 100; }
LONG DBInsertImportFile(IMPORTFILE*) { return 100; }
LONG DBSelectImportFile(IMPORTFILE*) { return 100; }  // never imported before
LONG DBInsertTaxForm(TAXFORMS*) { return 0; }
LONG DBOpenTaxFormsCursor(TAXFORMS*) { return 0; }
LONG DBFetchTaxFormsCursor(TAXFORMS*) { return 100; }
LONG DBCloseTaxFormsCursor(void) { return 0; }
LONG DBTaxFormDataCount(TAXFORMDATA*) { return 100; }
LONG DBOpenTaxFormDataCursor(TAXFORMDATA*) { return 0; }
LONG DBFetchTaxFormDataCursor(TAXFORMDATA*) { return 100; }
LONG DBCloseTaxFormDataCursor(void) { return 0; }
LONG DBInsertAccTaxInfo(ACC_TAXINFO*) { return 0; }
LONG DBDeleteCategory(CATEGORY*) { return 100; }  // categories are never deleted here
LONG DBSelectClassName(CLASS*) { return 0; }  // a class always counts as found
LONG DBInsertClass(CLASS*) { return 0; }
LONG DBInsertMemorized(MEMORIZED*) { return 100; }
LONG DBSelectMemorized(MEMORIZED*) { return 100; }
LONG DBOpenBudgetValuesCursor(BUDGET*) { return 100; }
LONG DBFetchBudgetValuesCursor(BUDGET*) { return 100; }
LONG DBCloseBudgetValuesCursor(void) { return 100; }
LONG DBInsertGas_Rec(GAS_REC*) { return 100; }
LONG DBBudgets(PSZ, PSZ) { return 100; }
LONG DBFetchBudgetDataCursor(PSZ, short*, double*, short*) { return 100; }
LONG DBCloseBudgetDataCursor(void) { return 100; }
LONG DBCategoryName(short, PSZ, short*) { return 100; }
LONG DBCategoryAllData(void) { return 100; }
LONG DBCategoryAllDataCursor(CATEGORY*) { return 100; }
LONG DBCloseCategoryAllDataCursor(void) { return 100; }

}  // extern "C"
