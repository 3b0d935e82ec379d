// Functions a store does not support answer their fixed result every time, change nothing
// the caller can see, and do so connected or not.
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "fixture.h"

namespace {

// Calls one function with arguments filled with a pattern; answers the result and whether
// every record argument still holds the pattern.
struct Outcome {
  LONG rc;
  // Also true where there is no argument to compare or where the outputs are deliberately left out
  // of the check.
  bool untouched;
};

template <typename T>
T Pattern() {
  // The fill covers the whole object, padding included, because IsPattern compares whole objects
  // byte by byte. This suits only plain records that may be written with memset.
  T t;
  std::memset(&t, 0x5A, sizeof t);
  return t;
}

template <typename T>
bool IsPattern(const T& t) {
  T p = Pattern<T>();
  return std::memcmp(&t, &p, sizeof t) == 0;
}

template <typename T>
Outcome CallWith(LONG (*fn)(T*)) {
  // T is deduced from the function's parameter, so one template serves every call that takes a
  // single record pointer.
  T t = Pattern<T>();
  // The call has to run before the comparison, so its result is kept first.
  LONG rc = fn(&t);
  return {rc, IsPattern(t)};
}

Outcome CallVoid(LONG (*fn)(void)) { return {fn(), true}; }

// Maps each function's name to a call of it. The names must match the keys of the traits'
// fixed_answers, and an entry runs only when a store lists it there, so functions that some stores
// do support can stand here too. The map is built once, on first use.
const std::map<std::string, std::function<Outcome()>>& Calls() {
  static const std::map<std::string, std::function<Outcome()>> calls = {
      {"DBOpenCrossAccCursor", [] { return CallWith(DBOpenCrossAccCursor); }},
      {"DBFetchCrossAccCursor", [] { return CallWith(DBFetchCrossAccCursor); }},
      {"DBCloseCrossAccCursor", [] { return CallVoid(DBCloseCrossAccCursor); }},
      {"DBInsertAcc_Address", [] { return CallWith(DBInsertAcc_Address); }},
      {"DBInsertImportFile", [] { return CallWith(DBInsertImportFile); }},
      {"DBSelectImportFile", [] { return CallWith(DBSelectImportFile); }},
      {"DBDeleteChkImage", [] { return Outcome{DBDeleteChkImage(1), true}; }},
      {"DBInsertTaxForm", [] { return CallWith(DBInsertTaxForm); }},
      {"DBOpenTaxFormsCursor", [] { return CallWith(DBOpenTaxFormsCursor); }},
      {"DBFetchTaxFormsCursor", [] { return CallWith(DBFetchTaxFormsCursor); }},
      {"DBCloseTaxFormsCursor", [] { return CallVoid(DBCloseTaxFormsCursor); }},
      {"DBTaxFormDataCount", [] { return CallWith(DBTaxFormDataCount); }},
      {"DBOpenTaxFormDataCursor", [] { return CallWith(DBOpenTaxFormDataCursor); }},
      {"DBFetchTaxFormDataCursor", [] { return CallWith(DBFetchTaxFormDataCursor); }},
      {"DBCloseTaxFormDataCursor", [] { return CallVoid(DBCloseTaxFormDataCursor); }},
      {"DBInsertAccTaxInfo", [] { return CallWith(DBInsertAccTaxInfo); }},
      {"DBDeleteCategory", [] { return CallWith(DBDeleteCategory); }},
      {"DBSelectClassName", [] { return CallWith(DBSelectClassName); }},
      {"DBInsertClass", [] { return CallWith(DBInsertClass); }},
      {"DBInsertMemorized", [] { return CallWith(DBInsertMemorized); }},
      {"DBSelectMemorized", [] { return CallWith(DBSelectMemorized); }},
      {"DBOpenBudgetValuesCursor", [] { return CallWith(DBOpenBudgetValuesCursor); }},
      {"DBFetchBudgetValuesCursor", [] { return CallWith(DBFetchBudgetValuesCursor); }},
      {"DBCloseBudgetValuesCursor", [] { return CallVoid(DBCloseBudgetValuesCursor); }},
      {"DBInsertGas_Rec", [] { return CallWith(DBInsertGas_Rec); }},
      {"DBBudgets",
       [] {
         // Each buffer holds ten characters and the NUL. Braced initializers are evaluated left to
         // right, so the call is made before the date is compared.
         char b[11] = "01-01-2020", e[11] = "12-31-2020";
         return Outcome{DBBudgets(b, e), std::strcmp(b, "01-01-2020") == 0};
       }},
      {"DBFetchBudgetDataCursor",
       [] {
         // The contract lets a fetch at the end set its outputs empty; only the result counts.
         char name[256] = "x";
         short cat = 7, parent = 7;
         double amount = 7;
         return Outcome{DBFetchBudgetDataCursor(name, &cat, &amount, &parent), true};
       }},
      {"DBCloseBudgetDataCursor", [] { return CallVoid(DBCloseBudgetDataCursor); }},
      {"DBCategoryName",
       [] {
         // The text and the 7 below are recognisable starting values; a function that writes
         // either output is noticed.
         char name[256] = "tail";
         short parent = 7;
         LONG rc = DBCategoryName(1, name, &parent);
         return Outcome{rc, std::strcmp(name, "tail") == 0 && parent == 7};
       }},
      {"DBCategoryAllData", [] { return CallVoid(DBCategoryAllData); }},
      {"DBCategoryAllDataCursor", [] { return CallWith(DBCategoryAllDataCursor); }},
      {"DBCloseCategoryAllDataCursor", [] { return CallVoid(DBCloseCategoryAllDataCursor); }},
      {"DBSelectCategoryCount",
       [] {
         // The output is given a value but not compared; only the result counts here.
         short n = 7;
         return Outcome{DBSelectCategoryCount(&n), true};
       }},
      {"DBBudgetMonthYearAmount",
       [] {
         double d = 7;
         return Outcome{DBBudgetMonthYearAmount(1, 1, 2020, &d), true};
       }},
      {"DBBudgetUpdate", [] { return CallWith(DBBudgetUpdate); }},
      {"DBBudgetAllYearOpen", [] { return CallWith(DBBudgetAllYearOpen); }},
      {"DBBudgetAllYearCursor", [] { return CallWith(DBBudgetAllYearCursor); }},
      {"DBBudgetAllYearClose", [] { return CallVoid(DBBudgetAllYearClose); }},
  };
  return calls;
}

using UnsupportedTest = StoreTest;

// Runs every function the store lists as unsupported and compares its result with the listed one;
// `when` only labels the messages.
void ExpectFixedAnswers(const StoreTraits& t, const char* when) {
  for (const auto& [name, answer] : t.fixed_answers) {
    auto it = Calls().find(name);
    // A name with no call in the map stops the check with a failure, so a new entry in a store's
    // fixed answers needs one in Calls as well.
    ASSERT_NE(it, Calls().end()) << "no conformance call for " << name;
    // Called twice, so that a function answering differently the second time, as a cursor might,
    // is caught.
    for (int i = 0; i < 2; ++i) {
      Outcome o = it->second();
      EXPECT_EQ(o.rc, answer) << name << " " << when;
      EXPECT_TRUE(o.untouched) << name << " changed its argument " << when;
    }
  }
}

TEST_F(UnsupportedTest, FixedAnswersConnectedAndDisconnectedWithoutEffect) {
  // An account, an entry and a category are stored first, so that a side effect of the calls would
  // have something to show on.
  USHORT acc = AddAccount("Pat", "Cash");
  ULONG e = AddEntry(acc, "03-01-2021", -5.0);
  ULONG cat = AddCategory(0, "Food");
  ExpectFixedAnswers(traits(), "(connected)");
  // Nothing the supported functions show has changed.
  std::vector<ACC_INFO> reg = LoadRegister(acc);
  ASSERT_EQ(reg.size(), 1u);
  EXPECT_EQ(reg[0].Record_Number, e);
  CATEGORY c;
  std::memset(&c, 0, sizeof c);
  c.Record_Number = cat;
  EXPECT_EQ(DBSelectCategory(&c), 0);
  EXPECT_EQ(Text(c.Name), "Food");
  // The same answers must come without a connection. Nothing was committed before this point, so
  // the last check also relies on disconnecting to keep the work.
  ASSERT_EQ(DBDisconnect(), 0);
  ExpectFixedAnswers(traits(), "(disconnected)");
  // The register can be read again only after this.
  Reconnect();
  EXPECT_EQ(LoadRegister(acc).size(), 1u);
}

// These four answer 0 on a connected store of any kind, including one where DBRollback undoes
// nothing.
TEST_F(UnsupportedTest, ConnectionCallsAnswerZero) {
  EXPECT_EQ(isDBConnected(), 1);
  EXPECT_EQ(DBCommit(), 0);
  EXPECT_EQ(DBRollback(), 0);
  EXPECT_EQ(DBStart(), 0);
}

}  // namespace
