// The main window shell running in the program: painting the boards, list-only updates,
// pop-up menus, scrolling, pressed drawn buttons, the About dialog, the font commands and
// the file dialogs' hook.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <vector>

#include "accountreload.h"
#include "boards.h"
#include "dosmemory.h"
#include "store.h"
#include "clientwindow.h"
#include "ctltest.h"
#include "dostest.h"
#include "filedlghook.h"
#include "mainwindowdata.h"
#include "pmstddlg.h"
#include "pmtest.h"
#include "programfixture.h"
#include "resources.h"
#include "storerecords.h"

namespace finance {

namespace {

using platform::pm::test::Picture;
using platform::pm::test::Press;

// The main window's shell, driven step by step (ProgramTest::RunSteps).
class MainWindow : public ProgramTest {
 protected:
  // Picture pels and simulated clicks are addressed in desktop coordinates, so a client or button
  // point has to pass through here first.
  static POINTL ToDesktop(HWND hwnd, LONG x, LONG y) {
    POINTL p{x, y};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
    return p;
  }
  // Reads the colour from a picture of the desktop, so a test sees what a paint really left on the
  // screen, not what the window data says should be there.
  static uint32_t ClientPel(LONG x, LONG y) {
    POINTL p = ToDesktop(hwndClient, x, y);
    return Picture().Pel(p.x, p.y);
  }
  // Draws straight over the client without invalidating it, so a pel that is still 0 later has not
  // been painted since. The RGB table must be set first: without it the presentation space takes
  // colours as indexes, and 0x000000 would not mean black.
  static void FillClientBlack() {
    HPS hps = WinGetPS(hwndClient);
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    RECTL r{};
    WinQueryWindowRect(hwndClient, &r);
    WinFillRect(hps, &r, 0x000000);
    WinReleasePS(hps);
  }
  // Works out the expected colour by making the cell's bitmap anew from its board number. x and y
  // count from the cell's lower left corner, as client coordinates do, so row 0 of the pels is the
  // bottom row.
  static uint32_t BoardPel(USHORT row, USHORT col, LONG x, LONG y) {
    std::vector<uint32_t> pels(BOARD_CX * BOARD_CY);
    MakeBackgroundPels(MainWindowData->BoardRowData[row].BoardRow[col].usBoardNum, pels.data());
    return pels[y * BOARD_CX + x];
  }
};

TEST_F(MainWindow, BoardsFillTheClientAndARepaintAtACellsLeftEdgeRepaintsIt) {
  const USHORT row = 1;
  USHORT col = 0;
  LONG left = 0;
  RunSteps({
      [&] {
        // Every board pel of row 1 shows the bitmap its cell names.
        const BOARDROWDATA& r = MainWindowData->BoardRowData[row];
        col = r.usOffset == 0 ? 1 : 1;
        // A cell starts at col * BOARD_CX less the row's offset: with offset 40, column 1 starts
        // at 110 and column 0 at -40, partly outside the client.
        left = LONG(col) * BOARD_CX - r.usOffset;
        EXPECT_EQ(ClientPel(left, row * BOARD_CY + 15), BoardPel(row, col, 0, 15));
        // 149 and 29 are the last pel across and up in a board of 150 by 30, so together with the
        // left edge this shows the bitmap is neither shifted nor cut.
        EXPECT_EQ(ClientPel(left + 149, row * BOARD_CY + 29), BoardPel(row, col, 149, 29));
        FillClientBlack();
        // One pel wide, since the right and top sides are exclusive. It touches the cell only in
        // its first column, so a cell search that left out an equal left edge would leave the
        // strip black.
        RECTL r1{left, row * BOARD_CY, left + 1, row * BOARD_CY + BOARD_CY};
        WinInvalidateRect(hwndClient, &r1, FALSE);
        return true;
      },
      [&] {
        EXPECT_EQ(ClientPel(left, row * BOARD_CY + 15), BoardPel(row, col, 0, 15));
        // The neighbouring pel keeps the black, which shows that painting is clipped to the update
        // rectangle.
        EXPECT_EQ(ClientPel(left - 1, row * BOARD_CY + 15), 0u) << "outside the update";
        return false;
      },
  });
}

TEST_F(MainWindow, BoardsCoverTheDesktopAfterItGrows) {
  std::vector<BOARDROW> firstRow;
  USHORT firstOffset = 0;
  RunSteps({
      [&] {
        const BOARDROWDATA& r = MainWindowData->BoardRowData[0];
        firstOffset = r.usOffset;
        // The values are copied because the map is changed before the second step compares them. A
        // row holds BoardsX + 1 cells, one more than the column count, to make up for its offset.
        firstRow.assign(r.BoardRow, r.BoardRow + MainWindowData->BoardsX + 1);
        // The user makes the host window larger and maximizes the main window over it.
        platform::pm::test::ResizeDesktop(1600, 1200);
        WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 0, 0, SWP_MAXIMIZE);
        return true;
      },
      [&] {
        // 1600 / 150 + 1 gives 11 columns and 1200 / 30 + 1 gives 41 rows.
        EXPECT_EQ(MainWindowData->BoardsX, 1600 / BOARD_CX + 1);
        EXPECT_EQ(MainWindowData->BoardsY, 1200 / BOARD_CY + 1);
        // the boards that were there keep their place and bitmap
        const BOARDROWDATA& r = MainWindowData->BoardRowData[0];
        EXPECT_EQ(r.usOffset, firstOffset);
        for (size_t c = 0; c < firstRow.size(); ++c)
          EXPECT_EQ(r.BoardRow[c].usBoardNum, firstRow[c].usBoardNum) << c;
        // the far corner of the client shows the bitmap of the cell that covers it
        RECTL client{};
        WinQueryWindowRect(hwndClient, &client);
        const LONG x = client.xRight - 1, y = client.yTop - 1;
        const USHORT row = USHORT(y / BOARD_CY);
        // Keeps the lookup below inside the map. ASSERT macros cannot be used here, as they return
        // without a value and this lambda returns bool.
        if (row >= MainWindowData->BoardsY) {
          ADD_FAILURE() << "no board row covers y = " << y;
          return false;
        }
        const BOARDROWDATA& top = MainWindowData->BoardRowData[row];
        // The reverse of the left edge formula: at x = 500 with offset 40, 540 / 150 gives column
        // 3 and the remainder 90 is the pel within that board.
        const USHORT col = USHORT((x + top.usOffset) / BOARD_CX);
        EXPECT_EQ(ClientPel(x, y),
                  BoardPel(row, col, (x + top.usOffset) % BOARD_CX, y % BOARD_CY));
        return false;
      },
  });
}

// A set bSliderUpdate makes the next paint leave the boards alone, and that paint clears the flag.
// A flag left set would keep the boards from being drawn in later paints too.
TEST_F(MainWindow, ListOnlyUpdateLeavesTheBoardsAndClearsTheFlags) {
  RunSteps({
      [&] {
        FillClientBlack();
        MainWindowData->AccountsList.bSliderUpdate = TRUE;
        MainWindowData->Register.bSliderUpdate = TRUE;
        // The whole client is invalidated, so black left at the probed pel means the paint skipped
        // the boards, not that the pel lay outside the update.
        WinInvalidateRect(hwndClient, nullptr, FALSE);
        return true;
      },
      [&] {
        EXPECT_EQ(ClientPel(200, 100), 0u);
        EXPECT_FALSE(MainWindowData->AccountsList.bSliderUpdate);
        EXPECT_FALSE(MainWindowData->Register.bSliderUpdate);
        // The next ordinary paint draws the boards again.
        WinInvalidateRect(hwndClient, nullptr, FALSE);
        return true;
      },
      [&] {
        EXPECT_NE(ClientPel(200, 100), 0u);
        return false;
      },
  });
}

TEST_F(MainWindow, RightClickOpensThePopupOfTheViewAndRegion) {
  std::vector<ULONG> shown;
  // Sends a right click and notes the id of the menu it opened, or 0. The handle is compared with
  // the one from before the click, so a menu left from an earlier click is not counted again.
  auto click = [&](LONG x, LONG y) {
    HWND before = PopupMenuWindow();
    WinSendMsg(hwndClient, WM_BUTTON2CLICK, MPFROM2SHORT(x, y), MPVOID);
    shown.push_back(PopupMenuWindow() != before && PopupMenuWindow() != NULLHANDLE
                        ? WinQueryWindowUShort(PopupMenuWindow(), QWS_ID)
                        : 0);
    Press(platform::display::kKeyEscape);  // dismiss
  };
  RunSteps({
      [&] {
        click(100, 100);  // view 0: nothing
        MAINWINDOWDATA* p = MainWindowData;
        p->usScreen = SCREEN_ACCOUNTS;
        p->AccountsList.rWindow = {40, 100, 700, 500};
        p->AccountsList.InflateY = -25;
        p->AccountsList.rAccount = {67, 127, 673, 473};
        // The list area ends 25 pels inside the panel, at y = 475, so y = 490 falls in the strip
        // between it and the panel's top at 500.
        click(300, 490);  // heading strip
        return true;
      },
      [&] {
        click(300, 300);  // the list, nothing selected
        return true;
      },
      [&] {
        MainWindowData->usScreen = SCREEN_REGISTER;
        click(300, 300);
        return true;
      },
      [&] {
        MainWindowData->usScreen = SCREEN_WIZARD2;
        click(300, 300);
        MainWindowData->usScreen = SCREEN_NONE;
        return true;
      },
  });
  // One entry for each click, in order: no view, heading strip, list without a selection,
  // register, and the wizard view, which has no menu.
  EXPECT_EQ(shown, (std::vector<ULONG>{0, 600, 452, 401, 0}));
}

TEST_F(MainWindow, ScrollingMovesByLineAndPageAndMarksAListOnlyUpdate) {
  std::vector<LONG> positions;
  RunSteps({[&] {
    MAINWINDOWDATA* p = MainWindowData;
    // The view is not really opened, so the test makes the scroll bar itself. It needs this id,
    // because the client is told by id which bar a WM_VSCROLL comes from.
    HWND bar = WinCreateWindow(hwndClient, WC_SCROLLBAR, "", SBS_VERT, 0, 0, 16, 100, hwndClient,
                               HWND_TOP, ID_SCROLL_CATEGORIES, nullptr, nullptr);
    WinSendMsg(bar, SBM_SETSCROLLBAR, MPFROMLONG(0), MPFROM2SHORT(0, 100));
    // Sends the scroll command to the client and then asks the bar where it stands, so the list of
    // positions shows what the client did to the bar. pos matters only for SB_SLIDERPOSITION.
    auto scroll = [&](USHORT cmd, SHORT pos = 0) {
      WinSendMsg(hwndClient, WM_VSCROLL, MPFROMSHORT(ID_SCROLL_CATEGORIES),
                 MPFROM2SHORT(pos, cmd));
      positions.push_back(LONG(LONGFROMMR(WinSendMsg(bar, SBM_QUERYPOS, MPVOID, MPVOID))));
    };
    p->usScreen = SCREEN_CATEGORIES;
    p->Categories.MaxLines = 12;
    scroll(SB_PAGEDOWN);       // 12
    scroll(SB_LINEDOWN);       // 13
    scroll(SB_PAGEUP);         // 1
    scroll(SB_PAGEUP);         // 0, not below
    scroll(SB_SLIDERPOSITION, 40);
    EXPECT_TRUE(p->Categories.bSliderUpdate);
    // Cleared by hand, as no paint comes between these messages; otherwise the check after
    // SB_ENDSCROLL would see the flag from the slider move.
    p->Categories.bSliderUpdate = FALSE;
    scroll(SB_ENDSCROLL);
    EXPECT_FALSE(p->Categories.bSliderUpdate) << "end of scroll repaints nothing";
    p->usScreen = SCREEN_REGISTER;
    scroll(SB_PAGEDOWN);       // + 5 outside the categories view
    scroll(SB_LINEUP);
    EXPECT_TRUE(p->Register.bSliderUpdate);
    EXPECT_TRUE(p->Register.bRegisterUpdate);
    p->usScreen = SCREEN_NONE;
    p->Categories.bSliderUpdate = FALSE;
    WinDestroyWindow(bar);
    return false;
  }});
  // With 12 lines to a page: 0 + 12, + 1, - 12, then 1 - 12 held at 0, the slider at 40, and 40
  // again as the end of scrolling moves nothing. In the register view a page is 5: 45, then a line
  // up to 44.
  EXPECT_EQ(positions, (std::vector<LONG>{12, 13, 1, 0, 40, 40, 45, 44}));
}

TEST_F(MainWindow, DrawnButtonsShowPressedWhileTheButtonIsDown) {
  RunSteps({[&] {
    MAINWINDOWDATA* p = MainWindowData;
    p->usScreen = SCREEN_CATEGORIES;
    p->Categories.usMaxButtons = 2;
    p->Categories.rButtons[0] = {10, 10, 90, 40};
    p->Categories.rButtons[1] = {100, 10, 180, 40};
    // A button in state -1 refuses the press: it keeps its state and sounds the error alarm. The
    // others go from 0 to 1 while held down.
    p->Categories.sButtonState[1] = -1;
    WinSendMsg(hwndClient, WM_BUTTON1DOWN, MPFROM2SHORT(20, 20), MPVOID);
    EXPECT_EQ(p->Categories.sButtonState[0], 1);
    // The release comes far from both buttons and must still bring the pressed one back up, or it
    // would stay drawn as pressed when the mouse is moved off it.
    WinSendMsg(hwndClient, WM_BUTTON1UP, MPFROM2SHORT(500, 500), MPVOID);
    EXPECT_EQ(p->Categories.sButtonState[0], 0);
    WinSendMsg(hwndClient, WM_BUTTON1DOWN, MPFROM2SHORT(120, 20), MPVOID);
    EXPECT_EQ(p->Categories.sButtonState[1], -1);
    // Exactly one alarm, from the second button; the press on the first one made none.
    EXPECT_EQ(platform::pm::test::Alarms(), (std::vector<ULONG>{WA_ERROR}));

    p->usScreen = SCREEN_ACCOUNTS;
    p->AccountsList.rWindow = {40, 100, 700, 500};
    p->AccountsList.InflateY = -25;
    p->AccountsList.usXval = 1;
    WinSendMsg(hwndClient, WM_BUTTON1DOWN, MPFROM2SHORT(600, 490), MPVOID);
    EXPECT_EQ(p->AccountsList.usXval, 1) << "outside the close box";
    // Same height as the click before, but 10 pels from the panel's right edge instead of 100: the
    // close box sits at the right end of the heading strip. usXval is 2 while it is pressed and 1
    // otherwise.
    WinSendMsg(hwndClient, WM_BUTTON1DOWN, MPFROM2SHORT(690, 490), MPVOID);
    EXPECT_EQ(p->AccountsList.usXval, 2);
    WinSendMsg(hwndClient, WM_BUTTON1UP, MPFROM2SHORT(0, 0), MPVOID);
    EXPECT_EQ(p->AccountsList.usXval, 1);
    p->usScreen = SCREEN_NONE;
    return false;
  }});
}

TEST_F(MainWindow, AboutClosesOnlyWithOk) {
  // Finds the dialog by the title of the active window and gives NULLHANDLE when another window is
  // active, so the same call serves to check that it is open and that it has closed.
  auto about = [] {
    HWND active = WinQueryActiveWindow(HWND_DESKTOP);
    CHAR title[20] = "";
    WinQueryWindowText(active, sizeof title, title);
    return std::strcmp(title, "About") == 0 ? active : NULLHANDLE;
  };
  std::string version;
  RunSteps({
      [&] {
        // Posted, not sent: a sent message would not return while the modal dialog is up, and the
        // step could not finish to let the next ones work on the dialog.
        WinPostMsg(hwndFrame, WM_COMMAND, MPFROMSHORT(265), MPFROM2SHORT(CMDSRC_MENU, FALSE));
        return true;
      },
      [&] {
        HWND dlg = about();
        EXPECT_NE(dlg, NULLHANDLE);
        CHAR text[40] = "";
        WinQueryDlgItemText(dlg, IDT_ABOUT_VERSION, sizeof text, text);
        version = text;
        Press(platform::display::kKeyEscape);
        return true;
      },
      [&] {
        EXPECT_NE(about(), NULLHANDLE) << "Escape must not close the About dialog";
        WinPostMsg(about(), WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID);
        return true;
      },
      [&] {
        HWND dlg = about();
        EXPECT_NE(dlg, NULLHANDLE) << "only the Ok button closes it";
        HWND ok = WinWindowFromID(dlg, DID_OK);
        SWP swp{};
        WinQueryWindowPos(ok, &swp);
        // The middle of the button in its own coordinates, mapped to the desktop for the click. A
        // real click is used since a command or key is what the earlier steps show to be refused.
        POINTL mid = ToDesktop(ok, swp.cx / 2, swp.cy / 2);
        platform::pm::test::Click(1, mid.x, mid.y);
        return true;
      },
      [&] {
        EXPECT_EQ(about(), NULLHANDLE);
        return false;
      },
  });
  EXPECT_EQ(version, "Version 1.15-201904");
}

TEST_F(MainWindow, FontCommandStoresTheChosenFontForTheViewOnlyOnOk) {
  using platform::pm::test::FontDialogAnswer;
  FATTRS before{};
  RunSteps({[&] {
    MAINWINDOWDATA* p = MainWindowData;
    before = p->fatDisplayFontRegister;
    p->usScreen = SCREEN_ACCOUNTS;
    // The answer has to be scripted before the command is sent, because the dialog opens and is
    // answered while WinSendMsg runs.
    platform::pm::test::ScriptFontDialog(FontDialogAnswer{DID_OK, "Times New Roman", 12, 0});
    WinSendMsg(hwndClient, WM_COMMAND, MPFROMSHORT(402), MPVOID);
    EXPECT_STREQ(p->fatDisplayFontAccount.szFacename, "Times New Roman");
    // The box is the chosen size's em square (12 points: 16 pels), so the face keeps its
    // proportions.
    EXPECT_EQ(p->sfDisplayFontAccount.cy, MAKEFIXED(16, 0));
    EXPECT_EQ(p->sfDisplayFontAccount.cx, p->sfDisplayFontAccount.cy);
    // A byte comparison of the whole record: choosing a font in the accounts view must not touch
    // the register's.
    EXPECT_EQ(std::memcmp(&p->fatDisplayFontRegister, &before, sizeof before), 0);

    platform::pm::test::ScriptFontDialog(FontDialogAnswer{DID_CANCEL, "Courier", 10, 0});
    // After Cancel the heading font is still the default face, not the Courier of the scripted
    // answer.
    WinSendMsg(hwndClient, WM_COMMAND, MPFROMSHORT(601), MPVOID);
    EXPECT_STREQ(p->fatHeadingTextAccount.szFacename, "WarpSans Bold");

    auto records = platform::pm::test::FontDialogs();
    EXPECT_EQ(records.size(), 2u);
    // EXPECT does not stop the step, so an empty list must not be indexed.
    if (!records.empty()) {
      EXPECT_EQ(records[0].pointSize, MAKEFIXED(10, 0));
      EXPECT_EQ(records[0].clrFore, 0xFF0000);
      EXPECT_EQ(records[0].clrBack, 0xFFFFFF);
      EXPECT_EQ(records[0].owner, hwndClient);
      EXPECT_EQ(records[0].initialFamily, "");
    }
    p->usScreen = SCREEN_NONE;
    return false;
  }});
  // The choice reaches cvlft.dat when the window goes.
  FATTRS saved{};
  std::ifstream in(dir_ / "cvlft.dat", std::ios::binary);
  // The accounts list's display font is the first record in the file, so reading one FATTRS from
  // the start is enough.
  in.read(reinterpret_cast<char*>(&saved), sizeof saved);
  EXPECT_STREQ(saved.szFacename, "Times New Roman");
}

TEST_F(MainWindow, FileDialogHookGivesTheDirectoryListAMenuThatDoesNothing) {
  RunSteps({[&] {
    // The hook subclasses the directory list of a real file dialog.
    SetDirectoryListProc(nullptr);
    platform::pm::test::ScriptFileDialog({DID_CANCEL, {}});
    FILEDLG fd{};
    fd.cbSize = sizeof fd;
    fd.fl = FDS_OPEN_DIALOG | FDS_CENTER;
    fd.pfnDlgProc = FileSubclassWndProc;
    std::strcpy(fd.szFullFile, "*.QIF");
    // The call succeeds although the user cancels; NULLHANDLE would mean the dialog could not be
    // shown. The saved procedure was set to null before, so finding one afterwards proves that the
    // hook ran and subclassed the list.
    EXPECT_NE(WinFileDlg(HWND_DESKTOP, hwndClient, &fd), NULLHANDLE);
    EXPECT_NE(DirectoryListProc(), nullptr);

    // A right click on a list beeps and shows menu 300; its commands go nowhere.
    HWND list = WinCreateWindow(hwndClient, WC_LISTBOX, "", WS_VISIBLE, 10, 10, 200, 200,
                                hwndClient, HWND_TOP, DID_DIRECTORY_LB, nullptr, nullptr);
    // WinSubclassWindow returns the list box's former procedure, which takes the place of the one
    // saved from the dialog's own list.
    SetDirectoryListProc(WinSubclassWindow(list, FileSubclassDirectoryWndProc));
    // Drops beeps recorded so far, so that the comparison sees only the one made by this click:
    // 440 Hz for 100 ms.
    platform::dos::test::ClearRecords();
    WinSendMsg(list, WM_BUTTON2CLICK, MPFROM2SHORT(50, 50), MPVOID);
    EXPECT_EQ(platform::dos::test::Beeps(),
              (std::vector<platform::dos::test::Beep>{{440, 100}}));
    HWND menu = WinQueryActiveWindow(HWND_DESKTOP);
    (void)menu;
    EXPECT_EQ(WinSendMsg(list, WM_COMMAND, MPFROMSHORT(303), MPVOID), MRESULT(0));
    Press(platform::display::kKeyEscape);
    WinDestroyWindow(list);
    return false;
  }});
}

}  // namespace

namespace {

// Takes room for count elements straight from DosAllocMem; no constructors run. If that fails the
// expectation reports it and the result is null. The blocks are handed to the main window's data
// and not released here.
template <class T>
T* Alloc(ULONG count) {
  PVOID p = nullptr;
  EXPECT_EQ(DosAllocMem(&p, ULONG(sizeof(T) * count), fALLOC), 0u);
  return static_cast<T*>(p);
}

// Drives AfterImportDialog through its cases: no reload on a cancelled dialog or without a view, a
// reload filtered by the selected tab, and one that restores the selection and closes an editing
// form.
TEST_F(MainWindow, ReloadAfterImportShowsTheSelectedTabsAccountsAndKeepsTheSelection) {
  RunSteps({[&] {
    MAINWINDOWDATA* p = MainWindowData;
    const USHORT types[] = {1, 2, 2, 3};
    const char* names[] = {"Checking", "Savings A", "Savings B", "Visa"};
    for (int i = 0; i < 4; ++i) {
      ACCOUNT a = MakeAccount("Holder", names[i]);
      a.Account_Type = types[i];
      EXPECT_EQ(DBInsertAccount(&a), 0);
      DBCommit();
    }
    AccountsListState& a = p->AccountsList;
    SessionState& s = p->Session;
    s.ulNumAcct = 4;
    s.pAccount = Alloc<ACCOUNT>(4);
    a.pAccountDisp = Alloc<ACCOUNT*>(4);
    // Three types need four entries, since entry 0 is the tab that shows every account. Selecting
    // entry 2 leaves the two savings accounts.
    s.ulNumTypes = 3;
    s.pAccount_Types = Alloc<ACCOUNT_TYPES>(4);
    s.pAccount_Types[2].Selected = 1;

    // Not reloaded: the dialog was cancelled, or no view is shown.
    AfterImportDialog(p, 0);
    EXPECT_EQ(a.ulDisplayCount, 0u);
    AfterImportDialog(p, 1);
    EXPECT_EQ(a.ulDisplayCount, 0u);

    p->usScreen = SCREEN_ACCOUNTS;
    AfterImportDialog(p, 1);
    EXPECT_EQ(a.ulDisplayCount, 2u);
    for (ULONG i = 0; i < a.ulDisplayCount; ++i) EXPECT_EQ(a.pAccountDisp[i]->Account_Type, 2);
    EXPECT_DOUBLE_EQ(a.dTotalBalance, a.pAccountDisp[0]->Account_Balance +
                                          a.pAccountDisp[1]->Account_Balance);

    // The selection follows its account; an editing form gives way to the accounts list.
    a.bAccountSelected = TRUE;
    // The record number names the second account shown, while ulListNum is set to 0 on purpose:
    // the reload has to find the account's new place by its record number and correct the index.
    s.ulRecord_Num = a.pAccountDisp[1]->Record_Number;
    a.ulListNum = 0;
    s.pAccount_Types[2].Selected = 0;  // tab 0: every account
    p->usScreen = SCREEN_EDITACCOUNT;
    // An open form for the reload to dispose of; pAccountForm must be null afterwards.
    p->pAccountForm = Alloc<AccountFormState>(1);
    AfterImportDialog(p, 1);
    EXPECT_EQ(a.ulDisplayCount, 4u);
    EXPECT_TRUE(a.bAccountSelected);
    EXPECT_EQ(a.pAccountDisp[a.ulListNum]->Record_Number, s.ulRecord_Num);
    EXPECT_EQ(p->usScreen, SCREEN_ACCOUNTS);
    EXPECT_EQ(p->pAccountForm, nullptr);
    p->usScreen = SCREEN_NONE;
    return false;
  }});
}

}  // namespace

}  // namespace finance
