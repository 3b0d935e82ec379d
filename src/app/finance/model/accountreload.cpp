#include "accountreload.h"

#include <cstring>

#include "childwindows.h"
#include "dosmemory.h"
#include "pmwin.h"
#include "store.h"

namespace {

void RefreshEntryCount(ACCOUNT* account) {
  ACC_INFO count;
  std::memset(&count, 0, sizeof count);
  count.Account_Ref = account->Record_Number;
  if (DBSelectAccount_InfoCount(&count) == 0) account->Entries = count.Record_Number;
}

// A record just fetched: its entry count read anew, and no selection mark. A store that keeps
// the whole record (the flat files) hands back the mark it had when the account was last
// written; shown, it would paint a second selected row that no click ever clears.
void Loaded(ACCOUNT* account) {
  account->bSelected = 0;
  RefreshEntryCount(account);
}

void FreeArrays(AccountsListState* a) {
  DosFreeMem(a->pAccount);
  DosFreeMem(a->pAccountDisp);
  a->pAccount = nullptr;
  a->pAccountDisp = nullptr;
  a->ulNumAcct = 0;
  a->ulDisplayCount = 0;
  a->dTotalBalance = 0;
}

}  // namespace

ULONG SelectedTab(const AccountsListState* a) {
  if (a->pAccount_Types == nullptr) return 0;
  for (ULONG i = 0; i <= a->ulNumTypes; ++i)
    if (a->pAccount_Types[i].Selected == 1) return i;
  return 0;
}

void FilterAccounts(AccountsListState* a, ULONG ulTab) {
  a->dTotalBalance = 0;
  a->ulDisplayCount = 0;
  if (a->pAccount == nullptr || a->pAccountDisp == nullptr) return;
  for (ULONG n = 0; n < a->ulNumAcct; ++n) {
    ACCOUNT& account = a->pAccount[n];
    if (ulTab == 0 || account.Account_Type == ulTab) {
      a->pAccountDisp[a->ulDisplayCount++] = &account;
      a->dTotalBalance += account.Account_Balance;
    }
  }
}

ACCOUNT_LOAD LoadAccounts(AccountsListState* a, ULONG ulTab, LONG* plRc) {
  FreeArrays(a);
  *plRc = 0;
  ULONG count = 0;
  if (LONG rc = DBNumAccounts(&count); rc != 0) {
    *plRc = rc;
    return ACCLOAD_COUNT;
  }
  if (count == 0) return ACCLOAD_OK;
  PVOID accounts = nullptr, display = nullptr;
  if (DosAllocMem(&accounts, count * sizeof(ACCOUNT), fALLOC) != 0 ||
      DosAllocMem(&display, count * sizeof(ACCOUNT*), fALLOC) != 0) {
    DosFreeMem(accounts);
    return ACCLOAD_MEMORY;
  }
  a->pAccount = static_cast<ACCOUNT*>(accounts);
  a->pAccountDisp = static_cast<ACCOUNT**>(display);
  a->ulNumAcct = count;
  if (LONG rc = DBOpenAllAccountCursor(); rc != 0) {
    FreeArrays(a);
    *plRc = rc;
    return ACCLOAD_CURSOR;
  }
  ULONG fetched = 0;
  while (fetched < count && DBFetchAllAccountsCursor(&a->pAccount[fetched]) == 0) {
    Loaded(&a->pAccount[fetched]);
    ++fetched;
  }
  DBCloseAllAccountCursor();
  // Fewer rows than counted (an account went meanwhile): only the ones read are listed.
  a->ulNumAcct = fetched;
  FilterAccounts(a, ulTab);
  return ACCLOAD_OK;
}

void FindSelectionAgain(AccountsListState* a, BOOL fHighlight) {
  if (!a->bAccountSelected) return;
  a->bAccountSelected = FALSE;
  for (ULONG i = 0; i < a->ulDisplayCount; ++i) {
    if (a->pAccountDisp[i]->Record_Number == a->ulRecord_Num) {
      if (fHighlight) a->pAccountDisp[i]->bSelected = TRUE;
      a->ulListNum = i;
      a->bAccountSelected = TRUE;
      return;
    }
  }
  a->ulListNum = 0;
}

void AfterImportDialog(MAINWINDOWDATA* p, ULONG ulResult) {
  if (p == nullptr || ulResult != 1) return;
  if (p->AccountsList.ulNumAcct == 0 || p->usScreen == SCREEN_NONE) return;
  ReloadAccountList(p);
}

void ReloadAccountList(MAINWINDOWDATA* p) {
  AccountsListState& a = p->AccountsList;
  if (a.pAccount == nullptr || a.pAccountDisp == nullptr) return;
  if (DBOpenAllAccountCursor() != 0) return;

  const ULONG selected = SelectedTab(&a);
  ULONG fetched = 0;
  while (fetched < a.ulNumAcct && DBFetchAllAccountsCursor(&a.pAccount[fetched]) == 0) {
    Loaded(&a.pAccount[fetched]);
    ++fetched;
  }
  DBCloseAllAccountCursor();
  a.ulNumAcct = fetched;
  FilterAccounts(&a, selected);

  // The fetch rewrote the records: find the selected account again by its number.
  FindSelectionAgain(&a, TRUE);

  UnRegisterWindow();
  WinInvalidateRect(hwndFrame, nullptr, TRUE);
}
