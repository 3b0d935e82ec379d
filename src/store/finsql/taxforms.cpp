// Tax forms, their lines and the links of register entries to them (sections 54-58).
#include "finsql_frame.h"
#include "store.h"

using namespace finsql;

extern "C" {

LONG DBInsertTaxForm(TAXFORMS* t) {
  return Exec(SQLA_EXECUTE, 54, 76, {Int(&t->Account_Ref), Text(t->Form_Num)}, {});
}

// The result is written into LineNum, replacing any line number the struct held; the return value
// is only the statement's code.
LONG DBTaxFormDataCount(TAXFORMDATA* t) {
  return Exec(SQLA_EXECUTE, 56, 80, {Text(t->Form_Num)}, {Small(&t->LineNum)});
}

LONG DBInsertAccTaxInfo(ACC_TAXINFO* t) {
  return Exec(SQLA_EXECUTE, 58, 84, {Int(&t->FormData_Num), Int(&t->AccInfo_Num)}, {});
}

// Open, fetch and close share section 55, so this must come before the fetch, which takes no
// account of its own.
LONG DBOpenTaxFormsCursor(TAXFORMS* t) {
  return Exec(SQLA_OPEN, 55, 77, {Int(&t->Account_Ref)}, {});
}

LONG DBFetchTaxFormsCursor(TAXFORMS* t) {
  return Exec(SQLA_FETCH, 55, 78, {}, {Text(t->Form_Num)});
}

LONG DBCloseTaxFormsCursor(void) { return Exec(SQLA_CLOSE, 55, 79, {}, {}); }

LONG DBOpenTaxFormDataCursor(TAXFORMDATA* t) {
  return Exec(SQLA_OPEN, 57, 81, {Text(t->Form_Num)}, {});
}

// Overwrites Record_Num, LineNum and Descrip but not Form_Num, so the struct given to the open can
// serve for each row.
LONG DBFetchTaxFormDataCursor(TAXFORMDATA* t) {
  return Exec(SQLA_FETCH, 57, 82, {},
              {Int(&t->Record_Num), Small(&t->LineNum), Text(t->Descrip)});
}

LONG DBCloseTaxFormDataCursor(void) { return Exec(SQLA_CLOSE, 57, 83, {}, {}); }

}  // extern "C"
