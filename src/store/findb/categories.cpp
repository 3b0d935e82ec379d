// Categories: records, the two name indexes, lookups, full names, children, changes.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "doserror.h"
#include "findb_internal.h"
#include "sortedindex.h"
#include "store.h"
#include "texthelpers.h"

using namespace findb;

namespace {

// Sign of the "%8x%s" key of (number, name) against an entry: the number decides first,
// then the names byte by byte including the terminating NUL.
int KeyCompare(ULONG num, const char* name, const CATPNAME_IDX& e) {
  // Comparing numbers gives the same order as the space-padded hex text: 15 is "f" behind seven
  // spaces, 16 is "10" behind six, and a space sorts before "1".
  if (num != e.ulParent) return num < e.ulParent ? -1 : 1;
  return FieldCompare(name, 41, e.Name, 41);
}

// Two categories may have the same key, so SortedRemove is also given the record number to tell
// their entries apart.
ULONG RecNumOf(const CATPNAME_IDX& e) { return e.ulRecNum; }

// Moves a category's entry in one of the two name indexes from its old key to its new key.
APIRET Rekey(FileId idx, const CATPNAME_IDX& old, const CATPNAME_IDX& now) {
  // If the removal fails, nothing is inserted, so a category whose old entry is not found does not
  // gain a second one.
  APIRET rc = SortedRemove(idx, old, CompareCategories, RecNumOf);
  if (rc == 0) rc = SortedInsert(idx, now, CompareCategories);
  return rc;
}

// The first CatName.idx entry with that category number.
APIRET FindCategory(ULONG number, CATPNAME_IDX* found) {
  IndexView<CATPNAME_IDX> v;
  APIRET rc = LoadIndex(kCatNameIdx, &v);
  if (rc) return rc;
  // The index is ordered by parent and name, not by the category's own number, so this has to be a
  // linear search. Walks up the parents pay for one such search at each level.
  for (size_t i = 0; i < v.size(); ++i) {
    CATPNAME_IDX e = v.at(i);
    if (e.ulRecNum == number) {
      *found = e;
      return NO_ERROR;
    }
  }
  return 100;
}

APIRET ReadCategory(ULONG number, CATEGORY* c) {
  CATPNAME_IDX e;
  APIRET rc = FindCategory(number, &e);
  if (rc) return rc;
  return DataRead(e.ulAccts, c, sizeof *c);
}

// The children cursor.
std::vector<ULONG> g_child_slots;
// Position of the next slot to fetch. Open and close reset it together with the list; it must
// never outlive the slots it counts.
size_t g_child_pos = 0;

// A walk up the parents never takes more steps than there are categories.
ULONG StepLimit() {
  // With 3 index entries the limit is 4. It is 0 when the index cannot be loaded:
  // DBMakeCategoryName then adds no parents, and DBChangeCategory refuses a move to a parent other
  // than 0.
  const std::vector<uint8_t>* c;
  if (Load(kCatNameIdx, &c) != 0) return 0;
  return ULONG(c->size() / sizeof(CATPNAME_IDX)) + 1;
}

}  // namespace

// One entry layout serves both indexes: key is the parent's number for CatName.idx and the
// category type for CatTName.idx. Either way it is stored in ulParent, which is why
// CompareCategories can order both. The slot is the record's byte offset in CvLDB.dat.
CATPNAME_IDX findb::CategoryEntryOf(ULONG slot, ULONG recno, ULONG key, const char* name) {
  CATPNAME_IDX e;
  std::memset(&e, 0, sizeof e);
  e.ulAccts = slot;
  e.ulRecNum = recno;
  e.ulParent = key;
  CopyField(e.Name, 41, name);
  return e;
}

int findb::CompareCategories(const CATPNAME_IDX& k, const CATPNAME_IDX& e) {
  return KeyCompare(k.ulParent, k.Name, e);
}

extern "C" {

static LONG DBSelectCategoryNameBody(CATEGORY* Category) {
  if (!Connected()) return ERROR_INVALID_HANDLE;
  IndexView<CATPNAME_IDX> v;
  APIRET rc = LoadIndex(kCatNameIdx, &v);
  if (rc) return LONG(rc);
  size_t n = v.size();
  if (n == 0) return 100;
  char name[41];
  // CategoryEntryOf puts names through the same CopyField with the same 41 bytes, so a long name
  // is cut alike when stored and when looked up.
  CopyField(name, sizeof name, Category->Name);
  Probe p = ProbeSearch(n, n / 2, [&](size_t i) { return KeyCompare(Category->Parent, name, v.at(i)); });
  if (p.r != 0) return 100;
  // Read into a local first, so a failed read leaves the caller's parent and name as they were.
  CATEGORY c;
  rc = DataRead(v.at(p.probe).ulAccts, &c, sizeof c);
  if (rc) return LONG(rc);
  *Category = c;
  return 0;
}

LONG DBSelectCategoryName(CATEGORY* Category) {
  return Guarded([&] { return DBSelectCategoryNameBody(Category); });
}

static LONG DBSelectCategoryBody(CATEGORY* Category) {
  if (!Connected()) return ERROR_INVALID_HANDLE;
  CATEGORY c;
  APIRET rc = ReadCategory(Category->Record_Number, &c);
  if (rc) return LONG(rc);
  *Category = c;
  return 0;
}

LONG DBSelectCategory(CATEGORY* Category) {
  return Guarded([&] { return DBSelectCategoryBody(Category); });
}

static LONG DBSelectCategoryCountBody(short* sRecordNum) {
  *sRecordNum = 0;
  if (!Connected()) return ERROR_INVALID_HANDLE;
  const std::vector<uint8_t>* c;
  APIRET rc = Load(kCatRecNo, &c);
  if (rc) return LONG(rc);
  ULONG v = 0;
  // A file shorter than four bytes, such as a new one, counts as 0.
  if (c->size() >= 4) std::memcpy(&v, c->data(), 4);
  *sRecordNum = short(std::min<ULONG>(v, 32767));
  return 0;
}

LONG DBSelectCategoryCount(short* sRecordNum) {
  return Guarded([&] { return DBSelectCategoryCountBody(sRecordNum); });
}

// Builds the name from the category upwards, putting each parent in front: "Fuel" under "Car"
// under "Travel" gives "Travel:Car:Fuel". The buffer must hold 255 bytes. Category is the walking
// position as well, so on success it holds the topmost record reached, not the one asked for.
static LONG DBMakeCategoryNameBody(CATEGORY* Category, PSZ pszMyName) {
  pszMyName[0] = '\0';
  if (!Connected()) return ERROR_INVALID_HANDLE;
  CATEGORY c;
  APIRET rc = ReadCategory(Category->Record_Number, &c);
  if (rc) return LONG(rc);
  *Category = c;
  auto trimmed = [](const CATEGORY& x) {
    char n[41];
    CopyField(n, sizeof n, x.Name);
    Trim(n);
    return std::string(n);
  };
  std::string full = trimmed(c);
  // Bounded: a damaged parent chain cannot make the walk endless.
  for (ULONG steps = StepLimit(); Category->Parent != 0 && steps > 0; --steps) {
    CATEGORY parent;
    // A parent that cannot be read ends the walk, and the name built so far is still returned with
    // 0.
    if (ReadCategory(Category->Parent, &parent) != 0) break;
    *Category = parent;
    full = trimmed(parent) + ":" + full;
    // Later parents only push text further back, so what lies past the limit can never return to
    // the first 254 characters. Cutting here keeps the string short on a deep chain.
    if (full.size() > 254 + 41) full.resize(254 + 41);  // only the first 254 characters stay
  }
  if (full.size() > 254) full.resize(254);
  std::memcpy(pszMyName, full.c_str(), full.size() + 1);
  return 0;
}

LONG DBMakeCategoryName(CATEGORY* Category, PSZ pszMyName) {
  return Guarded([&] { return DBMakeCategoryNameBody(Category, pszMyName); });
}

static LONG DBInsertCategoryBody(CATEGORY* Category) {
  if (!Connected()) return ERROR_INVALID_HANDLE;
  Call call;
  CATEGORY rec;
  ULONG number;
  uint64_t slot;
  // The record and its number come first, since both index entries need the slot and the number
  // given here.
  APIRET rc = AppendNumbered(kCatRecNo, *Category, &rec, &number, &slot, kMaxCategory);
  if (rc) return LONG(call.Fail(rc));
  rc = SortedInsert(kCatNameIdx, CategoryEntryOf(ULONG(slot), number, rec.Parent, rec.Name), CompareCategories);
  if (rc) return LONG(call.Fail(rc));
  // Same slot and name as above, but keyed by type; DBOpenCategoryCursor walks this index and
  // would miss a category entered only in the other.
  rc = SortedInsert(kCatTNameIdx, CategoryEntryOf(ULONG(slot), number, rec.Cat_Type, rec.Name), CompareCategories);
  if (rc) return LONG(call.Fail(rc));
  Category->Record_Number = number;
  return 0;
}

LONG DBInsertCategory(CATEGORY* Category) {
  return Guarded([&] { return DBInsertCategoryBody(Category); });
}

static LONG DBSelectNumCategoryBody(CATEGORY* Category, ULONG* ulTemp) {
  *ulTemp = 0;
  if (!Connected()) return ERROR_INVALID_HANDLE;
  IndexView<CATPNAME_IDX> v;
  APIRET rc = LoadIndex(kCatNameIdx, &v);
  if (rc) return LONG(rc);
  // The children of one parent are adjacent; count them from the first.
  size_t lo = LowerBound(v.size(), Category->Record_Number,
                         [&](size_t i) { return v.at(i).ulParent; });
  // With parents 0, 0, 3, 3, 3, 7 in the index and record number 3, lo starts at 2 and n ends at
  // 3. Record number 0 counts the categories without a parent.
  ULONG n = 0;
  while (lo < v.size() && v.at(lo).ulParent == Category->Record_Number) ++lo, ++n;
  *ulTemp = n;
  return 0;
}

LONG DBSelectNumCategory(CATEGORY* Category, ULONG* ulTemp) {
  return Guarded([&] { return DBSelectNumCategoryBody(Category, ulTemp); });
}

static LONG DBOpenCategoryCursorBody(CATEGORY* Category) {
  g_child_slots.clear();
  g_child_pos = 0;
  if (!Connected()) return ERROR_INVALID_HANDLE;
  IndexView<CATPNAME_IDX> v;
  // This index is used for its order: children come out by type, then by name. Its entries do not
  // hold the parent, so every category's record is read to find it.
  APIRET rc = LoadIndex(kCatTNameIdx, &v);
  if (rc) return LONG(rc);
  // An empty index answers 100 at once; a category without children opens with 0 and gets its 100
  // from the first fetch.
  if (v.size() == 0) return 100;
  for (size_t i = 0; i < v.size(); ++i) {
    CATPNAME_IDX e = v.at(i);
    CATEGORY c;
    rc = DataRead(e.ulAccts, &c, sizeof c);
    if (rc) {
      // A list cut short by a failed read is dropped, so a later fetch cannot pass it off as
      // complete.
      g_child_slots.clear();
      return LONG(rc);
    }
    if (c.Parent == Category->Record_Number) g_child_slots.push_back(e.ulAccts);
  }
  return 0;
}

LONG DBOpenCategoryCursor(CATEGORY* Category) {
  return Guarded([&] { return DBOpenCategoryCursorBody(Category); });
}

static LONG DBFetchCategoryCursorBody(CATEGORY* Category) {
  if (g_child_pos >= g_child_slots.size()) return 100;
  CATEGORY c;
  // The position moves on even when the read fails, so the next fetch goes to the following child.
  // Records are read now, not at the open, and show changes made in between.
  APIRET rc = DataRead(g_child_slots[g_child_pos++], &c, sizeof c);
  if (rc) return LONG(rc);
  *Category = c;
  return 0;
}

LONG DBFetchCategoryCursor(CATEGORY* Category) {
  return Guarded([&] { return DBFetchCategoryCursorBody(Category); });
}

static LONG DBCloseCategoryCursorBody(void) {
  g_child_slots.clear();
  g_child_pos = 0;
  return 0;
}

LONG DBCloseCategoryCursor(void) {
  return Guarded([&] { return DBCloseCategoryCursorBody(); });
}

static LONG DBChangeCategoryBody(CATEGORY* Category) {
  if (!Connected()) return ERROR_INVALID_HANDLE;
  Call call;
  const ULONG number = Category->Record_Number;
  CATPNAME_IDX at;
  APIRET rc = FindCategory(number, &at);
  if (rc) return LONG(rc);
  // The stored record supplies the old keys; without them the old index entries could not be found
  // for removal.
  CATEGORY stored;
  rc = DataRead(at.ulAccts, &stored, sizeof stored);
  if (rc) return LONG(rc);
  // A category may not move under itself or under one of its descendants.
  if (Category->Parent != stored.Parent) {
    ULONG p = Category->Parent;
    for (ULONG steps = StepLimit(); p != 0; --steps) {
      // Starting from the new parent, meeting the category itself means a loop. If 2 lies under 1
      // and 1 is to move under 2, the walk goes 2, then 1, and is refused. Running out of steps
      // means the chain already loops elsewhere, and is refused too.
      if (p == number || steps == 0) return ERROR_INVALID_PARAMETER;
      CATEGORY up;
      if (ReadCategory(p, &up) != 0) break;
      p = up.Parent;
    }
  }
  const ULONG slot = at.ulAccts;
  // Each index is touched only if a part of its own key changed: parent or name here, type or name
  // below. Bytes after a name's NUL do not count as a change.
  if (Category->Parent != stored.Parent ||
      FieldCompare(Category->Name, 41, stored.Name, 41) != 0) {
    rc = Rekey(kCatNameIdx, CategoryEntryOf(slot, number, stored.Parent, stored.Name),
               CategoryEntryOf(slot, number, Category->Parent, Category->Name));
    // To callers 100 means no such category, but this one was found above. A missing old entry is
    // therefore reported as an invalid access.
    if (rc) return LONG(call.Fail(rc == 100 ? ERROR_INVALID_ACCESS : rc));
  }
  if (Category->Cat_Type != stored.Cat_Type ||
      FieldCompare(Category->Name, 41, stored.Name, 41) != 0) {
    rc = Rekey(kCatTNameIdx, CategoryEntryOf(slot, number, stored.Cat_Type, stored.Name),
               CategoryEntryOf(slot, number, Category->Cat_Type, Category->Name));
    if (rc) return LONG(call.Fail(rc == 100 ? ERROR_INVALID_ACCESS : rc));
  }
  // The whole record is rewritten in its old place, so the slots held in both indexes stay valid.
  rc = DataWrite(slot, Category, sizeof *Category);
  if (rc) return LONG(call.Fail(rc));
  return 0;
}

LONG DBChangeCategory(CATEGORY* Category) {
  return Guarded([&] { return DBChangeCategoryBody(Category); });
}

// Not kept by the flat-file store: each answers a fixed result and touches nothing.
LONG DBDeleteCategory(CATEGORY*) { return 100; }  // categories are never deleted here
LONG DBCategoryName(short, PSZ, short*) { return 100; }
LONG DBCategoryAllData(void) { return 100; }
LONG DBCategoryAllDataCursor(CATEGORY*) { return 100; }
LONG DBCloseCategoryAllDataCursor(void) { return 100; }

}  // extern "C"
