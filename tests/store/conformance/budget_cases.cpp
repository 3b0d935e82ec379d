// Monthly budgets: insert, lookups by month and by month and year, update, years cursor,
// roll-up to the parent categories. A store without by-year budgets gives the fixed answers
// of those functions and changes nothing.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

// Puts an insert helper on top of the store fixture. The tests below add categories to an empty
// store, write budget rows with Add, then read them back either by month through MonthAmount or by
// month and year through DBBudgetMonthYearAmount.
class BudgetTest : public StoreTest {
 protected:
  // Gives the row a date span from 1990 to 2099, which covers every budget year the cases use, and
  // fails the case when the insert does not answer 0.
  void Add(ULONG cat, short month, short year, double amount) {
    BUDGET b = MakeBudget(cat, month, year, amount);
    std::strcpy(b.Begin_Date, "01-01-1990");
    std::strcpy(b.End_Date, "12-31-2099");
    ASSERT_EQ(DBInsertBudget(&b), 0);
  }
};

// The amount DBSelectBudget finds for the category and month, or -1 when it finds none.
double MonthAmount(ULONG cat, short month) {
  // The lookup record carries only category and month. It names no year, so cases that hold the
  // same month in two years read the amounts with DBBudgetMonthYearAmount instead.
  BUDGET b;
  std::memset(&b, 0, sizeof b);
  b.Category = cat;
  b.Month = month;
  LONG rc = DBSelectBudget(&b);
  // 100 is the store's answer for no row. -1 can stand for it because no case here stores a
  // negative amount.
  if (rc == 100) return -1;
  EXPECT_EQ(rc, 0) << "category " << cat << " month " << month;
  return b.Amount;
}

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
  // Reuses the record with marker values: a lookup that finds nothing must leave the caller's
  // amount and record number as they were.
  b.Month = 3;
  b.Amount = -1;
  b.Record_Number = 4242;
  EXPECT_EQ(DBSelectBudget(&b), 100);
  EXPECT_DOUBLE_EQ(b.Amount, -1);
  EXPECT_EQ(b.Record_Number, 4242u);
}

// The three keys have the same sum: 10+2+2021, 11+1+2021 and 9+3+2021 are all 2033. A store that
// told rows apart by such a sum would mix up 102, 111 and 93.
TEST_F(BudgetTest, KeySumCollisionKeepsEachAmount) {
  // Eleven categories in an empty store make the literal numbers 9, 10 and 11 used below real
  // ones.
  for (int i = 1; i <= 11; ++i) AddCategory(0, (std::string("C") + char('a' + i)).c_str());
  Add(10, 2, 2021, 102);
  Add(11, 1, 2021, 111);
  Add(9, 3, 2021, 93);
  double d = 0;
  if (!Supported("DBBudgetMonthYearAmount") || !Supported("DBBudgetUpdate")) {
    // Both by-year functions are unsupported together; neither changes a budget.
    EXPECT_FALSE(Supported("DBBudgetMonthYearAmount"));
    EXPECT_FALSE(Supported("DBBudgetUpdate"));
    EXPECT_EQ(DBBudgetMonthYearAmount(10, 2, 2021, &d), FixedAnswer("DBBudgetMonthYearAmount"));
    // The amount 5 differs from the stored 111, so an update that took effect in spite of its
    // fixed answer would show in MonthAmount.
    BUDGET u = MakeBudget(11, 1, 2021, 5);
    BUDGET before = u;
    EXPECT_EQ(DBBudgetUpdate(&u), FixedAnswer("DBBudgetUpdate"));
    EXPECT_EQ(std::memcmp(&u, &before, sizeof u), 0);
    EXPECT_DOUBLE_EQ(MonthAmount(11, 1), 111);
    EXPECT_DOUBLE_EQ(MonthAmount(10, 2), 102);
    return;
  }
  ASSERT_EQ(DBBudgetMonthYearAmount(10, 2, 2021, &d), 0);
  EXPECT_DOUBLE_EQ(d, 102);
  ASSERT_EQ(DBBudgetMonthYearAmount(11, 1, 2021, &d), 0);
  EXPECT_DOUBLE_EQ(d, 111);
  ASSERT_EQ(DBBudgetMonthYearAmount(9, 3, 2021, &d), 0);
  EXPECT_DOUBLE_EQ(d, 93);
  // Preset to 7 so that reading 0.0 afterwards proves the call wrote the result even though it
  // found nothing.
  d = 7;
  // Category 10 has a budget and January 2021 has one, but not together, so a match on part of the
  // key would show here. The 2020 lookup below differs from a stored row in the year alone.
  EXPECT_EQ(DBBudgetMonthYearAmount(10, 1, 2021, &d), 100);
  EXPECT_EQ(d, 0.0) << "no budget reads as 0.0";
  d = 7;
  EXPECT_EQ(DBBudgetMonthYearAmount(10, 2, 2020, &d), 100);
  EXPECT_EQ(d, 0.0);
  BUDGET u = MakeBudget(11, 1, 2021, 5);
  ASSERT_EQ(DBBudgetUpdate(&u), 0);
  ASSERT_EQ(DBBudgetMonthYearAmount(11, 1, 2021, &d), 0);
  EXPECT_DOUBLE_EQ(d, 5);
  // The row with the same key sum must keep its 102 after the update of category 11.
  ASSERT_EQ(DBBudgetMonthYearAmount(10, 2, 2021, &d), 0);
  EXPECT_DOUBLE_EQ(d, 102);
  // No April row exists for category 11. The update has to answer 100, and the lookup after it
  // checks that nothing was inserted.
  u.Month = 4;
  EXPECT_EQ(DBBudgetUpdate(&u), 100);
  d = 7;
  EXPECT_EQ(DBBudgetMonthYearAmount(11, 4, 2021, &d), 100) << "an update made a row";
}

// Twenty-four monthly rows must come out as two years. The 2007 row belongs to another category
// and must not appear.
TEST_F(BudgetTest, YearsCursorYieldsEachYearOnce) {
  ULONG cat = AddCategory(0, "Food");
  ULONG other = AddCategory(0, "Other");
  ULONG empty = AddCategory(0, "Empty");
  for (short m = 1; m <= 12; ++m) Add(cat, m, 2004, m);
  for (short m = 1; m <= 12; ++m) Add(cat, m, 2005, m);
  Add(other, 1, 2007, 1);
  BUDGET b;
  std::memset(&b, 0, sizeof b);
  b.Category = cat;
  if (!Supported("DBBudgetAllYearOpen")) {
    BUDGET before = b;
    EXPECT_EQ(DBBudgetAllYearOpen(&b), FixedAnswer("DBBudgetAllYearOpen"));
    EXPECT_EQ(DBBudgetAllYearCursor(&b), FixedAnswer("DBBudgetAllYearCursor"));
    EXPECT_EQ(std::memcmp(&b, &before, sizeof b), 0);
    EXPECT_EQ(DBBudgetAllYearClose(), FixedAnswer("DBBudgetAllYearClose"));
    EXPECT_DOUBLE_EQ(MonthAmount(other, 1), 1);
    return;
  }
  // The second round shows that closing frees the cursor for another open, with the same record
  // that the first round's fetches used.
  for (int round = 0; round < 2; ++round) {  // open, read, close, and again
    ASSERT_EQ(DBBudgetAllYearOpen(&b), 0) << "round " << round;
    // The limit of 30 ends the loop if a cursor repeats years without end, so the case fails
    // instead of hanging.
    std::vector<int> years;
    while (DBBudgetAllYearCursor(&b) == 0 && years.size() < 30) years.push_back(b.Year);
    EXPECT_EQ(DBBudgetAllYearCursor(&b), 100) << "a fetch at the end answers 100 again";
    EXPECT_EQ(DBBudgetAllYearClose(), 0);
    // Sorted because the order of the years is left to the store; a repeated year would still make
    // the comparison fail.
    std::sort(years.begin(), years.end());
    EXPECT_EQ(years, (std::vector<int>{2004, 2005})) << "round " << round;
  }
  b.Category = empty;
  // Without budgets a store may answer 100 at the open, or open normally and answer 100 at the
  // first fetch. The close must answer 0 in both cases.
  LONG rc = DBBudgetAllYearOpen(&b);
  if (rc == 0) {
    EXPECT_EQ(DBBudgetAllYearCursor(&b), 100);
  } else {
    EXPECT_EQ(rc, 100);
  }
  EXPECT_EQ(DBBudgetAllYearClose(), 0);
}

TEST_F(BudgetTest, YearIsKeptWhereTheStoreKeepsIt) {
  ULONG cat = AddCategory(0, "Food");
  Add(cat, 6, 2010, 60);
  double d = 0;
  if (!traits().keeps_budget_year) {
    EXPECT_EQ(DBBudgetMonthYearAmount(short(cat), 6, 2010, &d),
              FixedAnswer("DBBudgetMonthYearAmount"));
    // Losing the year must not lose the budget: the amount is still found by month.
    EXPECT_DOUBLE_EQ(MonthAmount(cat, 6), 60);
    return;
  }
  ASSERT_TRUE(Supported("DBBudgetMonthYearAmount")) << "a store keeping the year reads it";
  EXPECT_EQ(DBBudgetMonthYearAmount(short(cat), 6, 2011, &d), 100);
  ASSERT_EQ(DBBudgetMonthYearAmount(short(cat), 6, 2010, &d), 0);
  EXPECT_DOUBLE_EQ(d, 60);
}

// A budget for a category three levels deep: where the store rolls budgets up, every
// ancestor's row for the same month and year takes the amount in, an ancestor without such
// a row gets none, and other months, years and categories are untouched.
TEST_F(BudgetTest, RollUpToParentsWhereTheStoreDoesIt) {
  ULONG home = AddCategory(0, "Home");
  ULONG util = AddCategory(home, "Utilities");
  ULONG power = AddCategory(util, "Power");
  ULONG other = AddCategory(0, "Other");
  // The order of the inserts matters, because an amount rolls up only into rows that already
  // exist. With roll-up, Home's June goes from 100 to 140 with Utilities' 40 and to 155 with
  // Power's 15, while Utilities goes from 40 to 55.
  Add(home, 6, 2010, 100);
  Add(home, 7, 2010, 5);
  Add(other, 6, 2010, 1);
  Add(util, 6, 2010, 40);
  Add(power, 6, 2010, 15);
  Add(power, 7, 2010, 3);  // Utilities has no July row
  const bool up = traits().budget_rollup_to_parents;
  EXPECT_DOUBLE_EQ(MonthAmount(power, 6), 15);
  EXPECT_DOUBLE_EQ(MonthAmount(power, 7), 3);
  EXPECT_DOUBLE_EQ(MonthAmount(util, 6), up ? 40 + 15 : 40);
  EXPECT_DOUBLE_EQ(MonthAmount(util, 7), -1) << "a roll-up made a row";
  EXPECT_DOUBLE_EQ(MonthAmount(home, 6), up ? 100 + 40 + 15 : 100);
  // Power's 3 passes over Utilities, which has no July row, and still reaches Home: 5 + 3 = 8.
  EXPECT_DOUBLE_EQ(MonthAmount(home, 7), up ? 5 + 3 : 5);
  EXPECT_DOUBLE_EQ(MonthAmount(other, 6), 1);
  if (!traits().keeps_budget_year) return;
  // Another year rolls into that year's rows only.
  Add(home, 6, 2011, 1000);
  // Utilities has no 2011 row, so the 7 goes to Home's 2011 row alone, 1000 + 7 = 1007, and Home's
  // 2010 row stays at 155.
  Add(power, 6, 2011, 7);
  double d = 0;
  ASSERT_EQ(DBBudgetMonthYearAmount(short(home), 6, 2010, &d), 0);
  EXPECT_DOUBLE_EQ(d, up ? 155 : 100);
  ASSERT_EQ(DBBudgetMonthYearAmount(short(home), 6, 2011, &d), 0);
  EXPECT_DOUBLE_EQ(d, up ? 1007 : 1000);
  EXPECT_EQ(DBBudgetMonthYearAmount(short(util), 6, 2011, &d), 100);
}

}  // namespace
