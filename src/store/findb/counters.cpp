// Record counters and free-slot stacks.
#include <cstring>

#include "doserror.h"
#include "dosprocess.h"
#include "findb_internal.h"
#include "texthelpers.h"

namespace findb {
namespace {

// A counter whose file holds the slot of its value in CvLDB.dat. add is 0 to read, 1 to take
// the next number, which is refused (ERROR_OUT_OF_STRUCTURES) past highest: the number
// would not fit its record field and would be read as another record's.
APIRET PointerCounter(FileId id, ULONG add, ULONG* value, ULONG highest = kMaxNumber) {
  const std::vector<uint8_t>* c;
  APIRET rc = Load(id, &c);
  if (rc) return rc;
  if (c->size() < 4) {
    // A new counter: its value goes at the end of CvLDB.dat, its slot into the file.
    ULONG v = add, slot = ULONG(DataSize());
    uint64_t at;
    rc = DataAppend(&v, 4, &at);
    if (!rc) rc = WriteAt(id, 0, &slot, 4);
    if (rc) return rc;
    *value = v;
    return NO_ERROR;
  }
  ULONG slot, v;
  std::memcpy(&slot, c->data(), 4);
  rc = DataRead(slot, &v, 4);
  if (rc) return rc;
  if (add) {
    if (v >= highest) return ERROR_OUT_OF_STRUCTURES;
    v += add;
    rc = DataWrite(slot, &v, 4);
    if (rc) return rc;
  }
  *value = v;
  return NO_ERROR;
}

}  // namespace

APIRET DBNumAccountsNew(ULONG* value) {
  return PointerCounter(kAccNum, 1, value, kMaxAccount);
}
APIRET DBNumAccInfoNew(ULONG* value) { return PointerCounter(kAccInNum, 1, value); }
APIRET DBNumBudgetNew(ULONG* value) { return PointerCounter(kBudgetNum, 1, value); }

APIRET NextOwnCounter(FileId id, ULONG* value, ULONG highest) {
  const std::vector<uint8_t>* c;
  APIRET rc = Load(id, &c);
  if (rc) return rc;
  ULONG v = 0;
  if (c->size() >= 4) std::memcpy(&v, c->data(), 4);
  if (v >= highest) return ERROR_OUT_OF_STRUCTURES;
  ++v;
  rc = WriteAt(id, 0, &v, 4);
  if (rc) return rc;
  *value = v;
  return NO_ERROR;
}

APIRET DBGetDelRec(FileId stack, ULONG* slot) {
  const std::vector<uint8_t>* c;
  APIRET rc = Load(stack, &c);
  if (rc || c->size() < 4) {
    // An unreadable or empty stack: the record goes at the end of the data file.
    *slot = ULONG(DataSize());
    return NO_ERROR;
  }
  size_t n = c->size() / 4;
  ULONG top;
  std::memcpy(&top, c->data() + (n - 1) * 4, 4);
  rc = TruncateTo(stack, (n - 1) * 4);  // the last value gone; an emptied stack is deleted
  if (rc) return rc;
  *slot = top;
  return NO_ERROR;
}

APIRET PushDelRec(FileId stack, ULONG slot) {
  const std::vector<uint8_t>* c;
  APIRET rc = Load(stack, &c);
  if (rc) return rc;
  return WriteAt(stack, c->size() / 4 * 4, &slot, 4);
}

void CopyField(char* dst, size_t size, const char* src) {
  std::memset(dst, 0, size);
  CopyText(dst, size, src);
}

void ZeroTail(char* field, size_t size) {
  size_t n = strnlen(field, size - 1);
  std::memset(field + n, 0, size - n);
}

int FieldCompare(const char* a, size_t asize, const char* b, size_t bsize) {
  size_t la = strnlen(a, asize), lb = strnlen(b, bsize);
  int c = std::memcmp(a, b, la < lb ? la : lb);
  if (c != 0) return c > 0 ? 1 : -1;
  return la == lb ? 0 : la < lb ? -1 : 1;
}

void StoreBeep() { DosBeep(1200, 100); }

}  // namespace findb
