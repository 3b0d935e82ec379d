// Dialog 261 "Categories": a category's name, description, type and parent.
#pragma once

#define IDD_CATEGORY 261
#define IDT_CATEGORY_NAME_LABEL 101
#define IDE_CATEGORY_NAME 102
#define IDT_CATEGORY_DESCRIP_LABEL 103
#define IDE_CATEGORY_DESCRIP 104
#define IDG_CATEGORY_TYPE 105
#define IDR_CATEGORY_INCOME 106
#define IDR_CATEGORY_EXPENSE 107
#define IDR_CATEGORY_SUB 108
#define IDL_CATEGORY_PARENT 109    // drop-down combination box of every category
#define IDG_CATEGORY_TAX 110
#define IDK_CATEGORY_TAX_RELATED 111
#define IDT_CATEGORY_FORM_LABEL 112
#define IDL_CATEGORY_FORM 113
#define IDB_CATEGORY_HELP 114
#define IDT_DLG_RECORD 600         // hidden: the edited record's address as decimal text

// Registers dialog template 261.
void RegisterCategoryDialog();
