// The monthly budget report (command IDC_MONTHLY_BUDGET) over the embedded SQL store, the one
// whose report has figures: the amounts of a deleted category.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>

#include "budgetreport.h"
#include "budgetreportfixture.h"
#include "categorydata.h"
#include "categorieslayout.h"
#include "categoriesview.h"
#include "categorytree.h"
#include "commandids.h"
#include "ctltest.h"
#include "dostest.h"
#include "globals.h"
#include "store.h"
#include "mainwindowdata.h"
#include "pmtest.h"
#include "teststore.h"

namespace finance {

namespace {

// A category deleted in the categories view leaves its entries uncategorised, and the report
// counts their amounts under "Uncategorized": January 1995 shows the -165.75 of "Groceries"
// there (with the -10.00 entered without a category), not nowhere.
TEST_F(BudgetReport, TheAmountsOfADeletedCategoryCountAsUncategorized) {
  const auto category_line = [](const char* name) -> long {
    const SessionState& c = MainWindowData->Session;
    for (ULONG i = 0;; ++i) {
      ULONG counter = 0;
      USHORT level = 0;
      CATEGORY k;
      if (!GetCategoryRecord(c.Cat_Data, c.ulCatCount, i, &counter, &k, &level)) return -1;
      if (std::string(k.Name) == name) return long(i);
    }
  };
  const auto click = [](const RECTL& r) {
    POINTL pt{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
    WinMapWindowPoints(hwndClient, HWND_DESKTOP, &pt, 1);
    platform::pm::test::Click(1, pt.x, pt.y);
  };
  std::string report;
  RunSteps({
      [&] {
        const ULONG food = AddCategory(0, "Food", 1);
        const ULONG groceries = AddCategory(food, "Groceries", 1);
        const ULONG car = AddCategory(0, "Auto", 1);
        const ULONG salary = AddCategory(0, "Salary", 0);
        const USHORT acct = AddAccount("Pat", "Checking");
        AddEntry(acct, "01-07-1995", -100.00, groceries);
        AddEntry(acct, "01-12-1995", -40.00, car);
        AddEntry(acct, "01-15-1995", -10.00, 0);
        AddEntry(acct, "01-21-1995", -65.75, groceries);
        AddEntry(acct, "01-31-1995", 2000.00, salary);
        AddEntry(acct, "02-03-1995", -20.00, groceries);
        AddEntry(acct, "03-10-1996", -5.00, food);
        AddBudgets(groceries, 1995, {{1, 150}});
        AddBudgets(car, 1995, {{1, 50}});
        PostCommand(IDC_CATEGORIES);
        return true;
      },
      [&] {
        const long line = category_line("Groceries");
        EXPECT_GE(line, 0);
        click(CategoryLineRect(MainWindowData->Categories, ULONG(line)));
        return line >= 0;
      },
      [&] {
        platform::pm::test::ScriptMessageBox(MBID_OK);  // "Are you Sure?"
        click(MainWindowData->Categories.rButtons[2]);  // "Delete..."
        return true;
      },
      [&] {
        EXPECT_EQ(category_line("Groceries"), -1);
        EXPECT_EQ(platform::pm::test::MessageBoxes().size(), 1u) << "the question alone";
        WriteReport();
        return true;
      },
      [&] {
        report = ReadFile(dir_ / "budget.txt");
        return false;
      },
  });
  ExpectGolden(report, "budget_finsql_deleted_category.txt", CVL_GOLDEN_DIR,
               CVL_TEST_OUTPUT_DIR);
}

}  // namespace

}  // namespace finance
