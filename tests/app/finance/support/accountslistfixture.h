// SCREEN_ACCOUNTS in the running program: accounts (with an opening entry) put in the store,
// commands from the menu, clicks at a row or a type tab, the colours drawn, and the import
// dialog that holds the focus.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "commandids.h"
#include "globals.h"
#include "mainwindowdata.h"
#include "pmctl.h"
#include "pmtest.h"
#include "pmwin.h"
#include "programfixture.h"
#include "store.h"
#include "storerecords.h"

namespace finance {

class AccountsList : public ProgramTest {
 protected:
  // An account of that type, numbered "N-1", with an opening entry of `balance` when it is not
  // 0; committed.
  static USHORT AddAccount(const char* holder, const char* name, USHORT type, double balance) {
    ACCOUNT a = MakeAccount(holder, name, "N-1");
    a.Account_Type = type;
    const USHORT number = ::AddAccount(a);
    if (balance != 0) ::AddEntry(number, "01-02-2024", balance, "Opening");
    EXPECT_EQ(DBCommit(), 0);
    return number;
  }

  static void ClickAt(LONG x, LONG y) { ClickClient(x, y); }
  static AccountsListState& A() { return MainWindowData->AccountsList; }
  // The centre of visible row i (from the top).
  static POINTL RowCentre(LONG i) {
    const AccountsListState& a = A();
    const LONG y = LONG((a.MaxLines - i - 0.5) * a.dHeight + a.rAccount.yBottom);
    return POINTL{a.rAccount.xLeft + 40, y};
  }
  static POINTL TabCentre(ULONG type) {
    const AccountsListState& a = A();
    const LONG j = LONG(type) - a.usTabStart;
    return POINTL{a.rWindow.xLeft + j * a.usTabSize + a.usTabSize / 2, a.rWindow.yBottom - 6};
  }
  static LONG ScrollLast() {
    LONG first = -1, last = -1;
    WinSendMsg(A().hwndScroll, SBM_QUERYRANGE32, MPFROMP(&first), MPFROMP(&last));
    EXPECT_EQ(first, 0);
    return last;
  }
  // Visible rows (from the top) whose first cell is painted in the selection colour.
  static std::vector<LONG> BlueRows() {
    std::vector<LONG> rows;
    for (LONG i = 0; i < A().MaxLines; ++i) {
      const POINTL c = RowCentre(i);
      if (ClientPel(A().rAccount.xLeft + 3, c.y) == 0x2B6B99) rows.push_back(i);
    }
    return rows;
  }
  // The import dialog that holds the focus.
  static HWND ImportDialog() {
    for (HWND w = WinQueryFocus(HWND_DESKTOP); w != NULLHANDLE; w = WinQueryWindow(w, QW_PARENT))
      if (WinWindowFromID(w, 115) != NULLHANDLE) return w;
    return NULLHANDLE;
  }
};

}  // namespace finance
