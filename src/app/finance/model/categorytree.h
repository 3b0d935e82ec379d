// The in-memory category tree: every category of the store, each level one array of nodes in
// the order of the store's child-category cursor (type, then name), children below their
// parent. Nodes are addressed by their pre-order index: depth first, each node before its
// children, 0 being the first top-level node.
//
// Whoever holds the top-level array owns the whole tree and gives it back with
// FreeCategoryData.
#pragma once

#include "records.h"
#include "session.h"

namespace finance {

typedef struct _CATEGORY_DATA_STRUCT {
  CATEGORY Category;                          // as the child-category cursor returned it
  struct _CATEGORY_DATA_STRUCT* CatChildren;  // ulChildCount nodes, or null
  ULONG ulChildCount;
} CATEGORY_DATA_STRUCT;

// Levels below this depth are not loaded; a store never holds such a tree, but a walk over
// stored parents must end even if one did.
#define CATEGORY_MAX_DEPTH 64

// Builds the children of category ulParent (0: the top level), of which the caller counted
// ulCatCount, into a new zeroed array stored through *CatData (null when ulCatCount is 0 or
// memory runs out), then each node's own children. A cursor that does not open leaves the
// level as zeroed nodes; a zeroed node (number 0) gets no children. Returns 0.
ULONG GetCategoryData(CATEGORY_DATA_STRUCT** CatData, ULONG ulParent, ULONG ulCatCount);

// Finds the node of pre-order index ulMyNum among the ulCount nodes of CatData and their
// subtrees. The caller sets *ulRecCount and *usLevel to 0 first. On success copies the node's
// category into *Category, leaves its depth in *usLevel and returns 1; otherwise returns 0.
ULONG GetCategoryRecord(CATEGORY_DATA_STRUCT* CatData, ULONG ulCount, ULONG ulMyNum,
                        ULONG* ulRecCount, CATEGORY* Category, USHORT* usLevel);
// The same walk; on success stores the node's own address through *CatDel.
ULONG GetCategoryDeleteRecord(CATEGORY_DATA_STRUCT* CatData, ULONG ulCount, ULONG ulMyNum,
                              ULONG* ulRecCount, CATEGORY_DATA_STRUCT** CatDel, USHORT* usLevel);

// The number of nodes in the ulCount nodes of CatData and all their subtrees.
ULONG CountCategoryData(CATEGORY_DATA_STRUCT* CatData, ULONG ulCount);

// Gives back every child array below the ulCount nodes, then CatData itself (null: nothing).
// Returns 0.
ULONG FreeCategoryData(CATEGORY_DATA_STRUCT* CatData, ULONG ulCount);

// Deletes from the store each of the ulCount nodes with its subtree, children before their
// parent. The first failing delete stops the rest of its level, and a failed subtree keeps
// its parent: returns 0 or the store's code of the failing delete.
ULONG DeleteDBCategoryData(CATEGORY_DATA_STRUCT* CatData, ULONG ulCount);

// The pre-order index of the category numbered ulRecordNumber; FALSE when the tree has none.
BOOL FindCategoryIndex(CATEGORY_DATA_STRUCT* CatData, ULONG ulCount, ULONG ulRecordNumber,
                       ULONG* pulIndex);

// Loads the whole tree into the session (replacing and freeing the one held): the top level counted
// first, then GetCategoryData; sets Cat_Data, ulCatCount and ulTotCount (all 0 without a tree).
void LoadCategoryTree(SessionState* c);

}  // namespace finance
