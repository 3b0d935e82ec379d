/*
 * Fills the test store with categories, budgets, accounts and entries through the program's DB
 * calls, and supplies the fixture's window helpers. Records to be inserted are zeroed before their
 * fields are set. A failed call is reported through EXPECT, so the test carries on after it.
 * Categories and accounts are read back to learn their record numbers, which callers then pass on
 * as the parent, category or account of later records.
 */
#include "categorydata.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "globals.h"
#include "pmtest.h"
#include "store.h"

namespace {
// Cuts a text that is too long for its field and still terminates it.
void Copy(char* dst, size_t size, const char* src) { std::snprintf(dst, size, "%s", src); }
}  // namespace

ULONG AddCategory(ULONG parent, const char* name, ULONG type, const char* descrip) {
  CATEGORY c;
  std::memset(&c, 0, sizeof c);
  c.Parent = parent;
  c.Cat_Type = type;
  Copy(c.Name, sizeof c.Name, name);
  Copy(c.Descrip, sizeof c.Descrip, descrip);
  EXPECT_EQ(DBInsertCategory(&c), 0) << name;
  // A second, zeroed record is used, so the number returned comes from the store and not from the
  // inserted copy.
  CATEGORY k;
  std::memset(&k, 0, sizeof k);
  k.Parent = parent;
  Copy(k.Name, sizeof k.Name, name);
  EXPECT_EQ(DBSelectCategoryName(&k), 0) << name;
  return k.Record_Number;
}

void AddBudgets(ULONG category, SHORT year, const std::vector<std::pair<int, double>>& amounts) {
  for (int m = 1; m <= 12; ++m) {
    BUDGET b;
    std::memset(&b, 0, sizeof b);
    b.Category = category;
    b.Year = year;
    b.Month = SHORT(m);
    // All twelve months are written. With {{3, 50.0}} March gets 50 and the others keep the 0 from
    // the memset; for a month given twice the last amount counts.
    for (auto& [month, amount] : amounts)
      if (month == m) b.Amount = amount;
    EXPECT_EQ(DBInsertBudget(&b), 0) << category << " " << year << "-" << m;
  }
}

USHORT AddAccount(const char* holder, const char* name) {
  ACCOUNT a;
  std::memset(&a, 0, sizeof a);
  Copy(a.Account_Holder, sizeof a.Account_Holder, holder);
  Copy(a.Account_Name, sizeof a.Account_Name, name);
  a.Account_Type = 1;
  Copy(a.Active_From, sizeof a.Active_From, "01-01-1990");
  Copy(a.Active_To, sizeof a.Active_To, "01/01/2100");
  Copy(a.Expired, sizeof a.Expired, " ");
  EXPECT_EQ(DBInsertAccount(&a), 0);
  EXPECT_EQ(DBCommit(), 0);
  ACCOUNT k = a;
  EXPECT_EQ(DBSelectAccountRecNum(&k), 0);
  return k.Record_Number;
}

void AddEntry(USHORT account, const char* date, double amount, ULONG category) {
  ACC_INFO e;
  std::memset(&e, 0, sizeof e);
  e.Account_Ref = account;
  Copy(e.Acc_Date, sizeof e.Acc_Date, date);
  e.Amount = amount;
  e.Category = category;
  Copy(e.Cleared, sizeof e.Cleared, " ");
  Copy(e.Payee, sizeof e.Payee, "Payee");
  char err[512] = "";
  EXPECT_EQ(DBInsertAccountInfo(&e, 1, err), 0) << date << " " << err;
  EXPECT_EQ(DBCommit(), 0);
}

bool ReadCategory(ULONG number, CATEGORY* out) {
  // Clears the caller's record first, so nothing from an earlier read survives a failed lookup.
  std::memset(out, 0, sizeof *out);
  out->Record_Number = number;
  return DBSelectCategory(out) == 0;
}

HWND CategoryProgramTest::ActiveWindowTitled(const char* title) {
  HWND active = WinQueryActiveWindow(HWND_DESKTOP);
  CHAR text[64] = "";
  WinQueryWindowText(active, sizeof text, text);
  return std::strcmp(text, title) == 0 ? active : NULLHANDLE;
}

uint32_t CategoryProgramTest::ClientPel(LONG x, LONG y) {
  POINTL p{x, y};
  WinMapWindowPoints(hwndClient, HWND_DESKTOP, &p, 1);
  // The picture is the whole desktop's, so a window lying over the client is seen here too.
  return platform::pm::test::Picture().Pel(p.x, p.y);
}

void CategoryProgramTest::PostCommand(USHORT id) {
  WinPostMsg(hwndFrame, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
}
