// Split lines (SplInfo.idx); addresses, import history, memorized transactions, classes and
// fuel records are not kept by this store.
#include <cstring>
#include <vector>

#include "doserror.h"
#include "findb_internal.h"
#include "sortedindex.h"
#include "store.h"

using namespace findb;

extern "C" {

static LONG DBInsertSplitInfoBody(SPLIT_INFO* Split_Info) {
  if (!Connected()) return ERROR_INVALID_HANDLE;
  Call call;
  SPLIT_INFO rec;
  ULONG number;
  uint64_t slot;
  APIRET rc = AppendNumbered(kSplRecNo, *Split_Info, &rec, &number, &slot);
  if (rc) return LONG(call.Fail(rc));
  IndexView<SPLITINFO_IDX> v;
  rc = LoadIndex(kSplInfoIdx, &v);
  if (rc) return LONG(call.Fail(rc));
  const ULONG owner = rec.Account_Ref;
  size_t n = v.size(), p = 0;
  if (n > 0) {
    Probe pr = ProbeSearch(n, n / 2, [&](size_t i) {
      ULONG e = v.at(i).ulRecNum;
      return owner < e ? -1 : owner > e ? 1 : 0;
    });
    if (pr.r == 0) {
      p = pr.probe;
      while (p + 1 < n && v.at(p + 1).ulRecNum == owner) ++p;
      ++p;  // after the last line of the same entry
    } else {
      p = InsertPosition(pr);
    }
  }
  SPLITINFO_IDX e{ULONG(slot), owner};
  rc = InsertAt(kSplInfoIdx, p * sizeof e, &e, sizeof e);
  if (rc) return LONG(call.Fail(rc));
  Split_Info->Record_Number = number;
  return 0;
}

LONG DBInsertSplitInfo(SPLIT_INFO* Split_Info) {
  return Guarded([&] { return DBInsertSplitInfoBody(Split_Info); });
}

// Not kept by the flat-file store: each answers a fixed result and touches nothing.
LONG DBInsertAcc_Address(ACC_ADDRESS*) { return 100; }
LONG DBInsertImportFile(IMPORTFILE*) { return 100; }
LONG DBSelectImportFile(IMPORTFILE*) { return 100; }  // never imported before
LONG DBInsertMemorized(MEMORIZED*) { return 100; }
LONG DBSelectMemorized(MEMORIZED*) { return 100; }
LONG DBSelectClassName(CLASS*) { return 0; }  // a class always counts as found
LONG DBInsertClass(CLASS*) { return 0; }
LONG DBInsertGas_Rec(GAS_REC*) { return 100; }

}  // extern "C"
