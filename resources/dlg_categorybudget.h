// Dialog 263 "Category Budget": the years with budgets of one category and the twelve monthly
// amounts of the year being added or updated.
#pragma once

#define IDD_CATEGORY_BUDGET 263
#define IDE_BUDGET_MONTH_FIRST 101  // January; December is 112
#define IDT_BUDGET_MONTH_FIRST 113  // "Jan" above January; "Dec" is 124
#define IDL_BUDGET_YEARS 125
#define IDT_BUDGET_YEARS_LABEL 126
#define IDB_BUDGET_EDIT 127
#define IDB_BUDGET_DELETE 128
#define IDT_BUDGET_YEAR_LABEL 129
#define IDE_BUDGET_YEAR 130
#define IDB_BUDGET_ADD 131          // "~Add", "Update" once a year is loaded
#define IDT_BUDGET_CATEGORY_LABEL 132
#define IDT_BUDGET_CATEGORY 133
#ifndef IDT_DLG_RECORD
#define IDT_DLG_RECORD 600          // hidden: the edited record's address as decimal text
#endif

// Registers dialog template 263.
void RegisterCategoryBudgetDialog();
