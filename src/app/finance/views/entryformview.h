// SCREEN_ADDENTRY and SCREEN_EDITENTRY: the forms that add register entries to the open
// account and edit one of them. SCREEN_ADDENTRY lives in entryformview.cpp, SCREEN_EDITENTRY
// in editentryview.cpp; what both share is in entryform.h.
#pragma once

#include "view.h"

extern const VIEW AddEntryView;
extern const VIEW EditEntryView;

// Command IDC_ADD_ENTRY of the register: opens the add form.
void OpenAddEntryForm(HWND hwnd, MAINWINDOWDATA* p);
// Command IDC_EDIT_ENTRY of the register: opens the edit form on the entry the last right
// click chose (a transfer's mirror is refused with a box).
void OpenEditEntryForm(HWND hwnd, MAINWINDOWDATA* p);
