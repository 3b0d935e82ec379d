// The monthly budget report (command IDC_MONTHLY_BUDGET) in the running program: the
// categories, entries and budgets its golden files were made from, and the file it wrote.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "categorydata.h"
#include "commandids.h"
#include "store.h"

namespace finance {

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Compares with <golden_dir>/<name>; on a difference the file written lands in out_dir.
inline void ExpectGolden(const std::string& actual, const std::string& name,
                         const std::filesystem::path& golden_dir,
                         const std::filesystem::path& out_dir) {
  const std::string expected = ReadFile(golden_dir / name);
  EXPECT_FALSE(expected.empty()) << "missing golden file " << name;
  if (actual != expected) {
    std::ofstream(out_dir / ("actual_" + name), std::ios::binary) << actual;
    ADD_FAILURE() << "budget.txt differs from golden/" << name << "; written to "
                  << out_dir.string() << "/actual_" << name;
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

}  // namespace finance
