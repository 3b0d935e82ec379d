// SCREEN_ADDENTRY: the form that adds register entries to the open account. The edit form is
// in editentryview.h; what both share is in entryform.h.
#pragma once

#include "view.h"

namespace finance {

extern const VIEW AddEntryView;

// Command IDC_ADD_ENTRY of the register: opens the add form.
void OpenAddEntryForm(HWND hwnd, MAINWINDOWDATA* p);

}  // namespace finance
