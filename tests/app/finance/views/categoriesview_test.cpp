// SCREEN_CATEGORIES on the headless desktop, its edge cases over the flat files: an empty
// table, the drawn buttons following the selection, scrolling, reopening, tabs, resizing, and
// the category dialog's edits, subcategories and refusals. What each store lists, deletes and
// keeps is in categoriesview_stores_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <cstring>
#include <string>
#include <vector>

#include "categorieslayout.h"
#include "categoriesview.h"
#include "categoriesviewfixture.h"
#include "categorydata.h"
#include "categorytree.h"
#include "commandids.h"
#include "dosclock.h"
#include "ctltest.h"
#include "dlg_category.h"
#include "globals.h"
#include "mainwindowdata.h"
#include "pmctl.h"
#include "pmdlg.h"
#include "pmtest.h"
#include "store.h"

namespace finance {

namespace {

using platform::pm::test::Alarms;
using platform::pm::test::MessageBoxes;

// In the lists ButtonStates() gives, 0 is a usable button and -1 a disabled one, in the order of
// rButtons: index 0 is New, 1 Edit, 2 Delete and 4 Exit. A command is posted in one step and its
// effect checked in the next, once the message has been handled.
TEST_F(CategoriesView, AnEmptyTableLeavesOnlyNewAndExitUsable) {
  RunSteps({
      [&] {
        PostCommand(IDC_CATEGORIES);
        return true;
      },
      [&] {
        EXPECT_EQ(S().ulTotCount, 0u);
        // No array stands behind an empty tree, so a reader of Cat_Data has to go by ulTotCount
        // first.
        EXPECT_EQ(S().Cat_Data, nullptr);
        EXPECT_EQ(ButtonStates(), (std::vector<SHORT>{0, -1, -1, -1, 0}));
        EXPECT_EQ(ScrollLast(), 0);
        // A disabled button is drawn dark and answers a press with the error alarm only.
        const RECTL& r = C().rButtons[IDC_CATEGORY_EDIT - IDC_CATEGORY_NEW];
        EXPECT_EQ(ClientPel(r.xLeft + 2, r.yBottom + 2), 0x3E4628u);
        ClickButton(1);
        ClickLine(0);  // a line without a category: the buttons stay disabled
        return true;
      },
      [&] {
        // Two clicks but one alarm: the press on the disabled Edit button sounds it, the click on
        // the empty line is silent.
        EXPECT_EQ(Alarms(), (std::vector<ULONG>{WA_ERROR}));
        EXPECT_EQ(ButtonStates(), (std::vector<SHORT>{0, -1, -1, -1, 0}));
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), hwndFrame) << "no dialog opened";
        return false;
      },
  });
}

// Forty categories overflow the list, so a selected one can be scrolled out of view and back. The
// selection is kept as an index into the tree; the buttons at index 1 to 3 are usable only while
// the selected line shows.
TEST_F(CategoriesView, ButtonsFollowTheSelectedLineInAndOutOfView) {
  RunSteps({
      [&] {
        char name[8];
        for (int i = 0; i < 40; ++i) {
          std::snprintf(name, sizeof name, "C%02d", i);
          AddCategory(0, name, 1);
        }
        PostCommand(IDC_CATEGORIES);
        return true;
      },
      [&] {
        EXPECT_EQ(S().ulTotCount, 40u);
        EXPECT_LT(C().MaxLines, 40u);
        // At the last slider position the last category stands on the bottom line. If 18 lines
        // fit, that position is 40 - 18 = 22.
        EXPECT_EQ(ScrollLast(), LONG(40 - C().MaxLines));
        ClickLine(0);
        return true;
      },
      [&] {
        EXPECT_TRUE(C().bSelected);
        EXPECT_EQ(C().ulSelected, 0u);
        EXPECT_EQ(ButtonStates(), (std::vector<SHORT>{0, 0, 0, 0, 0}));
        // The selected line is drawn white on blue.
        const RECTL line = CategoryLineRect(C(), 0);
        EXPECT_EQ(ClientPel(ColumnEdge(4) - 2, line.yBottom + 1), 0x2B6B99u);
        Scroll(SB_LINEDOWN);
        return true;
      },
      [&] {
        // The selected category has just left the view at the top. It stays selected, but the
        // buttons that act on it are off, so nothing can be done to a category the user can't see.
        EXPECT_EQ(C().usSliderPos, 1u);
        EXPECT_EQ(ButtonStates(), (std::vector<SHORT>{0, -1, -1, -1, 0}));
        const RECTL& r = C().rButtons[2];
        EXPECT_EQ(ClientPel(r.xLeft + 2, r.yBottom + 2), 0x3E4628u) << "drawn disabled at once";
        Scroll(SB_LINEUP);
        return true;
      },
      [&] {
        // No click was made since, so the selection outlived its time out of view and the buttons
        // came back with the line.
        EXPECT_EQ(ButtonStates(), (std::vector<SHORT>{0, 0, 0, 0, 0}));
        Scroll(SB_PAGEDOWN);
        return true;
      },
      [&] {
        // This holds only while a whole page can be scrolled: 40 - MaxLines must be at least
        // MaxLines, so at most 20 lines may fit. A higher list needs more categories above.
        EXPECT_EQ(C().usSliderPos, C().MaxLines) << "a page is the lines that fit";
        ClickLine(2);
        return true;
      },
      [&] {
        EXPECT_TRUE(C().bSelected);
        EXPECT_EQ(C().ulSelected, C().MaxLines + 2);
        platform::clock::Advance(2000);  // not a double click
        ClickLine(2);  // the selected line again
        return true;
      },
      [&] {
        // A second single click on the selected line takes the selection away, and the buttons
        // follow at once.
        EXPECT_FALSE(C().bSelected);
        EXPECT_EQ(ButtonStates(), (std::vector<SHORT>{0, -1, -1, -1, 0}));
        return false;
      },
  });
}

TEST_F(CategoriesView, ReopeningWhileShownKeepsOneScrollBarAndEscReturns) {
  HWND first = NULLHANDLE;
  RunSteps({
      [&] {
        AddCategory(0, "Only", 1);
        PostCommand(IDC_CATEGORIES);
        return true;
      },
      [&] {
        // Despite its name, hwndButtons[0] is the view's scroll bar, the window with the id
        // ID_SCROLL_CATEGORIES; the buttons are drawn, with their places in rButtons. The handle
        // is kept to tell the old bar from the one made by the second opening.
        first = C().hwndButtons[0];
        EXPECT_NE(first, NULLHANDLE);
        PostCommand(IDC_CATEGORIES);
        return true;
      },
      [&] {
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_CATEGORIES);
        // Had the second opening saved the screen it found, this would be SCREEN_CATEGORIES and
        // the way back would lead into the view itself.
        EXPECT_EQ(C().usScreenSave, SCREEN_NONE) << "still the view from before";
        // The first bar must be destroyed, not just hidden: two children of the client with one id
        // would make the lookup by id below ambiguous.
        EXPECT_FALSE(WinIsWindow(hab, first));
        EXPECT_EQ(WinWindowFromID(hwndClient, ID_SCROLL_CATEGORIES), C().hwndButtons[0]);
        EXPECT_EQ(S().ulTotCount, 1u);
        platform::pm::test::Press(platform::display::kKeyEscape);
        return true;
      },
      [&] {
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_NONE);
        EXPECT_EQ(WinWindowFromID(hwndClient, ID_SCROLL_CATEGORIES), NULLHANDLE);
        // Outside the view its buttons' ids mean nothing.
        PostCommand(IDC_CATEGORY_NEW);
        return true;
      },
      [&] {
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), hwndFrame) << "no dialog";
        return false;
      },
  });
}

TEST_F(CategoriesView, ATabOnlyChangesTheHighlight) {
  RunSteps({
      [&] {
        AddCategory(0, "Wages", 0);
        AddCategory(0, "Rent", 1);
        PostCommand(IDC_CATEGORIES);
        return true;
      },
      [&] {
        const RECTL tabs = CategoryTabStrip(C());
        EXPECT_EQ(C().usTabSelected, 0);
        // The point lies 5 pels into the second tab. With tabs 120 pels long and the strip
        // starting at 1, x is 1 + 120 + 5 = 126, and that tab runs from 121 to 240.
        ClickClient(tabs.xLeft + LONG(C().ulTabLen) + 5, tabs.yBottom + 5);  // "Income ..."
        return true;
      },
      [&] {
        EXPECT_EQ(C().usTabSelected, 1);
        const RECTL tabs = CategoryTabStrip(C());
        EXPECT_EQ(ClientPel(tabs.xLeft + LONG(C().ulTabLen) + 3, tabs.yBottom + 3), 0xCBBE9Fu)
            << "selected";
        // The first tab, selected until the click, has to fall back to the darker colour, so that
        // just one of the two looks selected.
        EXPECT_EQ(ClientPel(tabs.xLeft + 3, tabs.yBottom + 3), 0xA7987Au);
        EXPECT_EQ(S().ulTotCount, 2u) << "every category is still listed";
        return false;
      },
  });
}

TEST_F(CategoriesView, ResizingLaysOutOnlyThisView) {
  RunSteps({
      [&] {
        PostCommand(IDC_CATEGORIES);
        return true;
      },
      [&] {
        // The view opens with its list 10 pels inside the frame, while a resize uses 25. The
        // difference lets the next step tell that WM_SIZE really laid the view out again.
        EXPECT_EQ(C().rWindowInner.xLeft - C().rWindowOuter.xLeft, 10);
        // The message carries no sizes. The checks below compare with the client's real rectangle,
        // so the layout can't rest on the message's parameters.
        WinPostMsg(hwndClient, WM_SIZE, MPVOID, MPVOID);
        return true;
      },
      [&] {
        EXPECT_EQ(C().rWindowInner.xLeft - C().rWindowOuter.xLeft, 25);
        RECTL client{};
        WinQueryWindowRect(hwndClient, &client);
        // The frame leaves 80 pels above it for the tabs: a client 700 pels high puts its top at
        // 620.
        EXPECT_EQ(C().rWindowOuter.yTop, client.yTop - 80);
        EXPECT_EQ(C().rButtons[4].xRight, client.xRight - 30);
        SWP swp{};
        WinQueryWindowPos(C().hwndButtons[0], &swp);
        // The scroll bar is a real window and has to be moved along with the drawn parts. For a
        // client 1000 pels wide the list ends at 955 and the bar starts at 970.
        EXPECT_EQ(swp.x, C().rWindowInner.xRight + 15);
        return false;
      },
  });
}

// ---- the category dialog ------------------------------------------------------------------

TEST_F(CategoryDialog, EditingASubcategoryAndMakingItTopLevelIncome) {
  ULONG rent = 0;
  RunFromDialog(
      [&] {
        ULONG home = AddCategory(0, "Home", 1);
        rent = AddCategory(home, "Rent", 1, "monthly");
      },
      1, 1,
      {
          [&] {
            HWND dlg = OpenDialog();
            EXPECT_EQ(Text(dlg, IDE_CATEGORY_NAME), "Rent");
            EXPECT_EQ(Text(dlg, IDE_CATEGORY_DESCRIP), "monthly");
            EXPECT_TRUE(IsChecked(dlg, IDR_CATEGORY_SUB));
            EXPECT_EQ(Selection(dlg), 0) << "Home";
            EXPECT_TRUE(WinIsWindowEnabled(WinWindowFromID(dlg, IDL_CATEGORY_PARENT)));
            // The list offers the whole tree, the edited category included. A choice that can't be
            // a parent is refused on OK, not left out here.
            EXPECT_EQ(SHORT1FROMMR(WinSendDlgItemMsg(dlg, IDL_CATEGORY_PARENT, LM_QUERYITEMCOUNT,
                                                     MPVOID, MPVOID)),
                      2);
            char item[20] = "";
            WinSendDlgItemMsg(dlg, IDL_CATEGORY_PARENT, LM_QUERYITEMTEXT, MPFROM2SHORT(1, 20),
                              MPFROMP(item));
            EXPECT_STREQ(item, "  Rent") << "two blanks per level";
            // Leaving "Sub" has to empty and disable the parent field, or the old parent could be
            // stored with a category that is now at the top level.
            WinSendDlgItemMsg(dlg, IDR_CATEGORY_INCOME, BM_CLICK, MPVOID, MPVOID);
            EXPECT_EQ(Text(dlg, IDL_CATEGORY_PARENT), "");
            EXPECT_FALSE(WinIsWindowEnabled(WinWindowFromID(dlg, IDL_CATEGORY_PARENT)));
            WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPVOID);
            return true;
          },
          [&] {
            CATEGORY c;
            EXPECT_TRUE(ReadCategory(rent, &c));
            EXPECT_EQ(c.Parent, 0u);
            EXPECT_EQ(c.Cat_Type, 0u);
            EXPECT_EQ(Tree(), (std::vector<std::string>{"Rent/0", "Home/0"}));
            EXPECT_EQ(C().ulSelected, 0u) << "the selection follows the category";
            return false;
          },
      });
}

TEST_F(CategoryDialog, ANewSubcategoryKeepsItsTypeAndTakesTheParentChosen) {
  ULONG home = 0;
  RunFromDialog(
      [&] {
        home = AddCategory(0, "Home", 1);
      },
      kNoLine, 0,
      {
          [&] {
            HWND dlg = OpenDialog();
            WinSetDlgItemText(dlg, IDE_CATEGORY_NAME, "Water");
            WinSendDlgItemMsg(dlg, IDR_CATEGORY_SUB, BM_CLICK, MPVOID, MPVOID);
            EXPECT_TRUE(WinIsWindowEnabled(WinWindowFromID(dlg, IDL_CATEGORY_PARENT)));
            WinSendDlgItemMsg(dlg, IDL_CATEGORY_PARENT, LM_SELECTITEM, MPFROMSHORT(0),
                              MPFROMSHORT(TRUE));
            WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPVOID);
            return true;
          },
          [&] {
            CATEGORY c;
            std::memset(&c, 0, sizeof c);
            // Parent and Name together are the key of the lookup, because the same name may stand
            // under several parents.
            c.Parent = home;
            std::strcpy(c.Name, "Water");
            EXPECT_EQ(DBSelectCategoryName(&c), 0);
            // Neither Income nor Expense was clicked, so the type stays 0. It isn't taken from
            // Home, which is an expense with type 1.
            EXPECT_EQ(c.Cat_Type, 0u);
            EXPECT_EQ(Tree(), (std::vector<std::string>{"Home/0", "Water/1"}));
            return false;
          },
      });
}

// The selected line is Home, the root of the chain, and it is offered its own line and its
// grandchild's as parent. Taking the grandchild would close the ring Home, Deposit, Rent, Home,
// and a walk up the parents would never reach the top level.
TEST_F(CategoryDialog, AParentThatWouldMakeALoopOrAnEmptyNameIsRefused) {
  ULONG home = 0;
  // Home > Rent > Deposit; Home's own line (0) and its grandchild's (2) are refused.
  const SHORT refused[] = {0, 2};
  RunFromDialog(
      [&] {
        home = AddCategory(0, "Home", 1);
        ULONG rent = AddCategory(home, "Rent", 1);
        AddCategory(rent, "Deposit", 1);
      },
      0, 1,
      {
          [&] {
            HWND dlg = OpenDialog();
            WinSendDlgItemMsg(dlg, IDR_CATEGORY_SUB, BM_CLICK, MPVOID, MPVOID);
            for (SHORT index : refused) {
              // The answer is scripted before OK is sent, because the box comes up inside
              // WinSendMsg and needs its answer there.
              platform::pm::test::ScriptMessageBox(MBID_CANCEL);
              WinSendDlgItemMsg(dlg, IDL_CATEGORY_PARENT, LM_SELECTITEM, MPFROMSHORT(index),
                                MPFROMSHORT(TRUE));
              WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPVOID);
              EXPECT_EQ(Dialog(), dlg) << "the dialog stays open, line " << index;
            }
            platform::pm::test::ScriptMessageBox(MBID_CANCEL);
            WinSetDlgItemText(dlg, IDE_CATEGORY_NAME, "");
            // Expense takes the dialog out of "Sub", so the parent refused before can't be the
            // cause of the third box; only the empty name is left.
            WinSendDlgItemMsg(dlg, IDR_CATEGORY_EXPENSE, BM_CLICK, MPVOID, MPVOID);
            WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPVOID);
            EXPECT_EQ(Dialog(), dlg) << "no name";
            WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID);
            return true;
          },
          [&] {
            const auto boxes = MessageBoxes();
            // Two refused parents and one empty name make three boxes. The count is checked first
            // because boxes[0] is read below.
            if (boxes.size() != 3u) {
              ADD_FAILURE() << boxes.size() << " boxes";
              return false;
            }
            for (const auto& b : boxes) EXPECT_EQ(b.title, "Entry Error");
            EXPECT_NE(boxes[0].text.find("under itself"), std::string::npos) << boxes[0].text;
            CATEGORY c;
            // The refused attempts and the Cancel must leave the stored record as it was, not just
            // the tree on the screen.
            EXPECT_TRUE(ReadCategory(home, &c));
            EXPECT_EQ(c.Parent, 0u);
            EXPECT_STREQ(c.Name, "Home");
            EXPECT_EQ(Tree(), (std::vector<std::string>{"Home/0", "Rent/1", "Deposit/2"}));
            return false;
          },
      });
}

}  // namespace

}  // namespace finance
