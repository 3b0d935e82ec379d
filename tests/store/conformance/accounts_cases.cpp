// Accounts and account types, as every store answers them.
#include <cstring>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

using AccountsTest = StoreTest;

// Lists the accounts in cursor order as "holder/name", so a single comparison checks both content
// and order. The checks are EXPECT ones because googletest's ASSERT macros need a function that
// returns void.
std::vector<std::string> AllAccounts() {
  std::vector<std::string> out;
  EXPECT_EQ(DBOpenAllAccountCursor(), 0);
  ACCOUNT a;
  // The comma operator clears the record before each fetch, so a field the fetch does not fill
  // shows up empty instead of keeping the previous row's text.
  while (std::memset(&a, 0, sizeof a), DBFetchAllAccountsCursor(&a) == 0)
    out.push_back(Text(a.Account_Holder) + "/" + Text(a.Account_Name));
  // Fetching again past the end must still answer 100, while the cursor is open.
  EXPECT_EQ(DBFetchAllAccountsCursor(&a), 100);
  EXPECT_EQ(DBCloseAllAccountCursor(), 0);
  return out;
}

// A holder with several accounts is expected once: accounts of A, A and B give "A", "B".
std::vector<std::string> Holders() {
  std::vector<std::string> out;
  EXPECT_EQ(DBOpenAccountHolderCursor(), 0);
  ACCOUNT a;
  while (std::memset(&a, 0, sizeof a), DBFetchAccountHolderCursor(&a) == 0)
    out.push_back(Text(a.Account_Holder));
  EXPECT_EQ(DBCloseAccountHolderCursor(), 0);
  return out;
}

// The holder is handed over when the cursor is opened, in a record of its own; the rows are
// fetched into another, so clearing that one does not touch the key.
std::vector<std::string> NamesOf(const char* holder) {
  std::vector<std::string> out;
  ACCOUNT k = MakeAccount(holder, "");
  EXPECT_EQ(DBOpenAccountNameByHolderCursor(&k), 0);
  ACCOUNT a;
  while (std::memset(&a, 0, sizeof a), DBFetchAccountNameByHolderCursor(&a) == 0)
    out.push_back(Text(a.Account_Name));
  EXPECT_EQ(DBCloseAccountNameByHolderCursor(), 0);
  return out;
}

using V = std::vector<std::string>;

// One account is read back through each kind of lookup: by holder and name, by record number, by
// account number and by cursor. Where stores may differ, traits() says what to expect of the one
// under test.
TEST_F(AccountsTest, InsertThenSelectKeepsTheFieldsTheStoreKeeps) {
  ACCOUNT a = MakeAccount("Pat", "Checking", "12-345");
  a.Account_Balance = 10.5;
  a.Account_Limit = 500;
  a.Account_Type = 3;
  std::strcpy(a.Contact, "Lee");
  std::strcpy(a.Phone, "555-0100");
  std::strcpy(a.Comments, "Auto Imported");
  ASSERT_EQ(DBInsertAccount(&a), 0);
  if (traits().account_number_written_back) {
    EXPECT_EQ(a.Record_Number, 1);
  }

  // A fresh record with just the key, so that the values checked below are the store's answer and
  // not what was passed to the insert.
  ACCOUNT s = MakeAccount("Pat", "Checking");
  ASSERT_EQ(DBSelectAccount(&s), 0);
  EXPECT_EQ(s.Record_Number, 1);
  EXPECT_EQ(Text(s.Account_Number), "12-345");
  EXPECT_DOUBLE_EQ(s.Account_Balance, 10.5);
  EXPECT_DOUBLE_EQ(s.Account_Limit, 500);
  EXPECT_EQ(s.Account_Type, 3);
  EXPECT_EQ(Text(s.Active_To), "01/01/2100");

  ACCOUNT f;
  std::memset(&f, 0, sizeof f);
  f.Record_Number = 1;
  ASSERT_EQ(DBSelectAccountFromNumber(&f), 0);
  EXPECT_EQ(Text(f.Account_Holder), "Pat");
  EXPECT_EQ(Text(f.Account_Name), "Checking");
  if (traits().keeps_contact_phone) {
    EXPECT_EQ(Text(f.Contact), "Lee");
    EXPECT_EQ(Text(f.Phone), "555-0100");
  }

  // Holder and name are left empty here, as the account number alone is the key.
  ACCOUNT n = MakeAccount("", "", "12-345");
  ASSERT_EQ(DBSelectAccountNumber(&n), 0);
  EXPECT_EQ(Text(n.Account_Holder), "Pat");
  EXPECT_EQ(n.Record_Number, 1);

  EXPECT_EQ(AllAccounts(), V{"Pat/Checking"});
  // AllAccounts has closed its cursor and returns names only, so the cursor is opened anew to look
  // at a row's other fields.
  ASSERT_EQ(DBOpenAllAccountCursor(), 0);
  ACCOUNT c;
  std::memset(&c, 0, sizeof c);
  ASSERT_EQ(DBFetchAllAccountsCursor(&c), 0);
  EXPECT_EQ(Text(c.Account_Number), "12-345");
  if (traits().all_accounts_fetch_whole_record) {
    EXPECT_EQ(Text(c.Comments), "Auto Imported");
  }
  EXPECT_EQ(DBCloseAllAccountCursor(), 0);
}

// The balance of 42 and the number "77" are marks: after the failed lookups they must still be
// there. The lookup is tried on an empty store and again with another account present, since
// finding no match among rows is a different case from having no rows.
TEST_F(AccountsTest, MissingAccountAnswers100AndLeavesTheRecord) {
  ACCOUNT s = MakeAccount("Nobody", "Nothing", "77");
  s.Account_Balance = 42;
  EXPECT_EQ(DBSelectAccount(&s), 100);  // empty store
  AddAccount("Pat", "Checking");
  EXPECT_EQ(DBSelectAccount(&s), 100);
  EXPECT_EQ(DBSelectAccountRecNum(&s), 100);
  EXPECT_DOUBLE_EQ(s.Account_Balance, 42);
  EXPECT_EQ(Text(s.Account_Number), "77");
  ACCOUNT n = MakeAccount("", "", "no such number");
  EXPECT_EQ(DBSelectAccountNumber(&n), 100);
  ACCOUNT f;
  std::memset(&f, 0, sizeof f);
  f.Record_Number = 99;
  EXPECT_EQ(DBSelectAccountFromNumber(&f), 100);
}

TEST_F(AccountsTest, EmptyStoreCursorsHaveNoRows) {
  // Starts at 99 so that the 0 must have been written by the call.
  ULONG n = 99;
  EXPECT_EQ(DBNumAccounts(&n), 0);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(AllAccounts(), V{});
  EXPECT_EQ(Holders(), V{});
  EXPECT_EQ(NamesOf("Pat"), V{});
}

TEST_F(AccountsTest, CursorsOrderByHolderThenName) {
  // The rows go in exactly backwards from the expected order, so a cursor that follows insertion
  // order fails.
  AddAccount("B", "Cash");
  AddAccount("A", "Cash");
  AddAccount("A", "Bank");
  ULONG n = 0;
  EXPECT_EQ(DBNumAccounts(&n), 0);
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(AllAccounts(), (V{"A/Bank", "A/Cash", "B/Cash"}));
  EXPECT_EQ(Holders(), (V{"A", "B"}));
  EXPECT_EQ(NamesOf("A"), (V{"Bank", "Cash"}));
  // An unknown holder is no error: the cursor opens and closes normally and has no rows.
  EXPECT_EQ(NamesOf("C"), V{});
}

TEST_F(AccountsTest, PrefixNamesAreDifferentKeys) {
  // Each row: holder, name. Ann is a prefix of Anne, Foo of Food of Foods.
  const char* rows[][2] = {{"Anne", "Foods"}, {"Ann", "Food"}, {"Anne", "Foo"},
                           {"Ann", "Foods"}, {"Ann", "Foo"}, {"Anne", "Food"}};
  // The insertion order is mixed, so neither the sorting nor the grouping by holder can come from
  // it.
  for (auto& r : rows) AddAccount(r[0], r[1]);
  EXPECT_EQ(AllAccounts(), (V{"Ann/Foo", "Ann/Food", "Ann/Foods", "Anne/Foo", "Anne/Food",
                              "Anne/Foods"}));
  EXPECT_EQ(Holders(), (V{"Ann", "Anne"}));
  EXPECT_EQ(NamesOf("Ann"), (V{"Foo", "Food", "Foods"}));
  EXPECT_EQ(NamesOf("Anne"), (V{"Foo", "Food", "Foods"}));
  EXPECT_EQ(NamesOf("An"), V{});
  // Goes from key to number and from number back to the key, which would show a lookup that landed
  // on a neighbour with a similar name.
  for (auto& r : rows) {
    ACCOUNT s = MakeAccount(r[0], r[1]);
    ASSERT_EQ(DBSelectAccount(&s), 0) << r[0] << "/" << r[1];
    ACCOUNT f;
    std::memset(&f, 0, sizeof f);
    f.Record_Number = s.Record_Number;
    ASSERT_EQ(DBSelectAccountFromNumber(&f), 0);
    EXPECT_EQ(Text(f.Account_Holder), r[0]);
    EXPECT_EQ(Text(f.Account_Name), r[1]);
  }
  // Keys match whole or not at all: "Fo" begins three of Ann's names and "An" begins both holders,
  // yet neither finds a row.
  ACCOUNT s = MakeAccount("Ann", "Fo");
  EXPECT_EQ(DBSelectAccount(&s), 100);
  s = MakeAccount("An", "Food");
  EXPECT_EQ(DBSelectAccount(&s), 100);
}

TEST_F(AccountsTest, RenameResortsBothIndexes) {
  // Behind "Mid" and "500" in both orders at first; the rename to "Alpha" and "100" moves it in
  // front in both.
  USHORT z = AddAccount("Pat", "Zeta", "900");
  AddAccount("Pat", "Mid", "500");
  ACCOUNT a;
  std::memset(&a, 0, sizeof a);
  a.Record_Number = z;
  // The update is given a whole record, so the stored one is loaded first and then changed in two
  // fields.
  ASSERT_EQ(DBSelectAccountFromNumber(&a), 0);
  // Set again so that the update has its key whatever the select left in this field.
  a.Record_Number = z;
  std::strcpy(a.Account_Name, "Alpha");
  std::strcpy(a.Account_Number, "100");
  ASSERT_EQ(DBUpdateAccount(&a), 0);
  EXPECT_EQ(AllAccounts(), (V{"Pat/Alpha", "Pat/Mid"}));
  // The old name and old account number must no longer lead anywhere, and the new ones must lead
  // to the same record number.
  ACCOUNT s = MakeAccount("Pat", "Zeta");
  EXPECT_EQ(DBSelectAccount(&s), 100);
  s = MakeAccount("Pat", "Alpha");
  ASSERT_EQ(DBSelectAccount(&s), 0);
  EXPECT_EQ(s.Record_Number, z);
  ACCOUNT n = MakeAccount("", "", "900");
  EXPECT_EQ(DBSelectAccountNumber(&n), 100);
  n = MakeAccount("", "", "100");
  ASSERT_EQ(DBSelectAccountNumber(&n), 0);
  EXPECT_EQ(n.Record_Number, z);
}

TEST_F(AccountsTest, UpdateOfAMissingAccountAnswers100) {
  AddAccount("Pat", "Cash");
  ACCOUNT a = MakeAccount("Pat", "Ghost");
  // No account has this number. The update must answer 100 and must not add "Ghost" as a new row.
  a.Record_Number = 77;
  EXPECT_EQ(DBUpdateAccount(&a), 100);
  EXPECT_EQ(AllAccounts(), V{"Pat/Cash"});
}

TEST_F(AccountsTest, UpdateRewritesCommentsAndMaybeBalance) {
  USHORT n = AddAccount("Pat", "Cash", "", 5.0);
  ACCOUNT a;
  std::memset(&a, 0, sizeof a);
  a.Record_Number = n;
  ASSERT_EQ(DBSelectAccountFromNumber(&a), 0);
  a.Record_Number = n;
  a.Account_Balance = 99.0;
  std::strcpy(a.Comments, "changed");
  ASSERT_EQ(DBUpdateAccount(&a), 0);
  // Stores differ on whether an account update may set the balance: the result is 99 where it may,
  // and otherwise the 5 it was added with.
  EXPECT_DOUBLE_EQ(AccountBalance(n), traits().update_account_rewrites_balance ? 99.0 : 5.0);
  EXPECT_EQ(AllAccounts(), V{"Pat/Cash"});
}

TEST_F(AccountsTest, NumbersContinueAfterReconnect) {
  EXPECT_EQ(AddAccount("P", "A"), 1);
  EXPECT_EQ(AddAccount("P", "B"), 2);
  EXPECT_EQ(AddAccount("P", "C"), 3);
  Reconnect();
  // The numbering must go on from the stored accounts and not begin again at 1 with the new
  // connection.
  EXPECT_EQ(AddAccount("P", "D"), 4);
  ULONG n = 0;
  EXPECT_EQ(DBNumAccounts(&n), 0);
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(AllAccounts(), (V{"P/A", "P/B", "P/C", "P/D"}));
}

TEST_F(AccountsTest, RecNumOfAnExpiredAccount) {
  ACCOUNT a = MakeAccount("Pat", "Old");
  std::strcpy(a.Expired, "Y");
  ASSERT_EQ(DBInsertAccount(&a), 0);
  ACCOUNT k = MakeAccount("Pat", "Old");
  // Whether an account marked as expired is still found by this lookup depends on the store.
  EXPECT_EQ(DBSelectAccountRecNum(&k), traits().recnum_finds_expired ? 0 : 100);
}

TEST_F(AccountsTest, AccountTypesAreTheFixedTwelve) {
  // The position gives the record number: kTypes[2], "CREDIT CARD", is type 3. The loops below
  // check this in both directions and then in the cursor's order.
  static const char* kTypes[] = {"CHECKING", "SAVINGS", "CREDIT CARD", "CASH",
                                 "MONEY MARKET", "LIABILITY", "ASSET", "INVESTMENT",
                                 "SHARES", "RETAIL STORE", "GAS STATION", "CAR"};
  ULONG n = 0;
  EXPECT_EQ(DBNumAccount_Type(&n), 0);
  EXPECT_EQ(n, 12u);
  for (ULONG i = 1; i <= 12; ++i) {
    ACCOUNT_TYPES t;
    std::memset(&t, 0, sizeof t);
    t.Record_Number = i;
    ASSERT_EQ(DBSelectAccount_Type(&t), 0);
    EXPECT_EQ(Text(t.Description), kTypes[i - 1]);
    ACCOUNT_TYPES d;
    std::memset(&d, 0, sizeof d);
    std::strcpy(d.Description, kTypes[i - 1]);
    ASSERT_EQ(DBSelectAccount_TypeByDescrip(&d), 0);
    EXPECT_EQ(d.Record_Number, i);
  }
  ACCOUNT_TYPES t;
  std::memset(&t, 0, sizeof t);
  // One past the last type; the failed select must leave the description as it was.
  t.Record_Number = 13;
  std::strcpy(t.Description, "keep");
  EXPECT_EQ(DBSelectAccount_Type(&t), 100);
  EXPECT_EQ(Text(t.Description), "keep");
  // The description is matched with its case, so "checking" does not find "CHECKING".
  std::strcpy(t.Description, "checking");
  EXPECT_EQ(DBSelectAccount_TypeByDescrip(&t), 100);

  ASSERT_EQ(DBOpenAccount_TypesCursor(), 0);
  for (ULONG i = 1; i <= 12; ++i) {
    std::memset(&t, 0, sizeof t);
    ASSERT_EQ(DBFetchAccount_TypesCursor(&t), 0);
    // Some stores fill in just the description when fetching, so the number is checked where the
    // traits promise it.
    if (traits().types_fetch_fills_record_number) {
      EXPECT_EQ(t.Record_Number, i);
    }
    EXPECT_EQ(Text(t.Description), kTypes[i - 1]);
  }
  EXPECT_EQ(DBFetchAccount_TypesCursor(&t), 100);
  // The second fetch past the end shows that the cursor stays at its end and does not start over.
  EXPECT_EQ(DBFetchAccount_TypesCursor(&t), 100);
  EXPECT_EQ(DBCloseAccount_TypesCursor(), 0);
}

}  // namespace
