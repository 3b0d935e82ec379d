/*
 * Fills the store through its insert calls and reads back what a test needs, then looks at the
 * running program through its windows and drawn picture. A failed store call is recorded as a test
 * failure but does not stop the helper, so later calls still run.
 */
#include "categorydata.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "globals.h"
#include "pmtest.h"
#include "store.h"
#include "storerecords.h"

namespace finance {

namespace {
// Text too long for the field is cut to size - 1 characters and still terminated.
void Copy(char* dst, size_t size, const char* src) { std::snprintf(dst, size, "%s", src); }
}  // namespace

ULONG AddCategory(ULONG parent, const char* name, ULONG type, const char* descrip) {
  CATEGORY c = MakeCategory(parent, name, type);
  Copy(c.Descrip, sizeof c.Descrip, descrip);
  EXPECT_EQ(DBInsertCategory(&c), 0) << name;
  // The number is read back through a second record, looked up by parent and name.
  CATEGORY k = MakeCategory(parent, name);
  EXPECT_EQ(DBSelectCategoryName(&k), 0) << name;
  return k.Record_Number;
}

void AddBudgets(ULONG category, SHORT year, const std::vector<std::pair<int, double>>& amounts) {
  for (int m = 1; m <= 12; ++m) {
    BUDGET b = MakeBudget(category, SHORT(m), year, 0);
    // A later pair for the same month wins, and months outside 1 to 12 are ignored: {{3, 50}}
    // stores 50 for month 3 and 0 for the other eleven.
    for (auto& [month, amount] : amounts)
      if (month == m) b.Amount = amount;
    EXPECT_EQ(DBInsertBudget(&b), 0) << category << " " << year << "-" << m;
  }
}

USHORT AddAccount(const char* holder, const char* name) {
  ACCOUNT a = MakeAccount(holder, name);
  Copy(a.Active_From, sizeof a.Active_From, "01-01-1990");
  EXPECT_EQ(DBInsertAccount(&a), 0);
  EXPECT_EQ(DBCommit(), 0);
  ACCOUNT k = a;
  EXPECT_EQ(DBSelectAccountRecNum(&k), 0);
  return k.Record_Number;
}

void AddEntry(USHORT account, const char* date, double amount, ULONG category) {
  ACC_INFO e = MakeEntry(account, date, amount, "Payee");
  e.Category = category;
  Copy(e.Cleared, sizeof e.Cleared, " ");
  char err[512] = "";
  EXPECT_EQ(DBInsertAccountInfo(&e, 1, err), 0) << date << " " << err;
  EXPECT_EQ(DBCommit(), 0);
}

bool ReadCategory(ULONG number, CATEGORY* out) {
  std::memset(out, 0, sizeof *out);
  out->Record_Number = number;
  return DBSelectCategory(out) == 0;
}

HWND CategoryProgramTest::ActiveWindowTitled(const char* title) {
  HWND active = WinQueryActiveWindow(HWND_DESKTOP);
  // Holds 63 characters, so a longer title never matches.
  CHAR text[64] = "";
  WinQueryWindowText(active, sizeof text, text);
  return std::strcmp(text, title) == 0 ? active : NULLHANDLE;
}

uint32_t CategoryProgramTest::ClientPel(LONG x, LONG y) {
  POINTL p{x, y};
  WinMapWindowPoints(hwndClient, HWND_DESKTOP, &p, 1);
  return platform::pm::test::Picture().Pel(p.x, p.y);
}

void CategoryProgramTest::PostCommand(USHORT id) {
  // Posted, not sent: the call returns before the command is handled, so check its effect in a
  // later step.
  WinPostMsg(hwndFrame, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
}

}  // namespace finance
