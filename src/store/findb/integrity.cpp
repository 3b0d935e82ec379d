// The check at connect: the files of FLATDB must agree with their layouts and with each other
// before the store works on them. A file cut short (a full disk, a copy that stopped) would
// otherwise show part of the accounts, hide registers and fail later calls with a code that
// tells the user nothing.
//
// What can be derived again from CvLDB.dat and the other member of an index pair is built
// again here, as the counters are (MendCounters): every entry of Accounts.idx and
// AccountNum.idx, AccInfo.idx and AInfRefD.idx, CatName.idx and CatTName.idx is compared
// whole with the record it names, and a member that is missing, empty, short or damaged is
// written again from the records its partner bears out. What cannot be derived (both
// members damaged, an index without a partner, a counter ahead of every record the indexes
// list with no freed record to explain it) is refused at once, naming the file and what is
// wrong with it, and nothing is written.
//
// What is read stays cached for the calls that follow, so connecting reads nothing twice.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "doserror.h"
#include "filestate.h"
#include "findb_internal.h"

namespace findb::files {

namespace {

// The size of a file that is not cached; 0 when it is missing.
APIRET SizeOnDisk(FileId id, uint64_t* size) {
  struct stat st;
  if (stat(kFiles[id].path, &st) != 0) {
    *size = 0;
    return errno == ENOENT ? NO_ERROR : Err();
  }
  *size = uint64_t(st.st_size);
  return NO_ERROR;
}

const std::vector<uint8_t>& Bytes(FileId id) { return g.cache[id]; }

template <typename T>
T At(FileId id, size_t i) {
  T t;
  std::memcpy(&t, Bytes(id).data() + i * sizeof(T), sizeof(T));
  return t;
}

template <typename T>
size_t Count(FileId id) {
  return Bytes(id).size() / sizeof(T);
}

std::string Num(uint64_t v) { return std::to_string(v); }

// What is wrong, or "" while nothing is.
class Findings {
 public:
  bool Bad() const { return !what_.empty(); }
  const std::string& What() const { return what_; }
  void Note(std::string what) {
    if (what_.empty()) what_ = std::move(what);
  }

 private:
  std::string what_;
};

// What is wrong with a file of fixed-size entries that does not hold whole entries.
std::string NotWhole(FileId id, size_t entry) {
  return std::string(kFiles[id].name) + " holds " + Num(Bytes(id).size()) +
         " bytes, not whole " + Num(entry) + "-byte entries";
}

// A file of fixed-size entries holds whole entries.
void WholeEntries(Findings* f, FileId id, size_t entry) {
  if (Bytes(id).size() % entry != 0) f->Note(NotWhole(id, entry));
}

// What is wrong with the file when what it names at slot (len bytes) lies outside CvLDB.dat.
std::string Outside(FileId id, const char* what, uint64_t slot, size_t len) {
  return std::string(kFiles[id].name) + " names " + what + " at byte " + Num(slot) +
         " of CvLDB.dat (" + Num(len) + " bytes), which holds " + Num(g.data_size) + " bytes";
}

// A record of len bytes at slot lies inside CvLDB.dat.
void InData(Findings* f, FileId id, const char* what, uint64_t slot, size_t len) {
  if (f->Bad() || slot + len <= g.data_size) return;
  f->Note(Outside(id, what, slot, len));
}

// Every entry of an index names a record of len bytes inside CvLDB.dat (slot(e) its place);
// one pass without a branch per entry but the comparison.
template <typename T, typename Slot>
void AllInData(Findings* f, FileId id, const char* what, size_t len, Slot slot) {
  const uint8_t* p = Bytes(id).data();
  const size_t n = Count<T>(id);
  const uint64_t limit = g.data_size;
  for (size_t i = 0; i < n; ++i) {
    T e;
    std::memcpy(&e, p + i * sizeof(T), sizeof(T));
    if (uint64_t(slot(e)) + len > limit) return InData(f, id, what, slot(e), len);
  }
}

// A counter whose file holds the slot of its value: the value, 0 for a missing counter.
ULONG PointerCounter(Findings* f, FileId id) {
  const size_t size = Bytes(id).size();
  if (size == 0) return 0;
  if (size != 4) {
    f->Note(std::string(kFiles[id].name) + " holds " + Num(size) + " bytes, not 4");
    return 0;
  }
  ULONG slot;
  std::memcpy(&slot, Bytes(id).data(), 4);
  InData(f, id, "its counter", slot, 4);
  if (f->Bad()) return 0;
  ULONG value;
  std::memcpy(&value, g.map + slot, 4);
  return value;
}

// A counter kept in its own file: the value, 0 for a missing counter.
ULONG OwnCounter(Findings* f, FileId id) {
  const size_t size = Bytes(id).size();
  if (size == 0) return 0;
  if (size != 4) {
    f->Note(std::string(kFiles[id].name) + " holds " + Num(size) + " bytes, not 4");
    return 0;
  }
  ULONG value;
  std::memcpy(&value, Bytes(id).data(), 4);
  return value;
}

// The highest number of each counter's records that the indexes (and the records they
// name) show: a counter missing, empty or behind it is set to it at connect, so that no
// number is given twice.
struct Highest {
  ULONG value[kFileCount] = {};
  void See(FileId counter, ULONG number) {
    if (number > value[counter]) value[counter] = number;
  }
};
Highest g_highest;

void Stack(Findings* f, FileId id, size_t record) {
  WholeEntries(f, id, 4);
  for (size_t i = 0; i < Count<ULONG>(id) && !f->Bad(); ++i)
    InData(f, id, "a free slot", At<ULONG>(id, i), record);
}

// ---- Index pairs ----------------------------------------------------------------------
//
// Accounts.idx and AccountNum.idx, AccInfo.idx and AInfRefD.idx, CatName.idx and
// CatTName.idx each list the same records of CvLDB.dat. An index is never read as empty or
// short because it is missing, cut or damaged: each entry is compared, whole field by whole
// field, with the record it names (the entry the store would write for that record), and
// with its neighbour for the file's order. A member that holds an entry its record does not
// bear out is damaged. The records the pair knows are the union of the entries that bear
// out; a member that is damaged or lists fewer of them is written again from that union
// (through a new file renamed over it, synced). When both members are damaged, or a member
// lists more entries than the union can account for, the truth cannot be derived and the
// connect is refused naming the files. Nothing is written before every check has passed.

// What the check writes again once every check has passed.
struct Plan {
  std::vector<std::pair<FileId, std::vector<uint8_t>>> files;
  bool register_index = false;  // AInfRefD.idx built again from AccInfo.idx and the records
};
Plan g_plan;

// A record of the pair: its number and its slot in CvLDB.dat.
struct Item {
  ULONG number;
  ULONG slot;
};

// The records of CvLDB.dat the check has met: a counter's value must not lie inside one.
struct Span {
  uint64_t at, len;
};
std::vector<Span> g_spans;
constexpr uint64_t kLongestRecord = std::max(
    {sizeof(ACCOUNT), sizeof(ACC_INFO), sizeof(CATEGORY), sizeof(BUDGET), sizeof(SPLIT_INFO)});
// Pointer counters whose value lies inside a record: set again at a slot of their own.
bool g_reslot[kFileCount];

void SeeRecords(const std::vector<Item>& items, size_t len) {
  for (const Item& t : items) g_spans.push_back({t.slot, len});
}
void SeeStack(FileId stack, size_t len) {
  for (size_t i = 0; i < Count<ULONG>(stack); ++i) g_spans.push_back({At<ULONG>(stack, i), len});
}


struct Member {
  FileId id;
  size_t listed = 0;  // the entries the file holds, a cut last one counted
  bool damaged = false;
  std::string problem;  // the first thing wrong with it
  std::vector<Item> valid;  // the entries their records bear out, by number
  void Bad(std::string what) {
    if (!damaged) problem = std::move(what);
    damaged = true;
  }
  const char* Name() const { return kFiles[id].name; }
};

Member OpenMember(FileId id, size_t entry) {
  Member m;
  m.id = id;
  const size_t size = Bytes(id).size();
  m.listed = (size + entry - 1) / entry;
  if (size % entry != 0) m.Bad(NotWhole(id, entry));
  return m;
}

// The record of type R at slot, when it lies inside CvLDB.dat.
template <typename R>
bool RecordAt(uint64_t slot, R* r) {
  if (slot + sizeof(R) > g.data_size) return false;
  std::memcpy(r, g.map + slot, sizeof(R));
  return true;
}

bool BySlot(const Item& a, const Item& b) {
  return a.slot != b.slot ? a.slot < b.slot : a.number < b.number;
}
bool ByNumber(const Item& a, const Item& b) {
  return a.number != b.number ? a.number < b.number : a.slot < b.slot;
}

// Sorts the member's valid entries by number; a number or a slot listed twice is damage.
void Unique(Member* m, const char* what) {
  std::vector<Item>& v = m->valid;
  std::sort(v.begin(), v.end(), BySlot);
  for (size_t i = 1; i < v.size(); ++i)
    if (v[i].slot == v[i - 1].slot)
      m->Bad(std::string(m->Name()) + " lists the " + what + " at byte " + Num(v[i].slot) +
             " of CvLDB.dat twice");
  v.erase(std::unique(v.begin(), v.end(),
                      [](const Item& a, const Item& b) { return a.slot == b.slot; }),
          v.end());
  std::sort(v.begin(), v.end(), ByNumber);
  for (size_t i = 1; i < v.size(); ++i)
    if (v[i].number == v[i - 1].number)
      m->Bad(std::string(m->Name()) + " lists " + what + " " + Num(v[i].number) + " twice");
  v.erase(std::unique(v.begin(), v.end(),
                      [](const Item& a, const Item& b) { return a.number == b.number; }),
          v.end());
}

// The record an index entry names: its slot in CvLDB.dat and its number.
ULONG SlotOf(const ACCOUNT_IDX& e) { return e.ulAccts; }
ULONG SlotOf(const ACCOUNTNUMBER_IDX& e) { return e.ulAccts; }
ULONG SlotOf(const CATPNAME_IDX& e) { return e.ulAccts; }
ULONG SlotOf(const BUDGET_IDX& e) { return e.ulBudget; }
ULONG NumberOf(const ACCOUNT_IDX& e) { return e.ulRecNo; }
ULONG NumberOf(const ACCOUNTNUMBER_IDX& e) { return e.ulRecNo; }
ULONG NumberOf(const CATPNAME_IDX& e) { return e.ulRecNum; }
ULONG NumberOf(const BUDGET_IDX& e) { return e.ulRecNo; }

// Checks a member whose entries (E) each name a record (R) by number: entry i must equal
// canon(record, slot) byte for byte, and follow entry i - 1 in the order `order`.
template <typename E, typename R, typename Canon, typename Order>
Member VerifyMember(FileId id, const char* what, Canon canon, Order order) {
  Member m = OpenMember(id, sizeof(E));
  const size_t n = Count<E>(id);
  m.valid.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const E e = At<E>(id, i);
    if (i > 0 && order(At<E>(id, i - 1), e) > 0)
      m.Bad(std::string(kFiles[id].name) + " lists " + what + " " + Num(NumberOf(e)) +
            " out of its order");
    R rec;
    if (!RecordAt(SlotOf(e), &rec)) {
      const std::string a_what = (what[0] == 'a' ? "an " : "a ") + std::string(what);
      m.Bad(Outside(id, a_what.c_str(), SlotOf(e), sizeof(R)));
      continue;
    }
    const E want = canon(rec, SlotOf(e));
    if (NumberOf(e) != NumberOf(want)) {
      m.Bad(std::string(kFiles[id].name) + " names " + what + " " + Num(NumberOf(e)) +
            " at byte " + Num(SlotOf(e)) + " of CvLDB.dat, where " + what + " " +
            Num(NumberOf(want)) + " lies");
      continue;
    }
    if (std::memcmp(&e, &want, sizeof e) != 0) {
      m.Bad(std::string(kFiles[id].name) + " lists " + what + " " + Num(NumberOf(e)) +
            " otherwise than its record in CvLDB.dat");
      continue;
    }
    m.valid.push_back({NumberOf(e), SlotOf(e)});
  }
  Unique(&m, what);
  return m;
}

// The union of two members' valid entries by number; the same number at two places cannot
// be told apart and is refused.
bool UnionByNumber(Findings* f, const Member& a, const Member& b, const char* what,
                   std::vector<Item>* out) {
  out->clear();
  size_t i = 0, j = 0;
  while (i < a.valid.size() || j < b.valid.size()) {
    if (j == b.valid.size() || (i < a.valid.size() && a.valid[i].number < b.valid[j].number)) {
      out->push_back(a.valid[i++]);
    } else if (i == a.valid.size() || b.valid[j].number < a.valid[i].number) {
      out->push_back(b.valid[j++]);
    } else {
      if (a.valid[i].slot != b.valid[j].slot) {
        f->Note(std::string(a.Name()) + " and " + b.Name() + " name " + what + " " +
                Num(a.valid[i].number) + " at bytes " + Num(a.valid[i].slot) + " and " +
                Num(b.valid[j].slot) + " of CvLDB.dat");
        return false;
      }
      out->push_back(a.valid[i++]);
      ++j;
    }
  }
  return true;
}

// Whether the pair can be derived again, and which members are written again: a member is
// written again when it is damaged or knows fewer records than the pair. valid_in_truth:
// how many of each member's entries are in the union.
void Decide(Findings* f, const Member& a, size_t a_in, const Member& b, size_t b_in,
            size_t truth, const char* what_plural, bool* rebuild_a, bool* rebuild_b) {
  *rebuild_a = *rebuild_b = false;
  if (a.damaged && b.damaged) {
    f->Note(a.problem + ", and " + b.problem + ": neither can be built again from the other");
    return;
  }
  for (const Member* m : {&a, &b}) {
    if (truth >= m->listed) continue;
    f->Note(std::string(m->Name()) + " lists " + Num(m->listed) + " " + what_plural +
            ", and only " + Num(truth) + " of them can be found again through it and " +
            (m == &a ? b.Name() : a.Name()) + (m->damaged ? " (" + m->problem + ")" : ""));
    return;
  }
  *rebuild_a = a.damaged || a_in != truth || a.listed != truth;
  *rebuild_b = b.damaged || b_in != truth || b.listed != truth;
}

// The file's content from the union: canon of each record, sorted stably in the order.
template <typename E, typename R, typename Canon, typename Order>
std::vector<uint8_t> Build(const std::vector<Item>& truth, Canon canon, Order order) {
  std::vector<E> entries;
  entries.reserve(truth.size());
  for (const Item& t : truth) {
    R rec;
    RecordAt(t.slot, &rec);
    entries.push_back(canon(rec, t.slot));
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [&](const E& x, const E& y) { return order(x, y) < 0; });
  std::vector<uint8_t> out(entries.size() * sizeof(E));
  for (size_t i = 0; i < entries.size(); ++i)
    std::memcpy(out.data() + i * sizeof(E), &entries[i], sizeof(E));
  return out;
}

// A pair keyed by record number (accounts, categories): checked, derived and planned.
// *highest: the highest number the pair lists once derived.
template <typename E1, typename E2, typename R, typename C1, typename O1, typename C2,
          typename O2>
void NumberPair(Findings* f, FileId id1, C1 canon1, O1 order1, FileId id2, C2 canon2,
                O2 order2, const char* what, const char* what_plural, ULONG* highest) {
  Member a = VerifyMember<E1, R>(id1, what, canon1, order1);
  Member b = VerifyMember<E2, R>(id2, what, canon2, order2);
  std::vector<Item> truth;
  if (!UnionByNumber(f, a, b, what, &truth)) return;
  bool ra, rb;
  Decide(f, a, a.valid.size(), b, b.valid.size(), truth.size(), what_plural, &ra, &rb);
  if (f->Bad()) return;
  SeeRecords(truth, sizeof(R));
  if (ra) g_plan.files.emplace_back(id1, Build<E1, R>(truth, canon1, order1));
  if (rb) g_plan.files.emplace_back(id2, Build<E2, R>(truth, canon2, order2));
  *highest = truth.empty() ? 0 : truth.back().number;
}

// The record numbers at the slots of a free-slot stack: the highest of them, the numbers of
// records freed (a counter ahead of every listed record is explained by them).
template <typename Number>
ULONG FreedHighest(FileId stack, size_t number_at) {
  ULONG high = 0;
  for (size_t i = 0; i < Count<ULONG>(stack); ++i) {
    Number n;
    std::memcpy(&n, g.map + At<ULONG>(stack, i) + number_at, sizeof n);
    high = std::max<ULONG>(high, n);
  }
  return high;
}

// What a counter's value must agree with, gathered while the indexes are checked and
// weighed once every record is known (CountersExplained).
struct Evidence {
  bool set = false;
  ULONG value = 0, listed = 0, freed = 0;
  const char* what = "";
  const char* indexes = "";
};
Evidence g_evidence[kFileCount];
void CounterExplained(Findings*, FileId counter, ULONG value, ULONG listed, ULONG freed,
                      const char* what, const char* indexes) {
  g_evidence[counter] = {true, value, listed, freed, what, indexes};
}

// A counter ahead of the highest number the indexes list must be explained by a freed
// record: otherwise records were lost from both indexes, and the store is refused. A pointer
// counter whose value lies inside a record the indexes name (its slot damaged) cannot be
// read: it is set again at a slot of its own from the records, as a missing one is.
void CountersExplained(Findings* f) {
  std::sort(g_spans.begin(), g_spans.end(),
            [](const Span& x, const Span& y) { return x.at < y.at; });
  ULONG slots[kFileCount] = {};
  bool pointer[kFileCount] = {};
  for (FileId id : {kAccNum, kAccInNum, kBudgetNum}) {
    if (Bytes(id).size() != 4) continue;
    pointer[id] = true;
    std::memcpy(&slots[id], Bytes(id).data(), 4);
  }
  for (FileId id : {kAccNum, kAccInNum, kBudgetNum}) {
    if (!pointer[id]) continue;
    const uint64_t s = slots[id];
    bool inside = false;
    auto it = std::lower_bound(g_spans.begin(), g_spans.end(), Span{s + 4, 0},
                               [](const Span& x, const Span& y) { return x.at < y.at; });
    while (it != g_spans.begin() && !inside) {
      --it;
      if (it->at + kLongestRecord <= s) break;  // no record is longer
      inside = it->at + it->len > s;
    }
    for (FileId other : {kAccNum, kAccInNum, kBudgetNum})
      if (other != id && pointer[other] && slots[other] + 4 > s && s + 4 > slots[other])
        inside = true;
    g_reslot[id] = inside;
  }
  for (FileId id : {kAccNum, kAccInNum, kBudgetNum, kCatRecNo}) {
    const Evidence& e = g_evidence[id];
    if (f->Bad() || !e.set || g_reslot[id]) continue;
    if (e.value <= e.listed || e.value <= e.freed) continue;
    f->Note(std::string(kFiles[id].name) + " has given out " + e.what + " numbers up to " +
            Num(e.value) + ", but " + e.indexes + " list none above " + Num(e.listed) +
            " and no freed record holds it: the " + e.what + "s above are missing from " +
            e.indexes);
  }
}

// Accounts.idx and AccountNum.idx, against the account records and the account counter.
void Accounts(Findings* f) {
  const ULONG counter = PointerCounter(f, kAccNum);
  if (f->Bad()) return;
  ULONG highest = 0;
  NumberPair<ACCOUNT_IDX, ACCOUNTNUMBER_IDX, ACCOUNT>(
      f, kAccountsIdx,
      [](const ACCOUNT& a, ULONG slot) { return AccountEntryOf(a, slot, a.Record_Number); },
      CompareAccounts, kAccountNumIdx,
      [](const ACCOUNT& a, ULONG slot) { return NumberEntryOf(a, slot, a.Record_Number); },
      CompareNumbers, "account", "accounts", &highest);
  if (f->Bad()) return;
  g_highest.See(kAccNum, highest);
  Stack(f, kAccountDel, sizeof(ACCOUNT));
  if (f->Bad()) return;
  SeeStack(kAccountDel, sizeof(ACCOUNT));
  const ULONG freed = FreedHighest<USHORT>(kAccountDel, offsetof(ACCOUNT, Record_Number));
  g_highest.See(kAccNum, freed);
  CounterExplained(f, kAccNum, counter, highest, freed, "account",
                   "Accounts.idx and AccountNum.idx");
}

// CatName.idx and CatTName.idx, against the category records and the category counter
// (categories are never deleted).
void Categories(Findings* f) {
  const ULONG counter = OwnCounter(f, kCatRecNo);
  if (f->Bad()) return;
  ULONG highest = 0;
  NumberPair<CATPNAME_IDX, CATPNAME_IDX, CATEGORY>(
      f, kCatNameIdx,
      [](const CATEGORY& c, ULONG slot) {
        return CategoryEntryOf(slot, c.Record_Number, c.Parent, c.Name);
      },
      CompareCategories, kCatTNameIdx,
      [](const CATEGORY& c, ULONG slot) {
        return CategoryEntryOf(slot, c.Record_Number, c.Cat_Type, c.Name);
      },
      CompareCategories, "category", "categories", &highest);
  if (f->Bad()) return;
  g_highest.See(kCatRecNo, highest);
  CounterExplained(f, kCatRecNo, counter, highest, 0, "category",
                   "CatName.idx and CatTName.idx");
}

// Budgets.idx has no partner: an entry its record does not bear out cannot be derived again.
void Budgets(Findings* f) {
  const ULONG counter = PointerCounter(f, kBudgetNum);
  if (f->Bad()) return;
  WholeEntries(f, kBudgetsIdx, sizeof(BUDGET_IDX));
  if (f->Bad()) return;
  Member m =
      VerifyMember<BUDGET_IDX, BUDGET>(kBudgetsIdx, "budget", BudgetEntryOf, CompareBudgets);
  if (m.damaged) return f->Note(m.problem + " (Budgets.idx has no partner to be built from)");
  const ULONG highest = m.valid.empty() ? 0 : m.valid.back().number;
  g_highest.See(kBudgetNum, highest);
  Stack(f, kBudgetDel, sizeof(BUDGET));
  if (f->Bad()) return;
  SeeStack(kBudgetDel, sizeof(BUDGET));
  SeeRecords(m.valid, sizeof(BUDGET));
  const ULONG freed = FreedHighest<ULONG>(kBudgetDel, offsetof(BUDGET, Record_Number));
  g_highest.See(kBudgetNum, freed);
  CounterExplained(f, kBudgetNum, counter, highest, freed, "budget", "Budgets.idx");
}

// AccInfo.idx (by number) and the register index AInfRefD.idx (by account and day), against
// the entry records, the free slots of AcctInfo.del and the entry counter.
//
// lazy: the store was left with lazily kept state (flatfiles.h): AInfRefD.idx on disk may
// lag behind AccInfo.idx, which is then the one truth, and the register index is built
// again from it after the check (RebuildLazyState). Entries of the lagging index that their
// records still bear out, whose slots are not free and whose numbers AccInfo.idx does not
// list elsewhere, are added to it all the same: an entry is never hidden because
// AccInfo.idx lost it.
void Register(Findings* f, bool lazy) {
  const ULONG counter = PointerCounter(f, kAccInNum);
  if (f->Bad()) return;

  Member a = OpenMember(kAccInfoIdx, sizeof(ACCINFO_IDX));
  {
    const size_t n = Count<ACCINFO_IDX>(kAccInfoIdx);
    a.valid.reserve(n);
    ULONG previous = 0;
    for (size_t i = 0; i < n; ++i) {
      const ACCINFO_IDX e = At<ACCINFO_IDX>(kAccInfoIdx, i);
      if (i > 0 && e.ulRecNum <= previous)
        a.Bad("AccInfo.idx lists entry " + Num(e.ulRecNum) + " after entry " + Num(previous));
      previous = e.ulRecNum;
      ULONG number;
      if (uint64_t(e.ulAccts) + sizeof(ACC_INFO) > g.data_size) {
        a.Bad(Outside(kAccInfoIdx, "an entry", e.ulAccts, sizeof(ACC_INFO)));
        continue;
      }
      std::memcpy(&number, g.map + e.ulAccts + offsetof(ACC_INFO, Record_Number), 4);
      if (number != e.ulRecNum) {
        a.Bad("AccInfo.idx names entry " + Num(e.ulRecNum) + " at byte " + Num(e.ulAccts) +
              " of CvLDB.dat, where entry " + Num(number) + " lies");
        continue;
      }
      a.valid.push_back({e.ulRecNum, e.ulAccts});
    }
    Unique(&a, "entry");
  }

  Member b = OpenMember(kAInfRefDIdx, sizeof(ACCINFOREFDT_IDX));
  {
    const size_t n = Count<ACCINFOREFDT_IDX>(kAInfRefDIdx);
    b.valid.reserve(n);
    uint64_t previous = 0;
    for (size_t i = 0; i < n; ++i) {
      const ACCINFOREFDT_IDX e = At<ACCINFOREFDT_IDX>(kAInfRefDIdx, i);
      const uint64_t now = uint64_t(e.ulAccRef) << 32 | e.ulDate;
      if (now < previous)
        b.Bad("AInfRefD.idx lists account " + Num(e.ulAccRef) + " day " + Num(e.ulDate) +
              " after account " + Num(previous >> 32) + " day " + Num(previous & 0xFFFFFFFFu));
      previous = now;
      ACC_INFO rec;
      if (!RecordAt(e.ulAccts, &rec)) {
        b.Bad(Outside(kAInfRefDIdx, "an entry", e.ulAccts, sizeof(ACC_INFO)));
        continue;
      }
      if (rec.Account_Ref != e.ulAccRef || DayNumber(rec.Acc_Date) != e.ulDate ||
          rec.Trans_Num != e.ulTrans) {
        b.Bad("AInfRefD.idx lists the entry at byte " + Num(e.ulAccts) +
              " of CvLDB.dat as account " + Num(e.ulAccRef) + " day " + Num(e.ulDate) +
              " place " + Num(e.ulTrans) + ", and its record says otherwise");
        continue;
      }
      b.valid.push_back({rec.Record_Number, e.ulAccts});
    }
    Unique(&b, "entry");
  }

  if (!lazy && a.damaged && b.damaged)
    return f->Note(a.problem + ", and " + b.problem +
                   ": neither can be built again from the other");
  Stack(f, kAcctInfoDel, sizeof(ACC_INFO));
  if (f->Bad()) return;
  SeeStack(kAcctInfoDel, sizeof(ACC_INFO));
  std::vector<ULONG> freed(Count<ULONG>(kAcctInfoDel));
  for (size_t i = 0; i < freed.size(); ++i) freed[i] = At<ULONG>(kAcctInfoDel, i);
  std::sort(freed.begin(), freed.end());
  // Deleted entries keep their numbers in their freed records until a slot is reused.
  const ULONG freed_high = FreedHighest<ULONG>(kAcctInfoDel, offsetof(ACC_INFO, Record_Number));
  g_highest.See(kAccInNum, freed_high);

  // The union: AccInfo.idx's entries, and the register index's entries at other slots that
  // are not free and whose numbers are not listed already.
  std::vector<Item> truth = a.valid;  // by number
  std::vector<ULONG> a_slots(a.valid.size());
  for (size_t i = 0; i < a.valid.size(); ++i) a_slots[i] = a.valid[i].slot;
  std::sort(a_slots.begin(), a_slots.end());
  size_t b_in = 0;
  for (const Item& t : b.valid) {
    if (std::binary_search(a_slots.begin(), a_slots.end(), t.slot)) {
      ++b_in;
      continue;
    }
    if (std::binary_search(freed.begin(), freed.end(), t.slot)) continue;
    if (std::binary_search(a.valid.begin(), a.valid.end(), Item{t.number, 0},
                           [](const Item& x, const Item& y) { return x.number < y.number; }))
      continue;
    truth.push_back(t);
    ++b_in;
  }
  std::sort(truth.begin(), truth.end(), ByNumber);
  // Two slots of the register index with one number (only damage gives them): the first.
  truth.erase(std::unique(truth.begin(), truth.end(),
                          [](const Item& x, const Item& y) { return x.number == y.number; }),
              truth.end());

  bool rebuild_a = false, rebuild_b = false;
  if (lazy) {
    if (a.damaged)
      return f->Note(a.problem + " (the register index AInfRefD.idx may lag behind it after "
                                 "an interrupted session and cannot stand in for it)");
    if (truth.size() < a.listed) return;  // never: the union holds AccInfo.idx's entries
    rebuild_a = a.valid.size() != truth.size();
  } else {
    Decide(f, a, a.valid.size(), b, b_in, truth.size(), "entries", &rebuild_a, &rebuild_b);
    if (f->Bad()) return;
  }
  if (rebuild_a) {
    std::vector<uint8_t> bytes(truth.size() * sizeof(ACCINFO_IDX));
    for (size_t i = 0; i < truth.size(); ++i) {
      const ACCINFO_IDX e{truth[i].slot, truth[i].number};
      std::memcpy(bytes.data() + i * sizeof e, &e, sizeof e);
    }
    g_plan.files.emplace_back(kAccInfoIdx, std::move(bytes));
  }
  g_plan.register_index = rebuild_b;
  SeeRecords(truth, sizeof(ACC_INFO));
  const ULONG highest = truth.empty() ? 0 : truth.back().number;
  g_highest.See(kAccInNum, highest);
  CounterExplained(f, kAccInNum, counter, highest, freed_high, "entry",
                   "AccInfo.idx and AInfRefD.idx");
}

// Writes again what the check planned: each file through a new file renamed over it, synced
// (ReplaceFile), then the register index from AccInfo.idx and the records.
APIRET ApplyPlan() {
  for (const auto& [id, bytes] : g_plan.files) {
    APIRET rc = ReplaceFile(id, bytes);
    if (rc) {
      SetConnectError(std::string("The database FLATDB cannot be opened: ") + kFiles[id].name +
                      " cannot be built again: " + DosErrorWords(rc) + ".");
      return rc;
    }
  }
  if (g_plan.register_index) {
    bool written = false;
    APIRET rc = RebuildLazyState(&written);
    if (!rc && !written) rc = ERROR_CANNOT_MAKE;
    if (!rc) rc = SyncTouched();  // running balances set again in place
    if (rc) {
      SetConnectError(std::string("The database FLATDB cannot be opened: AInfRefD.idx cannot "
                                  "be built again: ") + DosErrorWords(rc) + ".");
      return rc;
    }
  }
  g_plan = Plan();
  return NO_ERROR;
}

// SplInfo.idx and ChkImg.idx, each in the order of its entries' numbers. An image may be
// shorter in ChkImg.dat than its stored length (the length asked for is stored): it reads as
// what the file holds; only an image that begins past the end is refused.
void SplitsAndImages(Findings* f, uint64_t images) {
  OwnCounter(f, kSplRecNo);
  if (f->Bad()) return;
  AllInData<SPLITINFO_IDX>(f, kSplInfoIdx, "a split line", sizeof(SPLIT_INFO),
                           [](const SPLITINFO_IDX& e) { return e.ulAccts; });
  ULONG previous = 0, last_slot = 0;
  const size_t splits = Count<SPLITINFO_IDX>(kSplInfoIdx);
  for (size_t i = 0; i < splits && !f->Bad(); ++i) {
    const SPLITINFO_IDX e = At<SPLITINFO_IDX>(kSplInfoIdx, i);
    if (e.ulRecNum < previous)
      f->Note("SplInfo.idx lists entry " + Num(e.ulRecNum) + " after entry " + Num(previous));
    previous = e.ulRecNum;
    last_slot = std::max(last_slot, e.ulAccts);
    g_spans.push_back({e.ulAccts, sizeof(SPLIT_INFO)});
  }
  if (splits > 0 && !f->Bad()) {
    // Split lines are only appended, numbered in turn: the last one holds the highest number.
    ULONG number;
    std::memcpy(&number, g.map + last_slot + offsetof(SPLIT_INFO, Record_Number), 4);
    g_highest.See(kSplRecNo, number);
  }
  g_highest.See(kAccInNum, previous);  // a new entry never takes a deleted one's splits
  previous = 0;
  for (size_t i = 0; i < Count<CHKIMG_IDX>(kChkImgIdx) && !f->Bad(); ++i) {
    const CHKIMG_IDX e = At<CHKIMG_IDX>(kChkImgIdx, i);
    if (e.ChkImgStart > images || (e.ChkImgLen > 0 && e.ChkImgStart == images))
      f->Note("ChkImg.idx names an image at byte " + Num(e.ChkImgStart) + " of ChkImg.dat, " +
              "which holds " + Num(images) + " bytes");
    else if (e.Account_Ref < previous)
      f->Note("ChkImg.idx lists entry " + Num(e.Account_Ref) + " after entry " + Num(previous));
    previous = e.Account_Ref;
  }
  g_highest.See(kAccInNum, previous);  // nor its images
}

// Sets a counter missing, empty or behind the highest number its records show to that
// number. The writes are outside any unit of work: a cut before they reach the disk leaves
// the counter as it was, and the next connect sets it again.
APIRET MendCounter(FileId id, bool pointer) {
  const ULONG highest = g_highest.value[id];
  const std::vector<uint8_t>& c = Bytes(id);
  ULONG value = 0, slot = 0;
  if (c.size() == 4) {
    std::memcpy(pointer ? &slot : &value, c.data(), 4);
    if (pointer) std::memcpy(&value, g.map + slot, 4);
  }
  if (pointer && g_reslot[id]) {  // its slot lies inside a record: a slot of its own
    uint64_t at;
    APIRET rc = DataAppend(&highest, 4, &at);
    if (rc) return rc;
    slot = ULONG(at);
    return WriteAt(id, 0, &slot, 4);
  }
  if (c.size() == 4 && value >= highest) return NO_ERROR;
  if (c.size() != 4 && highest == 0) return NO_ERROR;  // a new counter starts at 0 anyway
  if (!pointer) return WriteAt(id, 0, &highest, 4);
  if (c.size() == 4) return DataWrite(slot, &highest, 4);
  uint64_t at;
  APIRET rc = DataAppend(&highest, 4, &at);
  if (rc) return rc;
  slot = ULONG(at);
  return WriteAt(id, 0, &slot, 4);
}

}  // namespace

APIRET MendCounters() {
  for (const auto& [id, pointer] : {std::pair{kAccNum, true}, std::pair{kAccInNum, true},
                                    std::pair{kBudgetNum, true}, std::pair{kCatRecNo, false},
                                    std::pair{kSplRecNo, false}}) {
    APIRET rc = EnsureLoaded(id);
    if (!rc) rc = MendCounter(id, pointer);
    if (rc) {
      SetConnectError(std::string("The database FLATDB cannot be opened: ") + kFiles[id].name +
                      " cannot be set again: " + DosErrorWords(rc) + ".");
      return rc;
    }
  }
  return NO_ERROR;
}  // namespace

APIRET CheckStoreFiles(bool lazy) {
  for (int id = 0; id < kFileCount; ++id) {
    if (!kFiles[id].cached) continue;
    APIRET rc = LoadIfExists(FileId(id));
    if (rc) {
      SetConnectError(std::string("The database FLATDB cannot be opened: ") + kFiles[id].name +
                      " cannot be read: " + DosErrorWords(rc) + ".");
      return rc;
    }
  }
  uint64_t images = 0;
  if (APIRET rc = SizeOnDisk(kChkImgDat, &images); rc != NO_ERROR) {
    SetConnectError(std::string("The database FLATDB cannot be opened: ChkImg.dat cannot be "
                                "read: ") + DosErrorWords(rc) + ".");
    return rc;
  }

  Findings f;
  g_highest = Highest();
  g_plan = Plan();
  g_spans.clear();
  for (int id = 0; id < kFileCount; ++id) {
    g_evidence[id] = Evidence();
    g_reslot[id] = false;
  }
  WholeEntries(&f, kChkImgIdx, sizeof(CHKIMG_IDX));
  WholeEntries(&f, kSplInfoIdx, sizeof(SPLITINFO_IDX));
  if (!f.Bad()) Accounts(&f);
  if (!f.Bad()) Register(&f, lazy);
  if (!f.Bad()) Categories(&f);
  if (!f.Bad()) Budgets(&f);
  if (!f.Bad()) SplitsAndImages(&f, images);
  if (!f.Bad()) CountersExplained(&f);
  if (!f.Bad()) return ApplyPlan();
  g_plan = Plan();
  SetConnectError("The database FLATDB is damaged: " + f.What() + ".");
  return ERROR_NOT_DOS_DISK;
}

}  // namespace findb::files
