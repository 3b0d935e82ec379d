// SCREEN_ACCOUNTS: the accounts list, a bevelled panel with the accounts of the selected type
// tab, opened by "~Accounts..."; a double click on an account slides the panel away and opens
// the account's register.
#pragma once

#include "accountslist.h"
#include "fontrecords.h"
#include "pmwin.h"
#include "records.h"

namespace finance {

struct _VIEW;
typedef struct _VIEW VIEW;
struct _MAINWINDOWDATA;
typedef struct _MAINWINDOWDATA MAINWINDOWDATA;

// The accounts list's state, AccountsListState, is declared with the model (accountslist.h):
// the account loading fills its display list.

extern const VIEW AccountsView;

// Command IDC_ACCOUNTS ("~Accounts..."): opens the accounts list (refused while it is open).
void OpenAccountsList(HWND hwnd, MAINWINDOWDATA* p);

// Command IDC_CLOSE_REGISTER, taken by the register view: releases the register and brings the
// accounts list back, reloaded, with its shadow growing.
void CloseRegister(HWND hwnd, MAINWINDOWDATA* p);

// The import dialogs rebuilt the accounts list while a view was shown: the view goes (a
// register with its entry form and its scroll bar, as when it is closed) and SCREEN_ACCOUNTS
// shows the rebuilt list at its place, with its scroll bar.
void ShowRebuiltAccountsList(HWND hwnd, MAINWINDOWDATA* p);

// Command IDC_RELOAD_ACCOUNTS, posted by SCREEN_EDITACCOUNT's Save: the form goes, the list is
// reloaded for the selected tab and shown with its shadow growing.
void ReloadAfterAccountEdit(HWND hwnd, MAINWINDOWDATA* p);

// The wizard and the account form end: SCREEN_ACCOUNTS shows again with its scroll bar and its
// shadow growing, reloaded for the selected tab when fReload is set.
void ReturnToAccountsList(HWND hwnd, MAINWINDOWDATA* p, BOOL fReload);

}  // namespace finance
