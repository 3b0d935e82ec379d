// Splits, entry addresses, memorized transactions, classes and the import history of the
// PostgreSQL store. Each new record takes the highest number of its table plus 1. Fuel records
// are not kept.
#include "pgsession.h"
#include "store.h"

using namespace pelmont;

namespace {

const char kDefaultPayDate[] = "1-1-1990";

}  // namespace

extern "C" {

// The number is written back.
LONG DBInsertSplitInfo(SPLIT_INFO* Split_Info) {
  return Guarded([&]() -> LONG {
    Params p;
    p.Int(Split_Info->Account_Ref).Int(Split_Info->Category).Text(Split_Info->Memo);
    if (!p.Amount(Split_Info->Amount)) return DB_NOT_FOUND;
    p.Int(Split_Info->Memorized);
    Result r = Exec(
        "INSERT INTO SPLITINFO(RECORD_NUMBER, ACCOUNT_REF, CATEGORY, MEMO, AMOUNT, MEMORIZED)"
        " SELECT COALESCE(MAX(RECORD_NUMBER), 0) + 1, $1::integer, $2::integer, $3, $4::numeric,"
        " $5::integer FROM SPLITINFO RETURNING RECORD_NUMBER",
        p);
    if (!OneRow(r.get())) return DB_NOT_FOUND;
    Split_Info->Record_Number = static_cast<ULONG>(GetInt(r.get(), 0, 0));
    return 0;
  });
}

// The line's number is not written back.
LONG DBInsertAcc_Address(ACC_ADDRESS* Acc_Address) {
  return Guarded([&]() -> LONG {
    Params p;
    p.Int(Acc_Address->Info_Rec_Num).Text(Acc_Address->Info_Address);
    Result r = Exec(
        "INSERT INTO ACC_ADDRESS(INFO_REC_NUM, RECORD_NUMBER, INFO_ADDRESS)"
        " SELECT $1::integer, COALESCE(MAX(RECORD_NUMBER), 0) + 1, $2 FROM ACC_ADDRESS",
        p);
    return RowsTouched(r.get()) ? 0 : DB_NOT_FOUND;
  });
}

// The import is stamped with the server's time.
LONG DBInsertImportFile(IMPORTFILE* ImportFile) {
  return Guarded([&]() -> LONG {
    Params p;
    p.Int(ImportFile->Account_Ref).Text(ImportFile->File_Name);
    Result r = Exec(
        "INSERT INTO IMPORTFILE(ACCOUNT_REF, FILE_NAME, IMPORT_TIMESTAMP)"
        " VALUES($1::integer, $2, LOCALTIMESTAMP)",
        p);
    return RowsTouched(r.get()) ? 0 : DB_NOT_FOUND;
  });
}

// 0 with the time of the first recorded import of the file into the account, 100 when it
// was never imported there. Import_Time is the time of day after the date and its blank.
LONG DBSelectImportFile(IMPORTFILE* ImportFile) {
  return Guarded([&]() -> LONG {
    Params p;
    p.Int(ImportFile->Account_Ref).Text(ImportFile->File_Name);
    Result r = Exec(
        "SELECT IMPORT_TIMESTAMP, DATE(IMPORT_TIMESTAMP) FROM IMPORTFILE"
        " WHERE ACCOUNT_REF = $1::integer AND FILE_NAME = $2 ORDER BY IMPORT_TIMESTAMP LIMIT 1",
        p);
    if (!HasRow(r.get())) return DB_NOT_FOUND;
    const char* stamp = GetText(r.get(), 0, 0);
    CopyText(ImportFile->Import_Timestamp, stamp);
    CopyText(ImportFile->Import_Date, GetText(r.get(), 0, 1));
    CopyText(ImportFile->Import_Time, std::strlen(stamp) > 11 ? stamp + 11 : "");
    return 0;
  });
}

// The number is written back; an empty Amort1PayDate becomes "1-1-1990" in the record too.
LONG DBInsertMemorized(MEMORIZED* Memorized) {
  return Guarded([&]() -> LONG {
    if (Memorized->Amort1PayDate[0] == '\0') CopyText(Memorized->Amort1PayDate, kDefaultPayDate);
    Params p;
    p.Int(Memorized->Trans_Type);
    if (!p.Amount(Memorized->Amount)) return DB_NOT_FOUND;
    p.Int(Memorized->Cleared).Text(Memorized->Payee).Text(Memorized->Memo);
    p.Int(Memorized->Address).Int(Memorized->Category).Date(Memorized->Amort1PayDate);
    p.Int(Memorized->AmortYears).Int(Memorized->AmortNumPaid).Int(Memorized->AmortNumPer);
    if (!p.Decimal(Memorized->AmortInterest, 4) || !p.Amount(Memorized->AmortBal) ||
        !p.Amount(Memorized->AmortOrgAmt)) {
      return DB_NOT_FOUND;
    }
    Result r = Exec(
        "INSERT INTO MEMORIZED(RECORD_NUMBER, TRANS_TYPE, AMOUNT, CLEARED, PAYEE, MEMO, ADDRESS,"
        " CATEGORY, AMORT1PAYDATE, AMORTYEARS, AMORTNUMPAID, AMORTNUMPER, AMORTINTEREST,"
        " AMORTBAL, AMORTORGAMT)"
        " SELECT COALESCE(MAX(RECORD_NUMBER), 0) + 1, $1::integer, $2::numeric, $3::integer, $4,"
        " $5, $6::integer, $7::integer, $8::date, $9::integer, $10::integer, $11::integer,"
        " $12::numeric, $13::numeric, $14::numeric FROM MEMORIZED RETURNING RECORD_NUMBER",
        p);
    if (!OneRow(r.get())) return DB_NOT_FOUND;
    Memorized->Record_Number = static_cast<ULONG>(GetInt(r.get(), 0, 0));
    return 0;
  });
}

LONG DBSelectMemorized(MEMORIZED* Memorized) {
  return Guarded([&]() -> LONG {
    Params p;
    p.Int(Memorized->Trans_Type).Key(Memorized->Payee);
    Result r = Exec(
        "SELECT RECORD_NUMBER, AMOUNT, CLEARED, rtrim(MEMO), ADDRESS, CATEGORY, AMORT1PAYDATE,"
        " AMORTYEARS, AMORTNUMPAID, AMORTNUMPER, AMORTINTEREST, AMORTBAL, AMORTORGAMT"
        " FROM MEMORIZED WHERE TRANS_TYPE = $1::integer AND PAYEE = $2"
        " ORDER BY RECORD_NUMBER LIMIT 1",
        p);
    if (!HasRow(r.get())) return DB_NOT_FOUND;
    const PGresult* res = r.get();
    Memorized->Record_Number = static_cast<ULONG>(GetInt(res, 0, 0));
    Memorized->Amount = GetAmount(res, 0, 1);
    Memorized->Cleared = static_cast<USHORT>(GetInt(res, 0, 2));
    CopyText(Memorized->Memo, GetText(res, 0, 3));
    Memorized->Address = static_cast<USHORT>(GetInt(res, 0, 4));
    Memorized->Category = static_cast<ULONG>(GetInt(res, 0, 5));
    CopyText(Memorized->Amort1PayDate, GetText(res, 0, 6));
    Memorized->AmortYears = static_cast<USHORT>(GetInt(res, 0, 7));
    Memorized->AmortNumPaid = static_cast<USHORT>(GetInt(res, 0, 8));
    Memorized->AmortNumPer = static_cast<USHORT>(GetInt(res, 0, 9));
    Memorized->AmortInterest = GetAmount(res, 0, 10);
    Memorized->AmortBal = GetAmount(res, 0, 11);
    Memorized->AmortOrgAmt = GetAmount(res, 0, 12);
    return 0;
  });
}

LONG DBSelectClassName(CLASS* Class) {
  return Guarded([&]() -> LONG {
    Params p;
    p.Key(Class->Name);
    Result r = Exec(
        "SELECT RECORD_NUMBER, rtrim(DESCRIP) FROM CLASS WHERE NAME = $1 ORDER BY RECORD_NUMBER"
        " LIMIT 1",
        p);
    if (!HasRow(r.get())) return DB_NOT_FOUND;
    Class->Record_Number = static_cast<ULONG>(GetInt(r.get(), 0, 0));
    CopyText(Class->Descrip, GetText(r.get(), 0, 1));
    return 0;
  });
}

// The number is written back.
LONG DBInsertClass(CLASS* Class) {
  return Guarded([&]() -> LONG {
    Params p;
    p.Text(Class->Name).Text(Class->Descrip);
    Result r = Exec(
        "INSERT INTO CLASS(RECORD_NUMBER, NAME, DESCRIP)"
        " SELECT COALESCE(MAX(RECORD_NUMBER), 0) + 1, $1, $2 FROM CLASS RETURNING RECORD_NUMBER",
        p);
    if (!OneRow(r.get())) return DB_NOT_FOUND;
    Class->Record_Number = static_cast<ULONG>(GetInt(r.get(), 0, 0));
    return 0;
  });
}

// Not kept by this store: each answers 100 at once and touches neither its arguments nor the
// database.
LONG DBInsertGas_Rec(GAS_REC*) { return DB_NOT_FOUND; }

}  // extern "C"
