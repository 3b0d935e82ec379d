// SessionState, MAINWINDOWDATA::Session: what several views read of the store at once.
//
// - The store's accounts and account types. The accounts list loads them when it opens and
//   again after an import, an account edit or a tab change (LoadAccounts, LoadAccountTypes,
//   model/accountreload.h) and frees them when it closes or the main window goes
//   (FreeAccounts); the register, the entry forms, the wizard, the account form and the
//   importers read them.
// - Whether the accounts list is open, and which account is selected in it: the account whose
//   register opens at the end of the slide.
// - The category tree. The categories view loads it when it opens and after every change
//   (LoadCategoryTree, model/categorytree.h) and frees it when the main window goes; the
//   category dialogs walk it.
#pragma once

#include "records.h"

namespace finance {

struct _CATEGORY_DATA_STRUCT;

struct SessionState {
  ACCOUNT* pAccount;               // every account of the store, ulNumAcct slots
  ULONG ulNumAcct;
  ACCOUNT_TYPES* pAccount_Types;   // element 0 "All Accounts", then the store's types
  ULONG ulNumTypes;
  BOOL bAccountOpened;             // the accounts list is open
  ULONG ulRecord_Num;              // the selected account's record number
  struct _CATEGORY_DATA_STRUCT* Cat_Data;  // the tree's top level, ulCatCount nodes
  ULONG ulCatCount;
  ULONG ulTotCount;                // nodes in the whole tree
};

}  // namespace finance
