// Tax forms and their lines are not kept by this store: each function answers 100 at once and
// touches neither its arguments nor the database. The tables TAXFORMS, TAXFORMDATA and
// ACC_TAXINFO exist but nothing reads or writes them.
#include "store.h"

extern "C" {

LONG DBInsertTaxForm(TAXFORMS*) { return DB_NOT_FOUND; }
LONG DBTaxFormDataCount(TAXFORMDATA*) { return DB_NOT_FOUND; }
LONG DBInsertAccTaxInfo(ACC_TAXINFO*) { return DB_NOT_FOUND; }
LONG DBOpenTaxFormsCursor(TAXFORMS*) { return DB_NOT_FOUND; }
LONG DBFetchTaxFormsCursor(TAXFORMS*) { return DB_NOT_FOUND; }
LONG DBCloseTaxFormsCursor(void) { return DB_NOT_FOUND; }
LONG DBOpenTaxFormDataCursor(TAXFORMDATA*) { return DB_NOT_FOUND; }
LONG DBFetchTaxFormDataCursor(TAXFORMDATA*) { return DB_NOT_FOUND; }
LONG DBCloseTaxFormDataCursor(void) { return DB_NOT_FOUND; }

}  // extern "C"
