// The current view's child windows: torn down after the accounts list was rebuilt from
// outside (the import dialogs), or hidden and shown while the categories view lies over
// another view.
#pragma once

#include "mainwindowdata.h"

// View 8: destroys the preview's scroll bar, account list, date fields and buttons (the view
// stays 8). View 9: destroys the categories scroll bar, returns to the view it was opened
// from and repaints the whole frame. View 10: destroys the account form's controls, frees the
// form and its tax-form list, and goes on in view 1 with the accounts scroll bar shown.
// Other views: nothing. Returns the view now shown.
USHORT UnRegisterWindow(void);

// Hide or show the current view's child windows: view 1 the accounts scroll bar, view 2 the
// register's, view 8 the preview's six controls; other views have none to hide.
void HideChildButtons(void);
void ShowChildButtons(void);
