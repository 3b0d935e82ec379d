// The monthly budget report (command IDC_MONTHLY_BUDGET): budget.txt compared byte for byte
// with the file each store should give, a report run twice, and a file that cannot be made.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>

#include "budgetreport.h"
#include "categorydata.h"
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

namespace {

namespace fs = std::filesystem;
using platform::pm::test::MessageBoxes;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Compares with golden/<name>; on a difference the file written lands beside the test binary.
void ExpectGolden(const std::string& actual, const std::string& name) {
  const std::string expected = ReadFile(fs::path(CVL_GOLDEN_DIR) / name);
  EXPECT_FALSE(expected.empty()) << "missing golden file " << name;
  if (actual != expected) {
    std::ofstream(fs::path(CVL_TEST_OUTPUT_DIR) / ("actual_" + name), std::ios::binary) << actual;
    ADD_FAILURE() << "budget.txt differs from golden/" << name << "; written to "
                  << CVL_TEST_OUTPUT_DIR << "/actual_" << name;
  }
}

class BudgetReport : public CategoryProgramTest {
 protected:
  // The fixture of the golden file: four levels below "Auto", long names at depth 0 and 4,
  // amounts without a category, a budget only on a subcategory (also one numbered before its
  // parent), an entry on February 29.
  static void AddFixture() {
    const ULONG seeds = AddCategory(0, "Seeds", 1);
    const ULONG autoCat = AddCategory(0, "Auto", 1);
    const ULONG fuel = AddCategory(autoCat, "Fuel", 1);
    const ULONG diesel = AddCategory(fuel, "Diesel", 1);
    const ULONG truck = AddCategory(diesel, "Truck", 1);
    const ULONG deep = AddCategory(truck, "Long subcategory name at depth four xxxx", 1);
    const ULONG longTop = AddCategory(0, "A top-level category with a long name 40", 1);
    const ULONG salary = AddCategory(0, "Salary", 0);
    const ULONG zoo = AddCategory(0, "Zoo", 1);
    const ULONG tickets = AddCategory(zoo, "Tickets", 1);
    const ULONG garden = AddCategory(0, "Garden", 1);
    CATEGORY moved;
    EXPECT_TRUE(ReadCategory(seeds, &moved));
    moved.Parent = garden;
    EXPECT_EQ(DBChangeCategory(&moved), 0);

    const USHORT acct = AddAccount("Pat", "Checking");
    AddEntry(acct, "01-15-1995", -50.00, fuel);
    AddEntry(acct, "01-20-1995", -30.25, truck);
    AddEntry(acct, "01-31-1995", 2000.00, salary);
    AddEntry(acct, "02-10-1995", -12.34, 0);
    AddEntry(acct, "02-28-1995", -5.00, 0);
    AddEntry(acct, "02-29-1996", -99.99, deep);
    AddEntry(acct, "12-31-1996", -1.00, longTop);
    AddEntry(acct, "06-01-1997", -500.00, autoCat);  // after the report years
    AddEntry(acct, "12-31-1994", -700.00, autoCat);  // before them

    AddBudgets(autoCat, 1995, {{1, 100}, {2, 100}});
    AddBudgets(tickets, 1995, {{3, 20}});
    AddBudgets(seeds, 1995, {{4, 15}});
    AddBudgets(salary, 1996, {{12, 2500}});
  }

  static void WriteReport() { PostCommand(IDC_MONTHLY_BUDGET); }
};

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
  const std::string store = TestStoreName();
  if (store == "finsql") {
    ExpectGolden(first, "budget_finsql.txt");
  } else if (store == "findb") {
    // Categories are counted, but the store answers neither the all-categories nor the
    // budget-report query: headings, separators and zero totals only.
    ExpectGolden(first, "budget_findb.txt");
  } else {
    EXPECT_EQ(first, "") << "the store does not count its categories: an empty file";
    EXPECT_TRUE(fs::exists(dir_ / "budget.txt"));
  }
}

// What lies at budget.txt: a folder, a pipe (never opened, so the window never waits on
// it) or a link to a device is refused in words and left as it is; a link to another file is
// replaced and its target never written; a 0600 file keeps its permissions; a full disk
// keeps the old report whole. Each failure is one box owned by the client.
TEST_F(BudgetReport, WhatLiesAtTheReportsNameIsRefusedInWordsOrReplacedWhole) {
  if (!TestStoreIsFlatFiles()) GTEST_SKIP() << "edge case: flat-file store";
  const fs::path report = dir_ / "budget.txt";
  struct Case {
    const char* name;
    std::function<void()> before;
    const char* reason;  // "created: why" or "written: why"; "" when the report is written
    std::function<void()> after;
  } cases[] = {
      {"a folder", [&] { fs::create_directory(report); },
       "created: " "it is a folder, not a regular file; it was left as it is",
       [&] { EXPECT_TRUE(fs::is_directory(report)); }},
      {"a pipe", [&] { ASSERT_EQ(::mkfifo(report.c_str(), 0600), 0); },
       "created: " "it is a pipe (FIFO), not a regular file; it was left as it is",
       [&] { EXPECT_TRUE(fs::is_fifo(report)); }},
      {"a link to a device", [&] { fs::create_symlink("/dev/null", report); },
       "created: " "it is a link to a device, not a regular file; it was left as it is",
       [&] { EXPECT_EQ(fs::read_symlink(report), "/dev/null"); }},
      {"a link to another file",
       [&] {
         std::ofstream(dir_ / "keep.txt") << "keep";
         fs::create_symlink(dir_ / "keep.txt", report);
       },
       "",
       [&] {
         EXPECT_FALSE(fs::is_symlink(report));
         EXPECT_EQ(ReadFile(dir_ / "keep.txt"), "keep");
       }},
      {"a 0600 file",
       [&] {
         std::ofstream(report) << "old";
         fs::permissions(report, fs::perms::owner_read | fs::perms::owner_write);
       },
       "",
       [&] {
         EXPECT_EQ(fs::status(report).permissions(),
                   fs::perms::owner_read | fs::perms::owner_write);
       }},
      {"a full disk",
       [&] {
         std::ofstream(report) << "the old report";
         platform::dos::test::FailWritesAfter(1, ENOSPC);
       },
       "written: the disk is full (ERROR_DISK_FULL)",
       [&] { EXPECT_EQ(ReadFile(report), "the old report"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::remove_all(report, ec);
    RunSteps({
        [&] {
          c.before();
          platform::pm::test::ClearDialogRecords();
          platform::pm::test::ScriptMessageBox(MBID_CANCEL);
          WriteReport();
          return true;
        },
        [&] {
          platform::dos::test::FailWritesAfter(0, 0);
          const auto boxes = MessageBoxes();
          if (c.reason[0] == '\0') {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(ReadFile(report).rfind("JANUARY 1995=", 0), 0u) << "the report, whole";
          } else {
            EXPECT_EQ(boxes.size(), 1u);
            if (boxes.empty()) return false;
            EXPECT_EQ(boxes[0].title, "File Error");
            EXPECT_EQ(boxes[0].text,
                      std::string("The report file budget.txt could not be ") + c.reason + ".");
            EXPECT_EQ(boxes[0].owner, hwndClient);
          }
          c.after();
          return false;
        },
    });
  }
}

// A category deleted in the categories view leaves its entries uncategorised, and the report
// counts their amounts under "Uncategorized": January 1995 shows the -165.75 of "Groceries"
// there (with the -10.00 entered without a category), not nowhere.
TEST_F(BudgetReport, TheAmountsOfADeletedCategoryCountAsUncategorized) {
  if (std::string(TestStoreName()) != "finsql") GTEST_SKIP() << "the store whose report has figures";
  const auto category_line = [](const char* name) -> long {
    CATEGORY_STRUCT& c = MainWindowData->Category;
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
        click(CategoryLineRect(MainWindowData->Category, ULONG(line)));
        return line >= 0;
      },
      [&] {
        platform::pm::test::ScriptMessageBox(MBID_OK);  // "Are you Sure?"
        click(MainWindowData->Category.rButtons[2]);  // "Delete..."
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
  ExpectGolden(report, "budget_finsql_deleted_category.txt");
}

TEST(BudgetMonthDays, FollowTheCalendar) {
  struct Case {
    int year, month, days;
  } cases[] = {{1995, 2, 28}, {1996, 2, 29}, {2000, 2, 29}, {1900, 2, 28},
               {1996, 1, 31}, {1996, 4, 30}, {1996, 12, 31}, {1996, 13, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(BudgetMonthDays(c.year, c.month), c.days) << c.year << "-" << c.month;
}

}  // namespace
