// SCREEN_CATEGORIES on the headless desktop: the tree in pre-order with its indent and types,
// the drawn buttons following the selection, scrolling, deleting a subtree, reopening, and
// the category dialog's main cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <cstring>
#include <string>
#include <vector>

#include "categoriesview.h"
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
#include "teststore.h"

namespace {

using platform::pm::test::Alarms;
using platform::pm::test::MessageBoxes;

// FirstInk and CellPels compare pels with this exact value, so a pel of another colour counts as
// ink. On a selected line, which is drawn on blue, the whole cell would count.
constexpr uint32_t kListBack = 0xFFFBF0;

class CategoriesView : public CategoryProgramTest {
 protected:
  // Returns the live structure and not a copy, so a step sees what the clicks and messages of the
  // steps before it changed.
  static CATEGORY_STRUCT& C() { return MainWindowData->Category; }

  // The store's order and depth of every node, as "name/level", in pre-order.
  static std::vector<std::string> Tree() {
    std::vector<std::string> out;
    // The loop has no bound of its own: it ends at the first index for which the lookup fails,
    // which gives an empty list for an empty table.
    for (ULONG i = 0;; ++i) {
      // Both start from zero for each index, so nothing counted for one lookup carries over into
      // the next.
      ULONG counter = 0;
      USHORT level = 0;
      CATEGORY c;
      if (!GetCategoryRecord(C().Cat_Data, C().ulCatCount, i, &counter, &c, &level)) break;
      out.push_back(std::string(c.Name) + "/" + std::to_string(level));
    }
    return out;
  }

  static std::vector<SHORT> ButtonStates() {
    // Entry k belongs to rButtons[k], the button ClickButton(k) presses. In the expected lists 0
    // stands for a usable button and -1 for a disabled one.
    return std::vector<SHORT>(C().sButtonState, C().sButtonState + 5);
  }

  // Clicks mouse button 1 at client coordinates.
  static void ClickClient(LONG x, LONG y) {
    // The simulated mouse works in desktop coordinates, so the point is mapped there from the
    // client first.
    POINTL pt{x, y};
    WinMapWindowPoints(hwndClient, HWND_DESKTOP, &pt, 1);
    platform::pm::test::Click(1, pt.x, pt.y);
  }
  static void ClickLine(ULONG line) {
    // The line is counted from the top of the visible list, not of the tree: with the slider at
    // position 20, ClickLine(2) hits category 22.
    const RECTL r = CategoryLineRect(C(), line);
    ClickClient(r.xLeft + 40, (r.yBottom + r.yTop) / 2);
  }
  static void ClickButton(int k) {
    const RECTL& r = C().rButtons[k];
    ClickClient((r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2);
  }

  static LONG ColumnEdge(int i) {
    const RECTL& in = C().rWindowInner;
    // The ratios are fractions of the list's inner width, and the product is cut to whole pels.
    // With an inner window from 10 to 410 and a ratio of 0.25 the edge is 10 + 100 = 110.
    return in.xLeft + LONG((in.xRight - in.xLeft) * C().dColumnRatio[i]);
  }
  // The first x of a column's cell on a line where the picture is not the list's background.
  static LONG FirstInk(ULONG line, int column) {
    const RECTL r = CategoryLineRect(C(), line);
    // The scan starts one pel inside the cell's left and bottom edges, to keep the edges
    // themselves from counting as ink. With x in the outer loop the first hit is the leftmost one,
    // whatever its height.
    for (LONG x = ColumnEdge(column) + 1; x < ColumnEdge(column + 1); ++x)
      for (LONG y = r.yBottom + 1; y < r.yTop; ++y)
        if (ClientPel(x, y) != kListBack) return x;
    // No ink at all. Callers rely on -1 to tell a blank cell from a real position.
    return -1;
  }
  // The text of a column's cell on a line: the pels of the box around its ink.
  static std::vector<uint32_t> CellPels(ULONG line, int column) {
    const RECTL r = CategoryLineRect(C(), line);
    // The limits start inside out, so the first ink pel sets all four. In a blank cell they stay
    // that way, the loops below do not run and the result is empty.
    LONG x0 = std::numeric_limits<LONG>::max(), y0 = x0;
    LONG x1 = std::numeric_limits<LONG>::min(), y1 = x1;
    for (LONG y = r.yBottom + 1; y < r.yTop; ++y)
      for (LONG x = ColumnEdge(column) + 1; x < ColumnEdge(column + 1); ++x)
        if (ClientPel(x, y) != kListBack) {
          x0 = std::min(x0, x), x1 = std::max(x1, x);
          y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    // Cutting the picture down to the ink's own box drops the text's position, so the same word on
    // two lines compares equal although the lines stand at different heights.
    std::vector<uint32_t> pels;
    for (LONG y = y0; y <= y1; ++y)
      for (LONG x = x0; x <= x1; ++x) pels.push_back(ClientPel(x, y));
    return pels;
  }

  static LONG ScrollLast() {
    // Starting from -1 makes a query that writes nothing fail the check below, since a real range
    // starts at 0.
    LONG first = -1, last = -1;
    WinSendMsg(C().hwndButtons[0], SBM_QUERYRANGE32, MPFROMP(&first), MPFROMP(&last));
    EXPECT_EQ(first, 0);
    return last;
  }
  static void Scroll(USHORT cmd) {
    // The high word of the second parameter holds the scroll command. The low word, the slider
    // position, is 0 because the line and page commands used here do not need one.
    WinSendMsg(hwndClient, WM_VSCROLL, MPFROMSHORT(ID_SCROLL_CATEGORIES), MPFROM2SHORT(0, cmd));
  }
  // The client's whole picture, as the user sees it.
  static std::vector<uint32_t> ClientPicture() {
    RECTL r{};
    WinQueryWindowRect(hwndClient, &r);
    std::vector<uint32_t> pels;
    // Read in a fixed order without the rectangle's size, so two pictures are comparable as long
    // as the client keeps its size between them.
    for (LONG y = r.yBottom; y < r.yTop; ++y)
      for (LONG x = r.xLeft; x < r.xRight; ++x) pels.push_back(ClientPel(x, y));
    return pels;
  }
};

TEST_F(CategoriesView, ListsTheTreeInPreorderIndentedWithSubAsType) {
  // Steps share values through locals captured by reference, which outlive them all because
  // RunSteps is called in the same scope. A step acts and the next one checks the outcome; the
  // last step returns false to end the run.
  ULONG aa = 0;
  RunSteps({
      [&] {
        // The names all begin with the same letter, so the left edge of their ink differs by the
        // indent alone. The types below the top level alternate 1, 0, 1, which gives the later
        // "Sub" comparison something to catch. Az is added last but has type 0, so it must still
        // be listed first.
        aa = AddCategory(0, "Aa", 1);
        ULONG ab = AddCategory(aa, "Ab", 1);
        ULONG ac = AddCategory(ab, "Ac", 0);
        AddCategory(ac, "Ad", 1);
        AddCategory(0, "Az", 0);
        PostCommand(IDC_CATEGORIES);
        return true;
      },
      [&] {
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_CATEGORIES);
        EXPECT_EQ(C().usScreenSave, SCREEN_NONE);
        // The first count covers the top level only, here Az and Aa, while the second covers the
        // nodes of all levels.
        EXPECT_EQ(C().ulCatCount, 2u);
        EXPECT_EQ(C().ulTotCount, 5u);
        // Income before expense at the top level; each category's subtree follows it.
        EXPECT_EQ(Tree(), (std::vector<std::string>{"Az/0", "Aa/0", "Ab/1", "Ac/2", "Ad/3"}));
        EXPECT_GT(C().MaxLines, 5u);
        // The names stand 10 pels further right per level.
        const LONG x1 = FirstInk(1, 0);
        // Rules out the -1 of a blank cell before the other lines are measured against this one.
        EXPECT_GT(x1, 0);
        EXPECT_EQ(FirstInk(2, 0), x1 + 10);
        EXPECT_EQ(FirstInk(3, 0), x1 + 20);
        EXPECT_EQ(FirstInk(4, 0), x1 + 30);
        EXPECT_EQ(FirstInk(0, 0), x1) << "a top-level name is not indented";
        // Below the top level every type reads "Sub", whatever the category's own type.
        EXPECT_FALSE(CellPels(2, 1).empty());
        EXPECT_EQ(CellPels(3, 1), CellPels(2, 1));
        EXPECT_EQ(CellPels(4, 1), CellPels(2, 1));
        EXPECT_NE(CellPels(1, 1), CellPels(2, 1)) << "Exp";
        EXPECT_NE(CellPels(0, 1), CellPels(1, 1)) << "Inc";
        EXPECT_EQ(FirstInk(5, 0), -1) << "nothing below the last category";
        EXPECT_EQ(ScrollLast(), 0) << "everything fits: an empty range";
        PostCommand(IDC_CATEGORY_EXIT);
        return true;
      },
      [&] {
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_NONE);
        EXPECT_EQ(WinWindowFromID(hwndClient, ID_SCROLL_CATEGORIES), NULLHANDLE);
        EXPECT_EQ(C().ulTotCount, 5u) << "the tree stays loaded";
        return false;
      },
  });
}

TEST_F(CategoriesView, AnEmptyTableLeavesOnlyNewAndExitUsable) {
  if (!TestStoreIsFlatFiles()) GTEST_SKIP() << "edge case: flat-file store";
  RunSteps({
      [&] {
        PostCommand(IDC_CATEGORIES);
        return true;
      },
      [&] {
        EXPECT_EQ(C().ulTotCount, 0u);
        EXPECT_EQ(C().Cat_Data, nullptr);
        // The three buttons in the middle need a selected category, and an empty table has none to
        // select.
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
        // Exactly one alarm: it comes from the disabled button, and the click on the blank line
        // adds none.
        EXPECT_EQ(Alarms(), (std::vector<ULONG>{WA_ERROR}));
        EXPECT_EQ(ButtonStates(), (std::vector<SHORT>{0, -1, -1, -1, 0}));
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), hwndFrame) << "no dialog opened";
        return false;
      },
  });
}

TEST_F(CategoriesView, ButtonsFollowTheSelectedLineInAndOutOfView) {
  if (!TestStoreIsFlatFiles()) GTEST_SKIP() << "edge case: flat-file store";
  RunSteps({
      [&] {
        char name[8];
        for (int i = 0; i < 40; ++i) {
          // Two digits with a leading zero keep the order by name equal to the order of insertion,
          // C00 to C39, and fit the buffer with their terminator.
          std::snprintf(name, sizeof name, "C%02d", i);
          AddCategory(0, name, 1);
        }
        PostCommand(IDC_CATEGORIES);
        return true;
      },
      [&] {
        EXPECT_EQ(C().ulTotCount, 40u);
        EXPECT_LT(C().MaxLines, 40u);
        // The last position is the one that puts the final category on the bottom line. If 15
        // lines fit, it is 25, which shows categories 25 to 39.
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
        // Taken close to the right edge of a column and the bottom of the line, where the
        // background shows and not a letter.
        EXPECT_EQ(ClientPel(ColumnEdge(4) - 2, line.yBottom + 1), 0x2B6B99u);
        Scroll(SB_LINEDOWN);
        return true;
      },
      [&] {
        EXPECT_EQ(C().usSliderPos, 1u);
        // Category 0 is now above the visible part, so the buttons that act on it are disabled.
        // The step back up enables them without another click, which shows that the selection
        // itself was kept.
        EXPECT_EQ(ButtonStates(), (std::vector<SHORT>{0, -1, -1, -1, 0}));
        const RECTL& r = C().rButtons[2];
        EXPECT_EQ(ClientPel(r.xLeft + 2, r.yBottom + 2), 0x3E4628u) << "drawn disabled at once";
        Scroll(SB_LINEUP);
        return true;
      },
      [&] {
        EXPECT_EQ(ButtonStates(), (std::vector<SHORT>{0, 0, 0, 0, 0}));
        Scroll(SB_PAGEDOWN);
        return true;
      },
      [&] {
        // This needs the 40 categories to fill at least two pages. If more than 20 lines fitted,
        // the last position, 40 - MaxLines, would be smaller than MaxLines and the slider could
        // not get that far.
        EXPECT_EQ(C().usSliderPos, C().MaxLines) << "a page is the lines that fit";
        ClickLine(2);
        return true;
      },
      [&] {
        EXPECT_TRUE(C().bSelected);
        // The selection is an index into the whole tree: the slider position plus the line
        // clicked.
        EXPECT_EQ(C().ulSelected, C().MaxLines + 2);
        // Both clicks land on the same spot, so the test clock has to move on between them for the
        // second to count as a click of its own.
        platform::clock::Advance(2000);  // not a double click
        ClickLine(2);  // the selected line again
        return true;
      },
      [&] {
        // A click on the selected line takes the selection away, and the buttons go with it.
        EXPECT_FALSE(C().bSelected);
        EXPECT_EQ(ButtonStates(), (std::vector<SHORT>{0, -1, -1, -1, 0}));
        return false;
      },
  });
}

TEST_F(CategoriesView, DeleteTakesTheWholeSubtreeOrShowsWhyNot) {
  // The record numbers are kept for the last step, which looks the records up in the store itself
  // and not just in the view.
  ULONG a = 0, b = 0, c = 0, d = 0;
  RunSteps({
      [&] {
        a = AddCategory(0, "Alpha", 1);
        b = AddCategory(a, "Beta", 1);
        c = AddCategory(b, "Gamma", 1);
        d = AddCategory(0, "Delta", 1);
        PostCommand(IDC_CATEGORIES);
        return true;
      },
      [&] {
        EXPECT_EQ(Tree(), (std::vector<std::string>{"Alpha/0", "Beta/1", "Gamma/2", "Delta/0"}));
        ClickLine(0);
        return true;
      },
      [&] {
        // Answers are queued before the click because the boxes open while it is being handled.
        // They are used in order; the second one is needed only where the store refuses the
        // delete.
        platform::pm::test::ScriptMessageBox(MBID_OK);  // "Are you Sure?"
        platform::pm::test::ScriptMessageBox(MBID_CANCEL);  // a failure box, if any
        ClickButton(2);
        return true;
      },
      [&] {
        const auto boxes = MessageBoxes();
        // Leaves the test here, since the checks below index the list of boxes.
        if (boxes.empty()) {
          ADD_FAILURE() << "no box";
          return false;
        }
        EXPECT_EQ(boxes[0].text, "Are you Sure?");
        EXPECT_EQ(boxes[0].title, "Delete Question");
        // The mask keeps the bits that choose the box's buttons and ignores those for its icon and
        // default button.
        EXPECT_EQ(boxes[0].style & 0x000F, ULONG(MB_OKCANCEL));
        CATEGORY k;
        if (TestStoreIsFlatFiles()) {
          // The flat-file store keeps every category: the delete is reported, not pretended.
          if (boxes.size() != 2u) {
            ADD_FAILURE() << boxes.size() << " boxes";
            return false;
          }
          EXPECT_EQ(boxes[1].title, "Database Error");
          EXPECT_EQ(boxes[1].text, "Database error 100 in deleting record. Changes not saved");
          // The whole subtree must still be in the store, not only the category that was selected:
          // a refused delete may not take part of it.
          for (ULONG n : {a, b, c, d}) EXPECT_TRUE(ReadCategory(n, &k)) << n;
          EXPECT_EQ(C().ulTotCount, 4u);
          EXPECT_TRUE(C().bSelected);
        } else {
          EXPECT_EQ(boxes.size(), 1u);
          for (ULONG n : {a, b, c}) EXPECT_FALSE(ReadCategory(n, &k)) << n;
          EXPECT_TRUE(ReadCategory(d, &k));
          // Delta is a top-level category of its own, outside Alpha's subtree, so it is the one
          // that stays.
          EXPECT_EQ(Tree(), (std::vector<std::string>{"Delta/0"}));
          EXPECT_FALSE(C().bSelected);
          EXPECT_EQ(ButtonStates(), (std::vector<SHORT>{0, -1, -1, -1, 0}));
        }
        return false;
      },
  });
}

TEST_F(CategoriesView, ReopeningWhileShownKeepsOneScrollBarAndEscReturns) {
  if (!TestStoreIsFlatFiles()) GTEST_SKIP() << "edge case: flat-file store";
  HWND first = NULLHANDLE;
  RunSteps({
      [&] {
        AddCategory(0, "Only", 1);
        PostCommand(IDC_CATEGORIES);
        return true;
      },
      [&] {
        // Kept because reopening the view replaces the handle in the structure.
        first = C().hwndButtons[0];
        EXPECT_NE(first, NULLHANDLE);
        PostCommand(IDC_CATEGORIES);
        return true;
      },
      [&] {
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_CATEGORIES);
        // If reopening saved the current screen, the view would be recorded as its own
        // predecessor, and Esc below could not lead back to SCREEN_NONE.
        EXPECT_EQ(C().usScreenSave, SCREEN_NONE) << "still the view from before";
        // The old bar must be destroyed and not merely forgotten. The lookup by id then has to
        // find the new one, which it might not if two children shared the id.
        EXPECT_FALSE(WinIsWindow(hab, first));
        EXPECT_EQ(WinWindowFromID(hwndClient, ID_SCROLL_CATEGORIES), C().hwndButtons[0]);
        EXPECT_EQ(C().ulTotCount, 1u);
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

// Left with its "Exit" button, pressed and released with the mouse, the view gives the client
// back its painting: the boards are where the view was, and a menu opened and closed over the
// client leaves nothing behind.
TEST_F(CategoriesView, ExitByItsButtonGivesTheClientItsPaintingBack) {
  std::vector<uint32_t> before;
  RunSteps({
      [&] {
        AddCategory(0, "Wages", 0);
        // Taken before the view opens; both later comparisons are made against this picture.
        before = ClientPicture();
        PostCommand(IDC_CATEGORIES);
        return true;
      },
      [&] {
        // Shows that the picture does change with the view. Without this, the equality checks
        // below could pass on a capture that never sees it.
        EXPECT_NE(ClientPicture(), before) << "the view is shown";
        ClickButton(4);  // "Exit"
        return true;
      },
      [&] {
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_NONE);
        // The comparison is made inside EXPECT_TRUE, so a failure does not print the contents of
        // two large pel vectors.
        EXPECT_TRUE(ClientPicture() == before) << "the view is gone from the picture";
        // Files opens its pull-down over the client; Esc closes it and ends the menu.
        POINTL files{20, 10};
        WinMapWindowPoints(WinWindowFromID(hwndFrame, FID_MENU), HWND_DESKTOP, &files, 1);
        platform::pm::test::Click(1, files.x, files.y);
        return true;
      },
      [&] {
        EXPECT_NE(ClientPicture(), before) << "the pull-down is shown";
        platform::pm::test::Press(platform::display::kKeyEscape);
        platform::pm::test::Press(platform::display::kKeyEscape);
        return true;
      },
      [&] {
        EXPECT_TRUE(ClientPicture() == before) << "the pull-down is gone from the picture";
        return false;
      },
  });
}

TEST_F(CategoriesView, ATabOnlyChangesTheHighlight) {
  if (!TestStoreIsFlatFiles()) GTEST_SKIP() << "edge case: flat-file store";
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
        // The second tab begins one tab length from the strip's left edge. With a length of 100
        // the click falls at 105, five pels into that tab.
        ClickClient(tabs.xLeft + LONG(C().ulTabLen) + 5, tabs.yBottom + 5);  // "Income ..."
        return true;
      },
      [&] {
        EXPECT_EQ(C().usTabSelected, 1);
        const RECTL tabs = CategoryTabStrip(C());
        // The same spot is sampled in both tabs, three pels in from the corner: the new tab must
        // have the selected colour and the first must have lost it.
        EXPECT_EQ(ClientPel(tabs.xLeft + LONG(C().ulTabLen) + 3, tabs.yBottom + 3), 0xCBBE9Fu)
            << "selected";
        EXPECT_EQ(ClientPel(tabs.xLeft + 3, tabs.yBottom + 3), 0xA7987Au);
        EXPECT_EQ(C().ulTotCount, 2u) << "every category is still listed";
        return false;
      },
  });
}

TEST_F(CategoriesView, ResizingLaysOutOnlyThisView) {
  if (!TestStoreIsFlatFiles()) GTEST_SKIP() << "edge case: flat-file store";
  RunSteps({
      [&] {
        PostCommand(IDC_CATEGORIES);
        return true;
      },
      [&] {
        // The view opens with an inset of 10 pels and is laid out with 25 on WM_SIZE. The two
        // values differ, so the next step can tell that a new layout took place although the
        // window kept its size.
        EXPECT_EQ(C().rWindowInner.xLeft - C().rWindowOuter.xLeft, 10);
        // The message carries no sizes. The positions expected below come from the client's actual
        // rectangle, so the layout has to query it.
        WinPostMsg(hwndClient, WM_SIZE, MPVOID, MPVOID);
        return true;
      },
      [&] {
        EXPECT_EQ(C().rWindowInner.xLeft - C().rWindowOuter.xLeft, 25);
        RECTL client{};
        WinQueryWindowRect(hwndClient, &client);
        EXPECT_EQ(C().rWindowOuter.yTop, client.yTop - 80);
        EXPECT_EQ(C().rButtons[4].xRight, client.xRight - 30);
        SWP swp{};
        WinQueryWindowPos(C().hwndButtons[0], &swp);
        // The scroll bar is a window of its own and has to be moved as well as the painted parts;
        // it stands 15 pels right of the list.
        EXPECT_EQ(swp.x, C().rWindowInner.xRight + 15);
        return false;
      },
  });
}

// ---- the category dialog ------------------------------------------------------------------

class CategoryDialog : public CategoriesView {
 protected:
  // Finds the dialog by the title of the active window, so NULLHANDLE means that it is closed or
  // that another window is active.
  static HWND Dialog() { return ActiveWindowTitled("Categories"); }
  static bool IsChecked(HWND dlg, ULONG id) {
    return SHORT1FROMMR(WinSendDlgItemMsg(dlg, id, BM_QUERYCHECK, MPVOID, MPVOID)) == 1;
  }
  static std::string Text(HWND dlg, ULONG id) {
    char text[64] = "";
    WinQueryDlgItemText(dlg, id, sizeof text, text);
    return text;
  }
  static SHORT Selection(HWND dlg) {
    // The cast back to SHORT matters when nothing is selected: LIT_NONE then reads as -1 and not
    // as 65535.
    return SHORT(SHORT1FROMMR(WinSendDlgItemMsg(dlg, IDL_CATEGORY_PARENT, LM_QUERYSELECTION,
                                                MPFROMSHORT(LIT_FIRST), MPVOID)));
  }
};

TEST_F(CategoryDialog, NewExpenseCategoryIsStoredAtTheTopLevel) {
  RunSteps({
      [&] {
        AddCategory(0, "Home", 1);
        PostCommand(IDC_CATEGORIES);
        return true;
      },
      [&] {
        ClickButton(0);
        return true;
      },
      [&] {
        HWND dlg = Dialog();
        EXPECT_NE(dlg, NULLHANDLE);
        // A new category starts without a type. The parent list stays disabled until "Sub" is
        // chosen, as only a subcategory has a parent.
        EXPECT_FALSE(IsChecked(dlg, IDR_CATEGORY_INCOME));
        EXPECT_FALSE(IsChecked(dlg, IDR_CATEGORY_EXPENSE));
        EXPECT_FALSE(WinIsWindowEnabled(WinWindowFromID(dlg, IDL_CATEGORY_PARENT)));
        EXPECT_FALSE(WinIsWindowEnabled(WinWindowFromID(dlg, IDK_CATEGORY_TAX_RELATED)));
        WinSetDlgItemText(dlg, IDE_CATEGORY_NAME, "Groceries");
        WinSetDlgItemText(dlg, IDE_CATEGORY_DESCRIP, "Food and drink");
        // BM_CLICK acts like the user's click and notifies the dialog, which setting the check
        // mark directly would not do.
        WinSendDlgItemMsg(dlg, IDR_CATEGORY_EXPENSE, BM_CLICK, MPVOID, MPVOID);
        // Posted and not sent, so the dialog handles it after this step has returned and the next
        // step finds it closed.
        WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPVOID);
        return true;
      },
      [&] {
        EXPECT_EQ(Dialog(), NULLHANDLE);
        // Both are expenses at the top level, so the name decides and Groceries comes first
        // although it was added later.
        EXPECT_EQ(Tree(), (std::vector<std::string>{"Groceries/0", "Home/0"}));
        CATEGORY c;
        // The lookup goes by parent and name. Zeroing the record sets the parent to 0, which
        // stands for the top level.
        std::memset(&c, 0, sizeof c);
        std::strcpy(c.Name, "Groceries");
        EXPECT_EQ(DBSelectCategoryName(&c), 0);
        EXPECT_EQ(c.Parent, 0u);
        EXPECT_EQ(c.Cat_Type, 1u);
        std::string descrip = c.Descrip;
        // For a text of blanks only, the search returns npos, and npos + 1 wraps to 0, so the
        // whole string is erased.
        descrip.erase(descrip.find_last_not_of(' ') + 1);  // a store may pad it with blanks
        EXPECT_EQ(descrip, "Food and drink");
        EXPECT_TRUE(MessageBoxes().empty());
        return false;
      },
  });
}

TEST_F(CategoryDialog, EditingASubcategoryAndMakingItTopLevelIncome) {
  if (!TestStoreIsFlatFiles()) GTEST_SKIP() << "edge case: flat-file store";
  ULONG rent = 0;
  RunSteps({
      [&] {
        ULONG home = AddCategory(0, "Home", 1);
        rent = AddCategory(home, "Rent", 1, "monthly");
        PostCommand(IDC_CATEGORIES);
        return true;
      },
      [&] {
        ClickLine(1);
        return true;
      },
      [&] {
        ClickButton(1);
        return true;
      },
      [&] {
        HWND dlg = Dialog();
        EXPECT_NE(dlg, NULLHANDLE);
        EXPECT_EQ(Text(dlg, IDE_CATEGORY_NAME), "Rent");
        EXPECT_EQ(Text(dlg, IDE_CATEGORY_DESCRIP), "monthly");
        EXPECT_TRUE(IsChecked(dlg, IDR_CATEGORY_SUB));
        // The parent list has the lines of the tree in the same order, so an index in one is an
        // index in the other. The edited category is listed too, hence the count of 2 below.
        EXPECT_EQ(Selection(dlg), 0) << "Home";
        EXPECT_TRUE(WinIsWindowEnabled(WinWindowFromID(dlg, IDL_CATEGORY_PARENT)));
        EXPECT_EQ(SHORT1FROMMR(WinSendDlgItemMsg(dlg, IDL_CATEGORY_PARENT, LM_QUERYITEMCOUNT,
                                                 MPVOID, MPVOID)),
                  2);
        char item[20] = "";
        // The first parameter packs the item's index, 1, with the size of the buffer, 20.
        WinSendDlgItemMsg(dlg, IDL_CATEGORY_PARENT, LM_QUERYITEMTEXT, MPFROM2SHORT(1, 20),
                          MPFROMP(item));
        EXPECT_STREQ(item, "  Rent") << "two blanks per level";
        // Choosing a top-level type must drop the old parent, or Rent would be stored under Home
        // with its new type.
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
  if (!TestStoreIsFlatFiles()) GTEST_SKIP() << "edge case: flat-file store";
  ULONG home = 0;
  RunSteps({
      [&] {
        home = AddCategory(0, "Home", 1);
        PostCommand(IDC_CATEGORIES);
        return true;
      },
      [&] {
        ClickButton(0);
        return true;
      },
      [&] {
        HWND dlg = Dialog();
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
        // The parent is part of the key: with 0 here the lookup would search the top level and
        // miss Water.
        c.Parent = home;
        std::strcpy(c.Name, "Water");
        EXPECT_EQ(DBSelectCategoryName(&c), 0);
        // Neither Income nor Expense was chosen, so the type stays 0 and is not taken over from
        // Home, whose type is 1.
        EXPECT_EQ(c.Cat_Type, 0u);
        EXPECT_EQ(Tree(), (std::vector<std::string>{"Home/0", "Water/1"}));
        return false;
      },
  });
}

// A name that another category under the same parent has is refused in every edition, so
// no parent holds two categories of one name; the same name under another parent is taken,
// and an edited category keeps its own name.
TEST_F(CategoryDialog, ANameTakenUnderTheSameParentIsRefused) {
  struct Case {
    const char* name;
    const char* parent;  // null: the top level, as an expense
    // The trailing blanks of the second case do not make a new name: the box quotes it without
    // them. The last case is the one that is stored, so the refused ones before it all meet the
    // same tree.
    const char* box;     // null: taken
  } cases[] = {
      {"Food", "Home", "Name: there is a category named Food under Home already."},
      {"Food  ", "Home", "Name: there is a category named Food under Home already."},
      {"Home", nullptr, "Name: there is a category named Home at the top level already."},
      {"Food", nullptr, nullptr},
  };
  // Reads the tree at the time of the call and returns the first match, or -1. The slash in the
  // search text makes the whole name match, so "Food" would not find "Foodstuff/0". The result
  // serves as an index in the parent list and, while the view is not scrolled, as a line to click.
  auto lineOf = [](const char* name) {
    const auto tree = Tree();
    for (size_t i = 0; i < tree.size(); ++i)
      if (tree[i].rfind(std::string(name) + "/", 0) == 0) return SHORT(i);
    return SHORT(-1);
  };
  std::vector<std::function<bool()>> steps{
      [&] {
        ULONG home = AddCategory(0, "Home", 1);
        AddCategory(home, "Food", 1);
        AddCategory(0, "Pay", 0);
        PostCommand(IDC_CATEGORIES);
        return true;
      },
  };
  for (const Case& c : cases) {
    // The steps run after this loop has ended. That works because c refers to an element of cases,
    // which lives until RunSteps returns; a loop variable held by value would be gone by then.
    steps.push_back([&] {
      platform::clock::Advance(2000);  // not a double click
      ClickButton(0);
      return true;
    });
    steps.push_back([&] {
      HWND dlg = Dialog();
      EXPECT_NE(dlg, NULLHANDLE);
      // Drops the boxes of earlier cases, so the count of 1 below is for this case alone.
      platform::pm::test::ClearDialogRecords();
      WinSetDlgItemText(dlg, IDE_CATEGORY_NAME, c.name);
      if (c.parent != nullptr) {
        WinSendDlgItemMsg(dlg, IDR_CATEGORY_SUB, BM_CLICK, MPVOID, MPVOID);
        WinSendDlgItemMsg(dlg, IDL_CATEGORY_PARENT, LM_SELECTITEM, MPFROMSHORT(lineOf(c.parent)),
                          MPFROMSHORT(TRUE));
      } else {
        WinSendDlgItemMsg(dlg, IDR_CATEGORY_EXPENSE, BM_CLICK, MPVOID, MPVOID);
      }
      if (c.box != nullptr) platform::pm::test::ScriptMessageBox(MBID_CANCEL);
      // Sent and not posted: the box has been shown and answered when the call returns, so the
      // checks can follow in the same step.
      WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPVOID);
      // An accepted name closes the dialog, so there is no box to check and nothing to cancel.
      if (c.box == nullptr) return true;
      SCOPED_TRACE(c.name);
      EXPECT_EQ(Dialog(), dlg) << "the dialog stays open";
      EXPECT_EQ(Text(dlg, IDE_CATEGORY_NAME), c.name) << "as typed";
      const auto boxes = MessageBoxes();
      EXPECT_EQ(boxes.size(), 1u);
      if (!boxes.empty()) {
        EXPECT_EQ(boxes[0].title, "Entry Error");
        EXPECT_EQ(boxes[0].text, c.box);
      }
      // Closes the refused dialog, so the next case starts from a fresh one.
      WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID);
      return true;
    });
  }
  steps.push_back([&] {
    EXPECT_EQ(Dialog(), NULLHANDLE);
    // Pay comes first as income, then the expenses by name. The refused cases left no trace: the
    // new top-level Food is the single addition to the three categories of the first step.
    EXPECT_EQ(Tree(), (std::vector<std::string>{"Pay/0", "Food/0", "Home/0", "Food/1"}));
    // Editing Home and keeping its name is no clash with itself.
    platform::clock::Advance(2000);
    ClickLine(ULONG(lineOf("Home")));
    return true;
  });
  steps.push_back([&] {
    platform::clock::Advance(2000);
    ClickButton(1);
    return true;
  });
  steps.push_back([&] {
    HWND dlg = Dialog();
    EXPECT_EQ(Text(dlg, IDE_CATEGORY_NAME), "Home");
    platform::pm::test::ClearDialogRecords();
    WinSetDlgItemText(dlg, IDE_CATEGORY_DESCRIP, "house");
    WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPVOID);
    return true;
  });
  steps.push_back([&] {
    EXPECT_EQ(Dialog(), NULLHANDLE);
    EXPECT_TRUE(MessageBoxes().empty());
    EXPECT_EQ(Tree().size(), 4u);
    return false;
  });
  RunSteps(steps);
}

TEST_F(CategoryDialog, AParentThatWouldMakeALoopOrAnEmptyNameIsRefused) {
  if (!TestStoreIsFlatFiles()) GTEST_SKIP() << "edge case: flat-file store";
  ULONG home = 0;
  // Home > Rent > Deposit; Home's own line (0) and its grandchild's (2) are refused.
  const SHORT refused[] = {0, 2};
  RunSteps({
      [&] {
        home = AddCategory(0, "Home", 1);
        ULONG rent = AddCategory(home, "Rent", 1);
        AddCategory(rent, "Deposit", 1);
        PostCommand(IDC_CATEGORIES);
        return true;
      },
      [&] {
        ClickLine(0);
        return true;
      },
      [&] {
        ClickButton(1);
        return true;
      },
      [&] {
        HWND dlg = Dialog();
        EXPECT_NE(dlg, NULLHANDLE);
        WinSendDlgItemMsg(dlg, IDR_CATEGORY_SUB, BM_CLICK, MPVOID, MPVOID);
        // Home under itself is a loop of one. Home under Deposit would close the ring Home, Rent,
        // Deposit and cut all three off from the top level.
        for (SHORT index : refused) {
          platform::pm::test::ScriptMessageBox(MBID_CANCEL);
          WinSendDlgItemMsg(dlg, IDL_CATEGORY_PARENT, LM_SELECTITEM, MPFROMSHORT(index),
                            MPFROMSHORT(TRUE));
          WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPVOID);
          EXPECT_EQ(Dialog(), dlg) << "the dialog stays open, line " << index;
        }
        platform::pm::test::ScriptMessageBox(MBID_CANCEL);
        WinSetDlgItemText(dlg, IDE_CATEGORY_NAME, "");
        // Expense needs no parent, so the empty name is the one thing left to refuse.
        WinSendDlgItemMsg(dlg, IDR_CATEGORY_EXPENSE, BM_CLICK, MPVOID, MPVOID);
        WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPVOID);
        EXPECT_EQ(Dialog(), dlg) << "no name";
        WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID);
        return true;
      },
      [&] {
        const auto boxes = MessageBoxes();
        // Two refused parents and one empty name make three boxes. Another number ends the test
        // before the list is indexed.
        if (boxes.size() != 3u) {
          ADD_FAILURE() << boxes.size() << " boxes";
          return false;
        }
        for (const auto& b : boxes) EXPECT_EQ(b.title, "Entry Error");
        EXPECT_NE(boxes[0].text.find("under itself"), std::string::npos) << boxes[0].text;
        CATEGORY c;
        EXPECT_TRUE(ReadCategory(home, &c));
        // After three refusals and a cancel, the stored record must be as it was added.
        EXPECT_EQ(c.Parent, 0u);
        EXPECT_STREQ(c.Name, "Home");
        EXPECT_EQ(Tree(), (std::vector<std::string>{"Home/0", "Rent/1", "Deposit/2"}));
        return false;
      },
  });
}

}  // namespace
