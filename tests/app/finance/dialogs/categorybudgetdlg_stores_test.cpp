// Dialog 263 "Category Budget" run from SCREEN_CATEGORIES over each store: adding a year
// stores its twelve months and marks the category.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "budgetdialogfixture.h"
#include "categoriesview.h"
#include "categorybudgetdlg.h"
#include "categorydata.h"
#include "commandids.h"
#include "ctltest.h"
#include "dlg_categorybudget.h"
#include "globals.h"
#include "mainwindowdata.h"
#include "pmctl.h"
#include "pmdlg.h"
#include "pmtest.h"
#include "store.h"
#include "teststore.h"

namespace finance {

namespace {

using platform::pm::test::MessageBoxes;

// Runs the budget dialog for one new category in three steps: one types a year and two months and
// posts Add, the next checks the emptied fields and the stored months, and the last checks the
// closed dialog and the category's mark. The commands are posted, not sent, so each is handled
// only after its step has returned and its effect is visible in the following step. The checks of
// single months apply only to a store that keeps the budget's year.
TEST_F(BudgetDialog, AddingAYearStoresTwelveMonthsAndMarksTheCategory) {
  ULONG cat = 0;
  bool listsYears = false;
  Run(OpenOn(&cat, "Auto"),
      {
          [&] {
            HWND dlg = Dialog();
            EXPECT_NE(dlg, NULLHANDLE);
            EXPECT_EQ(Text(dlg, IDT_BUDGET_CATEGORY), "Auto");
            EXPECT_EQ(Text(dlg, IDB_BUDGET_ADD), "~Add");
            EXPECT_TRUE(Years(dlg).empty());
            WinSetDlgItemText(dlg, IDE_BUDGET_YEAR, "2020");
            Month(dlg, 1, "100");
            Month(dlg, 3, "25.5");
            WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(IDB_BUDGET_ADD), MPVOID);
            return true;
          },
          [&] {
            HWND dlg = Dialog();
            // The twelve month fields have consecutive ids, so month m is at the first id plus m -
            // 1; March is the first id plus 2.
            for (int m = 1; m <= 12; ++m) EXPECT_EQ(Text(dlg, IDE_BUDGET_MONTH_FIRST + m - 1), "");
            EXPECT_EQ(Text(dlg, IDE_BUDGET_YEAR), "");
            // A store that keeps the budgets' year lists it once.
            const auto years = Years(dlg);
            listsYears = !years.empty();
            EXPECT_EQ(listsYears, TestStore().budgets_by_year);
            if (listsYears) {
              EXPECT_EQ(years, std::vector<std::string>{"2020"});
              EXPECT_EQ(Stored(cat, 1, 2020), 100.0);
              EXPECT_EQ(Stored(cat, 3, 2020), 25.5);
              // Starts at -1 so that the 0 expected below must come from the lookup; the amount
              // 0.0 alone would not prove a stored row.
              LONG rc = -1;
              EXPECT_EQ(Stored(cat, 2, 2020, &rc), 0.0);
              EXPECT_EQ(rc, 0) << "February is stored, as 0";
            }
            EXPECT_TRUE(MessageBoxes().empty());
            WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPVOID);
            return true;
          },
          [&] {
            EXPECT_EQ(Dialog(), NULLHANDLE);
            CATEGORY c;
            EXPECT_TRUE(ReadCategory(cat, &c));
            EXPECT_EQ(c.Budget, 1u);
            return false;
          },
      });
}

}  // namespace

}  // namespace finance
