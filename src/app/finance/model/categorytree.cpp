/*
 * Loads the store's categories into nested arrays, finds nodes by position or record number, and
 * deletes or frees whole subtrees. LoadCategoryTree replaces the session's tree, with LoadLevel
 * reading one level completely before it goes into the children. The lookups by position and by
 * number walk in the same order, so an index from FindCategoryIndex leads GetCategoryRecord back
 * to the same node. Each walk needs the count that belongs to its array.
 */
#include "categorytree.h"

#include <cstring>

#include "dosmemory.h"
#include "store.h"
#include "texthelpers.h"

namespace finance {

namespace {

// The answer is 0 even when memory or the cursor fails, so callers look at *CatData instead.
ULONG LoadLevel(CATEGORY_DATA_STRUCT** CatData, ULONG ulParent, ULONG ulCatCount, int depth) {
  *CatData = nullptr;
  if (ulCatCount == 0) return 0;
  PVOID mem = nullptr;
  if (DosAllocMem(&mem, ulCatCount * sizeof(CATEGORY_DATA_STRUCT), fALLOC) != 0) return 0;
  CATEGORY_DATA_STRUCT* level = static_cast<CATEGORY_DATA_STRUCT*>(mem);
  std::memset(level, 0, ulCatCount * sizeof(CATEGORY_DATA_STRUCT));
  *CatData = level;

  CATEGORY key;
  std::memset(&key, 0, sizeof key);
  key.Record_Number = ulParent;
  if (DBOpenCategoryCursor(&key) != 0) return 0;
  for (ULONG i = 0; i < ulCatCount; ++i) {
    if (DBFetchCategoryCursor(&level[i].Category) != 0) {
      // A failed fetch may leave part of a row behind; clearing it makes the node count as empty
      // in the checks below.
      std::memset(&level[i].Category, 0, sizeof(CATEGORY));
      break;
    }
    level[i].Category.Name[sizeof level[i].Category.Name - 1] = '\0';
    level[i].Category.Descrip[sizeof level[i].Category.Descrip - 1] = '\0';
    // A store with fixed-width text columns reads names back padded with blanks.
    TrimTrailing(level[i].Category.Name);
    TrimTrailing(level[i].Category.Descrip);
  }
  // Only one child-category cursor can be open: it closes before the levels below load.
  DBCloseCategoryCursor();

  for (ULONG i = 0; i < ulCatCount; ++i) {
    CATEGORY_DATA_STRUCT& node = level[i];
    node.ulChildCount = 0;
    // A zeroed node (the cursor gave fewer rows) would count the top level as its children.
    if (node.Category.Record_Number == 0 || node.Category.Record_Number == ulParent) continue;
    // The top level is depth 0, so depths 0 to 63 are loaded and a node at depth 63 gets no
    // children.
    if (depth + 1 >= CATEGORY_MAX_DEPTH) continue;
    ULONG count = 0;
    if (DBSelectNumCategory(&node.Category, &count) == 0 && count > 0) {
      node.ulChildCount = count;
      LoadLevel(&node.CatChildren, node.Category.Record_Number, count, depth + 1);
      // Without an array the count goes back to 0, so that count and pointer agree for later
      // walks.
      if (node.CatChildren == nullptr) node.ulChildCount = 0;
    }
  }
  return 0;
}

// The pre-order walk shared by both lookups.
CATEGORY_DATA_STRUCT* Find(CATEGORY_DATA_STRUCT* CatData, ULONG ulCount, ULONG ulMyNum,
                           ULONG* ulRecCount, USHORT* usLevel) {
  if (CatData == nullptr) return nullptr;
  for (ULONG i = 0; i < ulCount; ++i) {
    CATEGORY_DATA_STRUCT* node = &CatData[i];
    // *ulRecCount is the number of nodes passed so far, shared by all levels of the recursion.
    // With A holding B and C, followed by D, the indices are A 0, B 1, C 2, D 3.
    if (ulMyNum == *ulRecCount) return node;
    ++*ulRecCount;
    if (node->ulChildCount > 0 && node->CatChildren != nullptr) {
      ++*usLevel;
      CATEGORY_DATA_STRUCT* found =
          Find(node->CatChildren, node->ulChildCount, ulMyNum, ulRecCount, usLevel);
      if (found != nullptr) return found;
      // Taken back only when the subtree had no match, so a hit leaves the node's depth in
      // *usLevel.
      --*usLevel;
    }
  }
  return nullptr;
}

// The reverse of Find: counts the nodes passed, in the same order, until the record number
// matches.
BOOL FindNumber(CATEGORY_DATA_STRUCT* CatData, ULONG ulCount, ULONG ulRecordNumber,
                ULONG* pulIndex) {
  if (CatData == nullptr) return FALSE;
  for (ULONG i = 0; i < ulCount; ++i) {
    if (CatData[i].Category.Record_Number == ulRecordNumber) return TRUE;
    ++*pulIndex;
    if (FindNumber(CatData[i].CatChildren, CatData[i].ulChildCount, ulRecordNumber, pulIndex))
      return TRUE;
  }
  return FALSE;
}

}  // namespace

ULONG GetCategoryData(CATEGORY_DATA_STRUCT** CatData, ULONG ulParent, ULONG ulCatCount) {
  return LoadLevel(CatData, ulParent, ulCatCount, 0);
}

ULONG GetCategoryRecord(CATEGORY_DATA_STRUCT* CatData, ULONG ulCount, ULONG ulMyNum,
                        ULONG* ulRecCount, CATEGORY* Category, USHORT* usLevel) {
  CATEGORY_DATA_STRUCT* node = Find(CatData, ulCount, ulMyNum, ulRecCount, usLevel);
  if (node == nullptr) return 0;
  *Category = node->Category;
  return 1;
}

ULONG GetCategoryDeleteRecord(CATEGORY_DATA_STRUCT* CatData, ULONG ulCount, ULONG ulMyNum,
                              ULONG* ulRecCount, CATEGORY_DATA_STRUCT** CatDel, USHORT* usLevel) {
  CATEGORY_DATA_STRUCT* node = Find(CatData, ulCount, ulMyNum, ulRecCount, usLevel);
  if (node == nullptr) return 0;
  *CatDel = node;
  return 1;
}

ULONG CountCategoryData(CATEGORY_DATA_STRUCT* CatData, ULONG ulCount) {
  if (CatData == nullptr) return 0;
  ULONG total = ulCount;
  for (ULONG i = 0; i < ulCount; ++i)
    total += CountCategoryData(CatData[i].CatChildren, CatData[i].ulChildCount);
  return total;
}

ULONG FreeCategoryData(CATEGORY_DATA_STRUCT* CatData, ULONG ulCount) {
  if (CatData == nullptr) return 0;
  // The child pointers lie in the array itself, so they are followed before it is freed.
  for (ULONG i = 0; i < ulCount; ++i)
    FreeCategoryData(CatData[i].CatChildren, CatData[i].ulChildCount);
  DosFreeMem(CatData);
  return 0;
}

// Deletes made before a failure are not taken back here, and the tree in memory keeps its nodes
// either way.
ULONG DeleteDBCategoryData(CATEGORY_DATA_STRUCT* CatData, ULONG ulCount) {
  if (CatData == nullptr) return 0;
  for (ULONG i = 0; i < ulCount; ++i) {
    CATEGORY_DATA_STRUCT& node = CatData[i];
    if (node.ulChildCount > 0) {
      const ULONG rc = DeleteDBCategoryData(node.CatChildren, node.ulChildCount);
      // A subcategory that stays would lose its parent: the parent stays too.
      if (rc != 0) return rc;
    }
    // A zeroed node stands for nothing in the store.
    if (node.Category.Record_Number == 0) continue;
    const LONG rc = DBDeleteCategory(&node.Category);
    if (rc != 0) return ULONG(rc);
  }
  return 0;
}

BOOL FindCategoryIndex(CATEGORY_DATA_STRUCT* CatData, ULONG ulCount, ULONG ulRecordNumber,
                       ULONG* pulIndex) {
  // Counting in a local starts from 0 and leaves the caller's *pulIndex untouched when nothing
  // matches.
  ULONG index = 0;
  if (!FindNumber(CatData, ulCount, ulRecordNumber, &index)) return FALSE;
  *pulIndex = index;
  return TRUE;
}

void LoadCategoryTree(SessionState* c) {
  // The old tree is freed while its count is still held; the zeros set next are what every early
  // return below leaves behind.
  FreeCategoryData(c->Cat_Data, c->ulCatCount);
  c->Cat_Data = nullptr;
  c->ulCatCount = 0;
  c->ulTotCount = 0;
  CATEGORY top;
  std::memset(&top, 0, sizeof top);
  ULONG count = 0;
  if (DBSelectNumCategory(&top, &count) != 0 || count == 0) return;
  GetCategoryData(&c->Cat_Data, 0, count);
  if (c->Cat_Data == nullptr) return;
  c->ulCatCount = count;
  c->ulTotCount = CountCategoryData(c->Cat_Data, count);
}

}  // namespace finance
