// The current view's child windows: torn down after the accounts list was rebuilt from
// outside (the import dialogs), or hidden and shown while the categories view lies over
// another view.
#pragma once

#include "mainwindowdata.h"

namespace finance {

// The view shown tears down its child windows (LeaveView). SCREEN_OFX destroys the
// preview's scroll bar, account list, date fields and buttons (the view stays shown);
// SCREEN_CATEGORIES destroys its scroll bar, returns to the view it was opened over and
// repaints the whole frame; SCREEN_EDITACCOUNT destroys the account form's controls, frees the
// form and its tax-form list, and goes on in SCREEN_ACCOUNTS with the accounts scroll bar
// shown. Other views: nothing. Returns the view now shown.
USHORT UnRegisterWindow(void);

// Hide or show the current view's child windows (its ShowChildren hook): the accounts list's
// and the register's scroll bars, the OFX preview's six controls.
void HideChildButtons(void);
void ShowChildButtons(void);

}  // namespace finance
