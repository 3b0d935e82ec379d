/*
 * Builds store records in memory, inserts them and reads them back for tests. Each builder clears
 * the whole record before filling a few fields, and the Add functions pass such records by value,
 * so the caller's copy stays as it was. Checks use EXPECT, which records a failure and carries on,
 * so helpers still return a value after a failed call. Register reads follow one order: open with
 * the account in Account_Ref, fetch until a nonzero answer, close.
 */
#include "storerecords.h"

#include <gtest/gtest.h>

#include <cstring>

#include "texthelpers.h"

ACCOUNT MakeAccount(const char* holder, const char* name, const char* number) {
  ACCOUNT a;
  std::memset(&a, 0, sizeof a);
  CopyText(a.Account_Holder, holder);
  CopyText(a.Account_Name, name);
  CopyText(a.Account_Number, number);
  a.Account_Type = 1;
  CopyText(a.Active_From, "01-01-2020");
  CopyText(a.Active_To, "01/01/2100");
  CopyText(a.Expired, " ");
  return a;
}

ACCOUNT AccountKey(const char* holder, const char* name) {
  ACCOUNT a;
  std::memset(&a, 0, sizeof a);
  CopyText(a.Account_Holder, holder);
  CopyText(a.Account_Name, name);
  return a;
}

ACC_INFO MakeEntry(USHORT account, const char* date, double amount, const char* payee) {
  ACC_INFO e;
  std::memset(&e, 0, sizeof e);
  e.Account_Ref = account;
  CopyText(e.Acc_Date, date);
  e.Amount = amount;
  CopyText(e.Payee, payee);
  return e;
}

CATEGORY MakeCategory(ULONG parent, const char* name, ULONG type) {
  CATEGORY c;
  std::memset(&c, 0, sizeof c);
  c.Parent = parent;
  CopyText(c.Name, name);
  CopyText(c.Descrip, name);
  c.Cat_Type = type;
  return c;
}

BUDGET MakeBudget(ULONG category, short month, short year, double amount) {
  BUDGET b;
  std::memset(&b, 0, sizeof b);
  b.Category = category;
  b.Month = month;
  b.Year = year;
  b.Amount = amount;
  return b;
}

USHORT AddAccount(ACCOUNT a) {
  EXPECT_EQ(DBInsertAccount(&a), 0) << a.Account_Holder << "/" << a.Account_Name;
  // The number is read back through a fresh key, so it comes from the store's lookup and not from
  // the inserted record.
  ACCOUNT k = AccountKey(a.Account_Holder, a.Account_Name);
  EXPECT_EQ(DBSelectAccountRecNum(&k), 0) << a.Account_Holder << "/" << a.Account_Name;
  return k.Record_Number;
}

USHORT AddAccount(const char* holder, const char* name, const char* number, double balance) {
  ACCOUNT a = MakeAccount(holder, name, number);
  a.Account_Balance = balance;
  return AddAccount(a);
}

ULONG AddEntry(ACC_INFO e) {
  // Starts empty so that the second check also catches an error text written alongside an answer
  // of 0.
  char err[512] = "";
  EXPECT_EQ(DBInsertAccountInfo(&e, 1, err), 0) << e.Acc_Date << " " << e.Amount << ": " << err;
  EXPECT_STREQ(err, "");
  return e.Record_Number;
}

ULONG AddEntry(USHORT account, const char* date, double amount, const char* payee) {
  return AddEntry(MakeEntry(account, date, amount, payee));
}

void AddBudget(ULONG category, short month, short year, double amount) {
  BUDGET b = MakeBudget(category, month, year, amount);
  EXPECT_EQ(DBInsertBudget(&b), 0) << "budget " << category << " " << month << "/" << year;
}

std::vector<ACC_INFO> ReadRegister(USHORT account) {
  std::vector<ACC_INFO> rows;
  ACC_INFO e;
  std::memset(&e, 0, sizeof e);
  e.Account_Ref = account;
  if (DBOpenAccount_InfoCursor(&e) != 0) return rows;
  for (;;) {
    std::memset(&e, 0, sizeof e);
    // Any nonzero answer ends the loop, so the end of the rows and a failed fetch look the same to
    // the caller.
    if (DBFetchAccount_InfoCursor(&e) != 0) break;
    rows.push_back(e);
  }
  DBCloseAccount_InfoCursor();
  return rows;
}

std::vector<ACC_INFO> LoadRegister(USHORT account) {
  ACC_INFO k;
  std::memset(&k, 0, sizeof k);
  k.Account_Ref = account;
  EXPECT_EQ(DBSelectAccount_InfoCount(&k), 0);
  // The count comes back in Record_Number, so the key is cleared and set again before it opens the
  // cursor.
  ULONG count = k.Record_Number;
  std::vector<ACC_INFO> rows;
  std::memset(&k, 0, sizeof k);
  k.Account_Ref = account;
  EXPECT_EQ(DBOpenAccount_InfoCursor(&k), 0);
  for (;;) {
    ACC_INFO r;
    std::memset(&r, 0, sizeof r);
    LONG rc = DBFetchAccount_InfoCursor(&r);
    if (rc == 100) break;
    EXPECT_EQ(rc, 0);
    // Bounds a cursor that never reports its end: with a count of 3, five rows are kept and the
    // sixth fetched stops the loop, leaving a size that fails the comparison below.
    if (rc != 0 || rows.size() > count + 1) break;
    rows.push_back(r);
  }
  EXPECT_EQ(DBCloseAccount_InfoCursor(), 0);
  EXPECT_EQ(rows.size(), count) << "count and cursor disagree for account " << account;
  return rows;
}

ACC_INFO Stored(ULONG number) {
  ACC_INFO e;
  std::memset(&e, 0, sizeof e);
  e.Record_Number = number;
  EXPECT_EQ(DBSelectAccount_Info(&e), 0) << "entry " << number;
  return e;
}

double AccountBalance(USHORT account) {
  ACCOUNT a;
  std::memset(&a, 0, sizeof a);
  a.Record_Number = account;
  EXPECT_EQ(DBSelectAccountFromNumber(&a), 0) << "account " << account;
  return a.Account_Balance;
}
