// Dialog 263 "Category Budget" (CategoryBudgetDlgProc): the years for which a category has
// budgets, and the twelve monthly amounts of one year, added or updated in the store while
// the dialog is open. Its creation parameter is a CATEGORY_DLG_STRUCT (categorydlg.h); adding
// a year sets the record's Budget mark, which the caller stores after OK.
#pragma once

#include "categorydlg.h"

namespace finance {

// Ends with 1 (OK) or 0 (Esc). Budgets already written stay written either way.
MRESULT CategoryBudgetDlgProc(HWND hWndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);

// TRUE when pszYear is a year of four digits from 1980 to 2079 (surrounding blanks allowed);
// the year in *psYear.
BOOL ParseBudgetYear(PCSZ pszYear, SHORT* psYear);

}  // namespace finance
