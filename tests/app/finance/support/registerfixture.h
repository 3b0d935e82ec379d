// Running the program with an account's register open: accounts, categories and entries put
// in the store from inside the running program, the accounts list's state filled as the
// accounts list leaves it, and SCREEN_REGISTER shown. Helpers to find the drawn lines, to
// right-click an entry (the view's choice of menu), to open the add form, to read a register
// back from the store and the message box a step showed.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "actionsteps.h"
#include "commandids.h"
#include "ctltest.h"
#include "dosmemory.h"
#include "globals.h"
#include "mainwindowdata.h"
#include "pmtest.h"
#include "popupchoice.h"
#include "programfixture.h"
#include "store.h"
#include "storerecords.h"
#include "view.h"

namespace finance {

class RegisterFixture : public ProgramTest {
 protected:
  static USHORT AddAccount(const char* holder, const char* name, USHORT type) {
    ACCOUNT a = MakeAccount(holder, name);
    a.Account_Type = type;
    const USHORT number = ::AddAccount(a);
    DBCommit();
    return number;
  }

  static ULONG AddEntry(USHORT account, const char* date, const char* payee, double amount,
                        const char* memo = "", const char* chk = "", ULONG category = 0) {
    ACC_INFO e = MakeEntry(account, date, amount, payee);
    std::strcpy(e.Memo, memo);
    std::strcpy(e.Chk_Num, chk);
    e.Category = category;
    const ULONG number = ::AddEntry(e);
    DBCommit();
    return number;
  }

  // A transfer of amount from account `from` to `to` as the add form stores it; answers the
  // first entry's number and puts the mirror's in *pMirror.
  static ULONG AddTransfer(USHORT from, USHORT to, const char* date, const char* payee,
                           double amount, ULONG* pMirror = nullptr) {
    ACC_INFO e = MakeEntry(from, date, amount, payee);
    e.CrossAcc = to;
    e.Record_Number = ::AddEntry(e);
    DBCommit();
    ACC_INFO m = e;
    m.Account_Ref = to;
    m.CrossAcc = from;
    m.CrossNum = e.Record_Number;
    m.CrossRec = 1;
    m.Amount = -amount;
    m.Record_Number = ::AddEntry(m);
    e.CrossNum = m.Record_Number;
    EXPECT_EQ(DBUpdateAccountInfoCross(&e), 0);
    DBCommit();
    if (pMirror) *pMirror = m.Record_Number;
    return e.Record_Number;
  }

  static ULONG AddCategory(const char* name, ULONG parent) {
    CATEGORY c = MakeCategory(parent, name);
    EXPECT_EQ(DBInsertCategory(&c), 0);
    CATEGORY found = MakeCategory(parent, name);
    EXPECT_EQ(DBSelectCategoryName(&found), 0);
    return found.Record_Number;
  }

  // Fills the accounts list's state with every account of the store (all in the display
  // list) and selects account `open`, as the accounts list does before its slide ends; then
  // shows the register.
  static void OpenRegister(USHORT open) {
    MAINWINDOWDATA* p = MainWindowData;
    AccountsListState& a = p->AccountsList;
    SessionState& s = p->Session;
    DosFreeMem(s.pAccount);
    DosFreeMem(a.pAccountDisp);
    ULONG count = 0;
    EXPECT_EQ(DBNumAccounts(&count), 0);
    PVOID mem = nullptr;
    EXPECT_EQ(DosAllocMem(&mem, ULONG(sizeof(ACCOUNT) * (count + 1)), fALLOC), 0u);
    s.pAccount = static_cast<ACCOUNT*>(mem);
    EXPECT_EQ(DosAllocMem(&mem, ULONG(sizeof(ACCOUNT*) * (count + 1)), fALLOC), 0u);
    a.pAccountDisp = static_cast<ACCOUNT**>(mem);
    ULONG n = 0;
    if (DBOpenAllAccountCursor() == 0) {
      while (n < count && DBFetchAllAccountsCursor(&s.pAccount[n]) == 0) ++n;
      DBCloseAllAccountCursor();
    }
    s.ulNumAcct = n;
    a.ulDisplayCount = n;
    for (ULONG i = 0; i < n; ++i) {
      a.pAccountDisp[i] = &s.pAccount[i];
      if (s.pAccount[i].Record_Number == open) a.ulListNum = i;
    }
    a.bAccountSelected = TRUE;
    s.ulRecord_Num = open;
    ShowView(hwndClient, p, SCREEN_REGISTER);
  }

  // Opens account `account`'s register and its add form; answers the account.
  static USHORT OpenAddForm(USHORT account) {
    OpenRegister(account);
    Command(IDC_ADD_ENTRY);
    return account;
  }

  // A holder's checking (type 1) and savings (type 2) accounts, the add form opened on the
  // checking account's register: the two account numbers.
  static std::pair<USHORT, USHORT> OpenTransferForm(const char* holder) {
    const USHORT checking = AddAccount(holder, "Checking", 1);
    const USHORT savings = AddAccount(holder, "Savings", 2);
    OpenAddForm(checking);
    return {checking, savings};
  }

  // The text of the one message box shown so far, which bears `title` (any title for null);
  // "" when none was shown.
  static std::string OneBox(const char* title) {
    const auto boxes = platform::pm::test::MessageBoxes();
    EXPECT_EQ(boxes.size(), 1u);
    if (boxes.empty()) return "";
    if (title != nullptr) EXPECT_EQ(boxes[0].title, title);
    return boxes[0].text;
  }

  // The register of an account as the store holds it, in register order.
  static std::vector<ACC_INFO> Stored(USHORT account) { return actions::EntriesOf(account); }

  // Whether `rows` holds `count` entries; a failure where it does not.
  static bool StoredCount(const std::vector<ACC_INFO>& rows, size_t count) {
    if (rows.size() == count) return true;
    ADD_FAILURE() << "entries stored: " << rows.size() << ", not " << count;
    return false;
  }

  // A stored text without the blanks some stores pad it with.
  static std::string Trimmed(const char* text) {
    std::string t = text;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  }

  // A stored date with '-' between its numbers (stores give '-' or '/').
  static std::string Dashed(const char* date) {
    std::string d = date;
    for (char& c : d)
      if (c == '/') c = '-';
    return d;
  }

  static RECTL Inner() {
    const RegisterState& r = MainWindowData->Register;
    return RECTL{r.rWindow.xLeft + 26, r.rWindow.yBottom + 26, r.rWindow.xRight - 26,
                 r.rWindow.yTop - 26};
  }
  // Client y in the middle of the upper line of the j-th drawn entry.
  static LONG EntryY(ULONG j) {
    const RegisterState& r = MainWindowData->Register;
    const RECTL in = Inner();
    const LONG k = LONG(r.MaxLines) - 2 * LONG(j) - 1;
    return LONG(in.yBottom + (k + 0.5) * r.dHeight);
  }
  // Client x inside column i (0 date .. 6 balance).
  static LONG ColumnX(int i) {
    const RegisterState& r = MainWindowData->Register;
    return Inner().xLeft + (r.usPositions[i] + r.usPositions[i + 1]) / 2;
  }
  // What a right click at (x, y) of the client chooses: the menu and its default item.
  static ULONG RightClick(LONG x, LONG y, ULONG* pulDefault = nullptr) {
    ULONG item = 0;
    const ULONG menu = ChoosePopupMenu(MainWindowData, POINTL{x, y}, &item);
    if (pulDefault) *pulDefault = item;
    return menu;
  }
  // Chooses the j-th drawn entry by a right click in `column` (the payee unless told) and
  // gives the command `id` on it.
  static void EntryCommand(ULONG j, USHORT id, int column = 2) {
    RightClick(ColumnX(column), EntryY(j));
    Command(id);
  }
  // Whether any pel of the client rectangle r has the colour.
  static bool AnyPel(const RECTL& r, uint32_t color) {
    for (LONG y = r.yBottom; y < r.yTop; ++y)
      for (LONG x = r.xLeft; x < r.xRight; ++x)
        if ((ClientPel(x, y) & 0xFFFFFF) == color) return true;
    return false;
  }
};

}  // namespace finance
