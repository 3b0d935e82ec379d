/*
 * Reloads the accounts in one pass of the store's cursor, writing each record over its old place
 * in pAccount. pAccountDisp holds pointers into that array, so the display list, total and
 * selection are rebuilt with it.
 */
#include "accountreload.h"

#include <cstring>

#include "childwindows.h"
#include "pmwin.h"
#include "store.h"

void AfterImportDialog(MAINWINDOWDATA* p, ULONG ulResult) {
  if (p == nullptr || ulResult != 1) return;
  if (p->AccData.ulNumAcct == 0 || p->usScreen == SCREEN_NONE) return;
  ReloadAccountList(p);
}

void ReloadAccountList(MAINWINDOWDATA* p) {
  ACCOUNT_DATA& a = p->AccData;
  if (a.pAccount == nullptr || a.pAccountDisp == nullptr) return;
  if (DBOpenAllAccountCursor() != 0) return;

  // 0 stands for every account, and stays when there is no type list or no type is selected.
  ULONG selected = 0;
  if (a.pAccount_Types != nullptr) {
    for (ULONG i = 0; i <= a.ulNumTypes; ++i) {
      if (a.pAccount_Types[i].Selected == 1) {
        selected = i;
        break;
      }
    }
  }

  a.dTotalBalance = 0;
  a.ulDisplayCount = 0;
  for (ULONG n = 0; n < a.ulNumAcct; ++n) {
    ACCOUNT& account = a.pAccount[n];
    // A failed fetch ends the list early with the accounts read so far; the cursor is still closed
    // below.
    if (DBFetchAllAccountsCursor(&account) != 0) break;
    if (selected == 0 || account.Account_Type == selected) {
      a.pAccountDisp[a.ulDisplayCount++] = &account;
      a.dTotalBalance += account.Account_Balance;
    }
    ACC_INFO count;
    // One record serves both ways: the account number goes in as Account_Ref, the count comes back
    // in Record_Number.
    std::memset(&count, 0, sizeof count);
    count.Account_Ref = account.Record_Number;
    if (DBSelectAccount_InfoCount(&count) == 0) account.Entries = count.Record_Number;
  }
  DBCloseAllAccountCursor();

  // The fetch rewrote the records: find the selected account again by its number.
  if (a.bAccountSelected) {
    a.bAccountSelected = FALSE;
    for (ULONG i = 0; i < a.ulDisplayCount; ++i) {
      if (a.pAccountDisp[i]->Record_Number == a.ulRecord_Num) {
        a.pAccountDisp[i]->bSelected = TRUE;
        a.ulListNum = i;
        a.bAccountSelected = TRUE;
        break;
      }
    }
    if (!a.bAccountSelected) a.ulListNum = 0;
  }

  UnRegisterWindow();
  WinInvalidateRect(hwndFrame, nullptr, TRUE);
}
