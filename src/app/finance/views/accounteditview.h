// SCREEN_EDITACCOUNT: the form that edits an account's properties (holder, name, number,
// contact, phone, comments and type).
#pragma once

#include "view.h"

namespace finance {

extern const VIEW AccountEditView;

// Command IDC_EDIT_ACCOUNT: opens the form on the account selected in the accounts list.
void OpenAccountEdit(HWND hwnd, MAINWINDOWDATA* p);

// Control ids of the form's grid.
#define ID_EDIT_HOLDER 190
#define ID_EDIT_COMMENTS 191
#define ID_EDIT_NAME 200
#define ID_EDIT_TYPES 201
#define ID_EDIT_CONTACT 210
#define ID_EDIT_PHONE 220
#define ID_EDIT_NUMBER 230

}  // namespace finance
