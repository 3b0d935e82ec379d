// Splits, address lines, import history, memorized transactions, classes and fuel records
// (sections 46-48, 53, 69-70, 76-78, 80).
#include <cstring>

#include "finsql_frame.h"
#include "store.h"

using namespace finsql;

extern "C" {

// The host variables carry no column names, so their order and types must stay in step with
// section 53; the same holds for the other lists below.
LONG DBInsertSplitInfo(SPLIT_INFO* s) {
  return Exec(SQLA_EXECUTE, 53, 66,
              {Int(&s->Account_Ref), Int(&s->Category), Text(s->Memo), Dbl(&s->Amount),
               Small(&s->Memorized)},
              {});
}

LONG DBInsertAcc_Address(ACC_ADDRESS* a) {
  return Exec(SQLA_EXECUTE, 46, 67, {Int(&a->Info_Rec_Num), Text(a->Info_Address)}, {});
}

LONG DBInsertImportFile(IMPORTFILE* f) {
  return Exec(SQLA_EXECUTE, 47, 68, {Int(&f->Account_Ref), Text(f->File_Name)}, {});
}

// Account_Ref and File_Name are the key and must be set before the call; the import's timestamp,
// date and time come back in the same record.
LONG DBSelectImportFile(IMPORTFILE* f) {
  return Exec(SQLA_EXECUTE, 48, 69, {Int(&f->Account_Ref), Text(f->File_Name)},
              {Text(f->Import_Timestamp), Text(f->Import_Date), Text(f->Import_Time)});
}

// Numbers the entry itself: section 76 yields the highest number, and section 77 inserts under the
// next one.
LONG DBInsertMemorized(MEMORIZED* m) {
  LONG lHighest = 0;
  LONG rc = Exec(SQLA_EXECUTE, 76, 71, {}, {Int(&lHighest)});
  // Code 100 means no row was found, so numbering starts at 1; other nonzero codes return before
  // the record is changed.
  if (rc == 100) {
    lHighest = 0;
    rc = 0;
  }
  if (rc != 0) return rc;
  // A highest number of 41 gives 42. The caller's record keeps the new number even if the insert
  // then fails.
  m->Record_Number = static_cast<ULONG>(lHighest) + 1;
  // An empty date is replaced in the caller's record too, not just in the row sent.
  if (m->Amort1PayDate[0] == '\0') CopyText(m->Amort1PayDate, "01/01/1111");
  return Exec(SQLA_EXECUTE, 77, 72,
              {Int(&m->Record_Number), Small(&m->Trans_Type), Dbl(&m->Amount),
               Small(&m->Cleared), Text(m->Payee), Text(m->Memo), Small(&m->Address),
               Int(&m->Category), Text(m->Amort1PayDate), Small(&m->AmortYears),
               Small(&m->AmortNumPaid), Small(&m->AmortNumPer), Dbl(&m->AmortInterest),
               Dbl(&m->AmortBal), Dbl(&m->AmortOrgAmt)},
              {});
}

// Looks up by Trans_Type and Payee, which the caller fills in first.
LONG DBSelectMemorized(MEMORIZED* m) {
  return Exec(SQLA_EXECUTE, 78, 73, {Small(&m->Trans_Type), Text(m->Payee)},
              {Int(&m->Record_Number), Dbl(&m->Amount), Small(&m->Cleared), Text(m->Memo),
               Small(&m->Address), Int(&m->Category), Text(m->Amort1PayDate),
               Small(&m->AmortYears), Small(&m->AmortNumPaid), Small(&m->AmortNumPer),
               Dbl(&m->AmortInterest), Dbl(&m->AmortBal), Dbl(&m->AmortOrgAmt)});
}

LONG DBSelectClassName(CLASS* c) {
  return Exec(SQLA_EXECUTE, 69, 74, {Text(c->Name)}, {Int(&c->Record_Number), Text(c->Descrip)});
}

// Record_Number is neither sent nor set here; DBSelectClassName reads it by Name.
LONG DBInsertClass(CLASS* c) {
  return Exec(SQLA_EXECUTE, 70, 75, {Text(c->Name), Text(c->Descrip)}, {});
}

// Unlike DBInsertMemorized, this sends the caller's Record_Number as it stands.
LONG DBInsertGas_Rec(GAS_REC* g) {
  return Exec(SQLA_EXECUTE, 80, 85,
              {Int(&g->Record_Number), Int(&g->Account_Ref), Int(&g->Car_Ref),
               Text(g->Acc_Date), Int(&g->Fuel_Type), Dbl(&g->Fuel_Amt), Dbl(&g->Fuel_Price),
               Dbl(&g->Cost), Char1(&g->Cleared), Int(&g->Category), Dbl(&g->Trip_ODO),
               Dbl(&g->Odometer), Char1(&g->Fill_UP)},
              {});
}

}  // extern "C"
