// Register entries: insert, transfer links, counts, reads, cursors and delete (sections 18-19,
// 40-45). Trans_Num and the account balance on insert and delete are kept by the database;
// running balances by the database and the balance pass (sections 90-94), see
// finsql_package.cpp.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>

#include "finsql_frame.h"
#include "sqlcodewords.h"
#include "store.h"

using namespace finsql;

namespace {

// Reads a register row (section 42, or the cursor 43 whose rows end with the entry's image
// count) into the record. Trans_Num comes along so that callers see the entry order the
// database keeps.
LONG ReadEntry(USHORT kind, USHORT section, USHORT stmt, ACC_INFO* e, bool keyed) {
  LONG lCategory = 0;
  LONG lImages = 0;
  const sqla_setd_list out[] = {
      Int(&e->Record_Number), Small(&e->Account_Ref), Small(&e->CrossRec),
      Small(&e->CrossAcc),    Int(&e->CrossNum),      Text(e->Acc_Date),
      Dbl(&e->Amount),        Dbl(&e->Balance),       Text(e->Cleared),
      Text(e->Chk_Num),       Text(e->Payee),         Text(e->Memo),
      Int(&lCategory),        Small(&e->Trans_Num),   Int(&lImages)};
  const sqla_setd_list key[] = {Int(&e->Record_Number)};
  const std::span<const sqla_setd_list> all(out);
  LONG rc = keyed ? Exec(kind, section, stmt, key, all.first(all.size() - 1))
                  : Exec(kind, section, stmt, {}, all);
  if (rc == 0) e->Category = static_cast<ULONG>(lCategory);
  // Read in full; the interface's 16 bits hold at most 65,535 images.
  if (rc == 0 && !keyed) e->ChkImg = static_cast<USHORT>(std::min<LONG>(lImages, 0xFFFF));
  return rc;
}

}  // namespace

namespace finsql {

LONG SettleBalances() {
  for (;;) {
    LONG lAccount = 0;
    LONG rc = Exec(SQLA_EXECUTE, 90, 121, {}, {Int(&lAccount)});
    if (rc == 100) return 0;
    if (rc != 0) return rc;
    double dBalance = 0.0;  // of the last entry before the stale ones
    rc = Exec(SQLA_EXECUTE, 91, 122, {Int(&lAccount)}, {Dbl(&dBalance)});
    if (rc == 100) {
      dBalance = 0.0;
      rc = 0;
    }
    if (rc != 0) return rc;
    if ((rc = Exec(SQLA_OPEN, 92, 123, {Int(&lAccount)}, {})) != 0) return rc;
    for (;;) {
      LONG lRecord = 0;
      double dAmount = 0.0, dStored = 0.0;
      rc = Exec(SQLA_FETCH, 92, 124, {}, {Int(&lRecord), Dbl(&dAmount), Dbl(&dStored)});
      if (rc != 0) break;
      dBalance = dAmount + dBalance;
      if (std::memcmp(&dBalance, &dStored, sizeof dBalance) != 0) {
        rc = Exec(SQLA_EXECUTE, 93, 125, {Dbl(&dBalance), Int(&lRecord)}, {});
        if (rc != 0) break;
      }
    }
    const LONG lClose = Exec(SQLA_CLOSE, 92, 126, {}, {});
    if (rc != 100) return rc;
    if (lClose != 0) return lClose;
    rc = Exec(SQLA_EXECUTE, 94, 127, {Int(&lAccount)}, {});
    if (rc != 0 && rc != 100) return rc;
  }
}

}  // namespace finsql

extern "C" {

LONG DBInsertAccountInfo(ACC_INFO* e, BOOL bUpdate, PSZ pszError) {
  if (pszError != nullptr) pszError[0] = '\0';
  LONG rc = 0;
  if (bUpdate) {
    LONG lHighest = 0;
    rc = Exec(SQLA_EXECUTE, 18, 35, {}, {Int(&lHighest)});
    if (rc == 100) {
      lHighest = 0;
      rc = 0;
    }
    // Numbers travel as signed 32-bit values: past the highest one the entry is refused, never
    // sent as a negative number.
    if (rc == 0 && lHighest >= 0x7FFFFFFF) rc = SQL_RC_ENTRIES_FULL;
    if (rc == 0) e->Record_Number = static_cast<ULONG>(lHighest) + 1;
  }
  if (rc == 0) {
    LONG lCategory = static_cast<LONG>(e->Category);  // sent whole, never cut to 16 bits
    rc = Exec(SQLA_EXECUTE, 19, 36,
              {Int(&e->Record_Number), Small(&e->Account_Ref), Small(&e->CrossRec),
               Small(&e->CrossAcc), Int(&e->CrossNum), Text(e->Acc_Date), Dbl(&e->Amount),
               Text(e->Cleared), Text(e->Chk_Num), Text(e->Payee), Text(e->Memo),
               Int(&lCategory), Dbl(&e->StmtBal)},
              {});
  }
  if (rc != 0 && pszError != nullptr) {
    // The title the program has always shown, then the cause in words.
    CHAR szCause[384];
    CauseInWords(rc, szCause, sizeof szCause);
    std::snprintf(pszError, 512, "Opppss... DB/2 Error %d: %s", int(rc), szCause);
  }
  return rc;
}

LONG DBUpdateAccountInfoCross(ACC_INFO* e) {
  return Exec(SQLA_EXECUTE, 40, 51,
              {Small(&e->CrossAcc), Int(&e->CrossNum), Int(&e->Record_Number)}, {});
}

LONG DBSelectAccount_InfoCount(ACC_INFO* e) {
  return Exec(SQLA_EXECUTE, 41, 52, {Small(&e->Account_Ref)}, {Int(&e->Record_Number)});
}

LONG DBSelectAccount_Info(ACC_INFO* e) {
  const LONG rc = SettleBalances();
  if (rc != 0) return rc;
  return ReadEntry(SQLA_EXECUTE, 42, 53, e, true);
}

LONG DBOpenAccount_InfoCursor(ACC_INFO* e) {
  const LONG rc = SettleBalances();
  if (rc != 0) return rc;
  return Exec(SQLA_OPEN, 43, 55, {Small(&e->Account_Ref)}, {});
}

LONG DBFetchAccount_InfoCursor(ACC_INFO* e) {
  const LONG rc = ReadEntry(SQLA_FETCH, 43, 56, e, false);
  if (rc != 0) e->ChkImg = 0;
  return rc;
}

LONG DBCloseAccount_InfoCursor(void) { return Exec(SQLA_CLOSE, 43, 57, {}, {}); }

LONG DBDeleteAccountInfo(ACC_INFO* e) {
  return Exec(SQLA_EXECUTE, 44, 58, {Int(&e->Record_Number)}, {});
}

LONG DBOpenCrossAccCursor(ACC_INFO* e) {
  return Exec(SQLA_OPEN, 45, 59, {Small(&e->CrossAcc)}, {});
}

LONG DBFetchCrossAccCursor(ACC_INFO* e) {
  return Exec(SQLA_FETCH, 45, 60, {}, {Small(&e->CrossRec)});
}

LONG DBCloseCrossAccCursor(void) { return Exec(SQLA_CLOSE, 45, 61, {}, {}); }

}  // extern "C"
