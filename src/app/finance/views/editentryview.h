// SCREEN_EDITENTRY: the form that edits one register entry; what it shares with the add form
// is in entryform.h.
#pragma once

#include "view.h"

namespace finance {

extern const VIEW EditEntryView;

// Command IDC_EDIT_ENTRY of the register: opens the edit form on the entry the last right
// click chose (a transfer's mirror is refused with a box).
void OpenEditEntryForm(HWND hwnd, MAINWINDOWDATA* p);

}  // namespace finance
