// SCREEN_ACCOUNTS driven on the headless desktop: opening over an empty and a filled store,
// type tabs with paging and totals, row selection, the slide into SCREEN_REGISTER on the
// settable clock and the way back, the growing shadow, column dragging, closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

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
#include "teststore.h"
#include "view.h"
#include "gpi.h"

namespace {

namespace t = platform::pm::test;

class AccountsList : public ProgramTest {
 protected:
  static USHORT AddAccount(const char* holder, const char* name, USHORT type, double balance) {
    ACCOUNT a;
    std::memset(&a, 0, sizeof a);
    std::strcpy(a.Account_Holder, holder);
    std::strcpy(a.Account_Name, name);
    std::strcpy(a.Account_Number, "N-1");
    std::strcpy(a.Active_From, "01-01-2024");
    std::strcpy(a.Active_To, "01-01-2024");
    std::strcpy(a.Expired, " ");
    a.Account_Type = type;
    EXPECT_EQ(DBInsertAccount(&a), 0);
    EXPECT_EQ(DBSelectAccountRecNum(&a), 0);
    if (balance != 0) {
      ACC_INFO e;
      std::memset(&e, 0, sizeof e);
      e.Account_Ref = a.Record_Number;
      std::strcpy(e.Acc_Date, "01-02-2024");
      std::strcpy(e.Payee, "Opening");
      e.Amount = balance;
      char err[512] = "";
      EXPECT_EQ(DBInsertAccountInfo(&e, 1, err), 0) << err;
    }
    EXPECT_EQ(DBCommit(), 0);
    return a.Record_Number;
  }

  static void Command(USHORT id) {
    WinPostMsg(hwndClient, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  }
  static POINTL ToDesktop(LONG x, LONG y) {
    POINTL p{x, y};
    WinMapWindowPoints(hwndClient, HWND_DESKTOP, &p, 1);
    return p;
  }
  static void ClickAt(LONG x, LONG y) {
    const POINTL d = ToDesktop(x, y);
    t::Click(1, d.x, d.y);
  }
  static uint32_t ClientPel(LONG x, LONG y) {
    const POINTL d = ToDesktop(x, y);
    return t::Picture().Pel(d.x, d.y) & 0xFFFFFF;
  }
  static ACCOUNT_DATA& A() { return MainWindowData->AccData; }
  // The centre of visible row i (from the top).
  static POINTL RowCentre(LONG i) {
    const ACCOUNT_DATA& a = A();
    const LONG y = LONG((a.MaxLines - i - 0.5) * a.dHeight + a.rAccount.yBottom);
    return POINTL{a.rAccount.xLeft + 40, y};
  }
  static POINTL TabCentre(ULONG type) {
    const ACCOUNT_DATA& a = A();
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

TEST_F(AccountsList, EmptyStoreOpensWithEmptyRowsAndZeroTotal) {
  RunSteps({
      [&] {
        Command(IDC_ACCOUNTS);
        return true;
      },
      [&] {
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_ACCOUNTS);
        EXPECT_TRUE(MainWindowData->bAccountOpened);
        EXPECT_EQ(A().ulDisplayCount, 0u);
        EXPECT_EQ(A().dTotalBalance, 0.0);
        EXPECT_EQ(ScrollLast(), 0);
        EXPECT_GE(A().MaxLines, 1);
        EXPECT_STREQ(A().pAccount_Types[0].Description, "All Accounts");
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
        EXPECT_FALSE(MainWindowData->bAccountOpened);
        EXPECT_EQ(A().hwndScroll, NULLHANDLE);
        EXPECT_EQ(A().pAccount_Types, nullptr);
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
        EXPECT_EQ(A().pAccount_Types[2].Selected, 1);
        EXPECT_EQ(A().pAccount_Types[0].Selected, 0);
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

// The edge cases of drawing and hit testing run on the flat-file store.
TEST_F(AccountsList, UnassignedTypeAndNegativeTotalAreDrawnAsSuch) {
  if (!TestStoreIsFlatFiles()) GTEST_SKIP();
  RunSteps({
      [&] {
        AddAccount("Cy", "Odd", 0, -5.0);
        Command(IDC_ACCOUNTS);
        return true;
      },
      [&] {
        EXPECT_EQ(A().ulDisplayCount, 1u);
        EXPECT_LT(A().dTotalBalance, 0);
        // The type cell of the row shows black text on white: some pel is dark.
        const ACCOUNT_DATA& a = A();
        const LONG y = RowCentre(0).y;
        const LONG x0 = a.rAccount.xLeft + a.usSetPoints[5] + 4;
        bool ink = false;
        for (LONG x = x0; x < x0 + 60 && !ink; ++x)
          for (LONG dy = -4; dy <= 4; ++dy) ink = ink || ClientPel(x, y + dy) == 0;
        EXPECT_TRUE(ink) << "Unassigned drawn in the type column";
        // The total is drawn sunken: the light copies lie below the text, so the lowest row of
        // the cell that is not panel green holds the light colour and not the dark one.
        const LONG bb = a.rWindow.yBottom + 2, bt = a.rWindow.yBottom + 26;
        const LONG xl = a.rAccount.xLeft + a.usSetPoints[4] + 4;
        const LONG xr = a.rAccount.xLeft + a.usSetPoints[5] - 2;
        bool light = false, dark = false;
        for (LONG y2 = bb; y2 < bt && !light && !dark; ++y2)
          for (LONG x = xl; x < xr; ++x) {
            light = light || ClientPel(x, y2) == 0x92FF92u;
            dark = dark || ClientPel(x, y2) == 0x006F00u;
          }
        EXPECT_TRUE(light);
        EXPECT_FALSE(dark);
        return false;
      },
  });
}

TEST_F(AccountsList, ThirteenTabsPageWithTheScrollBoxes) {
  if (!TestStoreIsFlatFiles()) GTEST_SKIP();
  LONG visible = 0;
  // A click waits out the double-click time first, so each one counts as a click.
  auto click = [&](LONG x, LONG y) {
    t::PumpFor(1000);
    ClickAt(x, y);
  };
  std::vector<std::function<bool()>> steps = {
      [&] {
        Command(IDC_ACCOUNTS);
        return true;
      },
      [&] {
        const ACCOUNT_DATA& a = A();
        EXPECT_EQ(a.ulNumTypes, 12u) << "the store's twelve account types";
        const LONG width = a.rWindow.xRight - a.rWindow.xLeft;
        LONG n = 2;
        while (n * a.usTabSize < width) ++n;
        visible = std::min<LONG>(n - 1, 13);
        EXPECT_EQ(a.usVisibleTabs, visible);
        EXPECT_LT(visible, 13) << "the desktop is too wide for this test";
        // A click right of the last visible tab, within 13 tabs of the left edge, selects the
        // type its position gives.
        const POINTL tab = TabCentre(ULONG(visible));
        click(tab.x, tab.y);
        return true;
      },
      [&] {
        EXPECT_EQ(A().usTabSelected, visible);
        return false;
      },
  };
  // ">>" as often as there are hidden tabs (7 at this size), and once more.
  for (int k = 0; k < 8; ++k)
    steps.push_back([&] {
      click(A().rWindow.xRight - 10, A().rWindow.yBottom + 10);
      return true;
    });
  steps.push_back([&] {
    EXPECT_EQ(A().usTabStart, 13 - visible) << "the last tab is the last type";
    click(A().rWindow.xLeft + 10, A().rWindow.yBottom + 10);  // "<<"
    return true;
  });
  steps.push_back([&] {
    EXPECT_EQ(A().usTabStart, 13 - visible - 1);
    return false;
  });
  RunSteps(std::move(steps));
}

// Tabs are as wide as the longest type name needs ("MONEY MARKET" in the tabs' font is wider
// than 100 pels), so every name is centred in its tab and drawn whole.
TEST_F(AccountsList, TabsAreWideEnoughForEveryTypeNameCentredAndWhole) {
  if (!TestStoreIsFlatFiles()) GTEST_SKIP();
  constexpr LONG kMoneyMarket = 5;
  // A click waits out the double-click time first, so each one counts as a click.
  auto click = [](LONG x, LONG y) {
    t::PumpFor(1000);
    ClickAt(x, y);
  };
  std::vector<std::function<bool()>> steps = {[] {
    Command(IDC_ACCOUNTS);
    return true;
  }};
  // ">>" until MONEY MARKET is among the visible tabs.
  for (int k = 0; k < 6; ++k)
    steps.push_back([&] {
      const ACCOUNT_DATA& a = A();
      if (kMoneyMarket < LONG(a.usTabStart) + a.usVisibleTabs) return false;
      click(a.rWindow.xRight - 10, a.rWindow.yBottom + 10);
      return true;
    });
  steps.push_back([&] {
    const ACCOUNT_DATA& a = A();
    EXPECT_GT(a.usTabSize, 100) << "MONEY MARKET needs more than 100 pels";
    const LONG j = kMoneyMarket - LONG(a.usTabStart);
    if (a.ulNumTypes < 5u || j >= a.usVisibleTabs) {
      ADD_FAILURE() << "MONEY MARKET is not among the visible tabs";
      return false;
    }
    // The first and last black (text) pel of the tab, from the tab's left edge.
    const LONG left = a.rWindow.xLeft + j * a.usTabSize + 1;
    LONG first = -1, last = -1;
    for (LONG x = left + 1; x < left + a.usTabSize - 1; ++x)
      for (LONG y = a.rWindow.yBottom - a.lTabFontHeight - 3; y < a.rWindow.yBottom; ++y)
        if (ClientPel(x, y) == 0x000000) {
          if (first < 0) first = x - left;
          last = x - left;
        }
    EXPECT_GE(first, 0) << "no text in the tab";
    EXPECT_GT(first, 3) << "blank before the first letter";
    EXPECT_LT(last, a.usTabSize - 4) << "blank after the last letter";
    // Centred by the advance of the letters; the black of the last letter (T) stands in its
    // middle, so the blank after it looks wider.
    EXPECT_LE(std::abs((a.usTabSize - 1 - last) - first), 10) << "centred";
    return false;
  });
  RunSteps(std::move(steps));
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
        EXPECT_EQ(A().ulRecord_Num, second);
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
        EXPECT_EQ(A().ulRecord_Num, second);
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

// Another view taken while the panel slides (here the categories view from the menu) ends the
// slide: the list comes back at its place, with its scroll bar, and answers clicks again.
TEST_F(AccountsList, AnotherViewDuringTheSlidePutsThePanelBack) {
  if (!TestStoreIsFlatFiles()) GTEST_SKIP();
  static RECTL rest;
  RunSteps({
      [] {
        AddAccount("Ann", "Checking", 1, 10.0);
        AddAccount("Bob", "Savings", 1, 20.0);
        Command(IDC_ACCOUNTS);
        return true;
      },
      [] {
        rest = A().rWindow;
        const POINTL r = RowCentre(0);
        ClickAt(r.x, r.y);
        ClickAt(r.x, r.y);
        return true;
      },
      [] {
        EXPECT_TRUE(A().bOnTheMove);
        t::PumpFor(1000, 50);
        EXPECT_LT(A().rWindow.yTop, rest.yTop);
        Command(IDC_CATEGORIES);
        return true;
      },
      [] {
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_CATEGORIES);
        t::PumpFor(3000, 50);
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_CATEGORIES) << "no register behind its back";
        Command(IDC_CATEGORY_EXIT);
        return true;
      },
      [] {
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_ACCOUNTS);
        EXPECT_FALSE(A().bOnTheMove);
        EXPECT_EQ(A().rWindow.yTop, rest.yTop);
        EXPECT_EQ(A().rWindow.yBottom, rest.yBottom);
        EXPECT_TRUE(WinIsWindowVisible(A().hwndScroll));
        // A click selects the second row; a double click on it slides into its register.
        const POINTL r = RowCentre(1);
        t::PumpFor(1000);
        ClickAt(r.x, r.y);
        ClickAt(r.x, r.y);
        return true;
      },
      [] {
        EXPECT_EQ(A().ulListNum, 1u);
        EXPECT_TRUE(A().bOnTheMove);
        t::PumpFor(2600, 50);
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_REGISTER);
        return false;
      },
  });
}

TEST_F(AccountsList, RegisterCloseKeepsTheTabAndScrollPosition) {
  if (!TestStoreIsFlatFiles()) GTEST_SKIP();
  RunSteps({
      [&] {
        for (int i = 0; i < 40; ++i) {
          char name[20];
          std::snprintf(name, sizeof name, "Acct %02d", i);
          AddAccount("Ann", name, i % 2 == 0 ? 3 : 1, 0);
        }
        Command(IDC_ACCOUNTS);
        return true;
      },
      [&] {
        const POINTL tab = TabCentre(3);
        ClickAt(tab.x, tab.y);
        return true;
      },
      [&] {
        EXPECT_EQ(A().ulDisplayCount, 20u);
        WinSendMsg(A().hwndScroll, SBM_SETPOS, MPFROMLONG(2), MPVOID);
        const POINTL r = RowCentre(0);
        ClickAt(r.x, r.y);
        ClickAt(r.x, r.y);
        return true;
      },
      [&] {
        EXPECT_EQ(A().ulListNum, 2u);
        t::PumpFor(2600, 50);
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_REGISTER);
        CloseRegister(hwndClient, MainWindowData);
        return true;
      },
      [&] {
        EXPECT_EQ(A().usTabSelected, 3);
        EXPECT_EQ(A().ulDisplayCount, 20u);
        EXPECT_EQ(LONG(LONGFROMMR(WinSendMsg(A().hwndScroll, SBM_QUERYPOS, MPVOID, MPVOID))), 2);
        EXPECT_EQ(A().ulListNum, 2u);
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
        EXPECT_EQ(MainWindowData->Acc_Info.pAcc_Info, nullptr);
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
        EXPECT_TRUE(WinIsWindowVisible(hwndPopupMenu)) << "the pop-up is open";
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

// A font chosen from the list's pop-up (Arial 14) is drawn at the size chosen with its own
// proportions: a name in the list is as wide as the font's advance for it at that size, as
// the font dialog's sample shows it, not squeezed.
TEST_F(AccountsList, AChosenFontKeepsItsProportions) {
  if (!TestStoreIsFlatFiles()) GTEST_SKIP() << "drawing: one store is enough";
  RunSteps({
      [&] {
        AddAccount("Ann", "Checking", 1, 10.0);
        Command(IDC_ACCOUNTS);
        return true;
      },
      [&] {
        t::ScriptFontDialog({DID_OK, "Arial", 14});
        Command(IDC_FONT);
        return true;
      },
      [&] {
        // The advance of "Checking" in Arial at 14 points (19 pels) with a square em.
        HPS hps = MainWindowData->hps;
        FATTRS fat{};
        fat.usRecordLength = sizeof fat;
        std::strcpy(fat.szFacename, "Arial");
        GpiCreateLogFont(hps, nullptr, 200, &fat);
        GpiSetCharSet(hps, 200);
        SIZEF box{MAKEFIXED(19, 0), MAKEFIXED(19, 0)};
        GpiSetCharBox(hps, &box);
        POINTL pts[TXTBOX_COUNT];
        GpiQueryTextBox(hps, 8, "Checking", TXTBOX_COUNT, pts);
        GpiSetCharSet(hps, LCID_DEFAULT);
        GpiDeleteSetId(hps, 200);
        const LONG advance = pts[TXTBOX_CONCAT].x;
        // The ink of the name in the first row's second cell.
        const ACCOUNT_DATA& a = A();
        const LONG x0 = a.rAccount.xLeft + a.usSetPoints[1] + 2;
        const LONG x1 = a.rAccount.xLeft + a.usSetPoints[2] - 1;
        const LONG yb = LONG((a.MaxLines - 1) * a.dHeight + a.rAccount.yBottom + 1);
        const LONG yt = a.rAccount.yTop;
        LONG left = x1, right = x0 - 1;
        for (LONG y = yb; y < yt; ++y)
          for (LONG x = x0; x < x1; ++x)
            if ((ClientPel(x, y) & 0xFF) < 0x80) {
              left = std::min(left, x);
              right = std::max(right, x);
            }
        EXPECT_NEAR(right - left + 1, advance, 3) << "ink " << left << ".." << right;
        return false;
      },
  });
}

TEST_F(AccountsList, ShadowGrowsRingByRingOnTheClock) {
  if (!TestStoreIsFlatFiles()) GTEST_SKIP();
  uint32_t before = 0;
  LONG x = 0, y = 0;
  RunSteps({
      [&] {
        Command(IDC_ACCOUNTS);
        return true;
      },
      [&] {
        // The first ring's row, right of the tabs.
        const ACCOUNT_DATA& a = A();
        x = a.rWindow.xRight - 5;
        y = a.rWindow.yBottom - 1;
        before = ClientPel(x, y);
        EXPECT_TRUE(a.bShadowGrowing);
        t::PumpFor(700);
        EXPECT_EQ(ClientPel(x, y), before) << "the shadow waits 750 ms";
        t::PumpFor(100);
        const uint32_t ring = ClientPel(x, y);
        EXPECT_NE(ring, before);
        // The last ring is not there yet; 750 ms later the shadow is whole.
        const LONG yLast = a.rWindow.yBottom - 15;
        const uint32_t lastBefore = ClientPel(x, yLast);
        t::PumpFor(800);
        EXPECT_FALSE(A().bShadowGrowing);
        EXPECT_EQ(A().usShadowRings, 15);
        EXPECT_EQ(A().usAnimate, 0);
        // ring 14 darkens by 0, so compare ring 13
        EXPECT_NE(ClientPel(x, a.rWindow.yBottom - 14), lastBefore == 0 ? 1u : 0xFFFFFFFFu);
        // darkened by 186 per channel, not below 0
        auto ch = [](uint32_t c, int s) { return int((c >> s) & 0xFF); };
        for (int s : {0, 8, 16}) EXPECT_EQ(ch(ring, s), std::max(ch(before, s) - 186, 0));
        return false;
      },
  });
}

// A boundary is taken within 2 pels of the line drawn for it, on either side; a press and
// release without a move leaves it where it is drawn; a drag stops 10 pels from the
// neighbours and the boundary stays where it is let go; reopening restores the first ratios.
TEST_F(AccountsList, ColumnBoundaryDragStopsNearItsNeighboursAndResetsOnReopen) {
  if (!TestStoreIsFlatFiles()) GTEST_SKIP();
  LONG x1 = 0, x2 = 0, y = 0;
  double ratio1 = 0;
  // The x where the paint draws boundary k.
  auto drawn = [](int k) { return A().rAccount.xLeft + A().usSetPoints[k]; };
  RunSteps({
      [&] {
        Command(IDC_ACCOUNTS);
        return true;
      },
      [&] {
        x1 = drawn(1);
        x2 = drawn(2);
        y = RowCentre(2).y;
        ratio1 = A().dSetPointsRatio[1];
        EXPECT_EQ(ClientPel(x1, y), 0xF9B7E0u) << "the rule of boundary 1";
        // Pressed 2 pels right of the rule and let go without a move.
        const POINTL d = ToDesktop(x1 + 2, y);
        t::MouseDown(1, d.x, d.y);
        return true;
      },
      [&] {
        EXPECT_TRUE(A().bLineValid) << "taken from the right of the rule";
        const POINTL u = ToDesktop(x1 + 2, y);
        t::MouseUp(1, u.x, u.y);
        return true;
      },
      [&] {
        EXPECT_FALSE(A().bLineValid);
        EXPECT_EQ(drawn(1), x1) << "a press without a move leaves the boundary in place";
        EXPECT_NEAR(A().dSetPointsRatio[1], ratio1, 1.0 / (A().rWindow.xRight - A().rWindow.xLeft));
        platform::clock::Advance(1000);  // the next press is no double click
        const POINTL d = ToDesktop(x1 - 2, y);
        t::MouseDown(1, d.x, d.y);
        const POINTL m = ToDesktop(x2 - 30, y);
        t::MouseMove(m.x, m.y);
        const POINTL far = ToDesktop(x2 - 5, y);  // within 10 pels of the next boundary
        t::MouseMove(far.x, far.y);
        return true;
      },
      [&] {
        EXPECT_TRUE(A().bLineValid) << "taken from the left of the rule";
        EXPECT_EQ(A().pLine, 1);
        EXPECT_EQ(A().usLinePos, x2 - 30) << "stops more than 10 pels from the neighbour";
        const POINTL u = ToDesktop(x2 - 5, y);
        t::MouseUp(1, u.x, u.y);
        return true;
      },
      [&] {
        EXPECT_FALSE(A().bLineValid);
        EXPECT_EQ(drawn(1), x2 - 30) << "drawn where it was let go";
        EXPECT_EQ(ClientPel(x2 - 30, y), 0xF9B7E0u);
        Command(IDC_CLOSE_ACCOUNTS);
        Command(IDC_ACCOUNTS);
        return true;
      },
      [&] {
        EXPECT_NEAR(A().dSetPointsRatio[1], 0.230769231, 1e-9);
        return false;
      },
  });
}

}  // namespace
