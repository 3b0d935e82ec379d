// Tax forms of an account, tax-form lines, the link of an entry to a form line, and fuel
// records. A store that does not keep them gives each function's fixed answer and changes
// neither the caller's record nor anything a supported function shows.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

using TaxFormTest = StoreTest;

// The functions a store has to support all together or not at all. The first case checks each of
// them against keeps_tax_forms, so a traits file cannot describe a store that keeps forms but
// lacks, say, the cursor.
const char* const kTaxFunctions[] = {
    "DBInsertTaxForm",         "DBOpenTaxFormsCursor",     "DBFetchTaxFormsCursor",
    "DBCloseTaxFormsCursor",   "DBTaxFormDataCount",       "DBOpenTaxFormDataCursor",
    "DBFetchTaxFormDataCursor", "DBCloseTaxFormDataCursor", "DBInsertAccTaxInfo"};

// The answer a tax-form function must give: 0 where forms are kept, else its fixed answer.
LONG Expected(const char* fn) { return StoreTraitsOf().keeps_tax_forms ? 0 : FixedAnswer(fn); }

TAXFORMS Form(USHORT account, const char* number) {
  TAXFORMS t;
  std::memset(&t, 0, sizeof t);
  t.Account_Ref = account;
  std::strcpy(t.Form_Num, number);
  return t;
}

// The forms of one account through the forms cursor; order is not fixed, so sorted.
std::vector<std::string> FormsOf(USHORT account) {
  // The same record serves as the key for opening and as the target of the fetches. The helper
  // runs on stores with and without forms, and only the expected answers differ.
  TAXFORMS t = Form(account, "");
  EXPECT_EQ(DBOpenTaxFormsCursor(&t), Expected("DBOpenTaxFormsCursor"));
  std::vector<std::string> forms;
  LONG rc;
  // Only the form number is cleared between fetches; the account in the record stays set. Where
  // forms are not kept, the fixed answer has to be something other than 0 for the loop to end at
  // once and the list to stay empty.
  while (std::memset(t.Form_Num, 0, sizeof t.Form_Num),
         (rc = DBFetchTaxFormsCursor(&t)) == 0 && forms.size() < 10)
    forms.push_back(Text(t.Form_Num));
  EXPECT_EQ(rc, StoreTraitsOf().keeps_tax_forms ? 100 : FixedAnswer("DBFetchTaxFormsCursor"));
  EXPECT_EQ(DBCloseTaxFormsCursor(), Expected("DBCloseTaxFormsCursor"));
  std::sort(forms.begin(), forms.end());
  return forms;
}

TEST_F(TaxFormTest, FormsOfAnAccountWhereKept) {
  // This comes first because the expected answers below rest on it: a mismatch in the traits is
  // reported by function name before it can confuse the other checks.
  for (const char* fn : kTaxFunctions)
    EXPECT_EQ(Supported(fn), traits().keeps_tax_forms) << fn << " against keeps_tax_forms";
  USHORT a = AddAccount("Pat", "Checking");
  USHORT b = AddAccount("Pat", "Savings");
  USHORT c = AddAccount("Pat", "Cash");
  for (auto [account, number] : {std::pair<USHORT, const char*>{a, "1040"},
                                 {a, "Schedule C"}, {b, "1099-INT"}}) {
    TAXFORMS t = Form(account, number);
    TAXFORMS before = t;
    EXPECT_EQ(DBInsertTaxForm(&t), Expected("DBInsertTaxForm")) << number;
    if (!traits().keeps_tax_forms) {
      EXPECT_EQ(std::memcmp(&t, &before, sizeof t), 0);
    }
  }
  using V = std::vector<std::string>;
  EXPECT_EQ(FormsOf(a), traits().keeps_tax_forms ? (V{"1040", "Schedule C"}) : V{});
  EXPECT_EQ(FormsOf(b), traits().keeps_tax_forms ? V{"1099-INT"} : V{});
  // The third account got no form, so a cursor that ignored the account would show here.
  EXPECT_EQ(FormsOf(c), V{});
  // The second reading after a reconnect shows that the forms were stored with the data and not
  // just held by the connection.
  Reconnect();
  EXPECT_EQ(FormsOf(a), traits().keeps_tax_forms ? (V{"1040", "Schedule C"}) : V{});
}

TEST_F(TaxFormTest, FormLinesCursorYieldsWhatItsCountCounts) {
  TAXFORMDATA d;
  std::memset(&d, 0, sizeof d);
  std::strcpy(d.Form_Num, "1040");
  // The count comes back in this field, so it starts with a value that shows whether the call
  // wrote to it.
  d.LineNum = 9;
  TAXFORMDATA before = d;
  LONG rc = DBTaxFormDataCount(&d);
  EXPECT_EQ(rc, Expected("DBTaxFormDataCount"));
  if (!traits().keeps_tax_forms) {
    EXPECT_EQ(std::memcmp(&d, &before, sizeof d), 0) << "the count changed its record";
    EXPECT_EQ(DBOpenTaxFormDataCursor(&d), FixedAnswer("DBOpenTaxFormDataCursor"));
    EXPECT_EQ(DBFetchTaxFormDataCursor(&d), FixedAnswer("DBFetchTaxFormDataCursor"));
    EXPECT_EQ(std::memcmp(&d, &before, sizeof d), 0) << "the fetch changed its record";
    EXPECT_EQ(DBCloseTaxFormDataCursor(), FixedAnswer("DBCloseTaxFormDataCursor"));
    return;
  }
  ASSERT_GE(int(d.LineNum), 0);
  // How many lines the form has is left to the store. The case only requires that the count and
  // the cursor agree, so it also passes with no lines at all.
  const size_t count = size_t(d.LineNum);
  TAXFORMDATA q;
  std::memset(&q, 0, sizeof q);
  std::strcpy(q.Form_Num, "1040");
  ASSERT_EQ(DBOpenTaxFormDataCursor(&q), 0);
  size_t rows = 0;
  TAXFORMDATA r;
  // The loop accepts one row more than the count before it stops, so a cursor that yields too many
  // fails the comparison below without running on endlessly.
  while (std::memset(&r, 0, sizeof r), (rc = DBFetchTaxFormDataCursor(&r)) == 0 &&
                                           rows <= count) {
    ++rows;
  }
  EXPECT_EQ(rc, 100);
  EXPECT_EQ(DBFetchTaxFormDataCursor(&r), 100);
  EXPECT_EQ(DBCloseTaxFormDataCursor(), 0);
  EXPECT_EQ(rows, count);
  // A form nobody has: no lines.
  std::strcpy(q.Form_Num, "No such form");
  // The 9 is set again so that the 0 expected below is the store's own count; an unknown form is
  // answered with 0 lines and not with an error.
  q.LineNum = 9;
  EXPECT_EQ(DBTaxFormDataCount(&q), 0);
  EXPECT_EQ(int(q.LineNum), 0);
}

TEST_F(TaxFormTest, LinkingAnEntryToAFormLineChangesNoEntry) {
  USHORT a = AddAccount("Pat", "Checking");
  ULONG e = AddEntry(a, "04-15-2021", -250, "Tax office");
  ACC_TAXINFO link;
  link.FormData_Num = 1;
  link.AccInfo_Num = LONG(e);
  ACC_TAXINFO before = link;
  EXPECT_EQ(DBInsertAccTaxInfo(&link), Expected("DBInsertAccTaxInfo"));
  // The link is input only: neither field may change, whether or not the store keeps it.
  EXPECT_EQ(std::memcmp(&link, &before, sizeof link), 0);
  std::vector<ACC_INFO> reg = LoadRegister(a);
  ASSERT_EQ(reg.size(), 1u);
  EXPECT_EQ(reg[0].Record_Number, e);
  EXPECT_DOUBLE_EQ(reg[0].Amount, -250);
  EXPECT_EQ(Text(reg[0].Payee), "Tax office");
  ExpectRegisterConsistent(a);
}

using FuelTest = StoreTest;

TEST_F(FuelTest, FuelRecordStoredWhereKept) {
  USHORT a = AddAccount("Pat", "Car", "", 0);
  ULONG e = AddEntry(a, "05-02-2021", -42.5, "Fuel stop");
  GAS_REC g;
  std::memset(&g, 0, sizeof g);
  // The fuel record carries the number of the register entry it belongs to.
  g.Record_Number = e;
  g.Account_Ref = a;
  g.Car_Ref = 1;
  std::strcpy(g.Acc_Date, "05-02-2021");
  g.Fuel_Type = 2;
  g.Fuel_Amt = 31.25;
  g.Fuel_Price = 1.36;
  g.Cost = 42.5;
  g.Cleared = 'C';
  g.Category = 0;
  g.Trip_ODO = 512.3;
  g.Odometer = 40512.3;
  g.Fill_UP = 'Y';
  GAS_REC before = g;
  const LONG expected = Supported("DBInsertGas_Rec") ? 0 : FixedAnswer("DBInsertGas_Rec");
  // The same record goes in twice, and the second insert must answer like the first, so a repeated
  // entry number is not turned down.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(DBInsertGas_Rec(&g), expected) << "call " << i;
  EXPECT_EQ(std::memcmp(&g, &before, sizeof g), 0) << "the insert changed the caller's record";
  std::vector<ACC_INFO> reg = LoadRegister(a);
  ASSERT_EQ(reg.size(), 1u);
  // The cost in the fuel record is the same money as the entry. The balance must stay at -42.5;
  // booking the cost as well would move it, for example to -85.
  EXPECT_DOUBLE_EQ(reg[0].Amount, -42.5);
  EXPECT_DOUBLE_EQ(AccountBalance(a), -42.5);
}

}  // namespace
