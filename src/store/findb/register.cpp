// The register engine: entries sorted by account, date and entry order, running balances,
// account balances, the count and the register cursor, transfer links.
#include <cstdio>
#include <cstring>
#include <vector>

#include "doserror.h"
#include "findb_internal.h"
#include "sortedindex.h"
#include "store.h"

namespace findb {
namespace {

// Sign of the "%8x%8x" key of (account, day) against an index entry: the hexadecimal text
// sorts exactly as the pair of numbers.
int RefDtCompare(ULONG account, ULONG day, const ACCINFOREFDT_IDX& e) {
  if (account != e.ulAccRef) return account < e.ulAccRef ? -1 : 1;
  if (day != e.ulDate) return day < e.ulDate ? -1 : 1;
  return 0;
}

int NumberCompare(ULONG k, ULONG e) { return k < e ? -1 : k > e ? 1 : 0; }

// The first index position of the account's run (the position where it would start).
size_t RunStart(const IndexView<ACCINFOREFDT_IDX>& v, USHORT account) {
  return LowerBound(v.size(), account, [&](size_t i) { return v.at(i).ulAccRef; });
}

// The register cursor.
std::vector<ACC_INFO> g_rows;
size_t g_pos = 0;

}  // namespace

ULONG DayNumber(const char* date) {
  char d[11];
  CopyField(d, sizeof d, date);
  LONG n = NumberDate1(d);
  return n > 0 ? ULONG(n) : 0;
}

APIRET FindEntrySlot(ULONG number, ULONG* slot) {
  IndexView<ACCINFO_IDX> v;
  APIRET rc = LoadIndex(kAccInfoIdx, &v);
  if (rc) return rc;
  // AccInfo.idx is ascending by number and numbers are unique.
  size_t lo = LowerBound(v.size(), number, [&](size_t i) { return v.at(i).ulRecNum; });
  if (lo == v.size() || v.at(lo).ulRecNum != number) return 100;
  *slot = v.at(lo).ulAccts;
  return NO_ERROR;
}

APIRET AddToAccountBalance(USHORT account, double amount) {
  ULONG slot;
  APIRET rc = FindAccountSlot(account, &slot);
  if (rc == 100) {
    StoreBeep();  // an entry of an account that is not in Accounts.idx
    return NO_ERROR;
  }
  if (rc) return rc;
  double b;
  const ULONG at = slot + ULONG(offsetof(ACCOUNT, Account_Balance));
  rc = DataRead(at, &b, sizeof b);
  if (rc) return rc;
  b += amount;
  return DataWrite(at, &b, sizeof b);
}

APIRET LocateInRegister(USHORT account, ULONG day, ULONG slot, size_t* pos) {
  IndexView<ACCINFOREFDT_IDX> v;
  APIRET rc = LoadIndex(kAInfRefDIdx, &v);
  if (rc) return rc;
  size_t n = v.size();
  if (n == 0) return 100;
  Probe p = ProbeSearch(n, n / 2, [&](size_t i) { return RefDtCompare(account, day, v.at(i)); });
  if (p.r != 0) return 100;
  size_t i = p.probe;
  while (i > 0 && RefDtCompare(account, day, v.at(i - 1)) == 0) --i;
  for (; i < n && RefDtCompare(account, day, v.at(i)) == 0; ++i) {
    if (v.at(i).ulAccts == slot) {
      *pos = i;
      return NO_ERROR;
    }
  }
  StoreBeep();  // the entry is not in its day's run
  return 100;
}

APIRET ShiftBalancesFrom(size_t pos, USHORT account, double amount) {
  IndexView<ACCINFOREFDT_IDX> v;
  APIRET rc = LoadIndex(kAInfRefDIdx, &v);
  if (rc) return rc;
  if (pos >= v.size() || v.at(pos).ulAccRef != account) return NO_ERROR;
  rc = MarkBalances(account);
  if (rc) return rc;
  for (size_t i = pos; i < v.size(); ++i) {
    ACCINFOREFDT_IDX e = v.at(i);
    if (e.ulAccRef != account) break;
    rc = AddToBalance(e.ulAccts, amount);
    if (rc) return rc;
  }
  return NO_ERROR;
}

APIRET RecomputeBalances(USHORT account) {
  IndexView<ACCINFOREFDT_IDX> v;
  APIRET rc = LoadIndex(kAInfRefDIdx, &v);
  if (rc) return rc;
  double balance = 0;
  for (size_t i = RunStart(v, account); i < v.size(); ++i) {
    ACCINFOREFDT_IDX e = v.at(i);
    if (e.ulAccRef != account) break;
    double amount;
    rc = DataRead(e.ulAccts + offsetof(ACC_INFO, Amount), &amount, sizeof amount);
    if (rc) return rc;
    balance += amount;
    rc = SetBalance(e.ulAccts, balance);
    if (rc) return rc;
  }
  return NO_ERROR;
}

void InvalidateDerivedState() { InvalidateAccountState(); }

APIRET DBUpdateAccountBalance(ACC_INFO* Acc_Info, double dAmount) {
  return AddToAccountBalance(Acc_Info->Account_Ref, dAmount);
}

APIRET DBDeleteAccInfoRecNum(ACC_INFO* Acc_Info) {
  IndexView<ACCINFO_IDX> v;
  APIRET rc = LoadIndex(kAccInfoIdx, &v);
  if (rc) return rc;
  size_t n = v.size();
  if (n == 0) return 100;
  const ULONG number = Acc_Info->Record_Number;
  Probe p = ProbeSearch(n, (n - 1) / 2,
                        [&](size_t i) { return NumberCompare(number, v.at(i).ulRecNum); });
  if (p.r != 0) return 100;
  return EraseAt(kAccInfoIdx, p.probe * sizeof(ACCINFO_IDX), sizeof(ACCINFO_IDX));
}

APIRET DBDeleteAccInfoRefDate(ACC_INFO* Acc_Info, ULONG ulRecPos) {
  size_t pos;
  const USHORT account = Acc_Info->Account_Ref;
  const ULONG day = DayNumber(Acc_Info->Acc_Date);
  APIRET rc = LocateInRegister(account, day, ulRecPos, &pos);
  if (rc) return rc;
  rc = EraseAt(kAInfRefDIdx, pos * sizeof(ACCINFOREFDT_IDX), sizeof(ACCINFOREFDT_IDX));
  if (rc) return rc;
  rc = ShiftBalancesFrom(pos, account, -Acc_Info->Amount);
  if (rc) return rc;
  // The later entries of that day move up one place in the day's numbering.
  IndexView<ACCINFOREFDT_IDX> v;
  rc = LoadIndex(kAInfRefDIdx, &v);
  if (rc) return rc;
  for (size_t i = pos; i < v.size(); ++i) {
    ACCINFOREFDT_IDX e = v.at(i);
    if (RefDtCompare(account, day, e) != 0) break;
    USHORT trans;
    rc = DataRead(e.ulAccts + offsetof(ACC_INFO, Trans_Num), &trans, sizeof trans);
    if (rc) return rc;
    if (trans == 0) continue;
    --trans;
    rc = DataWrite(e.ulAccts + offsetof(ACC_INFO, Trans_Num), &trans, sizeof trans);
    if (rc) return rc;
    e.ulTrans = trans;
    rc = WriteAt(kAInfRefDIdx, i * sizeof e, &e, sizeof e);
    if (rc) return rc;
  }
  return DBUpdateAccountBalance(Acc_Info, 0 - Acc_Info->Amount);
}

APIRET HasImage(ULONG number, bool* has) {
  IndexView<CHKIMG_IDX> v;
  APIRET rc = LoadIndex(kChkImgIdx, &v);
  if (rc) return rc;
  // Only the leading Account_Ref of each 312-byte entry is read.
  auto ref_at = [&](size_t i) {
    ULONG ref;
    std::memcpy(&ref, v.bytes->data() + i * sizeof(CHKIMG_IDX), 4);
    return ref;
  };
  size_t lo = LowerBound(v.size(), number, ref_at);
  *has = lo < v.size() && ref_at(lo) == number;
  return NO_ERROR;
}

}  // namespace findb

using namespace findb;

extern "C" {

// DBInsertAccountInfo without its error text.
static LONG InsertEntry(ACC_INFO* Acc_Info, BOOL bUpdate) {
  if (!Connected()) return ERROR_INVALID_HANDLE;
  Call call;
  ULONG number = Acc_Info->Record_Number;
  APIRET rc;
  {
    // Journal in one write what an insert at the end of a register changes.
    NoteSize(kData);
    NoteSize(kAccInfoIdx);
    NoteSize(kAInfRefDIdx);
    const std::vector<uint8_t>* counter;
    if (bUpdate && Load(kAccInNum, &counter) == 0 && counter->size() >= 4) {
      ULONG at;
      std::memcpy(&at, counter->data(), 4);
      NoteRegion(kData, at, 4);
    }
    ULONG account_slot;
    if (FindAccountSlot(Acc_Info->Account_Ref, &account_slot) == 0)
      NoteRegion(kData, account_slot + offsetof(ACCOUNT, Account_Balance), sizeof(double));
  }
  if (bUpdate) {
    rc = DBNumAccInfoNew(&number);
    if (rc) return LONG(call.Fail(rc));
  } else {
    ULONG existing;
    rc = FindEntrySlot(number, &existing);
    if (rc == 0) return LONG(call.Fail(ERROR_INVALID_PARAMETER));  // the number is in use
    if (rc != 100) return LONG(call.Fail(rc));
  }
  Acc_Info->Balance = 0;
  char btrv[16], name[16];
  Acc_Info->Acc_Date[sizeof Acc_Info->Acc_Date - 1] = '\0';
  DateFix1(Acc_Info->Acc_Date, btrv, 0, name);  // an unparsable date is stored as it comes out

  ACC_INFO rec = *Acc_Info;
  rec.Record_Number = number;
  const USHORT account = rec.Account_Ref;
  const ULONG day = DayNumber(rec.Acc_Date);

  // The place in the register: after the account's entries up to and on that day.
  IndexView<ACCINFOREFDT_IDX> v;
  rc = LoadIndex(kAInfRefDIdx, &v);
  if (rc) return LONG(call.Fail(rc));
  size_t n = v.size(), p = 0;
  bool has_prev = false;
  if (n > 0) {
    Probe pr = ProbeSearch(n, n / 2, [&](size_t i) { return RefDtCompare(account, day, v.at(i)); });
    if (pr.r == 0) {
      size_t last = pr.probe;
      while (last + 1 < n && RefDtCompare(account, day, v.at(last + 1)) == 0) ++last;
      p = last + 1;
    } else {
      p = InsertPosition(pr);
    }
    has_prev = p > 0;
  }
  rec.Balance = rec.Amount;
  rec.Trans_Num = 0;
  if (has_prev) {
    ACC_INFO prev;
    rc = DataRead(v.at(p - 1).ulAccts, &prev, sizeof prev);
    if (rc) return LONG(call.Fail(rc));
    if (prev.Account_Ref == account) {
      rec.Balance = prev.Balance + rec.Amount;
      if (FieldCompare(prev.Acc_Date, 11, rec.Acc_Date, 11) == 0) rec.Trans_Num = USHORT(prev.Trans_Num + 1);
    }
  }
  ACCINFOREFDT_IDX re{0, account, day, rec.Trans_Num};

  ULONG slot;
  rc = DBGetDelRec(kAcctInfoDel, &slot);
  if (rc) return LONG(call.Fail(rc));
  re.ulAccts = slot;
  rc = DataWrite(slot, &rec, sizeof rec);
  if (rc) return LONG(call.Fail(rc));
  ACCINFO_IDX ie{slot, number};
  rc = SortedInsert(kAccInfoIdx, ie, [](const ACCINFO_IDX& k, const ACCINFO_IDX& e) {
    return NumberCompare(k.ulRecNum, e.ulRecNum);
  });
  if (rc) return LONG(call.Fail(rc));
  rc = InsertAt(kAInfRefDIdx, p * sizeof re, &re, sizeof re);
  if (rc) return LONG(call.Fail(rc));
  rc = ShiftBalancesFrom(p + 1, account, rec.Amount);
  if (rc) return LONG(call.Fail(rc));
  rc = AddToAccountBalance(account, rec.Amount);
  if (rc) return LONG(call.Fail(rc));
  Acc_Info->Record_Number = number;
  return 0;
}

LONG DBInsertAccountInfo(ACC_INFO* Acc_Info, BOOL bUpdate, PSZ pszError) {
  if (pszError) pszError[0] = '\0';
  const LONG rc = InsertEntry(Acc_Info, bUpdate);
  // A failed write names its cause in the caller's 512-byte text (a full disk, a file that
  // cannot be written); the store's own answers (an entry of a missing number) stay silent.
  if (rc != 0 && rc != 100 && pszError)
    std::snprintf(pszError, 512, "The entry of %.10s could not be stored: %s.",
                  Acc_Info->Acc_Date, DosErrorWords(APIRET(rc)));
  return rc;
}

LONG DBUpdateAccountInfoCross(ACC_INFO* Acc_Info) {
  if (!Connected()) return ERROR_INVALID_HANDLE;
  Call call;
  ULONG slot;
  APIRET rc = FindEntrySlot(Acc_Info->Record_Number, &slot);
  if (rc == 100) return 0;  // no such entry: nothing to link
  if (rc) return LONG(call.Fail(rc));
  ACC_INFO rec;
  rc = DataRead(slot, &rec, sizeof rec);
  if (rc) return LONG(call.Fail(rc));
  rec.CrossAcc = Acc_Info->CrossAcc;
  rec.CrossNum = Acc_Info->CrossNum;
  rc = DataWrite(slot, &rec, sizeof rec);
  if (rc) return LONG(call.Fail(rc));
  return 0;
}

LONG DBSelectAccount_InfoCount(ACC_INFO* Acc_Info) {
  if (!Connected()) return ERROR_INVALID_HANDLE;
  IndexView<ACCINFOREFDT_IDX> v;
  APIRET rc = LoadIndex(kAInfRefDIdx, &v);
  if (rc) return LONG(rc);
  ULONG count = 0;
  for (size_t i = RunStart(v, Acc_Info->Account_Ref); i < v.size(); ++i) {
    if (v.at(i).ulAccRef != Acc_Info->Account_Ref) break;
    ++count;
  }
  Acc_Info->Record_Number = count;
  return 0;
}

LONG DBSelectAccount_Info(ACC_INFO* Acc_Info) {
  if (!Connected()) return ERROR_INVALID_HANDLE;
  ULONG slot;
  APIRET rc = FindEntrySlot(Acc_Info->Record_Number, &slot);
  if (rc) return LONG(rc);
  ACC_INFO rec;
  rc = DataRead(slot, &rec, sizeof rec);
  if (rc) return LONG(rc);
  *Acc_Info = rec;
  return 0;
}

LONG DBOpenAccount_InfoCursor(ACC_INFO* Acc_Info) {
  g_rows.clear();
  g_pos = 0;
  if (!Connected()) return ERROR_INVALID_HANDLE;
  IndexView<ACCINFOREFDT_IDX> v;
  APIRET rc = LoadIndex(kAInfRefDIdx, &v);
  if (rc) return LONG(rc);
  const USHORT account = Acc_Info->Account_Ref;
  size_t first = RunStart(v, account), last = first;
  while (last < v.size() && v.at(last).ulAccRef == account) ++last;
  std::vector<ACC_INFO> rows(last - first);
  for (size_t i = first; i < last; ++i) {
    rc = DataRead(v.at(i).ulAccts, &rows[i - first], sizeof(ACC_INFO));
    if (rc) return LONG(rc);
  }
  g_rows = std::move(rows);
  return 0;
}

LONG DBFetchAccount_InfoCursor(ACC_INFO* Acc_Info) {
  if (g_pos >= g_rows.size()) return 100;
  *Acc_Info = g_rows[g_pos++];
  // A mirror shows the image of the entry it mirrors.
  bool has = false;
  HasImage(Acc_Info->CrossRec ? Acc_Info->CrossNum : Acc_Info->Record_Number, &has);
  Acc_Info->ChkImg = has ? 1 : 0;
  return 0;
}

LONG DBCloseAccount_InfoCursor(void) {
  g_rows.clear();
  g_rows.shrink_to_fit();
  g_pos = 0;
  return 0;
}

LONG DBDeleteAccountInfo(ACC_INFO* Acc_Info) {
  if (!Connected()) return ERROR_INVALID_HANDLE;
  Call call;
  IndexView<ACCINFO_IDX> ai;
  APIRET rc = LoadIndex(kAccInfoIdx, &ai);
  if (rc) return LONG(call.Fail(rc));
  size_t n = ai.size();
  if (n == 0) return 100;
  const ULONG number = Acc_Info->Record_Number;
  Probe p = ProbeSearch(n, (n - 1) / 2,
                        [&](size_t i) { return NumberCompare(number, ai.at(i).ulRecNum); });
  if (p.r != 0) return 100;
  const ULONG slot = ai.at(p.probe).ulAccts;
  ACC_INFO rec;
  rc = DataRead(slot, &rec, sizeof rec);
  if (rc) return LONG(call.Fail(rc));
  *Acc_Info = rec;  // from here on the stored values count

  rc = DBDeleteAccInfoRecNum(&rec);
  if (rc) return LONG(call.Fail(rc == 100 ? ERROR_INVALID_ACCESS : rc));
  // An entry missing from its day's run leaves the register index as it is (beeped), and
  // its slot is not offered for reuse, as the register index may still name it.
  rc = DBDeleteAccInfoRefDate(&rec, slot);
  if (rc == 100) return 0;
  if (rc) return LONG(call.Fail(rc));
  // The slot is free for reuse only now that no index refers to it.
  rc = PushDelRec(kAcctInfoDel, slot);
  if (rc) return LONG(call.Fail(rc));
  return 0;
}

// Not kept by the flat-file store: each answers a fixed result and touches nothing.
LONG DBOpenCrossAccCursor(ACC_INFO*) { return 100; }
LONG DBFetchCrossAccCursor(ACC_INFO*) { return 100; }
LONG DBCloseCrossAccCursor(void) { return 100; }

}  // extern "C"
