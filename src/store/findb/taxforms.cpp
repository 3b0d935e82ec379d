// Tax forms and their lines are not kept by the flat-file store: each function answers a fixed
// result and touches nothing.
#include "store.h"

extern "C" {

LONG DBInsertTaxForm(TAXFORMS*) { return 0; }
LONG DBTaxFormDataCount(TAXFORMDATA*) { return 100; }
LONG DBInsertAccTaxInfo(ACC_TAXINFO*) { return 0; }
LONG DBOpenTaxFormsCursor(TAXFORMS*) { return 0; }
LONG DBFetchTaxFormsCursor(TAXFORMS*) { return 100; }
LONG DBCloseTaxFormsCursor(void) { return 0; }
LONG DBOpenTaxFormDataCursor(TAXFORMDATA*) { return 0; }
LONG DBFetchTaxFormDataCursor(TAXFORMDATA*) { return 100; }
LONG DBCloseTaxFormDataCursor(void) { return 0; }

}  // extern "C"
