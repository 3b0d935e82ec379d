// Monthly budgets: insert, lookups by month and by month and year, update, years cursor.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

class BudgetTest : public StoreTest {
 protected:
  bool Supported(const char* fn) { return traits().fixed_answers.count(fn) == 0; }

  void Add(ULONG cat, short month, short year, double amount) {
    BUDGET b;
    std::memset(&b, 0, sizeof b);
    b.Category = cat;
    b.Month = month;
    b.Year = year;
    b.Amount = amount;
    std::strcpy(b.Begin_Date, "01-01-1990");
    std::strcpy(b.End_Date, "12-31-2099");
    ASSERT_EQ(DBInsertBudget(&b), 0);
  }
};

TEST_F(BudgetTest, SelectByCategoryAndMonth) {
  ULONG cat = AddCategory(0, "Food");
  Add(cat, 1, 2021, 100);
  Add(cat, 2, 2021, 200);
  BUDGET b;
  std::memset(&b, 0, sizeof b);
  b.Category = cat;
  b.Month = 2;
  ASSERT_EQ(DBSelectBudget(&b), 0);
  EXPECT_DOUBLE_EQ(b.Amount, 200);
  EXPECT_NE(b.Record_Number, 0u);
  b.Month = 3;
  b.Amount = -1;
  b.Record_Number = 4242;
  EXPECT_EQ(DBSelectBudget(&b), 100);
  EXPECT_DOUBLE_EQ(b.Amount, -1);
  EXPECT_EQ(b.Record_Number, 4242u);
}

TEST_F(BudgetTest, KeySumCollisionKeepsEachAmount) {
  if (!Supported("DBBudgetMonthYearAmount")) GTEST_SKIP() << "no by-year budgets";
  for (int i = 1; i <= 11; ++i) AddCategory(0, (std::string("C") + char('a' + i)).c_str());
  Add(10, 2, 2021, 102);
  Add(11, 1, 2021, 111);
  Add(9, 3, 2021, 93);
  double d = 0;
  ASSERT_EQ(DBBudgetMonthYearAmount(10, 2, 2021, &d), 0);
  EXPECT_DOUBLE_EQ(d, 102);
  ASSERT_EQ(DBBudgetMonthYearAmount(11, 1, 2021, &d), 0);
  EXPECT_DOUBLE_EQ(d, 111);
  ASSERT_EQ(DBBudgetMonthYearAmount(9, 3, 2021, &d), 0);
  EXPECT_DOUBLE_EQ(d, 93);
  EXPECT_EQ(DBBudgetMonthYearAmount(10, 1, 2021, &d), 100);
  EXPECT_EQ(DBBudgetMonthYearAmount(10, 2, 2020, &d), 100);
  BUDGET u;
  std::memset(&u, 0, sizeof u);
  u.Category = 11;
  u.Month = 1;
  u.Year = 2021;
  u.Amount = 5;
  ASSERT_EQ(DBBudgetUpdate(&u), 0);
  ASSERT_EQ(DBBudgetMonthYearAmount(11, 1, 2021, &d), 0);
  EXPECT_DOUBLE_EQ(d, 5);
  ASSERT_EQ(DBBudgetMonthYearAmount(10, 2, 2021, &d), 0);
  EXPECT_DOUBLE_EQ(d, 102);
  u.Month = 4;
  EXPECT_EQ(DBBudgetUpdate(&u), 100);
}

TEST_F(BudgetTest, YearsCursorYieldsEachYearOnce) {
  if (!Supported("DBBudgetAllYearOpen")) GTEST_SKIP() << "no budget years";
  ULONG cat = AddCategory(0, "Food");
  ULONG other = AddCategory(0, "Other");
  for (short m = 1; m <= 12; ++m) Add(cat, m, 2004, m);
  for (short m = 1; m <= 12; ++m) Add(cat, m, 2005, m);
  Add(other, 1, 2007, 1);
  BUDGET b;
  std::memset(&b, 0, sizeof b);
  b.Category = cat;
  ASSERT_EQ(DBBudgetAllYearOpen(&b), 0);
  std::vector<int> years;
  while (DBBudgetAllYearCursor(&b) == 0) years.push_back(b.Year);
  EXPECT_EQ(DBBudgetAllYearClose(), 0);
  std::sort(years.begin(), years.end());
  EXPECT_EQ(years, (std::vector<int>{2004, 2005}));
}

TEST_F(BudgetTest, YearIsKeptWhereTheStoreKeepsIt) {
  ULONG cat = AddCategory(0, "Food");
  Add(cat, 6, 2010, 60);
  if (!traits().keeps_budget_year || !Supported("DBBudgetMonthYearAmount")) GTEST_SKIP();
  double d = 0;
  EXPECT_EQ(DBBudgetMonthYearAmount(short(cat), 6, 2011, &d), 100);
  ASSERT_EQ(DBBudgetMonthYearAmount(short(cat), 6, 2010, &d), 0);
  EXPECT_DOUBLE_EQ(d, 60);
}

}  // namespace
