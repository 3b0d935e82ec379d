// SCREEN_CATEGORIES on the headless desktop over each store: the tree in pre-order with its
// indent and types, deleting a subtree, leaving by the Exit button, and the category dialog
// storing a new category and refusing a name taken under the same parent.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <cstring>
#include <string>
#include <vector>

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
#include "teststore.h"

namespace finance {

namespace {

using platform::pm::test::Alarms;
using platform::pm::test::MessageBoxes;

TEST_F(CategoriesView, ListsTheTreeInPreorderIndentedWithSubAsType) {
  ULONG aa = 0;
  RunSteps({
      [&] {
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
        EXPECT_EQ(S().ulCatCount, 2u);
        EXPECT_EQ(S().ulTotCount, 5u);
        // Income before expense at the top level; each category's subtree follows it.
        EXPECT_EQ(Tree(), (std::vector<std::string>{"Az/0", "Aa/0", "Ab/1", "Ac/2", "Ad/3"}));
        EXPECT_GT(C().MaxLines, 5u);
        // The names stand 10 pels further right per level.
        const LONG x1 = FirstInk(1, 0);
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
        EXPECT_EQ(S().ulTotCount, 5u) << "the tree stays loaded";
        return false;
      },
  });
}

TEST_F(CategoriesView, DeleteTakesTheWholeSubtreeOrShowsWhyNot) {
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
        platform::pm::test::ScriptMessageBox(MBID_OK);  // "Are you Sure?"
        platform::pm::test::ScriptMessageBox(MBID_CANCEL);  // a failure box, if any
        ClickButton(2);
        return true;
      },
      [&] {
        const auto boxes = MessageBoxes();
        if (boxes.empty()) {
          ADD_FAILURE() << "no box";
          return false;
        }
        CATEGORY k;
        if (TestStoreIsFlatFiles()) {
          // The flat-file edition keeps every category: it says so in words, asking nothing.
          EXPECT_EQ(boxes.size(), 1u);
          EXPECT_EQ(boxes[0].title, "Delete Category");
          EXPECT_EQ(boxes[0].text,
                    "Categories cannot be deleted in this edition: every category stays, with "
                    "its subcategories, entries and budgets.");
          EXPECT_EQ(boxes[0].style & 0x000F, ULONG(MB_CANCEL));
          for (ULONG n : {a, b, c, d}) EXPECT_TRUE(ReadCategory(n, &k)) << n;
          EXPECT_EQ(S().ulTotCount, 4u);
          EXPECT_TRUE(C().bSelected);
        } else {
          EXPECT_EQ(boxes[0].text, "Are you Sure?");
          EXPECT_EQ(boxes[0].title, "Delete Question");
          EXPECT_EQ(boxes[0].style & 0x000F, ULONG(MB_OKCANCEL));
          EXPECT_EQ(boxes.size(), 1u);
          for (ULONG n : {a, b, c}) EXPECT_FALSE(ReadCategory(n, &k)) << n;
          EXPECT_TRUE(ReadCategory(d, &k));
          EXPECT_EQ(Tree(), (std::vector<std::string>{"Delta/0"}));
          EXPECT_FALSE(C().bSelected);
          EXPECT_EQ(ButtonStates(), (std::vector<SHORT>{0, -1, -1, -1, 0}));
        }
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
        before = ClientPicture();
        PostCommand(IDC_CATEGORIES);
        return true;
      },
      [&] {
        EXPECT_NE(ClientPicture(), before) << "the view is shown";
        ClickButton(4);  // "Exit"
        return true;
      },
      [&] {
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_NONE);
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

// ---- the category dialog ------------------------------------------------------------------

TEST_F(CategoryDialog, NewExpenseCategoryIsStoredAtTheTopLevel) {
  RunFromDialog(
      [&] {
        AddCategory(0, "Home", 1);
      },
      kNoLine, 0,
      {
          [&] {
            HWND dlg = OpenDialog();
            EXPECT_FALSE(IsChecked(dlg, IDR_CATEGORY_INCOME));
            EXPECT_FALSE(IsChecked(dlg, IDR_CATEGORY_EXPENSE));
            EXPECT_FALSE(WinIsWindowEnabled(WinWindowFromID(dlg, IDL_CATEGORY_PARENT)));
            EXPECT_FALSE(WinIsWindowEnabled(WinWindowFromID(dlg, IDK_CATEGORY_TAX_RELATED)));
            WinSetDlgItemText(dlg, IDE_CATEGORY_NAME, "Groceries");
            WinSetDlgItemText(dlg, IDE_CATEGORY_DESCRIP, "Food and drink");
            WinSendDlgItemMsg(dlg, IDR_CATEGORY_EXPENSE, BM_CLICK, MPVOID, MPVOID);
            WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPVOID);
            return true;
          },
          [&] {
            EXPECT_EQ(Dialog(), NULLHANDLE);
            EXPECT_EQ(Tree(), (std::vector<std::string>{"Groceries/0", "Home/0"}));
            CATEGORY c;
            std::memset(&c, 0, sizeof c);
            std::strcpy(c.Name, "Groceries");
            EXPECT_EQ(DBSelectCategoryName(&c), 0);
            EXPECT_EQ(c.Parent, 0u);
            EXPECT_EQ(c.Cat_Type, 1u);
            std::string descrip = c.Descrip;
            descrip.erase(descrip.find_last_not_of(' ') + 1);  // a store may pad it with blanks
            EXPECT_EQ(descrip, "Food and drink");
            EXPECT_TRUE(MessageBoxes().empty());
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
    const char* box;     // null: taken
  } cases[] = {
      {"Food", "Home", "Name: there is a category named Food under Home already."},
      {"Food  ", "Home", "Name: there is a category named Food under Home already."},
      {"Home", nullptr, "Name: there is a category named Home at the top level already."},
      {"Food", nullptr, nullptr},
  };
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
    steps.push_back([&] {
      platform::clock::Advance(2000);  // not a double click
      ClickButton(0);
      return true;
    });
    steps.push_back([&] {
      HWND dlg = Dialog();
      EXPECT_NE(dlg, NULLHANDLE);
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
      WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPVOID);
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
      WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID);
      return true;
    });
  }
  steps.push_back([&] {
    EXPECT_EQ(Dialog(), NULLHANDLE);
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

}  // namespace

}  // namespace finance
