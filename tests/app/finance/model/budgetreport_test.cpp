// The monthly budget report (command IDC_MONTHLY_BUDGET) over the flat files: a file that
// cannot be made or that lies where the report goes, and the days of each month. The report
// each store gives is in budgetreport_stores_test.cpp.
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
#include "categoriesview.h"
#include "categorytree.h"
#include "commandids.h"
#include "ctltest.h"
#include "dostest.h"
#include "globals.h"
#include "store.h"
#include "mainwindowdata.h"
#include "pmtest.h"

namespace finance {

namespace {

namespace fs = std::filesystem;
using platform::pm::test::MessageBoxes;

// What lies at budget.txt: a folder, a pipe (never opened, so the window never waits on
// it) or a link to a device is refused in words and left as it is; a link to another file is
// replaced and its target never written; a 0600 file keeps its permissions; a full disk
// keeps the old report whole. Each failure is one box owned by the client.
TEST_F(BudgetReport, WhatLiesAtTheReportsNameIsRefusedInWordsOrReplacedWhole) {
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

TEST(BudgetMonthDays, FollowTheCalendar) {
  struct Case {
    int year, month, days;
  } cases[] = {{1995, 2, 28}, {1996, 2, 29}, {2000, 2, 29}, {1900, 2, 28},
               {1996, 1, 31}, {1996, 4, 30}, {1996, 12, 31}, {1996, 13, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(BudgetMonthDays(c.year, c.month), c.days) << c.year << "-" << c.month;
}

}  // namespace

}  // namespace finance
