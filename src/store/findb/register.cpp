// The register engine: entries sorted by account, date and entry order, running balances,
// account balances, the count and the register cursor, transfer links.
#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <new>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "doserror.h"
#include "findb_internal.h"
#include "sortedindex.h"
#include "store.h"

namespace findb {
namespace {

int NumberCompare(ULONG k, ULONG e) { return k < e ? -1 : k > e ? 1 : 0; }

// The register index, kept in memory while the store is open: entries ordered by account,
// day number and then the order in which they came (seq grows with every insert), so an
// entry of a day goes after the entries already on that day, as a sorted insert into
// AInfRefD.idx places it. An insert or removal costs a logarithm of the register, not a
// rewrite of the index's tail; the index goes back to AInfRefD.idx when the store closes.
struct RegKey {
  ULONG account;
  ULONG day;
  uint64_t seq;
  bool operator<(const RegKey& o) const {
    if (account != o.account) return account < o.account;
    if (day != o.day) return day < o.day;
    return seq < o.seq;
  }
};
struct RegVal {
  ULONG slot;
  ULONG trans;
};
using RegMap = std::map<RegKey, RegVal>;

RegMap g_reg;
bool g_reg_loaded = false;
bool g_reg_dirty = false;  // differs from AInfRefD.idx on disk
uint64_t g_seq = 1;
// Per account, the first entry whose running balance may be out of date: every entry from
// it on is brought up to date (in one pass) before a balance of the account is read.
std::unordered_map<USHORT, RegKey> g_stale;
// Entries per account in g_reg: the register count without a walk.
std::unordered_map<ULONG, size_t> g_count;

// What the current call changed in g_reg, undone in reverse when it fails.
struct RegUndo {
  enum Kind { kInserted, kErased, kTrans } kind;
  RegKey key;
  RegVal val;
};
std::vector<RegUndo> g_reg_undo;
std::vector<USHORT> g_touched;

RegKey RunStartKey(ULONG account) { return RegKey{account, 0, 0}; }

APIRET LoadRegister() {
  if (g_reg_loaded) return NO_ERROR;
  const std::vector<uint8_t>* c;
  APIRET rc = Load(kAInfRefDIdx, &c);
  if (rc) return rc;
  g_reg.clear();
  g_stale.clear();
  g_count.clear();
  const size_t n = c->size() / sizeof(ACCINFOREFDT_IDX);
  for (size_t i = 0; i < n; ++i) {
    ACCINFOREFDT_IDX e;
    std::memcpy(&e, c->data() + i * sizeof e, sizeof e);
    g_reg.emplace_hint(g_reg.end(), RegKey{e.ulAccRef, e.ulDate, g_seq++},
                       RegVal{e.ulAccts, e.ulTrans});
    ++g_count[e.ulAccRef];
  }
  g_reg_loaded = true;
  g_reg_dirty = false;
  return NO_ERROR;
}

// Entries of the account from `key` on need their running balances brought up to date.
void MarkStale(USHORT account, const RegKey& key) {
  KeepLazily();  // already set by the call that changed the register (checked there)
  auto [it, added] = g_stale.try_emplace(account, key);
  if (!added && key < it->second) it->second = key;
}

bool IsStale(USHORT account, const RegKey& key) {
  auto it = g_stale.find(account);
  return it != g_stale.end() && !(key < it->second);
}

double ReadBalance(ULONG slot) {
  double b = 0;
  DataRead(slot + offsetof(ACC_INFO, Balance), &b, sizeof b);
  return b;
}

// Brings the account's running balances up to date: one pass from its first stale entry,
// each balance the one before it plus the entry's own amount. With `upto`, the pass stops
// after that entry and the ones behind it stay stale.
APIRET Freshen(USHORT account, const RegKey* upto = nullptr) {
  auto m = g_stale.find(account);
  if (m == g_stale.end()) return NO_ERROR;
  auto it = g_reg.lower_bound(m->second);
  double balance = 0;
  if (it != g_reg.begin()) {
    auto p = std::prev(it);
    if (p->first.account == account) balance = ReadBalance(p->second.slot);
  }
  for (; it != g_reg.end() && it->first.account == account; ++it) {
    if (upto && *upto < it->first) {
      m->second = it->first;
      return NO_ERROR;
    }
    double amount;
    APIRET rc = DataRead(it->second.slot + offsetof(ACC_INFO, Amount), &amount, sizeof amount);
    if (rc) return rc;
    balance += amount;
    rc = SetBalance(it->second.slot, balance);
    if (rc) return rc;
  }
  g_stale.erase(m);
  return NO_ERROR;
}

// The register index entry of the entry at slot (account, day number); end() with a beep
// when it is not in its day's run.
RegMap::iterator Locate(USHORT account, ULONG day, ULONG slot) {
  for (auto it = g_reg.lower_bound(RegKey{account, day, 0});
       it != g_reg.end() && it->first.account == account && it->first.day == day; ++it) {
    if (it->second.slot == slot) return it;
  }
  StoreBeep();  // the entry is not in its day's run
  return g_reg.end();
}

void Touch(USHORT account) {
  g_touched.push_back(account);
  g_reg_dirty = true;
}

// The index in the file's layout.
std::vector<uint8_t> RegisterBytes() {
  std::vector<uint8_t> out(g_reg.size() * sizeof(ACCINFOREFDT_IDX));
  size_t i = 0;
  for (const auto& [k, v] : g_reg) {
    ACCINFOREFDT_IDX e{v.slot, k.account, k.day, v.trans};
    std::memcpy(out.data() + i++ * sizeof e, &e, sizeof e);
  }
  return out;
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

APIRET BalancesChangeFrom(USHORT account, ULONG day, ULONG slot) {
  APIRET rc = LoadRegister();
  if (rc) return rc;
  auto it = Locate(account, day, slot);
  if (it == g_reg.end()) return 100;
  rc = KeepLazily();
  if (rc) return rc;
  MarkStale(account, it->first);
  Touch(account);
  return NO_ERROR;
}

void InvalidateDerivedState() {
  InvalidateAccountState();
  g_reg.clear();
  g_stale.clear();
  g_count.clear();
  g_reg_loaded = false;
  g_reg_dirty = false;
  g_reg_undo.clear();
  g_touched.clear();
}

void RegisterCallBegin() {
  g_reg_undo.clear();
  g_touched.clear();
}

void RegisterCallUndo() {
  for (auto it = g_reg_undo.rbegin(); it != g_reg_undo.rend(); ++it) {
    switch (it->kind) {
      case RegUndo::kInserted:
        g_reg.erase(it->key);
        --g_count[it->key.account];
        break;
      case RegUndo::kErased:
        g_reg.emplace(it->key, it->val);
        ++g_count[it->key.account];
        break;
      case RegUndo::kTrans: g_reg[it->key].trans = it->val.trans; break;
    }
  }
  // Balances the call brought up to date may have counted its own entries: the accounts it
  // touched are brought up to date again from their first entry.
  for (USHORT a : g_touched) MarkStale(a, RunStartKey(a));
  g_reg_undo.clear();
  g_touched.clear();
}

APIRET FlushLazyState() {
  if (!g_reg_loaded) {
    if (!LazyPending()) return NO_ERROR;
    // The register kept in memory was dropped while the files lag: built again from the
    // committed records before anything says the files hold it.
    bool written = false;
    APIRET rc = RebuildLazyState(&written);
    if (rc || written) return rc;
    return FlushLazyState();  // the cause of the write-back that failed
  }
  while (!g_stale.empty()) {
    APIRET rc = Freshen(g_stale.begin()->first);
    if (rc) return rc;
  }
  if (!g_reg_dirty) return NO_ERROR;
  std::vector<uint8_t> disk;
  APIRET rc = ReadIfExists(kAInfRefDIdx, &disk);
  if (rc) return rc;
  std::vector<uint8_t> now = RegisterBytes();
  if (now != disk) {
    rc = ReplaceFile(kAInfRefDIdx, now);
    if (rc) return rc;
  }
  g_reg_dirty = false;
  return NO_ERROR;
}

APIRET RebuildLazyState(bool* written) {
  InvalidateDerivedState();
  // Read without creating a missing file: the rebuild changes no file but the two it makes.
  std::vector<uint8_t> numbers;
  APIRET rc = ReadIfExists(kAccInfoIdx, &numbers);
  if (rc) return rc;
  IndexView<ACCINFO_IDX> ai{&numbers};
  std::vector<uint8_t> disk;
  rc = ReadIfExists(kAInfRefDIdx, &disk);
  if (rc) return rc;
  // Where each slot stood in the index on disk: the tie-break among entries of one account
  // and day with the same Trans_Num (only dates no calendar holds give such entries).
  std::unordered_map<ULONG, size_t> old_pos;
  for (size_t i = 0; i < disk.size() / sizeof(ACCINFOREFDT_IDX); ++i) {
    ACCINFOREFDT_IDX e;
    std::memcpy(&e, disk.data() + i * sizeof e, sizeof e);
    old_pos.emplace(e.ulAccts, i);
  }
  struct Row {
    ULONG account, day, trans;
    size_t pos;
    ULONG number, slot;
    double amount;
  };
  std::vector<Row> rows;
  rows.reserve(ai.size());
  for (size_t i = 0; i < ai.size(); ++i) {
    ACCINFO_IDX e = ai.at(i);
    ACC_INFO rec;
    if (DataRead(e.ulAccts, &rec, sizeof rec) != NO_ERROR) continue;  // names no record
    auto p = old_pos.find(e.ulAccts);
    rows.push_back({rec.Account_Ref, DayNumber(rec.Acc_Date), rec.Trans_Num,
                    p == old_pos.end() ? SIZE_MAX : p->second, e.ulRecNum, e.ulAccts,
                    rec.Amount});
  }
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return std::tie(a.account, a.day, a.trans, a.pos, a.number) <
           std::tie(b.account, b.day, b.trans, b.pos, b.number);
  });
  g_reg_loaded = true;
  double balance = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    g_reg.emplace_hint(g_reg.end(), RegKey{r.account, r.day, g_seq++}, RegVal{r.slot, r.trans});
    ++g_count[r.account];
    balance = (i > 0 && rows[i - 1].account == r.account ? balance : 0) + r.amount;
    rc = SetBalance(r.slot, balance);
    if (rc) return rc;
  }
  g_reg_dirty = true;
  *written = FlushLazyState() == NO_ERROR;
  return NO_ERROR;
}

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
  const USHORT account = Acc_Info->Account_Ref;
  const ULONG day = DayNumber(Acc_Info->Acc_Date);
  APIRET rc = LoadRegister();
  if (rc) return rc;
  auto it = Locate(account, day, ulRecPos);
  if (it == g_reg.end()) return 100;
  // The later entries of that day move up one place in the day's numbering.
  for (auto j = std::next(it);
       j != g_reg.end() && j->first.account == account && j->first.day == day; ++j) {
    USHORT trans;
    rc = DataRead(j->second.slot + offsetof(ACC_INFO, Trans_Num), &trans, sizeof trans);
    if (rc) return rc;
    if (trans == 0) continue;
    --trans;
    rc = DataWrite(j->second.slot + offsetof(ACC_INFO, Trans_Num), &trans, sizeof trans);
    if (rc) return rc;
    rc = KeepLazily();
    if (rc) return rc;
    g_reg_undo.push_back({RegUndo::kTrans, j->first, j->second});
    j->second.trans = trans;
  }
  rc = DBUpdateAccountBalance(Acc_Info, 0 - Acc_Info->Amount);
  if (rc) return rc;
  rc = KeepLazily();
  if (rc) return rc;
  g_reg_undo.push_back({RegUndo::kErased, it->first, it->second});
  Touch(account);
  auto next = g_reg.erase(it);
  --g_count[account];
  // Every later entry of the account loses the amount.
  if (next != g_reg.end() && next->first.account == account) MarkStale(account, next->first);
  return NO_ERROR;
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

// Why an insert was refused at a limit of the store, for its error text.
enum class Limit { kNone, kEntries, kDay };

// The running balance and the day's number of a new entry that goes in front of `at`: after
// the account's entry before it (brought up to date first), numbered after it on the same
// date. The day's numbering is 16-bit: one more than 65,535 would take the first entry's
// place, and is refused.
static APIRET FollowPrevious(RegMap::iterator at, ACC_INFO* rec, Limit* limit) {
  rec->Balance = rec->Amount;
  rec->Trans_Num = 0;
  if (at == g_reg.begin()) return NO_ERROR;
  const USHORT account = rec->Account_Ref;
  auto p = std::prev(at);
  if (p->first.account != account) return NO_ERROR;
  if (IsStale(account, p->first)) {
    APIRET rc = Freshen(account, &p->first);
    if (rc) return rc;
  }
  ACC_INFO prev;
  APIRET rc = DataRead(p->second.slot, &prev, sizeof prev);
  if (rc) return rc;
  rec->Balance = prev.Balance + rec->Amount;
  if (FieldCompare(prev.Acc_Date, 11, rec->Acc_Date, 11) != 0) return NO_ERROR;
  if (prev.Trans_Num >= kMaxTransNum) {
    *limit = Limit::kDay;
    return ERROR_OUT_OF_STRUCTURES;
  }
  rec->Trans_Num = USHORT(prev.Trans_Num + 1);
  return NO_ERROR;
}

// DBInsertAccountInfo without its error text; *limit says which limit refused it.
static LONG InsertEntry(ACC_INFO* Acc_Info, BOOL bUpdate, Limit* limit) {
  if (!Connected()) return ERROR_INVALID_HANDLE;
  Call call;
  ULONG number = Acc_Info->Record_Number;
  APIRET rc;
  if (bUpdate) {
    rc = DBNumAccInfoNew(&number);
    if (rc == ERROR_OUT_OF_STRUCTURES) *limit = Limit::kEntries;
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
  rc = LoadRegister();
  if (rc) return LONG(call.Fail(rc));
  auto at = g_reg.upper_bound(RegKey{account, day, UINT64_MAX});
  rc = FollowPrevious(at, &rec, limit);
  if (rc) return LONG(call.Fail(rc));

  ULONG slot;
  rc = DBGetDelRec(kAcctInfoDel, &slot);
  if (rc) return LONG(call.Fail(rc));
  rc = DataWrite(slot, &rec, sizeof rec);
  if (rc) return LONG(call.Fail(rc));
  ACCINFO_IDX ie{slot, number};
  rc = SortedInsert(kAccInfoIdx, ie, [](const ACCINFO_IDX& k, const ACCINFO_IDX& e) {
    return NumberCompare(k.ulRecNum, e.ulRecNum);
  });
  if (rc) return LONG(call.Fail(rc));
  rc = AddToAccountBalance(account, rec.Amount);
  if (rc) return LONG(call.Fail(rc));
  // Into the register index; the later entries of the account gain the amount in their
  // balances, brought up to date before they are next read.
  rc = KeepLazily();  // on disk before the register kept in memory changes
  if (rc) return LONG(call.Fail(rc));
  const RegKey key{account, day, g_seq++};
  auto placed = g_reg.emplace_hint(at, key, RegVal{slot, rec.Trans_Num});
  ++g_count[account];
  g_reg_undo.push_back({RegUndo::kInserted, key, placed->second});
  Touch(account);
  auto next = std::next(placed);
  if (next != g_reg.end() && next->first.account == account) MarkStale(account, next->first);
  Acc_Info->Record_Number = number;
  return 0;
}

LONG DBInsertAccountInfo(ACC_INFO* Acc_Info, BOOL bUpdate, PSZ pszError) {
  if (pszError) pszError[0] = '\0';
  Limit limit = Limit::kNone;
  LONG rc;
  try {
    rc = InsertEntry(Acc_Info, bUpdate, &limit);
  } catch (const std::bad_alloc&) {  // the call's changes are already undone
    rc = LONG(ERROR_NOT_ENOUGH_MEMORY);
  }
  if (rc == 0 || rc == 100 || !pszError) return rc;
  // A refusal names its cause in the caller's 512-byte text: a limit of the store, or the
  // failed write (a full disk, a file that cannot be written); the store's own answers (an
  // entry of a missing number) stay silent.
  if (limit == Limit::kEntries)
    std::snprintf(pszError, 512,
                  "The database holds the most entries it can number (4,294,967,295).");
  else if (limit == Limit::kDay)
    std::snprintf(pszError, 512,
                  "Account %u holds the most entries one date can hold (65,536 on %.10s).",
                  unsigned(Acc_Info->Account_Ref), Acc_Info->Acc_Date);
  else
    std::snprintf(pszError, 512, "The entry of %.10s could not be stored: %s.",
                  Acc_Info->Acc_Date, DosErrorWords(APIRET(rc)));
  return rc;
}

static LONG DBUpdateAccountInfoCrossBody(ACC_INFO* Acc_Info) {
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
  // Only the link changes (CrossAcc, the pad behind it, CrossNum).
  const size_t from = offsetof(ACC_INFO, CrossAcc);
  const size_t to = offsetof(ACC_INFO, CrossNum) + sizeof rec.CrossNum;
  rc = DataWrite(slot + from, reinterpret_cast<const uint8_t*>(&rec) + from, to - from);
  if (rc) return LONG(call.Fail(rc));
  return 0;
}

LONG DBUpdateAccountInfoCross(ACC_INFO* Acc_Info) {
  return Guarded([&] { return DBUpdateAccountInfoCrossBody(Acc_Info); });
}

static LONG DBSelectAccount_InfoCountBody(ACC_INFO* Acc_Info) {
  if (!Connected()) return ERROR_INVALID_HANDLE;
  APIRET rc = LoadRegister();
  if (rc) return LONG(rc);
  auto c = g_count.find(Acc_Info->Account_Ref);
  Acc_Info->Record_Number = ULONG(c == g_count.end() ? 0 : c->second);
  return 0;
}

LONG DBSelectAccount_InfoCount(ACC_INFO* Acc_Info) {
  return Guarded([&] { return DBSelectAccount_InfoCountBody(Acc_Info); });
}

// Reads the stored entry at slot with its running balance up to date.
static APIRET ReadEntry(ULONG slot, ACC_INFO* rec) {
  APIRET rc = DataRead(slot, rec, sizeof *rec);
  if (rc || !g_stale.count(rec->Account_Ref)) return rc;
  rc = Freshen(rec->Account_Ref);
  if (!rc) rc = DataRead(slot, rec, sizeof *rec);
  return rc;
}

static LONG DBSelectAccount_InfoBody(ACC_INFO* Acc_Info) {
  if (!Connected()) return ERROR_INVALID_HANDLE;
  ULONG slot;
  APIRET rc = FindEntrySlot(Acc_Info->Record_Number, &slot);
  if (rc) return LONG(rc);
  ACC_INFO rec;
  rc = ReadEntry(slot, &rec);
  if (rc) return LONG(rc);
  *Acc_Info = rec;
  return 0;
}

LONG DBSelectAccount_Info(ACC_INFO* Acc_Info) {
  return Guarded([&] { return DBSelectAccount_InfoBody(Acc_Info); });
}

static LONG DBOpenAccount_InfoCursorBody(ACC_INFO* Acc_Info) {
  g_rows.clear();
  g_pos = 0;
  if (!Connected()) return ERROR_INVALID_HANDLE;
  APIRET rc = LoadRegister();
  if (rc) return LONG(rc);
  const USHORT account = Acc_Info->Account_Ref;
  rc = Freshen(account);
  if (rc) return LONG(rc);
  auto c = g_count.find(account);
  std::vector<ACC_INFO> rows(c == g_count.end() ? 0 : c->second);
  auto it = g_reg.lower_bound(RunStartKey(account));
  for (size_t i = 0; i < rows.size(); ++i, ++it) {
    if (it == g_reg.end() || it->first.account != account) {  // never: the count is kept
      rows.resize(i);
      break;
    }
    rc = DataRead(it->second.slot, &rows[i], sizeof(ACC_INFO));
    if (rc) return LONG(rc);
  }
  g_rows = std::move(rows);
  return 0;
}

LONG DBOpenAccount_InfoCursor(ACC_INFO* Acc_Info) {
  return Guarded([&] { return DBOpenAccount_InfoCursorBody(Acc_Info); });
}

static LONG DBFetchAccount_InfoCursorBody(ACC_INFO* Acc_Info) {
  if (g_pos >= g_rows.size()) return 100;
  *Acc_Info = g_rows[g_pos++];
  // A mirror shows the image of the entry it mirrors.
  bool has = false;
  HasImage(Acc_Info->CrossRec ? Acc_Info->CrossNum : Acc_Info->Record_Number, &has);
  Acc_Info->ChkImg = has ? 1 : 0;
  return 0;
}

LONG DBFetchAccount_InfoCursor(ACC_INFO* Acc_Info) {
  return Guarded([&] { return DBFetchAccount_InfoCursorBody(Acc_Info); });
}

static LONG DBCloseAccount_InfoCursorBody(void) {
  g_rows.clear();
  g_rows.shrink_to_fit();
  g_pos = 0;
  return 0;
}

LONG DBCloseAccount_InfoCursor(void) {
  return Guarded([&] { return DBCloseAccount_InfoCursorBody(); });
}

static LONG DBDeleteAccountInfoBody(ACC_INFO* Acc_Info) {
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
  rc = ReadEntry(slot, &rec);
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

LONG DBDeleteAccountInfo(ACC_INFO* Acc_Info) {
  return Guarded([&] { return DBDeleteAccountInfoBody(Acc_Info); });
}

// Not kept by the flat-file store: each answers a fixed result and touches nothing.
LONG DBOpenCrossAccCursor(ACC_INFO*) { return 100; }
LONG DBFetchCrossAccCursor(ACC_INFO*) { return 100; }
LONG DBCloseCrossAccCursor(void) { return 100; }

}  // extern "C"
