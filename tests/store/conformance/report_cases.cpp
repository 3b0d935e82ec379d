// The queries behind the monthly budget report: the budget-report cursor (entry amounts by
// category over a date range), the category-name lookup that walks up a category path, the
// all-categories cursor with its count, and the budget-values cursor of one category. A store
// that does not answer one gives its fixed answer and changes nothing.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "fixture.h"

namespace {

using ReportTest = StoreTest;

// One fetch of the budget-report cursor into outputs filled with junk first.
struct ReportRow {
  // The answer of the fetch: 0 with a row, 100 at the end, or the store's fixed answer.
  LONG rc;
  std::string name;
  short category;
  double amount;
  short parent;
};

ReportRow FetchReportRow() {
  char name[256];
  std::memset(name, 'j', sizeof name);
  // The terminator keeps the text readable as a string even when the fetch writes nothing, as with
  // a store that gives only a fixed answer.
  name[255] = '\0';
  // Values no entry here produces, so an output the fetch left untouched can be told from one it
  // emptied.
  short category = -7, parent = -7;
  double amount = -7.5;
  LONG rc = DBFetchBudgetDataCursor(name, &category, &amount, &parent);
  return {rc, name, category, amount, parent};
}

TEST_F(ReportTest, BudgetReportGivesTheRangesAmountsByCategory) {
  ULONG food = AddCategory(0, "Food");
  ULONG fuel = AddCategory(0, "Fuel");
  USHORT a = AddAccount("Pat", "Checking");
  USHORT b = AddAccount("Pat", "Savings");
  // The amounts are different powers of two, so a wrong sum tells which entry was counted or left
  // out. Food should give -2 + 32 = 30; with the day before the range let in, it would be 29.
  AddCategorizedEntry(a, "02-28-2021", -1, food);  // the day before the range
  AddCategorizedEntry(a, "03-01-2021", -2, food);  // its first day
  AddCategorizedEntry(b, "03/15/2021", -4, fuel);  // another account, the slash form
  AddCategorizedEntry(a, "03-31-2021", -8, 0);  // its last day, no category
  AddCategorizedEntry(a, "03-20-2021", 32, food);  // money in counts too
  AddCategorizedEntry(a, "04-01-2021", -64, food);  // the day after
  AddCategorizedEntry(a, "03-15-2020", -128, food);  // the same month a year before
  // The report writes its range as year-month-day without leading zeros.
  char begin[] = "2021-3-1", end[] = "2021-3-31";
  if (!Supported("DBBudgets")) {
    // A store without the report must leave the caller's dates as they were, and the calls must
    // not disturb the seven entries already stored.
    EXPECT_EQ(DBBudgets(begin, end), FixedAnswer("DBBudgets"));
    EXPECT_STREQ(begin, "2021-3-1");
    EXPECT_STREQ(end, "2021-3-31");
    EXPECT_EQ(FetchReportRow().rc, FixedAnswer("DBFetchBudgetDataCursor"));
    EXPECT_EQ(DBCloseBudgetDataCursor(), FixedAnswer("DBCloseBudgetDataCursor"));
    EXPECT_EQ(LoadRegister(a).size(), 6u);
    EXPECT_EQ(LoadRegister(b).size(), 1u);
    return;
  }
  for (int round = 0; round < 2; ++round) {  // a closed cursor opens again
    ASSERT_EQ(DBBudgets(begin, end), 0) << "round " << round;
    std::map<short, double> sums;
    int rows = 0;
    ReportRow r;
    // The limit of 100 rows ends the loop if a cursor never reports its end; the check for 100
    // below then fails instead of the test hanging.
    while ((r = FetchReportRow()).rc == 0 && rows < 100) {
      EXPECT_EQ(r.name, "") << "row " << rows;
      EXPECT_EQ(r.parent, 0) << "row " << rows;
      sums[r.category] += r.amount;
      ++rows;
    }
    EXPECT_EQ(r.rc, 100);
    // The cursor gives a row for each entry, not one for each category: -2, 32, -4 and -8. The two
    // food rows are added up here, as the caller has to do.
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(sums, (std::map<short, double>{
                        {0, -8}, {short(food), 30}, {short(fuel), -4}}));
    // At the end all four outputs are emptied, and stay so on a further fetch.
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(r.rc, 100);
      EXPECT_EQ(r.name, "");
      EXPECT_EQ(r.category, 0);
      EXPECT_EQ(r.amount, 0.0);
      EXPECT_EQ(r.parent, 0);
      // The first pass checks the fetch that ended the loop, the second one more fetch after it.
      // Each starts from junk outputs again, so the empty values must come from the store both
      // times.
      r = FetchReportRow();
    }
    EXPECT_EQ(DBCloseBudgetDataCursor(), 0);
  }
  // A range without entries opens and yields nothing.
  char none_begin[] = "2030-1-1", none_end[] = "2030-1-31";
  ASSERT_EQ(DBBudgets(none_begin, none_end), 0);
  EXPECT_EQ(FetchReportRow().rc, 100);
  EXPECT_EQ(DBCloseBudgetDataCursor(), 0);
}

TEST_F(ReportTest, CategoryNameWalksUpAPathTopLevelFirst) {
  // The blanks at the end of this name and the next must not appear in the path built below.
  ULONG home = AddCategory(0, "Home   ");
  ULONG util = AddCategory(home, "Utilities ");
  ULONG power = AddCategory(util, "Power");
  char name[256] = "";
  short next = short(power);
  if (!Supported("DBCategoryName")) {
    std::strcpy(name, "tail");
    // The number goes in by value while the same variable receives the parent, so it is read
    // before the call can overwrite it. Here nothing may be written at all.
    EXPECT_EQ(DBCategoryName(next, name, &next), FixedAnswer("DBCategoryName"));
    EXPECT_STREQ(name, "tail");
    EXPECT_EQ(next, short(power));
    EXPECT_EQ(DBCategoryName(99, name, &next), FixedAnswer("DBCategoryName"));
    CATEGORY c;
    std::memset(&c, 0, sizeof c);
    // The category itself can still be selected with its parent, so only the walk up the path is
    // not answered.
    c.Record_Number = power;
    ASSERT_EQ(DBSelectCategory(&c), 0);
    EXPECT_EQ(c.Parent, util);
    return;
  }
  std::vector<short> parents;
  // Each call puts one name and a colon in front of the text and hands back the parent: first
  // Power:, then Utilities:Power:, then Home:Utilities:Power:. Parent 0 ends the walk at the top
  // level, and the limit of 5 ends it if the parents never do.
  while (next > 0 && parents.size() < 5) {
    ASSERT_EQ(DBCategoryName(next, name, &next), 0);
    parents.push_back(next);
  }
  EXPECT_EQ(parents, (std::vector<short>{short(util), short(home), 0}));
  EXPECT_STREQ(name, "Home:Utilities:Power:");
  // The report starts from the category's own name and walks from its parent.
  std::strcpy(name, "Power");
  // Because the text already holds the category's own name, the walk starts one level up and the
  // result has no colon at its end.
  next = short(util);
  while (next > 0) ASSERT_EQ(DBCategoryName(next, name, &next), 0);
  EXPECT_STREQ(name, "Home:Utilities:Power");
  // A missing category empties the text and the parent.
  std::strcpy(name, "kept?");
  // A parent that is not 0 is planted, so the 0 expected below must have been written by the call.
  next = 7;
  EXPECT_EQ(DBCategoryName(99, name, &next), 100);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(next, 0);
}

TEST_F(ReportTest, CategoryNameOfADeepPathStaysInItsBuffer) {
  ULONG parent = 0;
  // Each name has 40 characters: 38 times n, a letter that tells the level, and z. Nine of them
  // with their colons need 9 * 41 = 369 characters, more than the 255 a 256-byte buffer can hold.
  for (int i = 0; i < 9; ++i)
    parent = AddCategory(parent, (std::string(38, 'n') + char('a' + i) + "z").c_str());
  // The 16 bytes after the 256 the call may use are filled with a mark. A write just past the
  // buffer lands inside this array, where the loop at the end finds it.
  char name[256 + 16];
  std::memset(name, '#', sizeof name);
  name[0] = '\0';
  short next = short(parent);
  if (!Supported("DBCategoryName")) {
    EXPECT_EQ(DBCategoryName(next, name, &next), FixedAnswer("DBCategoryName"));
    EXPECT_EQ(next, short(parent));
    EXPECT_EQ(name[0], '\0');
    for (size_t i = 1; i < sizeof name; ++i) ASSERT_EQ(name[i], '#') << "written at " << i;
    return;
  }
  int calls = 0;
  while (next > 0 && calls < 20) {
    ASSERT_EQ(DBCategoryName(next, name, &next), 0);
    ++calls;
  }
  // The walk must reach the top level even when the text no longer fits, so the parents are still
  // handed back correctly.
  EXPECT_EQ(calls, 9);
  EXPECT_LE(std::strlen(name), 255u);
  // The level marked a was created first and is the topmost, so its name must stand whole at the
  // front. What does not fit is lost from the lower levels.
  EXPECT_EQ(std::string(name).substr(0, 40), std::string(38, 'n') + "az");
  for (size_t i = 256; i < sizeof name; ++i) ASSERT_EQ(name[i], '#') << "overrun at " << i;
}

TEST_F(ReportTest, AllCategoriesCursorYieldsWhatItsCountCounts) {
  const bool counted = Supported("DBSelectCategoryCount");
  // Two places in the traits describe the same fact, the table of fixed answers and this flag.
  // They must agree, or the cases would expect different things of one store.
  EXPECT_EQ(counted, traits().category_count_answered);
  short count = -1;
  if (counted) {
    EXPECT_EQ(DBSelectCategoryCount(&count), 0);
    EXPECT_EQ(count, 0);
  }
  ULONG home = AddCategory(0, "Home  ", 1);
  CATEGORY rent = MakeCategory(home, "Rent", 1);
  rent.Budget = 1;
  rent.Tax_Schedule = 3;
  ASSERT_EQ(DBInsertCategory(&rent), 0);
  ULONG salary = AddCategory(0, "Salary", 0);
  // An insert does not write the new number back on every store, so it is looked up by name, with
  // the same parent and type.
  CATEGORY k = MakeCategory(home, "Rent", 1);
  ASSERT_EQ(DBSelectCategoryName(&k), 0);
  const ULONG rent_no = k.Record_Number;
  if (counted) {
    count = -1;
    EXPECT_EQ(DBSelectCategoryCount(&count), 0);
    EXPECT_EQ(count, 3);
  } else {
    EXPECT_EQ(DBSelectCategoryCount(&count), FixedAnswer("DBSelectCategoryCount"));
  }
  if (!Supported("DBCategoryAllData")) {
    EXPECT_EQ(DBCategoryAllData(), FixedAnswer("DBCategoryAllData"));
    // The record is given recognizable contents, so a fetch that writes to it despite its fixed
    // answer shows in the byte comparison.
    CATEGORY c = MakeCategory(7, "pattern");
    CATEGORY before = c;
    EXPECT_EQ(DBCategoryAllDataCursor(&c), FixedAnswer("DBCategoryAllDataCursor"));
    EXPECT_EQ(std::memcmp(&c, &before, sizeof c), 0) << "the fetch changed its record";
    EXPECT_EQ(DBCloseCategoryAllDataCursor(), FixedAnswer("DBCloseCategoryAllDataCursor"));
    // The next category gets the number right after Salary, so the unanswered calls neither added
    // a category nor used up a number.
    EXPECT_EQ(AddCategory(0, "Later"), salary + 1);
    return;
  }
  using Row = std::tuple<ULONG, ULONG, std::string, ULONG, ULONG, ULONG>;
  std::vector<Row> expected = {{home, 0, "Home", 1, 0, 0},
                               {rent_no, home, "Rent", 1, 1, 3},
                               {salary, 0, "Salary", 0, 0, 0}};
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(DBCategoryAllData(), 0);
    std::vector<Row> rows;
    CATEGORY c;
    LONG rc;
    // The record is cleared before each fetch, so a field the store does not fill shows as empty
    // and not as the value of the previous row. If the limit of 10 ends the loop, rc is still 0
    // and the check for 100 fails.
    while (std::memset(&c, 0, sizeof c), (rc = DBCategoryAllDataCursor(&c)) == 0 &&
                                             rows.size() < 10)
      rows.emplace_back(ULONG(c.Record_Number), ULONG(c.Parent), c.Name, ULONG(c.Cat_Type),
                        ULONG(c.Budget), ULONG(c.Tax_Schedule));  // copies: packed fields
    EXPECT_EQ(rc, 100);
    EXPECT_EQ(DBCategoryAllDataCursor(&c), 100);
    EXPECT_EQ(DBCloseCategoryAllDataCursor(), 0);
    // The cursor promises no order. Sorting the tuples puts them in order of record number, as in
    // the expected list.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, expected) << "round " << round;
    if (counted) {
      EXPECT_EQ(rows.size(), size_t(count));
    }
  }
}

TEST_F(ReportTest, BudgetValuesOfOneCategoryWithinTheDates) {
  ULONG food = AddCategory(0, "Food");
  ULONG fuel = AddCategory(0, "Fuel");
  // Powers of two again, so an amount names its row. The rows lie on both sides of the range, with
  // the same month in two years and in another category, so month, year and category must all be
  // respected.
  AddBudget(food, 12, 2009, 1);
  AddBudget(food, 1, 2010, 2);
  AddBudget(food, 2, 2010, 4);
  AddBudget(food, 3, 2010, 8);
  AddBudget(food, 1, 2011, 16);
  AddBudget(fuel, 1, 2010, 32);
  BUDGET q;
  std::memset(&q, 0, sizeof q);
  q.Category = food;
  // The two ends of the range are written in different forms on purpose; the store must accept
  // dashes and slashes in the same query.
  std::strcpy(q.Begin_Date, "01-01-2010");
  std::strcpy(q.End_Date, "02/28/2010");
  if (!Supported("DBOpenBudgetValuesCursor")) {
    BUDGET before = q;
    EXPECT_EQ(DBOpenBudgetValuesCursor(&q), FixedAnswer("DBOpenBudgetValuesCursor"));
    EXPECT_EQ(std::memcmp(&q, &before, sizeof q), 0);
    EXPECT_EQ(DBFetchBudgetValuesCursor(&q), FixedAnswer("DBFetchBudgetValuesCursor"));
    EXPECT_EQ(std::memcmp(&q, &before, sizeof q), 0);
    EXPECT_EQ(DBCloseBudgetValuesCursor(), FixedAnswer("DBCloseBudgetValuesCursor"));
    BUDGET s;
    std::memset(&s, 0, sizeof s);
    // Fuel has a single budget row, so category and month are enough to find it without naming a
    // year.
    s.Category = fuel;
    s.Month = 1;
    ASSERT_EQ(DBSelectBudget(&s), 0);
    EXPECT_DOUBLE_EQ(s.Amount, 32);
    return;
  }
  using Row = std::tuple<ULONG, int, int, double>;
  ASSERT_EQ(DBOpenBudgetValuesCursor(&q), 0);
  std::vector<Row> rows;
  BUDGET r;
  LONG rc;
  while (std::memset(&r, 0, sizeof r), (rc = DBFetchBudgetValuesCursor(&r)) == 0 &&
                                           rows.size() < 10)
    rows.emplace_back(ULONG(r.Category), int(r.Year), int(r.Month), double(r.Amount));
  EXPECT_EQ(rc, 100);
  EXPECT_EQ(DBFetchBudgetValuesCursor(&r), 100);
  EXPECT_EQ(DBCloseBudgetValuesCursor(), 0);
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<Row>{{food, 2010, 1, 2}, {food, 2010, 2, 4}}));
  // Another range of the same category, and one without rows.
  std::strcpy(q.Begin_Date, "12/01/2009");
  std::strcpy(q.End_Date, "12-31-2009");
  ASSERT_EQ(DBOpenBudgetValuesCursor(&q), 0);
  std::memset(&r, 0, sizeof r);
  ASSERT_EQ(DBFetchBudgetValuesCursor(&r), 0);
  EXPECT_EQ(int(r.Year), 2009);
  EXPECT_EQ(int(r.Month), 12);
  EXPECT_DOUBLE_EQ(r.Amount, 1);
  EXPECT_EQ(DBFetchBudgetValuesCursor(&r), 100);
  EXPECT_EQ(DBCloseBudgetValuesCursor(), 0);
  std::strcpy(q.Begin_Date, "01-01-2030");
  std::strcpy(q.End_Date, "12-31-2030");
  ASSERT_EQ(DBOpenBudgetValuesCursor(&q), 0);
  EXPECT_EQ(DBFetchBudgetValuesCursor(&r), 100);
  EXPECT_EQ(DBCloseBudgetValuesCursor(), 0);
}

}  // namespace
