// Loading the session's accounts and account types (model/session.h) and the accounts list's
// display list over them: every account of the store read afresh, or the list reloaded in
// place after an import dialog stored accounts or entries; and freeing them.
#pragma once

#include "accountslist.h"
#include "session.h"

namespace finance {

// What LoadAccounts met.
enum ACCOUNT_LOAD {
  ACCLOAD_OK,
  ACCLOAD_COUNT,   // DBNumAccounts (DBNumAccount_Type) failed
  ACCLOAD_MEMORY,  // the arrays could not be allocated
  ACCLOAD_CURSOR,  // the all-accounts cursor could not be opened
};

// The type index of the selected tab (0: "All Accounts", also when no tab is selected).
ULONG SelectedTab(const SessionState* s);

// Reads the store's account types afresh into pAccount_Types: element 0 "All Accounts",
// selected, then types 1 to ulNumTypes (a type that cannot be read is described by its error
// code). ACCLOAD_COUNT or ACCLOAD_MEMORY leave no types (ulNumTypes 0).
ACCOUNT_LOAD LoadAccountTypes(SessionState* s);

// Reads the store's accounts afresh: frees the arrays, counts the accounts (ulNumAcct),
// allocates the account array and the display list for that count, fetches every account
// through the all-accounts cursor (at most ulNumAcct), refreshes each account's entry count
// and builds the display list with its total for type tab ulTab (0: every account). Any
// failure leaves the list empty (no arrays, both counts 0); *plRc gets the store's code of
// the step that failed.
ACCOUNT_LOAD LoadAccounts(SessionState* s, AccountsListState* a, ULONG ulTab, LONG* plRc);

// Rebuilds the display list and its total from the account array for type tab ulTab.
void FilterAccounts(const SessionState* s, AccountsListState* a, ULONG ulTab);

// After the records were read again, finds the selected account by its record number
// (ulRecord_Num) in the display list (ulListNum follows it); the selection is dropped when it
// is no longer listed. fHighlight marks the found account's row selected.
void FindSelectionAgain(const SessionState* s, AccountsListState* a, BOOL fHighlight);

// The account selected in the display list, or null when none is (or the selection lies
// outside the list shown).
ACCOUNT* SelectedAccount(const AccountsListState& a);

// The import dialogs stored accounts: reads the accounts afresh for the selected tab
// (LoadAccounts) and finds the selected account again, marked, at index 0 when it is gone.
// FALSE when there is no list to show: a load failed or the store holds no accounts (the
// selection is then dropped).
BOOL RebuildAccounts(SessionState* s, AccountsListState* a);

// The accounts, their types and the display list are freed (all counts 0).
void FreeAccounts(SessionState* s, AccountsListState* a);

// Fetches the store's accounts again into the existing account array (at most ulNumAcct of
// them), rebuilds the display list and its total for the selected type tab (tab 0: every
// account), refreshes each account's entry count and finds the selected account again by its
// record number (the selection is dropped when it is no longer listed). FALSE, with
// everything as it was, when there is no list or the cursor cannot be opened; TRUE when the
// list was read again and the caller is to show it anew.
BOOL ReloadAccounts(SessionState* s, AccountsListState* a);

}  // namespace finance
