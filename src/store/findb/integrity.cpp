// The check at connect: the files of FLATDB must agree with their layouts and with each other
// before the store works on them. A file cut short (a full disk, a copy that stopped) would
// otherwise show part of the accounts, hide registers and fail later calls with a code that
// tells the user nothing; it is refused at once with the file and what is wrong with it.
//
// Only what the files' sizes and the index entries tell is checked, with one pass over each
// index; what is read stays cached for the calls that follow, so connecting reads nothing
// twice.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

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

// A file of fixed-size entries holds whole entries.
void WholeEntries(Findings* f, FileId id, size_t entry) {
  const size_t size = Bytes(id).size();
  if (size % entry != 0)
    f->Note(std::string(kFiles[id].name) + " holds " + Num(size) + " bytes, not whole " +
            Num(entry) + "-byte entries");
}

// A record of len bytes at slot lies inside CvLDB.dat.
void InData(Findings* f, FileId id, const char* what, uint64_t slot, size_t len) {
  if (f->Bad() || slot + len <= g.data_size) return;
  f->Note(std::string(kFiles[id].name) + " names " + what + " at byte " + Num(slot) +
          " of CvLDB.dat (" + Num(len) + " bytes), which holds " + Num(g.data_size) + " bytes");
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

// Accounts.idx and AccountNum.idx: every account once in each, at its record.
void Accounts(Findings* f) {
  PointerCounter(f, kAccNum);
  const size_t n = Count<ACCOUNT_IDX>(kAccountsIdx);
  for (size_t i = 0; i < n && !f->Bad(); ++i) {
    const ACCOUNT_IDX e = At<ACCOUNT_IDX>(kAccountsIdx, i);
    InData(f, kAccountsIdx, "an account", e.ulAccts, sizeof(ACCOUNT));
    g_highest.See(kAccNum, e.ulRecNo);
    if (f->Bad()) break;
    USHORT stored;
    std::memcpy(&stored, g.map + e.ulAccts + offsetof(ACCOUNT, Record_Number), sizeof stored);
    if (stored != USHORT(e.ulRecNo))
      f->Note("Accounts.idx names account " + Num(e.ulRecNo) + " at byte " + Num(e.ulAccts) +
              " of CvLDB.dat, where account " + Num(stored) + " lies");
  }
  for (size_t i = 0; i < Count<ACCOUNTNUMBER_IDX>(kAccountNumIdx) && !f->Bad(); ++i) {
    const ACCOUNTNUMBER_IDX e = At<ACCOUNTNUMBER_IDX>(kAccountNumIdx, i);
    InData(f, kAccountNumIdx, "an account", e.ulAccts, sizeof(ACCOUNT));
    g_highest.See(kAccNum, e.ulRecNo);
  }
}

// The register index in its order: by account, then day number (a flipped bit in a key
// would put an entry into another account's or day's run and the running balances out of
// step with the account's).
void RegisterOrder(Findings* f) {
  const uint8_t* p = Bytes(kAInfRefDIdx).data();
  const size_t n = Count<ACCINFOREFDT_IDX>(kAInfRefDIdx);
  uint64_t previous = 0;
  for (size_t i = 0; i < n; ++i) {
    ULONG key[2];  // ulAccRef, ulDate
    std::memcpy(key, p + i * sizeof(ACCINFOREFDT_IDX) + offsetof(ACCINFOREFDT_IDX, ulAccRef), 8);
    const uint64_t now = uint64_t(key[0]) << 32 | key[1];
    if (now < previous) {
      f->Note("AInfRefD.idx lists account " + Num(key[0]) + " day " + Num(key[1]) +
              " after account " + Num(previous >> 32) + " day " + Num(previous & 0xFFFFFFFFu));
      return;
    }
    previous = now;
  }
}

// AccInfo.idx (by number, ascending) and, unless it may lag, the register index. Their
// counts may differ: an insert whose register index entry failed leaves the entry out of
// its register, which reads as the register without it.
void Register(Findings* f, bool lazy) {
  PointerCounter(f, kAccInNum);
  if (f->Bad()) return;
  AllInData<ACCINFO_IDX>(f, kAccInfoIdx, "an entry", sizeof(ACC_INFO),
                         [](const ACCINFO_IDX& e) { return e.ulAccts; });
  const size_t n = Count<ACCINFO_IDX>(kAccInfoIdx);
  // Offsets are taken only inside the loop: an empty index may have no storage at all.
  const uint8_t* p = Bytes(kAccInfoIdx).data();
  ULONG previous = 0;
  for (size_t i = 0; i < n && !f->Bad(); ++i) {
    ULONG number;
    std::memcpy(&number, p + i * sizeof(ACCINFO_IDX) + offsetof(ACCINFO_IDX, ulRecNum), 4);
    if (i > 0 && number <= previous) {
      f->Note("AccInfo.idx lists entry " + Num(number) + " after entry " + Num(previous));
      break;
    }
    previous = number;
  }
  g_highest.See(kAccInNum, previous);
  // Deleted entries keep their numbers in their freed records until a slot is reused.
  WholeEntries(f, kAcctInfoDel, 4);
  for (size_t i = 0; i < Count<ULONG>(kAcctInfoDel) && !f->Bad(); ++i) {
    const ULONG slot = At<ULONG>(kAcctInfoDel, i);
    InData(f, kAcctInfoDel, "a free slot", slot, sizeof(ACC_INFO));
    if (f->Bad()) return;
    ULONG number;
    std::memcpy(&number, g.map + slot + offsetof(ACC_INFO, Record_Number), 4);
    g_highest.See(kAccInNum, number);
  }
  if (lazy || f->Bad()) return;
  AllInData<ACCINFOREFDT_IDX>(f, kAInfRefDIdx, "an entry", sizeof(ACC_INFO),
                              [](const ACCINFOREFDT_IDX& e) { return e.ulAccts; });
  if (!f->Bad()) RegisterOrder(f);
}

// CatName.idx and CatTName.idx may list different counts: an insert whose second index
// entry failed is still found through the first.
void Categories(Findings* f) {
  OwnCounter(f, kCatRecNo);
  for (FileId id : {kCatNameIdx, kCatTNameIdx})
    for (size_t i = 0; i < Count<CATPNAME_IDX>(id) && !f->Bad(); ++i) {
      const CATPNAME_IDX e = At<CATPNAME_IDX>(id, i);
      InData(f, id, "a category", e.ulAccts, sizeof(CATEGORY));
      g_highest.See(kCatRecNo, e.ulRecNum);
    }
}

void Budgets(Findings* f) {
  PointerCounter(f, kBudgetNum);
  for (size_t i = 0; i < Count<BUDGET_IDX>(kBudgetsIdx) && !f->Bad(); ++i) {
    const BUDGET_IDX e = At<BUDGET_IDX>(kBudgetsIdx, i);
    InData(f, kBudgetsIdx, "a budget", e.ulBudget, sizeof(BUDGET));
    g_highest.See(kBudgetNum, e.ulRecNo);
  }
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
  const struct {
    FileId id;
    size_t entry;
  } kLayouts[] = {
      {kAccountsIdx, sizeof(ACCOUNT_IDX)},  {kAccountNumIdx, sizeof(ACCOUNTNUMBER_IDX)},
      {kAccInfoIdx, sizeof(ACCINFO_IDX)},   {kAInfRefDIdx, sizeof(ACCINFOREFDT_IDX)},
      {kCatNameIdx, sizeof(CATPNAME_IDX)},  {kCatTNameIdx, sizeof(CATPNAME_IDX)},
      {kBudgetsIdx, sizeof(BUDGET_IDX)},    {kChkImgIdx, sizeof(CHKIMG_IDX)},
      {kSplInfoIdx, sizeof(SPLITINFO_IDX)},
  };
  for (const auto& l : kLayouts)
    if (!(lazy && l.id == kAInfRefDIdx)) WholeEntries(&f, l.id, l.entry);
  if (!f.Bad()) Accounts(&f);
  if (!f.Bad()) Register(&f, lazy);
  if (!f.Bad()) Categories(&f);
  if (!f.Bad()) Budgets(&f);
  if (!f.Bad()) SplitsAndImages(&f, images);
  if (!f.Bad()) Stack(&f, kAccountDel, sizeof(ACCOUNT));
  if (!f.Bad()) Stack(&f, kBudgetDel, sizeof(BUDGET));
  if (!f.Bad()) return NO_ERROR;
  SetConnectError("The database FLATDB is damaged: " + f.What() + ".");
  return ERROR_NOT_DOS_DISK;
}

}  // namespace findb::files
