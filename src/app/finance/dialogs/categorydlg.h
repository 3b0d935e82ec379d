// Dialog 261 "Categories" (CategoryDlgProc): creates or edits one category's name,
// description, type and parent for SCREEN_CATEGORIES, which stores the result.
#pragma once

#include "categorytree.h"
#include "pmwin.h"

namespace finance {

// The record both category dialogs receive as their creation parameter; the caller owns it.
typedef struct _CATEGORY_DLG_STRUCT {
  CATEGORY_DATA_STRUCT* Cat_Data;  // the tree's top level, for the parent list
  CATEGORY Category;               // the category created or edited; the dialog writes it
  USHORT usType;                   // 0 a new category, 1 an edit
  ULONG ulCount;                   // top-level nodes of Cat_Data
} CATEGORY_DLG_STRUCT;

// Ends with 1 (OK: Category holds the result) or 0 (Cancel, Esc: Category unchanged). OK is
// refused with a box, the dialog staying open, for an empty name and for a parent that is
// the edited category itself or one of its subcategories.
MRESULT CategoryDlgProc(HWND hWndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);

// The dialog record whose address the hidden static 600 of hWndDlg holds; null when none.
CATEGORY_DLG_STRUCT* CategoryDlgRecord(HWND hWndDlg);
// Writes the address of pRecord into the hidden static 600 of hWndDlg.
void SetCategoryDlgRecord(HWND hWndDlg, CATEGORY_DLG_STRUCT* pRecord);

}  // namespace finance
