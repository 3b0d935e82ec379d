// Command ids of the main window: the menu bar, the accelerators, the pop-up menus and the drawn
// controls of the views. Every WM_COMMAND the main client receives carries one of these.
// Ids that two views share (the entry form's "..." button and the categories view's Delete
// button are both 193) are routed by the view shown, never by the shell.
#pragma once

// ---- menu bar "~Files" -------------------------------------------------------------------------
#define IDC_ACCOUNTS 110            // "~Accounts...": open the accounts list
#define IDC_REPORTS 115
#define IDC_IMPORT_QIF 121          // Import > "~QIF Format..."
#define IDC_IMPORT_OFX 123          // Import > "~OFX Format..."
#define IDC_IMPORT_IIF 128
#define IDC_IMPORT_QFX 131          // Import > "~QFX Format..."
#define IDC_IMPORT_CSV 132          // Import > "~CSV Comma delimited Format..."
#define IDC_EXPORT_QIF_MENU 125     // Export > "~QIF Format..." (exports start from the accounts pop-up)
#define IDC_EXPORT_ICV 126
#define IDC_EXPORT_CVS 127
#define IDC_EXPORT_IIF 129
#define IDC_EXIT 258                // "E~xit", F3

// ---- menu bar "~Edit", "~Lists", "~Features", "~Reports", "~Help" ---------------------------------
#define IDC_EDIT 130
#define IDC_CATEGORIES 151          // Lists > "~Category/Transfers"
#define IDC_CLASS 152
#define IDC_MEMORIZED 153
#define IDC_SCHEDULED 154
#define IDC_ADDRESSES 155
#define IDC_INVESTMENTS_LIST 156
#define IDC_ONLINE_PAYEES 157
#define IDC_BANKING 161
#define IDC_BILLS 162
#define IDC_REMINDERS 163
#define IDC_BUDGETS 165
#define IDC_PROGRESS_BARS 166
#define IDC_SAVINGS_GOALS 167
#define IDC_HOME_INVENTORY 168
#define IDC_FORECASTING 169
#define IDC_FINANCIAL_PLANNERS 170
#define IDC_CREDIT_REPORT 171
#define IDC_DEBT_REDUCTION 172
#define IDC_EMERGENCY_RECORDS 173
#define IDC_INVESTMENTS 174
#define IDC_TAXES 175
#define IDC_GENERATE_QIF 177        // Features > Generating > "~QIF..."
#define IDC_CASH_FLOW 182
#define IDC_MONTHLY_BUDGET 183      // Reports > Home > "Monthly Budget..."
#define IDC_ITEMIZED_CATEGORIES 184
#define IDC_TAX_SUMMARY 185
#define IDC_NET_WORTH 186
#define IDC_TAX_SCHEDULE 187
#define IDC_MISSING_CHECKS 188
#define IDC_COMPARISON 189
#define IDC_REPORT_INVESTMENT 200
#define IDC_REPORT_BUSINESS 201
#define IDC_REPORT_OTHER 202
#define IDC_GRAPHS 203
#define IDC_NO_PRODUCT_INFO 263
#define IDC_ABOUT 265               // Help > "~About CvL"

// ---- accelerators --------------------------------------------------------------------------------
#define IDC_F1 262
#define IDC_F2 100

// ---- pop-up menus of the register (401, 403) -------------------------------------------------------
#define IDC_VIEW_IMAGE 290          // "~View": the entry's image in the outside viewer
#define IDC_SAVE_IMAGE_AS 291
#define IDC_FONT 402                // "~Font..." of the list pop-ups
#define IDC_ADD_ENTRY 404           // "~Add"
#define IDC_DELETE_ENTRY 405        // "~Delete"
#define IDC_CLOSE_REGISTER 406      // "~Close", and the register's close box
#define IDC_EDIT_ENTRY 408          // "~Edit"
#define IDC_CUT 410
#define IDC_COPY_ENTRY 411          // "C~opy"
#define IDC_PASTE_ENTRY 412         // "~Paste" (also menu 620 of the add-entry form)

// ---- pop-up menus of the accounts list (451, 452, 600, 610) and the wizard (615) ----------------
#define IDC_CLOSE_ACCOUNTS 407      // "~Close": the accounts list, the wizard's first page
#define IDC_NEW_ACCOUNT 460         // "~New"
#define IDC_DELETE_ACCOUNT 461
#define IDC_PROPERTIES 462
#define IDC_EDIT_ACCOUNT 463        // "~Edit..."
#define IDC_RELOAD_ACCOUNTS 464     // the list reloaded after an account edit
#define IDC_MOVE_ACCOUNT 465
#define IDC_EXPORT_QIF 467          // Export > "~QIF"
#define IDC_EXPORT_IIF_ACCOUNT 468
#define IDC_EXPORT_OFX 469
#define IDC_EXPORT_CSV 470          // Export > "~CSV"
#define IDC_HEADING_FONT 601        // heading strip "~Font..."
#define IDC_JUSTIFY_LEFT 603
#define IDC_JUSTIFY_RIGHT 604
#define IDC_JUSTIFY_CENTER 605
#define IDC_TABS_FONT 611           // tab strip "~Font..."

// ---- pop-up menu 300 of a file dialog's directory list (its items do nothing) ------------------------
#define IDC_DIR_VIEW 301
#define IDC_DIR_ICONS 302
#define IDC_DIR_LIST 303
#define IDC_DIR_DETAILS 304
#define IDC_DIR_REFRESH 305
#define IDC_DIR_FOLDER 307
#define IDC_DIR_SHORTCUT 308
#define IDC_DIR_PROPERTIES 309

// ---- drawn buttons and controls of the views -----------------------------------------------------
// SCREEN_CATEGORIES: the drawn buttons post these to the client.
#define IDC_CATEGORY_NEW 191
#define IDC_CATEGORY_EDIT 192
#define IDC_CATEGORY_DELETE 193
#define IDC_CATEGORY_BUDGET 194     // the same id as the view's scroll bar, which sends no command
#define IDC_CATEGORY_EXIT 195
// SCREEN_ADDENTRY / SCREEN_EDITENTRY: the "..." button beside the image file name (same id as
// IDC_CATEGORY_DELETE; the view shown decides which one is meant).
#define IDC_ENTRY_IMAGE_BUTTON 193
// SCREEN_OFX: the preview's push buttons (the ids of two directory-list items too; those never
// reach the client, the directory list swallows its menu's commands).
#define IDC_OFX_IMPORT 303
#define IDC_OFX_CANCEL 304

// Ids of the list scroll bars that WM_VSCROLL serves.
#define ID_SCROLL_ACCOUNTS 150
#define ID_SCROLL_REGISTER 151
#define ID_SCROLL_CATEGORIES 194
#define ID_SCROLL_OFX 195
