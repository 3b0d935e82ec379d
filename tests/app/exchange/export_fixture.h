// A small register for the export tests, built through the store calls alone so that every
// store can hold it, and readers of what a store holds, for comparing a store before an
// export with the store the export was read back into.
//
// Categories: Gifts (income), Salary (income), Auto (expense, "Car costs") with Fuel, whose
// child is Diesel, and Repairs. Accounts: Home:Visa (credit card, limit 50), Savers (no
// account name, asset), Home:Checking (checking). Visa's register: dates on both sides of
// 2000, a cleared entry with check number and memo, a transfer to Savers with an empty payee,
// and the mirror of a transfer entered in Checking.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "store.h"
#include "storerecords.h"

namespace exporttest {

inline std::string Trim(const char* text, size_t size) {
  std::string s(text, strnlen(text, size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
template <size_t N>
std::string Trim(const char (&field)[N]) {
  return Trim(field, N);
}

inline USHORT AddAccount(const char* holder, const char* name, USHORT type, double limit) {
  ACCOUNT a = ::MakeAccount(holder, name);
  a.Account_Type = type;
  a.Account_Limit = limit;
  std::snprintf(a.Active_From, sizeof a.Active_From, "01-01-1990");
  EXPECT_EQ(DBInsertAccount(&a), 0) << holder << ":" << name;
  DBCommit();
  ACCOUNT k = ::MakeAccount(holder, name);
  EXPECT_EQ(DBSelectAccountRecNum(&k), 0) << holder << ":" << name;
  return k.Record_Number;
}

inline ULONG AddCategory(ULONG parent, const char* name, ULONG type, const char* descrip = "") {
  CATEGORY c = ::MakeCategory(parent, name, type);
  std::snprintf(c.Descrip, sizeof c.Descrip, "%s", descrip);
  EXPECT_EQ(DBInsertCategory(&c), 0) << name;
  CATEGORY k = ::MakeCategory(parent, name);
  EXPECT_EQ(DBSelectCategoryName(&k), 0) << name;
  return k.Record_Number;
}

inline ACC_INFO Entry(USHORT account, const char* date, double amount, const char* payee) {
  return ::MakeEntry(account, date, amount, payee);
}

inline void Insert(ACC_INFO* e) {
  char err[512] = "";
  EXPECT_EQ(DBInsertAccountInfo(e, 1, err), 0) << e->Acc_Date << " " << err;
  DBCommit();
}

// A transfer entered in e->Account_Ref to account `other`: the entry, its mirror, the link.
inline void InsertTransfer(ACC_INFO* e, USHORT other) {
  e->CrossAcc = other;
  Insert(e);
  ACC_INFO m = *e;
  m.Account_Ref = other;
  m.CrossAcc = e->Account_Ref;
  m.CrossNum = e->Record_Number;
  m.CrossRec = 1;
  m.Amount = -e->Amount;
  Insert(&m);
  e->CrossNum = m.Record_Number;
  EXPECT_EQ(DBUpdateAccountInfoCross(e), 0);
  DBCommit();
}

struct Fixture {
  USHORT visa = 0, savers = 0, checking = 0;
};

inline Fixture BuildFixture() {
  Fixture f;
  AddCategory(0, "Salary", 0);
  AddCategory(0, "Gifts", 0);
  ULONG autoCat = AddCategory(0, "Auto", 1, "Car costs");
  ULONG repairs = AddCategory(autoCat, "Repairs", 1);
  ULONG fuel = AddCategory(autoCat, "Fuel", 1);
  ULONG diesel = AddCategory(fuel, "Diesel", 1);
  ULONG salary = 0;
  {
    CATEGORY k;
    std::memset(&k, 0, sizeof k);
    std::snprintf(k.Name, sizeof k.Name, "Salary");
    EXPECT_EQ(DBSelectCategoryName(&k), 0);
    salary = k.Record_Number;
  }
  f.visa = AddAccount("Home", "Visa", 3, 50.0);
  f.savers = AddAccount("Savers", "", 7, 0.0);
  f.checking = AddAccount("Home", "Checking", 1, 0.0);

  ACC_INFO e = Entry(f.visa, "03-15-1998", -20.0, "Garage");
  std::snprintf(e.Cleared, sizeof e.Cleared, "X");
  std::snprintf(e.Chk_Num, sizeof e.Chk_Num, "101");
  std::snprintf(e.Memo, sizeof e.Memo, "brakes");
  e.Category = repairs;
  Insert(&e);
  e = Entry(f.visa, "12-31-1999", -45.5, "Fuel Stop");
  e.Category = diesel;
  Insert(&e);
  e = Entry(f.visa, "01-01-2000", -50.0, "");
  InsertTransfer(&e, f.savers);
  e = Entry(f.visa, "01-02-2004", 1200.0, "Employer");
  std::snprintf(e.Memo, sizeof e.Memo, "pay");
  e.Category = salary;
  Insert(&e);
  e = Entry(f.checking, "02-10-2004", -300.0, "Card payment");
  InsertTransfer(&e, f.visa);
  return f;
}

// What a register entry says, in words that do not depend on record numbers.
struct EntryView {
  long day = 0;
  double amount = 0;
  std::string cleared, chk, payee, memo, category, transfer;
  bool operator==(const EntryView&) const = default;
};

inline void PrintTo(const EntryView& e, std::ostream* os) {
  *os << "{" << e.day << " " << e.amount << " C" << e.cleared << " N" << e.chk << " P"
      << e.payee << " M" << e.memo << " L" << e.category << e.transfer << "}";
}

inline long DayOf(const std::string& date) {
  int m = 0, d = 0, y = 0;
  if (std::sscanf(date.c_str(), "%d%*[-/]%d%*[-/]%d", &m, &d, &y) != 3) return 0;
  return long(y) * 400 + m * 32 + d;  // ordering only
}

inline std::string AccountName(USHORT number) {
  ACCOUNT a;
  std::memset(&a, 0, sizeof a);
  a.Record_Number = number;
  if (DBSelectAccountFromNumber(&a) != 0) return "?";
  return Trim(a.Account_Holder) + ":" + Trim(a.Account_Name);
}

inline std::string CategoryName(ULONG number) {
  CATEGORY c;
  std::memset(&c, 0, sizeof c);
  c.Record_Number = number;
  char name[256] = "";
  if (DBMakeCategoryName(&c, name) != 0) return "?";
  return name;
}

inline std::vector<EntryView> RegisterOf(USHORT account) {
  std::vector<ACC_INFO> rows;
  ACC_INFO k;
  std::memset(&k, 0, sizeof k);
  k.Account_Ref = account;
  if (DBOpenAccount_InfoCursor(&k) == 0) {
    ACC_INFO r;
    std::memset(&r, 0, sizeof r);
    while (DBFetchAccount_InfoCursor(&r) == 0) {
      rows.push_back(r);
      std::memset(&r, 0, sizeof r);
    }
    DBCloseAccount_InfoCursor();
  }
  std::vector<EntryView> out;
  for (const ACC_INFO& r : rows) {
    EntryView v;
    v.day = DayOf(Trim(r.Acc_Date));
    v.amount = r.Amount;
    v.cleared = Trim(r.Cleared);
    v.chk = Trim(r.Chk_Num);
    v.payee = Trim(r.Payee);
    v.memo = Trim(r.Memo);
    if (r.CrossAcc != 0) v.transfer = "[" + AccountName(r.CrossAcc) + "]";
    else if (r.Category != 0) v.category = CategoryName(r.Category);
    out.push_back(v);
  }
  return out;
}

// Every category: full name -> "type/description".
inline void CollectCategories(ULONG parent, const std::string& prefix,
                              std::map<std::string, std::string>* out, int depth = 0) {
  if (depth > 10) return;
  CATEGORY k;
  std::memset(&k, 0, sizeof k);
  k.Record_Number = parent;
  ULONG count = 0;
  if (DBSelectNumCategory(&k, &count) != 0 || count == 0) return;
  std::vector<CATEGORY> kids;
  std::memset(&k, 0, sizeof k);
  k.Record_Number = parent;
  if (DBOpenCategoryCursor(&k) != 0) return;
  CATEGORY row;
  std::memset(&row, 0, sizeof row);
  while (kids.size() < count && DBFetchCategoryCursor(&row) == 0) kids.push_back(row);
  DBCloseCategoryCursor();
  for (const CATEGORY& c : kids) {
    std::string name = prefix + Trim(c.Name);
    (*out)[name] = std::to_string(c.Cat_Type) + "/" + Trim(c.Descrip);
    CollectCategories(c.Record_Number, name + ":", out, depth + 1);
  }
}

inline std::map<std::string, std::string> Categories() {
  std::map<std::string, std::string> out;
  CollectCategories(0, "", &out);
  return out;
}

inline USHORT FindAccount(const char* holder, const char* name, ACCOUNT* out) {
  std::memset(out, 0, sizeof *out);
  std::snprintf(out->Account_Holder, sizeof out->Account_Holder, "%s", holder);
  std::snprintf(out->Account_Name, sizeof out->Account_Name, "%s", name);
  if (DBSelectAccount(out) != 0) return 0;
  return out->Record_Number;
}

}  // namespace exporttest
