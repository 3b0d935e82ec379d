// SCREEN_ACCOUNTS driven on the headless desktop over each store: opening over an empty and a
// filled store, type tabs with their totals, row selection, the slide into SCREEN_REGISTER on
// the settable clock, the list back after an import, closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "accountslistfixture.h"
#include "accountsview.h"
#include "appmessages.h"
#include "clientwindow.h"
#include "commandids.h"
#include "ctltest.h"
#include "dosclock.h"
#include "dosmemory.h"
#include "globals.h"
#include "mainwindowdata.h"
#include "pmctl.h"
#include "pmtest.h"
#include "programfixture.h"
#include "resources.h"
#include "store.h"
#include "view.h"
#include "gpi.h"

namespace finance {

namespace {

namespace t = platform::pm::test;

TEST_F(AccountsList, EmptyStoreOpensWithEmptyRowsAndZeroTotal) {
  RunSteps({
      [&] {
        Command(IDC_ACCOUNTS);
        return true;
      },
      [&] {
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_ACCOUNTS);
        EXPECT_TRUE(MainWindowData->Session.bAccountOpened);
        EXPECT_EQ(A().ulDisplayCount, 0u);
        EXPECT_EQ(A().dTotalBalance, 0.0);
        EXPECT_EQ(ScrollLast(), 0);
        EXPECT_GE(A().MaxLines, 1);
        EXPECT_STREQ(MainWindowData->Session.pAccount_Types[0].Description, "All Accounts");
        // empty rows are white
        const POINTL c = RowCentre(0);
        EXPECT_EQ(ClientPel(c.x, c.y), 0xFFFFFFu);
        EXPECT_TRUE(t::MessageBoxes().empty());
        // 110 again is refused while the list is open
        Command(IDC_ACCOUNTS);
        return true;
      },
      [&] {
        EXPECT_TRUE(t::MessageBoxes().empty());
        Command(IDC_CLOSE_ACCOUNTS);
        return true;
      },
      [&] {
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_NONE);
        EXPECT_FALSE(MainWindowData->Session.bAccountOpened);
        EXPECT_EQ(A().hwndScroll, NULLHANDLE);
        EXPECT_EQ(MainWindowData->Session.pAccount_Types, nullptr);
        return false;
      },
  });
}

TEST_F(AccountsList, TypeTabListsItsAccountsWithTheirTotalAndClearsTheSelection) {
  RunSteps({
      [&] {
        AddAccount("Ann", "Checking", 1, 100.0);
        AddAccount("Ann", "Card", 2, -250.25);
        AddAccount("Bob", "Loan", 2, -10.0);
        AddAccount("Cy", "Odd", 0, 0);
        Command(IDC_ACCOUNTS);
        return true;
      },
      [&] {
        EXPECT_EQ(A().ulDisplayCount, 4u);
        EXPECT_DOUBLE_EQ(A().dTotalBalance, 100.0 - 250.25 - 10.0);
        // Entry counts come from the registers.
        EXPECT_EQ(A().pAccountDisp[0]->Entries, 1u);
        const POINTL r = RowCentre(0);
        ClickAt(r.x, r.y);
        return true;
      },
      [&] {
        EXPECT_TRUE(A().bAccountSelected);
        EXPECT_EQ(A().ulListNum, 0u);
        const POINTL tab = TabCentre(2);
        ClickAt(tab.x, tab.y);
        return true;
      },
      [&] {
        EXPECT_EQ(A().usTabSelected, 2);
        EXPECT_EQ(MainWindowData->Session.pAccount_Types[2].Selected, 1);
        EXPECT_EQ(MainWindowData->Session.pAccount_Types[0].Selected, 0);
        EXPECT_EQ(A().ulDisplayCount, 2u);
        for (ULONG i = 0; i < A().ulDisplayCount; ++i)
          EXPECT_EQ(A().pAccountDisp[i]->Account_Type, 2);
        EXPECT_DOUBLE_EQ(A().dTotalBalance, -260.25);
        EXPECT_FALSE(A().bAccountSelected);
        // without a selection the list's pop-up is 452
        ULONG def = 0;
        const POINTL r = RowCentre(0);
        EXPECT_EQ(CurrentView(MainWindowData).PopupChoice(MainWindowData, r, &def),
                  ULONG(IDM_POPUP_ACCOUNT_NONE));
        EXPECT_EQ(def, ULONG(IDC_NEW_ACCOUNT));
        return false;
      },
  });
}

TEST_F(AccountsList, DoubleClickSlidesForTwoAndAHalfSecondsThenOpensTheRegister) {
  USHORT second = 0;
  RunSteps({
      [&] {
        AddAccount("Ann", "Checking", 1, 10.0);
        second = AddAccount("Bob", "Savings", 1, 20.0);
        Command(IDC_ACCOUNTS);
        return true;
      },
      [&] {
        // A double click without a row clicked first does nothing.
        const POINTL r = RowCentre(1);
        WinPostMsg(hwndClient, WM_BUTTON1DBLCLK, MPFROM2SHORT(r.x, r.y), MPVOID);
        return true;
      },
      [&] {
        EXPECT_FALSE(A().bOnTheMove);
        // Two clicks on the second row: the first selects it, the second is a double click.
        const POINTL r = RowCentre(1);
        ClickAt(r.x, r.y);
        ClickAt(r.x, r.y);
        return true;
      },
      [&] {
        EXPECT_EQ(MainWindowData->Session.ulRecord_Num, second);
        EXPECT_TRUE(A().bOnTheMove);
        const LONG top = A().rWindowMove.yTop;
        t::PumpFor(1250, 50);
        // Half way: the panel has moved down by half its top.
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_ACCOUNTS);
        EXPECT_NEAR(A().rWindow.yTop, top - top / 2, top / 20 + 2);
        EXPECT_FALSE(WinIsWindowVisible(A().hwndScroll));
        t::PumpFor(1200, 50);
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_ACCOUNTS) << "before 2.5 s";
        t::PumpFor(100);
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_REGISTER);
        EXPECT_FALSE(A().bOnTheMove);
        EXPECT_FALSE(A().bButton1Click);
        // Closing the register brings the list back with the account still chosen.
        CloseRegister(hwndClient, MainWindowData);
        return true;
      },
      [&] {
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_ACCOUNTS);
        EXPECT_TRUE(WinIsWindowVisible(A().hwndScroll));
        EXPECT_TRUE(A().bAccountSelected);
        EXPECT_EQ(MainWindowData->Session.ulRecord_Num, second);
        EXPECT_LT(A().ulListNum, A().ulDisplayCount);
        if (A().ulListNum < A().ulDisplayCount) {
          EXPECT_EQ(A().pAccountDisp[A().ulListNum]->Record_Number, second);
        }
        for (ULONG i = 0; i < A().ulDisplayCount; ++i) EXPECT_FALSE(A().pAccountDisp[i]->bSelected);
        // the panel is back at its resting place
        RECTL c{};
        WinQueryWindowRect(hwndClient, &c);
        EXPECT_EQ(A().rWindow.yTop, LONG(0.9 * c.yTop));
        ULONG def = 0;
        EXPECT_EQ(CurrentView(MainWindowData).PopupChoice(MainWindowData, RowCentre(0), &def),
                  ULONG(IDM_POPUP_ACCOUNT_SELECTED));
        return false;
      },
  });
}

// Files > Import > QIF while a register is shown: the import rebuilds the accounts list and the
// register goes as its close command takes it: no scroll bar of it stays, the panel is back at
// its place with its own scroll bar, and the list answers clicks.
TEST_F(AccountsList, ImportFromTheMenuOverARegisterBringsTheListBackWhole) {
  {
    std::ofstream qif(dir_ / "in.qif", std::ios::binary);
    qif << "!Type:Bank\r\nD1/5/2024\r\nT-12.50\r\nPShop\r\n^\r\n";
  }
  const std::string path = (dir_ / "in.qif").string();
  RunSteps({
      [&] {
        AddAccount("Ann", "Checking", 1, 10.0);
        AddAccount("Bob", "Savings", 1, 20.0);
        Command(IDC_ACCOUNTS);
        return true;
      },
      [&] {
        const POINTL r = RowCentre(1);
        ClickAt(r.x, r.y);
        ClickAt(r.x, r.y);
        return true;
      },
      [&] {
        t::PumpFor(2600, 50);
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_REGISTER);
        EXPECT_NE(WinWindowFromID(hwndClient, ID_SCROLL_REGISTER), NULLHANDLE);
        t::ScriptFileDialog({DID_OK, {path}});
        t::ScriptMessageBox(MBID_OK);  // the results
        Command(IDC_IMPORT_QIF);
        return true;
      },
      [&] {
        HWND dlg = ImportDialog();
        EXPECT_NE(dlg, NULLHANDLE);
        WinSendDlgItemMsg(dlg, 104, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, 104));
        t::Press(platform::display::kKeyEnter);
        return true;
      },
      [&] {
        WinSendDlgItemMsg(ImportDialog(), 106, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
        WinSendDlgItemMsg(ImportDialog(), 103, BM_CLICK, MPFROMSHORT(FALSE), MPVOID);
        return true;
      },
      [&] {
        WinSendDlgItemMsg(ImportDialog(), 115, BM_CLICK, MPFROMSHORT(FALSE), MPVOID);
        return true;
      },
      [&] {
        EXPECT_EQ(ImportDialog(), NULLHANDLE) << "the dialog closed after its import";
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_ACCOUNTS);
        EXPECT_EQ(WinWindowFromID(hwndClient, ID_SCROLL_REGISTER), NULLHANDLE)
            << "the register's scroll bar went with it";
        EXPECT_EQ(MainWindowData->Register.pEntries, nullptr);
        EXPECT_TRUE(WinIsWindowVisible(A().hwndScroll));
        RECTL c{};
        WinQueryWindowRect(hwndClient, &c);
        EXPECT_EQ(A().rWindow.yTop, LONG(0.9 * c.yTop)) << "the panel is back at its place";
        EXPECT_EQ(A().rWindow.yBottom, LONG(0.2 * c.yTop));
        EXPECT_EQ(A().pAccountDisp[0]->Entries, 2u) << "Ann's register holds the import";
        const POINTL r = RowCentre(0);
        ClickAt(r.x, r.y);
        return true;
      },
      [&] {
        EXPECT_EQ(A().ulListNum, 0u);
        EXPECT_EQ(BlueRows(), std::vector<LONG>{0});
        return false;
      },
  });
}

// A selection mark the store kept with an account (the flat files keep the whole record as it
// was written) is no selection: no row is highlighted after loading; a click highlights its row
// alone; a pop-up menu closed with Esc over the list leaves the rows as they were.
TEST_F(AccountsList, OnlyTheRowChosenIsHighlightedWhateverTheStoreKept) {
  RunSteps({
      [&] {
        AddAccount("Ann", "Checking", 1, 10.0);
        AddAccount("Bob", "Savings", 1, 20.0);
        ACCOUNT a;
        std::memset(&a, 0, sizeof a);
        std::strcpy(a.Account_Holder, "Ann");
        std::strcpy(a.Account_Name, "Checking");
        EXPECT_EQ(DBSelectAccount(&a), 0);
        a.bSelected = 1;  // as an account form's Save of the selected account writes it
        EXPECT_EQ(DBUpdateAccount(&a), 0);
        DBCommit();
        Command(IDC_ACCOUNTS);
        return true;
      },
      [&] {
        EXPECT_FALSE(A().bAccountSelected);
        EXPECT_TRUE(BlueRows().empty()) << "nothing is chosen yet";
        const POINTL r = RowCentre(1);
        ClickAt(r.x, r.y);
        return true;
      },
      [&] {
        EXPECT_EQ(BlueRows(), std::vector<LONG>{1});
        const POINTL r = RowCentre(0);
        const POINTL d = ToDesktop(r.x, r.y);
        t::Click(2, d.x, d.y);  // the pop-up opens over the first rows
        return true;
      },
      [&] {
        EXPECT_TRUE(WinIsWindowVisible(PopupMenuWindow())) << "the pop-up is open";
        t::Press(platform::display::kKeyEscape);
        return true;
      },
      [&] {
        EXPECT_EQ(BlueRows(), std::vector<LONG>{1});
        // The first row is white along its whole width, where the menu was as well.
        const POINTL r = RowCentre(0);
        for (LONG x = A().rAccount.xLeft + 1; x < A().rAccount.xRight - 1; x += 7) {
          const uint32_t pel = ClientPel(x, r.y + A().dHeight / 2 - 2);
          EXPECT_NE(pel, 0x2B6B99u) << "x " << x;
        }
        ClickAt(r.x, r.y);
        return true;
      },
      [&] {
        EXPECT_EQ(BlueRows(), std::vector<LONG>{0});
        // The chosen first row is blue up to its top edge (one pel above the list area).
        EXPECT_EQ(ClientPel(A().rAccount.xLeft + 3, A().rAccount.yTop), 0x2B6B99u);
        return false;
      },
  });
}

}  // namespace

}  // namespace finance
