#include "accountreload.h"

#include <cstdio>
#include <cstring>

#include "dosmemory.h"
#include "store.h"
#include "texthelpers.h"

namespace finance {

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

void FreeArrays(SessionState* s, AccountsListState* a) {
  DosFreeMem(s->pAccount);
  DosFreeMem(a->pAccountDisp);
  s->pAccount = nullptr;
  a->pAccountDisp = nullptr;
  s->ulNumAcct = 0;
  a->ulDisplayCount = 0;
  a->dTotalBalance = 0;
}

// Fetches the store's accounts through the all-accounts cursor (already open) into the
// account array, at most `room` of them, refreshing each one's entry count; closes the cursor.
// ulNumAcct becomes the number read: fewer than counted when an account went meanwhile.
void FetchAccounts(SessionState* s, ULONG room) {
  ULONG fetched = 0;
  while (fetched < room && DBFetchAllAccountsCursor(&s->pAccount[fetched]) == 0) {
    Loaded(&s->pAccount[fetched]);
    ++fetched;
  }
  DBCloseAllAccountCursor();
  s->ulNumAcct = fetched;
}

}  // namespace

ULONG SelectedTab(const SessionState* s) {
  if (s->pAccount_Types == nullptr) return 0;
  for (ULONG i = 0; i <= s->ulNumTypes; ++i)
    if (s->pAccount_Types[i].Selected == 1) return i;
  return 0;
}

ACCOUNT_LOAD LoadAccountTypes(SessionState* s) {
  DosFreeMem(s->pAccount_Types);
  s->pAccount_Types = nullptr;
  s->ulNumTypes = 0;
  ULONG n = 0;
  if (DBNumAccount_Type(&n) != 0) return ACCLOAD_COUNT;
  PVOID mem = nullptr;
  if (DosAllocMem(&mem, (n + 1) * sizeof(ACCOUNT_TYPES), fALLOC) != 0) return ACCLOAD_MEMORY;
  s->pAccount_Types = static_cast<ACCOUNT_TYPES*>(mem);
  s->ulNumTypes = n;
  ACCOUNT_TYPES& all = s->pAccount_Types[0];
  all.Record_Number = 0;
  std::snprintf(all.Description, sizeof all.Description, "%s", "All Accounts");
  all.Selected = 1;
  for (ULONG i = 1; i <= n; ++i) {
    ACCOUNT_TYPES& t = s->pAccount_Types[i];
    t.Record_Number = i;
    if (LONG rc = DBSelectAccount_Type(&t); rc != 0)
      std::snprintf(t.Description, sizeof t.Description, "Error %d on select", int(rc));
    else
      TrimTrailing(t.Description);
    t.Record_Number = i;
    t.Selected = 0;
  }
  return ACCLOAD_OK;
}

void FilterAccounts(const SessionState* s, AccountsListState* a, ULONG ulTab) {
  a->dTotalBalance = 0;
  a->ulDisplayCount = 0;
  if (s->pAccount == nullptr || a->pAccountDisp == nullptr) return;
  for (ULONG n = 0; n < s->ulNumAcct; ++n) {
    ACCOUNT& account = s->pAccount[n];
    if (ulTab == 0 || account.Account_Type == ulTab) {
      a->pAccountDisp[a->ulDisplayCount++] = &account;
      a->dTotalBalance += account.Account_Balance;
    }
  }
}

ACCOUNT_LOAD LoadAccounts(SessionState* s, AccountsListState* a, ULONG ulTab, LONG* plRc) {
  FreeArrays(s, a);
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
  s->pAccount = static_cast<ACCOUNT*>(accounts);
  a->pAccountDisp = static_cast<ACCOUNT**>(display);
  s->ulNumAcct = count;
  if (LONG rc = DBOpenAllAccountCursor(); rc != 0) {
    FreeArrays(s, a);
    *plRc = rc;
    return ACCLOAD_CURSOR;
  }
  // Fewer rows than counted (an account went meanwhile): only the ones read are listed.
  FetchAccounts(s, count);
  FilterAccounts(s, a, ulTab);
  return ACCLOAD_OK;
}

void FindSelectionAgain(const SessionState* s, AccountsListState* a, BOOL fHighlight) {
  if (!a->bAccountSelected) return;
  a->bAccountSelected = FALSE;
  for (ULONG i = 0; i < a->ulDisplayCount; ++i) {
    if (a->pAccountDisp[i]->Record_Number == s->ulRecord_Num) {
      if (fHighlight) a->pAccountDisp[i]->bSelected = TRUE;
      a->ulListNum = i;
      a->bAccountSelected = TRUE;
      return;
    }
  }
  a->ulListNum = 0;
}

ACCOUNT* SelectedAccount(const AccountsListState& a) {
  if (!a.bAccountSelected || a.pAccountDisp == nullptr || a.ulListNum >= a.ulDisplayCount)
    return nullptr;
  return a.pAccountDisp[a.ulListNum];
}

BOOL RebuildAccounts(SessionState* s, AccountsListState* a) {
  const ULONG tab = SelectedTab(s);
  const BOOL wasSelected = a->bAccountSelected;
  a->bAccountSelected = FALSE;
  LONG rc = 0;
  // No account array after a successful load: the store holds no accounts.
  if (LoadAccounts(s, a, tab, &rc) != ACCLOAD_OK || s->pAccount == nullptr) return FALSE;
  a->bAccountSelected = wasSelected;
  FindSelectionAgain(s, a, TRUE);
  if (!a->bAccountSelected) a->ulListNum = 0;
  return TRUE;
}

void FreeAccounts(SessionState* s, AccountsListState* a) {
  FreeArrays(s, a);
  DosFreeMem(s->pAccount_Types);
  s->pAccount_Types = nullptr;
  s->ulNumTypes = 0;
  s->ulRecord_Num = 0;
}

BOOL ReloadAccounts(SessionState* s, AccountsListState* a) {
  if (s->pAccount == nullptr || a->pAccountDisp == nullptr) return FALSE;
  if (DBOpenAllAccountCursor() != 0) return FALSE;

  const ULONG selected = SelectedTab(s);
  FetchAccounts(s, s->ulNumAcct);
  FilterAccounts(s, a, selected);

  // The fetch rewrote the records: find the selected account again by its number.
  FindSelectionAgain(s, a, TRUE);
  return TRUE;
}

}  // namespace finance
