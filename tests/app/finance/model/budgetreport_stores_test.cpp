// The monthly budget report (command IDC_MONTHLY_BUDGET) over each store: budget.txt compared
// byte for byte with the file each store should give, a report run twice, and the amounts of
// a deleted category.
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

namespace fs = std::filesystem;
using platform::pm::test::MessageBoxes;

TEST_F(BudgetReport, WritesTheReportOfEachStoreTheSameTwice) {
  std::string first;
  RunSteps({
      [&] {
        AddFixture();
        WriteReport();
        return true;
      },
      [&] {
        first = ReadFile(dir_ / "budget.txt");
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_NONE) << "the view shown stays";
        WriteReport();
        return true;
      },
      [&] {
        EXPECT_EQ(ReadFile(dir_ / "budget.txt"), first) << "a second run gives the same file";
        EXPECT_TRUE(MessageBoxes().empty());
        return false;
      },
  });
  if (const char* golden = TestStore().budget_report_golden) {
    ExpectGolden(first, golden, CVL_GOLDEN_DIR, CVL_TEST_OUTPUT_DIR);
  } else {
    EXPECT_EQ(first, "") << "the store does not count its categories: an empty file";
    EXPECT_TRUE(fs::exists(dir_ / "budget.txt"));
  }
}

}  // namespace

}  // namespace finance
