// Accounts, their two indexes and cursors, the account counter, and the fixed table of account
// types.
#include <cstring>
#include <string>
#include <vector>

#include "doserror.h"
#include "findb_internal.h"
#include "sortedindex.h"
#include "store.h"

namespace findb {
namespace {

// The 82-byte key Holder + Name with the bytes behind each NUL zeroed.
struct HolderName {
  // Two 41-byte fields side by side: the holder at offset 0, the name at offset 41. Comparing 82
  // bytes matches the full pair, comparing 41 the holder alone.
  char b[82];
};

HolderName KeyOf(const char* holder, const char* name) {
  HolderName k;
  std::memcpy(k.b, holder, 41);
  std::memcpy(k.b + 41, name, 41);
  // The copies above take all 41 bytes, including whatever lies behind the terminator. Unless that
  // is cleared, two equal names with different leftovers would compare as different keys.
  ZeroTail(k.b, 41);
  ZeroTail(k.b + 41, 41);
  return k;
}

// The probe search of Accounts.idx (n >= 1 entries) for key k over the first len bytes of
// the Holder + Name keys.
Probe ProbeHolderName(const IndexView<ACCOUNT_IDX>& v, const HolderName& k, size_t len,
                      size_t start) {
  return ProbeSearch(v.size(), start, [&](size_t i) {
    ACCOUNT_IDX e = v.at(i);
    HolderName ke = KeyOf(e.Holder, e.Name);
    // The probed key comes first, so the sign tells where k lies relative to entry i. With len 41
    // every account of one holder compares equal.
    return ByteSign(k.b, ke.b, len);
  });
}

// The one account cursor the three account cursor kinds share.
std::vector<ACCOUNT> g_rows;
// Index of the next row to fetch; once it equals g_rows.size() the cursor is exhausted. As the
// cursor is shared, opening or closing one kind ends a walk begun with another.
size_t g_pos = 0;

// Account number -> slot, derived from Accounts.idx; rebuilt after the index changes.
std::vector<ULONG> g_slot_of;  // index: account number; 0xFFFFFFFF none
// False means g_slot_of must not be read. FindAccountSlot alone sets it to true, after a complete
// rebuild.
bool g_slots_valid = false;

APIRET ReadAccount(ULONG slot, ACCOUNT* a) { return DataRead(slot, a, sizeof *a); }

// Reads the account at slot onto the end of rows.
APIRET ReadAccountOnto(ULONG slot, std::vector<ACCOUNT>* rows) {
  ACCOUNT a;
  APIRET rc = ReadAccount(slot, &a);
  if (rc) return rc;
  rows->push_back(a);
  return NO_ERROR;
}

// Reads the account at slot into *Account through a copy: a failed read leaves it untouched.
APIRET ReadAccountInto(ULONG slot, ACCOUNT* Account) {
  ACCOUNT found;
  APIRET rc = ReadAccount(slot, &found);
  if (rc) return rc;
  *Account = found;
  return NO_ERROR;
}

// Walks Accounts.idx for the first entry with that record number.
APIRET WalkForNumber(ULONG recno, ACCOUNT_IDX* found) {
  IndexView<ACCOUNT_IDX> v;
  APIRET rc = LoadIndex(kAccountsIdx, &v);
  if (rc) return rc;
  // A linear walk, because the index is sorted by holder and name, not by number. With a repeated
  // number the first entry wins, the same choice FindAccountSlot makes.
  for (size_t i = 0; i < v.size(); ++i) {
    ACCOUNT_IDX e = v.at(i);
    if (e.ulRecNo == recno) {
      *found = e;
      return NO_ERROR;
    }
  }
  return 100;
}

const char* const kTypes[12] = {"CHECKING", "SAVINGS", "CREDIT CARD", "CASH",
                                "MONEY MARKET", "LIABILITY", "ASSET", "INVESTMENT",
                                "SHARES", "RETAIL STORE", "GAS STATION", "CAR"};
// 0 while closed, 1 to 12 for the next type to fetch, 13 once all have been fetched.
USHORT g_type_pos = 0;

}  // namespace

ACCOUNT_IDX AccountEntryOf(const ACCOUNT& a, ULONG slot, ULONG recno) {
  ACCOUNT_IDX e;
  // Clears the whole entry first, so that padding and any bytes CopyField does not write have a
  // defined value.
  std::memset(&e, 0, sizeof e);
  e.ulAccts = slot;
  e.ulRecNo = recno;
  CopyField(e.Holder, 41, a.Account_Holder);
  CopyField(e.Name, 41, a.Account_Name);
  return e;
}

// Orders by holder, then by name within a holder. The record number takes no part, so two accounts
// with the same holder and name compare equal.
int CompareAccounts(const ACCOUNT_IDX& a, const ACCOUNT_IDX& b) {
  HolderName ka = KeyOf(a.Holder, a.Name), kb = KeyOf(b.Holder, b.Name);
  return ByteSign(ka.b, kb.b, 82);
}

ACCOUNTNUMBER_IDX NumberEntryOf(const ACCOUNT& a, ULONG slot, ULONG recno) {
  ACCOUNTNUMBER_IDX e;
  std::memset(&e, 0, sizeof e);
  e.ulAccts = slot;
  e.ulRecNo = recno;
  CopyField(e.Account_Number, 41, a.Account_Number);
  return e;
}

// Orders by account number text alone; slot and record number are ignored, which lets a search key
// carry zeros in both.
int CompareNumbers(const ACCOUNTNUMBER_IDX& a, const ACCOUNTNUMBER_IDX& b) {
  char x[41], y[41];
  std::memcpy(x, a.Account_Number, 41);
  std::memcpy(y, b.Account_Number, 41);
  ZeroTail(x, 41);
  ZeroTail(y, 41);
  return ByteSign(x, y, 41);
}

APIRET AddAccountIndex(const ACCOUNT_IDX* entry) {
  // Cleared before the insert, so the slot map is rebuilt even when the insert fails.
  g_slots_valid = false;
  return SortedInsert(kAccountsIdx, *entry, CompareAccounts);
}

APIRET DeleteAccountIndex(const ACCOUNT_IDX* entry) {
  g_slots_valid = false;
  // The comparison cannot tell entries with equal holder and name apart, so the record number is
  // handed over as well to identify the one to remove.
  return SortedRemove(kAccountsIdx, *entry, CompareAccounts,
                      [](const ACCOUNT_IDX& e) { return e.ulRecNo; });
}

// The slot map is left valid here, since it is derived from Accounts.idx and not from this index.
APIRET AddAccountNumberIndex(const ACCOUNTNUMBER_IDX* entry) {
  return SortedInsert(kAccountNumIdx, *entry, CompareNumbers);
}

APIRET DeleteAccountNumberIndex(const ACCOUNTNUMBER_IDX* entry) {
  return SortedRemove(kAccountNumIdx, *entry, CompareNumbers,
                      [](const ACCOUNTNUMBER_IDX& e) { return e.ulRecNo; });
}

// Translates an account number into its slot without walking the index on each call. The first
// call after a change pays for a full rebuild; later ones are a single array access. If the index
// cannot be loaded the map stays invalid and the next call tries again.
APIRET FindAccountSlot(USHORT account, ULONG* slot) {
  if (!g_slots_valid) {
    IndexView<ACCOUNT_IDX> v;
    APIRET rc = LoadIndex(kAccountsIdx, &v);
    if (rc) return rc;
    // One element for each USHORT value, so the lookup below needs no range check.
    g_slot_of.assign(65536, 0xFFFFFFFFu);
    // The first entry of a number wins, as a walk in index order would find it.
    for (size_t i = v.size(); i-- > 0;) {
      // Going backwards lets earlier entries overwrite later ones: if entries 2 and 5 both carry
      // number 7, entry 5 is stored first and entry 2 then replaces it.
      ACCOUNT_IDX e = v.at(i);
      if (e.ulRecNo < 65536) g_slot_of[e.ulRecNo] = e.ulAccts;
    }
    g_slots_valid = true;
  }
  if (g_slot_of[account] == 0xFFFFFFFFu) return 100;
  *slot = g_slot_of[account];
  return NO_ERROR;
}

// For changes to the index that bypass AddAccountIndex and DeleteAccountIndex. Rows already held
// by the account cursor are not affected.
void InvalidateAccountState() { g_slots_valid = false; }

}  // namespace findb

using namespace findb;

namespace {

// Empties the account cursor and loads Accounts.idx for the next one.
APIRET StartCursor(IndexView<ACCOUNT_IDX>* v) {
  // Done before anything can fail, so that after a failed open a fetch answers 100 rather than
  // rows of the previous cursor.
  g_rows.clear();
  g_pos = 0;
  if (!Connected()) return ERROR_INVALID_HANDLE;
  return LoadIndex(kAccountsIdx, v);
}

// Selects through Accounts.idx with the bytes compare over the first `len` bytes of the key.
LONG SelectByHolderName(ACCOUNT* Account, size_t len, size_t start_kind) {
  if (!Connected()) return ERROR_INVALID_HANDLE;
  IndexView<ACCOUNT_IDX> v;
  APIRET rc = LoadIndex(kAccountsIdx, &v);
  if (rc) return LONG(rc);
  size_t n = v.size();
  if (n == 0) return 100;
  HolderName k = KeyOf(Account->Account_Holder, Account->Account_Name);
  // The first probe matters when several entries match, as it can decide which of them is
  // returned. For n = 4 the start is entry 1 with start_kind 1 and entry 2 otherwise; for n = 5
  // both give 2.
  size_t start = start_kind == 1 ? (n - 1) / 2 : n / 2;
  Probe p = ProbeHolderName(v, k, len, start);
  // A nonzero r means the search ended beside the key, not on it.
  if (p.r != 0) return 100;
  // Overwrites the whole of *Account, including the fields that served as the key.
  return LONG(ReadAccountInto(v.at(p.probe).ulAccts, Account));
}

}  // namespace

extern "C" {

static LONG DBNumAccountsBody(ULONG* ulCount) {
  if (!Connected()) return ERROR_INVALID_HANDLE;
  Call call;
  ULONG v = 0;
  const std::vector<uint8_t>* c;
  APIRET rc = Load(kAccNum, &c);
  if (rc) return call.Fail(rc);
  // The counter file holds only a 4-byte slot; the count itself lies in the data file at that
  // slot.
  if (c->size() < 4) {
    // A new counter starts at 0; the first account then gets 1.
    ULONG slot = ULONG(DataSize());
    uint64_t at;
    // The value is appended before the file that points to it is written, so the pointer is not
    // stored when the append fails. The slot was taken from the data size beforehand because that
    // is where the append lands.
    rc = DataAppend(&v, 4, &at);
    if (!rc) rc = WriteAt(kAccNum, 0, &slot, 4);
  } else {
    ULONG slot;
    std::memcpy(&slot, c->data(), 4);
    rc = DataRead(slot, &v, 4);
  }
  if (rc) return call.Fail(rc);
  *ulCount = v;
  return 0;
}

LONG DBNumAccounts(ULONG* ulCount) {
  return Guarded([&] { return DBNumAccountsBody(ulCount); });
}

static LONG DBOpenAllAccountCursorBody(void) {
  IndexView<ACCOUNT_IDX> v;
  APIRET rc = StartCursor(&v);
  if (rc) return LONG(rc);
  // All accounts are read at open, in holder and name order. Fetches therefore show the state at
  // that moment, not later updates.
  std::vector<ACCOUNT> rows(v.size());
  for (size_t i = 0; i < v.size(); ++i) {
    rc = ReadAccount(v.at(i).ulAccts, &rows[i]);
    if (rc) return LONG(rc);
  }
  // Reached only when every read succeeded; a failure midway leaves the cursor empty instead of
  // partly filled.
  g_rows = std::move(rows);
  return 0;
}

LONG DBOpenAllAccountCursor(void) {
  return Guarded([&] { return DBOpenAllAccountCursorBody(); });
}

static LONG DBFetchAllAccountsCursorBody(ACCOUNT* Account) {
  // Also the answer when no cursor is open, since the row list is then empty. *Account is left as
  // it was.
  if (g_pos >= g_rows.size()) return 100;
  *Account = g_rows[g_pos++];
  return 0;
}

LONG DBFetchAllAccountsCursor(ACCOUNT* Account) {
  return Guarded([&] { return DBFetchAllAccountsCursorBody(Account); });
}

static LONG DBCloseAllAccountCursorBody(void) {
  g_rows.clear();
  // clear() alone would keep the memory of the rows allocated.
  g_rows.shrink_to_fit();
  g_pos = 0;
  return 0;
}

LONG DBCloseAllAccountCursor(void) {
  return Guarded([&] { return DBCloseAllAccountCursorBody(); });
}

static LONG DBOpenAccountHolderCursorBody(void) {
  IndexView<ACCOUNT_IDX> v;
  APIRET rc = StartCursor(&v);
  if (rc) return LONG(rc);
  std::vector<ACCOUNT> rows;
  char last[41] = "";
  for (size_t i = 0; i < v.size(); ++i) {
    ACCOUNT_IDX e = v.at(i);
    // Accounts of one holder are adjacent in the index, so comparing with the previous holder is
    // enough to give one row per holder: the account whose name sorts first.
    if (FieldCompare(e.Holder, 41, last, 41) == 0) continue;
    std::memcpy(last, e.Holder, 41);
    last[40] = '\0';
    rc = ReadAccountOnto(e.ulAccts, &rows);
    if (rc) return LONG(rc);
  }
  g_rows = std::move(rows);
  return 0;
}

LONG DBOpenAccountHolderCursor(void) {
  return Guarded([&] { return DBOpenAccountHolderCursorBody(); });
}

LONG DBFetchAccountHolderCursor(ACCOUNT* Account) { return DBFetchAllAccountsCursor(Account); }
LONG DBCloseAccountHolderCursor(void) { return DBCloseAllAccountCursor(); }

static LONG DBOpenAccountNameByHolderCursorBody(ACCOUNT* Account) {
  IndexView<ACCOUNT_IDX> v;
  APIRET rc = StartCursor(&v);
  if (rc) return LONG(rc);
  size_t n = v.size();
  // An empty index is a successful open with no rows, and the probe search below needs at least
  // one entry.
  if (n == 0) return 0;
  char empty[41] = {};
  HolderName k = KeyOf(Account->Account_Holder, empty);
  // Compares all 82 bytes, although only the holder is wanted. Over 41 bytes the search could stop
  // in the middle of the holder's accounts and the forward walk would miss those before it; the
  // zeroed name sorts ahead of every real one.
  Probe p = ProbeHolderName(v, k, 82, n / 2);
  std::vector<ACCOUNT> rows;
  for (size_t i = p.probe; i < n; ++i) {
    ACCOUNT_IDX e = v.at(i);
    HolderName ke = KeyOf(e.Holder, e.Name);
    // The first entry of another holder ends the run, because the index keeps a holder's entries
    // together.
    if (std::memcmp(ke.b, k.b, 41) != 0) break;
    rc = ReadAccountOnto(e.ulAccts, &rows);
    if (rc) return LONG(rc);
  }
  g_rows = std::move(rows);
  return 0;
}

LONG DBOpenAccountNameByHolderCursor(ACCOUNT* Account) {
  return Guarded([&] { return DBOpenAccountNameByHolderCursorBody(Account); });
}

LONG DBFetchAccountNameByHolderCursor(ACCOUNT* Account) { return DBFetchAllAccountsCursor(Account); }
LONG DBCloseAccountNameByHolderCursor(void) { return DBCloseAllAccountCursor(); }

// Takes a number and a slot, writes the record, then enters it in both indexes. The record goes
// first so that no index entry is made for a slot not yet written.
static LONG DBInsertAccountBody(ACCOUNT* Account) {
  if (!Connected()) return ERROR_INVALID_HANDLE;
  Call call;
  ULONG number;
  APIRET rc = DBNumAccountsNew(&number);
  if (rc) return LONG(call.Fail(rc));
  ULONG slot;
  rc = DBGetDelRec(kAccountDel, &slot);
  if (rc) return LONG(call.Fail(rc));
  // Works on a copy, so the caller's record receives its number only after every step has
  // succeeded.
  ACCOUNT rec = *Account;
  rec.Record_Number = USHORT(number);
  rc = DataWrite(slot, &rec, sizeof rec);
  if (rc) return LONG(call.Fail(rc));
  ACCOUNT_IDX ie = AccountEntryOf(rec, slot, number);
  rc = AddAccountIndex(&ie);
  if (rc) return LONG(call.Fail(rc));
  ACCOUNTNUMBER_IDX ne = NumberEntryOf(rec, slot, number);
  rc = AddAccountNumberIndex(&ne);
  if (rc) return LONG(call.Fail(rc));
  Account->Record_Number = USHORT(number);
  return 0;
}

LONG DBInsertAccount(ACCOUNT* Account) {
  return Guarded([&] { return DBInsertAccountBody(Account); });
}

LONG DBSelectAccount(ACCOUNT* Account) {
  return Guarded([&] { return SelectByHolderName(Account, 82, 1); });
}

// Returns one account of the holder, whichever the search meets first, not necessarily the first
// by name.
LONG DBSelectAccountHolder(ACCOUNT* Account) {
  return Guarded([&] { return SelectByHolderName(Account, 41, 0); });
}

static LONG DBSelectAccountNumberBody(ACCOUNT* Account) {
  if (!Connected()) return ERROR_INVALID_HANDLE;
  IndexView<ACCOUNTNUMBER_IDX> v;
  APIRET rc = LoadIndex(kAccountNumIdx, &v);
  if (rc) return LONG(rc);
  size_t n = v.size();
  if (n == 0) return 100;
  // Slot and record number are zero because CompareNumbers does not look at them.
  ACCOUNTNUMBER_IDX k = NumberEntryOf(*Account, 0, 0);
  Probe p = ProbeSearch(n, n / 2, [&](size_t i) { return CompareNumbers(k, v.at(i)); });
  if (p.r != 0) return 100;
  return LONG(ReadAccountInto(v.at(p.probe).ulAccts, Account));
}

LONG DBSelectAccountNumber(ACCOUNT* Account) {
  return Guarded([&] { return DBSelectAccountNumberBody(Account); });
}

static LONG DBSelectAccountFromNumberBody(ACCOUNT* Account) {
  if (!Connected()) return ERROR_INVALID_HANDLE;
  ACCOUNT_IDX e;
  APIRET rc = WalkForNumber(Account->Record_Number, &e);
  if (rc) return LONG(rc);
  return LONG(ReadAccountInto(e.ulAccts, Account));
}

LONG DBSelectAccountFromNumber(ACCOUNT* Account) {
  return Guarded([&] { return DBSelectAccountFromNumberBody(Account); });
}

static LONG DBSelectAccountRecNumBody(ACCOUNT* Account) {
  // The select fills the whole record, so it runs on a copy and only the number is passed back;
  // the caller's other fields stay as they were.
  ACCOUNT copy = *Account;
  LONG rc = DBSelectAccount(&copy);
  if (rc == 0) Account->Record_Number = copy.Record_Number;
  return rc;
}

LONG DBSelectAccountRecNum(ACCOUNT* Account) {
  return Guarded([&] { return DBSelectAccountRecNumBody(Account); });
}

// Finds the account by Record_Number and replaces its record in place, so the slot never changes.
// An index is touched only if its key fields differ: a new balance alone rewrites just the record,
// a new name also moves the entry in Accounts.idx.
static LONG DBUpdateAccountBody(ACCOUNT* Account) {
  if (!Connected()) return ERROR_INVALID_HANDLE;
  Call call;
  ACCOUNT_IDX e;
  APIRET rc = WalkForNumber(Account->Record_Number, &e);
  if (rc) return LONG(rc);
  ACCOUNT stored;
  rc = ReadAccount(e.ulAccts, &stored);
  if (rc) return LONG(rc);
  const ULONG slot = e.ulAccts, number = Account->Record_Number;
  if (FieldCompare(stored.Account_Holder, 41, Account->Account_Holder, 41) != 0 ||
      FieldCompare(stored.Account_Name, 41, Account->Account_Name, 41) != 0) {
    // The old entry is built from the stored record, since the caller's fields already hold the
    // new key and would not find it.
    ACCOUNT_IDX old = AccountEntryOf(stored, slot, number), now = AccountEntryOf(*Account, slot, number);
    rc = DeleteAccountIndex(&old);
    if (rc == 0) rc = AddAccountIndex(&now);
    // To the caller 100 means that no account has this number. Here the account was found but its
    // index entry was not, so that case gets a different code.
    if (rc) return LONG(call.Fail(rc == 100 ? ERROR_INVALID_ACCESS : rc));
  }
  if (FieldCompare(stored.Account_Number, 41, Account->Account_Number, 41) != 0) {
    ACCOUNTNUMBER_IDX old = NumberEntryOf(stored, slot, number),
                      now = NumberEntryOf(*Account, slot, number);
    rc = DeleteAccountNumberIndex(&old);
    if (rc == 0) rc = AddAccountNumberIndex(&now);
    if (rc) return LONG(call.Fail(rc == 100 ? ERROR_INVALID_ACCESS : rc));
  }
  rc = DataWrite(slot, Account, sizeof *Account);
  if (rc) return LONG(call.Fail(rc));
  return 0;
}

LONG DBUpdateAccount(ACCOUNT* Account) {
  return Guarded([&] { return DBUpdateAccountBody(Account); });
}

static LONG DBSelectAccount_TypeBody(ACCOUNT_TYPES* Account_Types) {
  ULONG n = Account_Types->Record_Number;
  // Guards the array access below: number 3 reads kTypes[2], "CREDIT CARD". The types are
  // constants, so no connection is required.
  if (n < 1 || n > 12) return 100;
  CopyField(Account_Types->Description, sizeof Account_Types->Description, kTypes[n - 1]);
  return 0;
}

LONG DBSelectAccount_Type(ACCOUNT_TYPES* Account_Types) {
  return Guarded([&] { return DBSelectAccount_TypeBody(Account_Types); });
}

static LONG DBNumAccount_TypeBody(ULONG* ulCount) {
  *ulCount = 12;
  return 0;
}

LONG DBNumAccount_Type(ULONG* ulCount) {
  return Guarded([&] { return DBNumAccount_TypeBody(ulCount); });
}

static LONG DBOpenAccount_TypesCursorBody(void) {
  g_type_pos = 1;
  return 0;
}

LONG DBOpenAccount_TypesCursor(void) {
  return Guarded([&] { return DBOpenAccount_TypesCursorBody(); });
}

static LONG DBFetchAccount_TypesCursorBody(ACCOUNT_TYPES* Account_Types) {
  if (g_type_pos < 1 || g_type_pos > 12) return 100;
  // Advances the position and passes the number on, leaving the description to the select by
  // number.
  Account_Types->Record_Number = g_type_pos++;
  return DBSelectAccount_Type(Account_Types);
}

LONG DBFetchAccount_TypesCursor(ACCOUNT_TYPES* Account_Types) {
  return Guarded([&] { return DBFetchAccount_TypesCursorBody(Account_Types); });
}

static LONG DBCloseAccount_TypesCursorBody(void) {
  g_type_pos = 0;
  return 0;
}

LONG DBCloseAccount_TypesCursor(void) {
  return Guarded([&] { return DBCloseAccount_TypesCursorBody(); });
}

static LONG DBSelectAccount_TypeByDescripBody(ACCOUNT_TYPES* Account_Types) {
  // Cleared first, so an unknown description leaves 0, which is no valid type number.
  Account_Types->Record_Number = 0;
  for (ULONG i = 0; i < 12; ++i) {
    if (FieldCompare(Account_Types->Description, sizeof Account_Types->Description, kTypes[i],
                     41) == 0) {
      // Positions count from 0 and type numbers from 1: "CASH" is found at i = 3 and gives 4.
      Account_Types->Record_Number = i + 1;
      return 0;
    }
  }
  return 100;
}

LONG DBSelectAccount_TypeByDescrip(ACCOUNT_TYPES* Account_Types) {
  return Guarded([&] { return DBSelectAccount_TypeByDescripBody(Account_Types); });
}

// The codes of this store's refusals name their causes (the numbers ran out, the disk is full).
const char* DBInsertRefusal(void) { return ""; }

}  // extern "C"
