// What the parts of the flat-file store share: the index entry layouts, the probe search,
// the counters and free-slot stacks, and the register helpers other parts call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "flatfiles.h"
#include "records.h"

namespace findb {

#pragma pack(push, 1)
// Accounts.idx, ordered by the 82 bytes Holder + Name.
struct ACCOUNT_IDX {
  ULONG ulAccts;  // slot in CvLDB.dat
  ULONG ulRecNo;
  CHAR Holder[41];
  CHAR Name[41];
  CHAR pad[2];
};
// AccountNum.idx, ordered by the 41 bytes of Account_Number.
struct ACCOUNTNUMBER_IDX {
  ULONG ulAccts;
  ULONG ulRecNo;
  CHAR Account_Number[41];
  CHAR pad[3];
};
// AccInfo.idx, ordered by entry number.
struct ACCINFO_IDX {
  ULONG ulAccts;
  ULONG ulRecNum;
};
// AInfRefD.idx, the register order: account, day number, then insertion order.
struct ACCINFOREFDT_IDX {
  ULONG ulAccts;
  ULONG ulAccRef;
  ULONG ulDate;
  ULONG ulTrans;
};
// CatName.idx ("%8x%s" of parent and name) and CatTName.idx (of type and name).
struct CATPNAME_IDX {
  ULONG ulAccts;
  ULONG ulRecNum;
  ULONG ulParent;  // Cat_Type in CatTName.idx
  CHAR Name[41];
  CHAR pad[3];
};
// Budgets.idx, ordered by the sum Category + Year + Month.
struct BUDGET_IDX {
  ULONG ulBudget;
  ULONG ulRecNo;
  ULONG Category;
  SHORT Year;
  SHORT Month;
};
// ChkImg.idx, ordered by the register entry's number.
struct CHKIMG_IDX {
  ULONG Account_Ref;
  CHAR szName[300];
  ULONG ChkImgStart;
  ULONG ChkImgLen;
};
// SplInfo.idx, ordered by the owning entry's number, lines of one entry in insert order.
struct SPLITINFO_IDX {
  ULONG ulAccts;
  ULONG ulRecNum;
};
#pragma pack(pop)

static_assert(sizeof(ACCOUNT_IDX) == 92);
static_assert(sizeof(ACCOUNTNUMBER_IDX) == 52);
static_assert(sizeof(ACCINFO_IDX) == 8);
static_assert(sizeof(ACCINFOREFDT_IDX) == 16);
static_assert(sizeof(CATPNAME_IDX) == 56);
static_assert(sizeof(BUDGET_IDX) == 16);
static_assert(offsetof(BUDGET_IDX, Year) == 12 && offsetof(BUDGET_IDX, Month) == 14);
static_assert(sizeof(CHKIMG_IDX) == 312);
static_assert(offsetof(CHKIMG_IDX, ChkImgStart) == 304);
static_assert(sizeof(SPLITINFO_IDX) == 8);

// A read-only view of a cached index file as an array of T.
template <typename T>
struct IndexView {
  const std::vector<uint8_t>* bytes = nullptr;
  size_t size() const { return bytes ? bytes->size() / sizeof(T) : 0; }
  T at(size_t i) const {
    T t;
    std::memcpy(&t, bytes->data() + i * sizeof(T), sizeof(T));
    return t;
  }
};

template <typename T>
APIRET LoadIndex(FileId id, IndexView<T>* view) {
  return Load(id, &view->bytes);
}

// The probe search over n >= 1 entries: compare(i) answers the sign of K - entry[i].
// Answers the last probe and the sign there: r == 0 found; otherwise entry[probe] is the
// first entry greater than K, or (r > 0) the last entry when K is greater than all.
struct Probe {
  size_t probe;
  int r;
};
template <typename Compare>
Probe ProbeSearch(size_t n, size_t start, Compare compare) {
  size_t begin = 0, end = n - 1, probe = start;
  int r = compare(probe);
  while (r != 0 && begin != end) {
    if (r > 0) {
      if (probe == begin) ++probe;
      begin = probe;
    } else {
      end = probe;
    }
    probe = begin + (end - begin) / 2;
    r = compare(probe);
  }
  return {probe, r};
}
// The first of n positions whose key_at(i) (ascending) is not below key; n when there is none.
template <typename KeyAt>
size_t LowerBound(size_t n, ULONG key, KeyAt key_at) {
  size_t lo = 0, hi = n;
  while (lo < hi) {
    size_t mid = lo + (hi - lo) / 2;
    if (key_at(mid) < key) lo = mid + 1; else hi = mid;
  }
  return lo;
}

// The insert position of a sorted insert after a probe search.
inline size_t InsertPosition(const Probe& p) { return p.r > 0 ? p.probe + 1 : p.probe; }

inline int Sign(long long v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }
// Sign of a byte comparison (unsigned) over len bytes.
inline int ByteSign(const void* a, const void* b, size_t len) {
  return Sign(std::memcmp(a, b, len));
}

// Copies a NUL-terminated text into a zero-filled fixed field (cut to size - 1).
void CopyField(char* dst, size_t size, const char* src);
// Zero-fills a text field behind its NUL (the field always ends up NUL-terminated).
void ZeroTail(char* field, size_t size);
// strcmp of two fixed text fields that may lack a NUL.
int FieldCompare(const char* a, size_t asize, const char* b, size_t bsize);

// Date normalisation and day numbers (the shared date helpers).
LONG DateFix1(PSZ Date, PSZ btrvDate, LONG Days, PSZ NameDate);
LONG NumberDate1(PCSZ Date1);

// The highest numbers the store gives: accounts are numbered in 16 bits (Record_Number of
// ACCOUNT, Account_Ref and CrossAcc of an entry), categories are named by a signed 16-bit
// number in the budget and category-name calls, the other records in 32 bits; the entries
// of one account and date are placed by a 16-bit Trans_Num (0 to 65,535).
constexpr ULONG kMaxAccount = 65535;
constexpr ULONG kMaxCategory = 32767;
constexpr ULONG kMaxNumber = 0xFFFFFFFFu;
constexpr ULONG kMaxTransNum = 65535;

// Counters and free slots. Taking a number past the kind's highest answers
// ERROR_OUT_OF_STRUCTURES and changes nothing.
APIRET DBNumAccountsNew(ULONG* value);
APIRET DBNumAccInfoNew(ULONG* value);
APIRET DBNumBudgetNew(ULONG* value);
// CatRecNo.idx, SplRecNo.idx.
APIRET NextOwnCounter(FileId id, ULONG* value, ULONG highest = kMaxNumber);
APIRET DBGetDelRec(FileId stack, ULONG* slot);  // pops a freed slot, or the end of CvLDB.dat
APIRET PushDelRec(FileId stack, ULONG slot);

// Appends a copy of record to CvLDB.dat under the next number of its own counter file
// (CatRecNo.idx, SplRecNo.idx): answers the copy as written, its number and its slot.
template <typename T>
APIRET AppendNumbered(FileId counter, const T& record, T* rec, ULONG* number, uint64_t* slot,
                      ULONG highest = kMaxNumber) {
  APIRET rc = NextOwnCounter(counter, number, highest);
  if (rc) return rc;
  *rec = record;
  rec->Record_Number = *number;
  return DataAppend(rec, sizeof *rec, slot);
}

// The entry each index holds for a record, and each index's order: what the store's own
// writes put there, and what the check at connect (integrity.cpp) compares and builds with.
ACCOUNT_IDX AccountEntryOf(const ACCOUNT& a, ULONG slot, ULONG recno);  // Accounts.idx
int CompareAccounts(const ACCOUNT_IDX& a, const ACCOUNT_IDX& b);
ACCOUNTNUMBER_IDX NumberEntryOf(const ACCOUNT& a, ULONG slot, ULONG recno);  // AccountNum.idx
int CompareNumbers(const ACCOUNTNUMBER_IDX& a, const ACCOUNTNUMBER_IDX& b);
// CatName.idx (key: the parent) and CatTName.idx (key: the type).
CATPNAME_IDX CategoryEntryOf(ULONG slot, ULONG recno, ULONG key, const char* name);
int CompareCategories(const CATPNAME_IDX& a, const CATPNAME_IDX& b);
BUDGET_IDX BudgetEntryOf(const BUDGET& b, ULONG slot);  // Budgets.idx, by the key sum
int CompareBudgets(const BUDGET_IDX& a, const BUDGET_IDX& b);

// Accounts.
APIRET AddAccountIndex(const ACCOUNT_IDX* entry);
APIRET DeleteAccountIndex(const ACCOUNT_IDX* entry);
APIRET AddAccountNumberIndex(const ACCOUNTNUMBER_IDX* entry);
APIRET DeleteAccountNumberIndex(const ACCOUNTNUMBER_IDX* entry);
// The slot of account number, from Accounts.idx; 100 when missing.
APIRET FindAccountSlot(USHORT account, ULONG* slot);

// Register.
// Adds amount to Account_Balance of the account (beeps and changes nothing when missing).
APIRET AddToAccountBalance(USHORT account, double amount);
// The same for the account Account_Ref of the entry.
APIRET DBUpdateAccountBalance(ACC_INFO* Acc_Info, double dAmount);
// Removes entry Record_Number from AccInfo.idx: 0, or 100 when it is not there.
APIRET DBDeleteAccInfoRecNum(ACC_INFO* Acc_Info);
// Removes the entry at slot ulRecPos from the register index, takes its amount off the later
// balances of its account and off the account, and renumbers the later entries of its day:
// 0, or 100 (with a beep) when the entry is not in its day's run.
APIRET DBDeleteAccInfoRefDate(ACC_INFO* Acc_Info, ULONG ulRecPos);
// The slot of entry number from AccInfo.idx; 100 when missing.
APIRET FindEntrySlot(ULONG number, ULONG* slot);
// Forgets anything derived from the cached files (they were dropped or undone).
void InvalidateDerivedState();
void InvalidateAccountState();
// The running balances of the entry at slot (account, day number) and of every later entry
// of its account change: they are brought up to date before they are next read. 100 (with
// a beep) when the entry is not in its day's run.
APIRET BalancesChangeFrom(USHORT account, ULONG day, ULONG slot);
// The register's part of a store call: what the outermost call changes in the register
// index kept in memory is taken back when the call fails.
void RegisterCallBegin();
void RegisterCallUndo();
// Rebuilds the register index from AccInfo.idx and the entry records, and every running
// balance, after a crash left them lagging, and tries to write the index back (*written
// says whether it could; if not, the store works from memory and writes it at the close).
APIRET RebuildLazyState(bool* written);
// Brings every running balance up to date and writes the register index back.
APIRET FlushLazyState();
// The day number the register index keeps for a date text (0 when it is not a date).
ULONG DayNumber(const char* date);
// Whether entry number has an image (binary search of ChkImg.idx).
APIRET HasImage(ULONG number, bool* has);

// A short beep (1200 Hz, 100 ms) where the store meets an account or entry missing from its
// index.
void StoreBeep();

}  // namespace findb
