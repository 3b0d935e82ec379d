// The program's resources, registered with the window system by id before it starts.
//
// Menu bar and accelerator table 256; pop-up menus 300, 401, 403, 451, 452, 600, 610, 615,
// 620; strings 0-2; the About dialog 260 (its version line is item 102); the background
// bitmaps 1-31 (150 x 30 pels each) and the program icon 256.
#pragma once

#include <cstdint>

#include "os2types.h"

// Resource ids.
#define ID_MAINWINDOW 256        // menu bar, accelerator table and icon of the main frame
#define IDD_ABOUT 260            // the About dialog
#define IDT_ABOUT_VERSION 102    // its version line
#define IDM_POPUP_FILEDLG_DIR 300
#define IDM_POPUP_REGISTER 401
#define IDM_POPUP_REGISTER_IMAGE 403
#define IDM_POPUP_ACCOUNT_SELECTED 451
#define IDM_POPUP_ACCOUNT_NONE 452
#define IDM_POPUP_ACCOUNT_HEADING 600
#define IDM_POPUP_ACCOUNT_TABS 610
#define IDM_POPUP_WIZARD 615
#define IDM_POPUP_ADD_ENTRY 620
#define IDD_ADD_ACCOUNT 257        // "Add Account"
#define IDD_QIF_IMPORT 259         // "QIF File Import"
#define IDD_CSV_IMPORT 264         // "CSV File Import"
#define IDM_POPUP_HOLDER 450       // the import dialogs' holder list: "~Add" (460)
#define IDB_BACKGROUND_FIRST 1   // background boards 1 ... 31
#define IDB_BACKGROUND_COUNT 31
#define BACKGROUND_CX 150
#define BACKGROUND_CY 30

// Registers every resource above (menus, accelerators, strings, dialogs, bitmaps). Calling it
// again registers the same tables again.
void RegisterProgramResources();

// The parts, each registering its own kind.
void RegisterProgramMenus();
void RegisterProgramStrings();
void RegisterProgramDialogs();
void RegisterProgramBitmaps();

// The pels of background bitmap `index` (0..30): BACKGROUND_CX x BACKGROUND_CY values
// 0x00RRGGBB, bottom row first. Each index has its own hue.
void MakeBackgroundPels(int index, uint32_t* pels);

// Dialogs and menus of their own files, called by the two functions above.
void RegisterImportDialogs();      // 259, 264
void RegisterAddAccountDialog();   // 257
void RegisterHolderMenu();         // 450
