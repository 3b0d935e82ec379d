// Categories: lookups by parent and name and by number, children in type and name order,
// full names, changes.
#include <cstring>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

using CategoryTest = StoreTest;

// Lists the names of a parent's direct children in the order the cursor yields them, and checks on
// the way that the separate count call agrees with the number of rows fetched. The cases compare
// the result as a whole, so a wrong order fails them as well as a wrong set.
std::vector<std::string> Children(ULONG parent) {
  CATEGORY k;
  std::memset(&k, 0, sizeof k);
  k.Record_Number = parent;
  // A start value no case reaches, so a count call that writes nothing is caught by the size
  // comparison below.
  ULONG count = 999;
  EXPECT_EQ(DBSelectNumCategory(&k, &count), 0);
  std::vector<std::string> out;
  // For a parent without children the open may answer 0 with an empty cursor or 100 at once.
  // Either way the close is expected to answer 0.
  LONG rc = DBOpenCategoryCursor(&k);
  if (rc == 0) {
    CATEGORY c;
    // The record is cleared before each fetch, so text from the previous row cannot pass for part
    // of the next one.
    while (std::memset(&c, 0, sizeof c), DBFetchCategoryCursor(&c) == 0)
      out.push_back(Text(c.Name));
  } else {
    EXPECT_EQ(rc, 100);
  }
  EXPECT_EQ(DBCloseCategoryCursor(), 0);
  EXPECT_EQ(out.size(), count) << "count and cursor disagree for parent " << parent;
  return out;
}

using V = std::vector<std::string>;

TEST_F(CategoryTest, PrefixNamesFindOnlyThemselves) {
  CATEGORY c = MakeCategory(0, "Foods");
  // The longer name goes in first, so a lookup that matched by prefix could meet "Foods" when
  // asked for "Food".
  ASSERT_EQ(DBInsertCategory(&c), 0);
  if (traits().category_number_written_back) {
    EXPECT_EQ(c.Record_Number, 1u);
  }
  ULONG food = AddCategory(0, "Food");
  CATEGORY s = MakeCategory(0, "Food");
  ASSERT_EQ(DBSelectCategoryName(&s), 0);
  EXPECT_EQ(s.Record_Number, food);
  EXPECT_EQ(Text(s.Name), "Food");
  // "Foo" is the start of both stored names; 100 shows that the whole name has to match.
  s = MakeCategory(0, "Foo");
  s.Descrip[0] = 'q';
  EXPECT_EQ(DBSelectCategoryName(&s), 100);
  // The name exists, but only under parent 0, so the parent must count in the lookup too.
  s = MakeCategory(5, "Food");
  EXPECT_EQ(DBSelectCategoryName(&s), 100);
  EXPECT_EQ(Children(0), (V{"Food", "Foods"}));
}

TEST_F(CategoryTest, ChildrenComeIncomeFirstThenByName) {
  ULONG top = AddCategory(0, "Home", 1);
  AddCategory(top, "Rent", 1);
  AddCategory(top, "Deposit back", 0);
  AddCategory(top, "Power", 1);
  AddCategory(0, "Salary", 0);
  EXPECT_EQ(Children(top), (V{"Deposit back", "Power", "Rent"}));
  // This is the check that separates the two sort keys: by name alone Home would precede Salary,
  // but type 0 comes before type 1.
  EXPECT_EQ(Children(0), (V{"Salary", "Home"}));
  ULONG leaf = AddCategory(top, "Water", 1);
  EXPECT_EQ(Children(leaf), V{});
}

TEST_F(CategoryTest, SelectByNumberAndCount) {
  ULONG a = AddCategory(0, "Auto");
  CATEGORY c = MakeCategory(a, "Fuel", 1);
  c.Tax_Schedule = 3;
  c.Budget = 1;
  std::strcpy(c.Descrip, "gas");
  ASSERT_EQ(DBInsertCategory(&c), 0);
  CATEGORY s;
  std::memset(&s, 0, sizeof s);
  // The insert above may not write the number back, so the literal is used: the second category of
  // an empty store is number 2.
  s.Record_Number = 2;
  ASSERT_EQ(DBSelectCategory(&s), 0);
  EXPECT_EQ(s.Parent, a);
  EXPECT_EQ(Text(s.Name), "Fuel");
  EXPECT_EQ(Text(s.Descrip), "gas");
  EXPECT_EQ(s.Tax_Schedule, 3u);
  EXPECT_EQ(s.Budget, 1u);
  // The record still holds everything read for Fuel; only the number is changed, and the number
  // alone decides the answer.
  s.Record_Number = 99;
  EXPECT_EQ(DBSelectCategory(&s), 100);
  if (traits().category_count_answered) {
    short n = 0;
    EXPECT_EQ(DBSelectCategoryCount(&n), 0);
    EXPECT_EQ(n, 2);
  }
}

// The second number must be 2 after the restart; a counter kept only in memory would start at 1
// again and clash with A.
TEST_F(CategoryTest, NumbersContinueAfterReconnect) {
  EXPECT_EQ(AddCategory(0, "A"), 1u);
  Reconnect();
  EXPECT_EQ(AddCategory(0, "B"), 2u);
}

TEST_F(CategoryTest, FullNameRootFirstWithBlanksCut) {
  // The blanks at the end of "Auto  " and "Fuel " must be cut from each part before the colons
  // join them, not just from the end of the full name.
  ULONG a = AddCategory(0, "Auto  ");
  ULONG f = AddCategory(a, "Fuel ");
  ULONG d = AddCategory(f, "Diesel");
  CATEGORY c;
  std::memset(&c, 0, sizeof c);
  c.Record_Number = d;
  char name[255];
  // Filled with a visible character so that the string comparison only succeeds if the call writes
  // its own terminator.
  std::memset(name, 'x', sizeof name);
  ASSERT_EQ(DBMakeCategoryName(&c, name), 0);
  EXPECT_STREQ(name, "Auto:Fuel:Diesel");
  c.Record_Number = 77;
  // For an unknown number the old text must be emptied, so a caller that ignores the 100 does not
  // show a stale name.
  std::strcpy(name, "junk");
  EXPECT_EQ(DBMakeCategoryName(&c, name), 100);
  EXPECT_STREQ(name, "");
}

TEST_F(CategoryTest, FullNameOfADeepTreeFitsTheBuffer) {
  ULONG parent = 0;
  std::string forty(40, 'n');
  // Each of the 12 names has 38 + 2 = 40 characters and the letter in the middle makes it
  // distinct. With 11 colons the full path needs 12 * 40 + 11 = 491 characters, far more than the
  // 254 that fit.
  for (int i = 0; i < 12; ++i) parent = AddCategory(parent, (forty.substr(0, 38) +
                                                              char('a' + i) + "z").c_str());
  CATEGORY c;
  std::memset(&c, 0, sizeof c);
  c.Record_Number = parent;
  // The 16 bytes past the 255 are a guard area: any '#' changed there means the call wrote beyond
  // the size callers provide.
  char name[255 + 16];
  std::memset(name, '#', sizeof name);
  ASSERT_EQ(DBMakeCategoryName(&c, name), 0);
  EXPECT_LE(std::strlen(name), 254u);
  for (size_t i = 255; i < sizeof name; ++i) ASSERT_EQ(name[i], '#') << "overrun at " << i;
}

TEST_F(CategoryTest, RenameAndMove) {
  ULONG home = AddCategory(0, "Home");
  ULONG food = AddCategory(0, "Food");
  AddCategory(0, "Auto");
  CATEGORY c;
  std::memset(&c, 0, sizeof c);
  c.Record_Number = food;
  ASSERT_EQ(DBSelectCategory(&c), 0);
  // Sets the number again after the read, so the change addresses the right category whatever the
  // read left in that field.
  c.Record_Number = food;
  std::strcpy(c.Name, "Groceries");
  ASSERT_EQ(DBChangeCategory(&c), 0);
  CATEGORY s = MakeCategory(0, "Food");
  EXPECT_EQ(DBSelectCategoryName(&s), 100);
  s = MakeCategory(0, "Groceries");
  ASSERT_EQ(DBSelectCategoryName(&s), 0);
  EXPECT_EQ(s.Record_Number, food);
  EXPECT_EQ(Children(0), (V{"Auto", "Groceries", "Home"}));
  // Move under Home.
  c.Parent = home;
  // The record still carries the new name, so this moves "Groceries" and does not bring "Food"
  // back.
  ASSERT_EQ(DBChangeCategory(&c), 0);
  EXPECT_EQ(Children(0), (V{"Auto", "Home"}));
  EXPECT_EQ(Children(home), V{"Groceries"});
  c.Record_Number = 99;
  EXPECT_EQ(DBChangeCategory(&c), 100);
}

// A, B and C form a chain. Putting A under C or under itself would cut the chain off from the root
// and leave a walk up the parents without an end.
TEST_F(CategoryTest, ACycleIsRefused) {
  ULONG a = AddCategory(0, "A");
  ULONG b = AddCategory(a, "B");
  ULONG c = AddCategory(b, "C");
  for (ULONG new_parent : {c, a}) {
    CATEGORY k;
    std::memset(&k, 0, sizeof k);
    k.Record_Number = a;
    ASSERT_EQ(DBSelectCategory(&k), 0);
    k.Record_Number = a;
    k.Parent = new_parent;  // A under its grandchild C, then under itself
    LONG rc = DBChangeCategory(&k);
    // Only a nonzero answer is required, since stores may refuse with different codes. What
    // matters is the read below: A must still have parent 0.
    EXPECT_NE(rc, 0) << "parent " << new_parent;
    CATEGORY s;
    std::memset(&s, 0, sizeof s);
    s.Record_Number = a;
    ASSERT_EQ(DBSelectCategory(&s), 0);
    EXPECT_EQ(s.Parent, 0u);
  }
  EXPECT_EQ(Children(0), V{"A"});
  CATEGORY k;
  std::memset(&k, 0, sizeof k);
  k.Record_Number = c;
  char name[255];
  // Building the full name follows the parents from C to the root, so it confirms that the whole
  // chain is intact after both refusals.
  ASSERT_EQ(DBMakeCategoryName(&k, name), 0);
  EXPECT_STREQ(name, "A:B:C");
}

TEST_F(CategoryTest, DeleteRemovesTheCategoryOrSaysItIsNotSupported) {
  ULONG a = AddCategory(0, "Auto");
  ULONG b = AddCategory(0, "Books");
  CATEGORY k;
  std::memset(&k, 0, sizeof k);
  k.Record_Number = a;
  // The answer is kept and judged below, because the trait decides whether 0 or 100 is right.
  const LONG rc = DBDeleteCategory(&k);
  CATEGORY s;
  std::memset(&s, 0, sizeof s);
  s.Record_Number = a;
  if (traits().deletes_category) {
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(DBSelectCategory(&s), 100);
    EXPECT_EQ(Children(0), V{"Books"});
  } else {
    // A store that keeps every category must not answer as if it had deleted one.
    EXPECT_EQ(rc, 100);
    EXPECT_EQ(DBSelectCategory(&s), 0);
    EXPECT_EQ(Children(0), (V{"Auto", "Books"}));
  }
  s.Record_Number = b;
  EXPECT_EQ(DBSelectCategory(&s), 0) << "the other category stays";
}

// Deleting a category, as the categories view deletes a subtree (the child first), leaves
// no register entry or split line naming it: they become uncategorised (0), and nothing else
// changes: the entries' other fields, balances, the other categories' entries and split
// lines, the other categories' budgets.
TEST_F(CategoryTest, DeletedCategoriesLeaveTheirEntriesAndSplitLinesUncategorised) {
  if (!traits().deletes_category) GTEST_SKIP() << "the store deletes no category";
  const ULONG food = AddCategory(0, "Food");
  const ULONG groceries = AddCategory(food, "Groceries");
  const ULONG car = AddCategory(0, "Auto");
  const USHORT acct = AddAccount("Pat", "Checking");
  // The entries are added in date order, so the register returns them in the order that the
  // expected lists below use.
  const ULONG shop = AddCategorizedEntry(acct, "01-05-1995", -100.00, groceries);
  AddCategorizedEntry(acct, "01-10-1995", -65.75, groceries);
  AddCategorizedEntry(acct, "01-12-1995", -40.00, car);
  const ULONG meal = AddCategorizedEntry(acct, "01-15-1995", -10.00, food);
  AddCategorizedEntry(acct, "01-20-1995", -5.00, 0);
  struct Line {
    ULONG entry, category;
    int memorized;
  };
  // The last line has Memorized set. It names groceries too, so it must be cleared like an
  // ordinary split line.
  for (const Line& l : {Line{shop, groceries, 0}, Line{shop, car, 0}, Line{meal, food, 0},
                        Line{1, groceries, 1}}) {
    SPLIT_INFO s;
    std::memset(&s, 0, sizeof s);
    s.Account_Ref = l.entry;
    s.Category = l.category;
    s.Amount = -5;
    s.Memorized = l.memorized;
    ASSERT_EQ(DBInsertSplitInfo(&s), 0);
  }
  AddBudget(car, 1, 1995, 50);
  ASSERT_EQ(DBCommit(), 0);
  // The state before any deletion is the reference for both steps, so damage from the first step
  // also fails the second.
  const std::vector<ACC_INFO> before = LoadRegister(acct);
  ASSERT_EQ(before.size(), 5u);
  const double balance = AccountBalance(acct);

  struct Step {
    ULONG deleted;
    std::vector<ULONG> entries, splits;  // categories afterwards, in order
  };
  // Deleting groceries turns its two entries to 0, not to its parent food. Deleting food then
  // clears the fourth entry and the third split line, and car stays in both lists throughout.
  const Step steps[] = {
      {groceries, {0, 0, car, food, 0}, {0, car, food, 0}},
      {food, {0, 0, car, 0, 0}, {0, car, 0, 0}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE("deleting category " + std::to_string(step.deleted));
    CATEGORY k;
    std::memset(&k, 0, sizeof k);
    k.Record_Number = step.deleted;
    ASSERT_EQ(DBDeleteCategory(&k), 0);
    ASSERT_EQ(DBCommit(), 0);
    const std::vector<ACC_INFO> after = LoadRegister(acct);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
      SCOPED_TRACE("entry " + std::to_string(i));
      EXPECT_EQ(after[i].Category, step.entries[i]);
      EXPECT_EQ(after[i].Record_Number, before[i].Record_Number);
      EXPECT_EQ(Text(after[i].Acc_Date), Text(before[i].Acc_Date));
      EXPECT_EQ(after[i].Trans_Num, before[i].Trans_Num);
      EXPECT_DOUBLE_EQ(after[i].Amount, before[i].Amount);
      EXPECT_DOUBLE_EQ(after[i].Balance, before[i].Balance);
      EXPECT_EQ(Text(after[i].Payee), Text(before[i].Payee));
    }
    EXPECT_DOUBLE_EQ(AccountBalance(acct), balance);
    // Split lines are compared only where the traits supply a function that reads their
    // categories.
    if (traits().split_categories) {
      std::vector<ULONG> splits;
      std::string why;
      ASSERT_TRUE(traits().split_categories(&splits, &why)) << why;
      EXPECT_EQ(splits, step.splits);
    }
    // The record starts with amount 0, so the 50 can only come from the stored budget.
    BUDGET b = MakeBudget(car, 1, 1995, 0);
    ASSERT_EQ(DBSelectBudget(&b), 0);
    EXPECT_DOUBLE_EQ(b.Amount, 50);
  }
  EXPECT_EQ(Children(0), V{"Auto"});
}

}  // namespace
