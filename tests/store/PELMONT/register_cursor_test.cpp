// The register cursor takes its rows as the server sends them: store calls made between its
// fetches (what the register view and the exports do) still work, and the cursor still yields
// every counted row, in register order, with its image count.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "pelmont_fixture.h"

namespace {

constexpr int kEntries = 3000;

// Puts n entries, four a day, into the account straight through the server (much faster than
// n store inserts); their numbers start at `first`, each with amount 1 and its running balance.
void FillRegister(pgtest::Admin& admin, USHORT account, int first, int n) {
  ASSERT_TRUE(admin.Run(
      "INSERT INTO ACC_INFO(RECORD_NUMBER, ACCOUNT_REF, CROSSREC, CROSSACC, CROSSNUM, ACC_DATE, "
      "TRANS_NUM, AMOUNT, BALANCE, CLEARED, CHK_NUM, PAYEE, MEMO, CATEGORY) "
      "SELECT " + std::to_string(first) + " + i, " + std::to_string(account) +
      ", 0, 0, 0, DATE '2000-01-01' + i / 4, i % 4 + 1, 1, i + 1, ' ', '', "
      "'Payee ' || i || ' ' || repeat('p', 40), repeat('m', 50), 0 "
      "FROM generate_series(0, " + std::to_string(n - 1) + ") i"));
}

std::vector<ULONG> Numbers(const std::vector<ACC_INFO>& rows) {
  std::vector<ULONG> numbers;
  for (const ACC_INFO& e : rows) numbers.push_back(e.Record_Number);
  return numbers;
}

}  // namespace

TEST_F(PelmontTest, StoreCallsBetweenRegisterFetchesLeaveTheRegisterWhole) {
  const USHORT account = AddAccount("Holder", "Streamed");
  const USHORT other = AddAccount("Holder", "Other");
  ASSERT_EQ(DBCommit(), 0);
  FillRegister(admin(), account, 1000, kEntries);
  const std::string image = TempPath("check.jpg");
  ASSERT_TRUE(WriteFile(image, "image bytes"));
  const ULONG late = 1000 + kEntries - 2;  // read after the calls below
  ASSERT_EQ(DBInsertChkImg(const_cast<PSZ>(image.c_str()), 0, late), 0);
  ASSERT_EQ(DBCommit(), 0);
  const std::vector<ULONG> all = Numbers(LoadRegister(account));
  ASSERT_EQ(all.size(), size_t(kEntries));

  struct Case {
    const char* what;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"another account looked up",
       [&] {
         ACCOUNT a{};
         a.Record_Number = other;
         EXPECT_EQ(DBSelectAccountFromNumber(&a), 0);
         EXPECT_STREQ(a.Account_Name, "Other");
       }},
      {"an image count",
       [&] {
         USHORT n = 0;
         EXPECT_EQ(DBGetChkCount(late, &n), 0);
         EXPECT_EQ(n, 1);
       }},
      {"the register counted again",
       [&] {
         ACC_INFO key = MakeEntry(account, "", 0);
         EXPECT_EQ(DBSelectAccount_InfoCount(&key), 0);
         EXPECT_EQ(key.Record_Number, ULONG(kEntries));
       }},
      {"an entry of another account stored and committed",
       [&] {
         AddEntry(other, "05-05-2024", 12.5, "Meanwhile");
         EXPECT_EQ(DBCommit(), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ACC_INFO key = MakeEntry(account, "", 0);
    ASSERT_EQ(DBOpenAccount_InfoCursor(&key), 0);
    std::vector<ACC_INFO> rows;
    ACC_INFO row{};
    while (rows.size() < 10 && DBFetchAccount_InfoCursor(&row) == 0) rows.push_back(row);
    c.call();
    row = ACC_INFO{};
    while (DBFetchAccount_InfoCursor(&row) == 0) {
      rows.push_back(row);
      row = ACC_INFO{};
    }
    EXPECT_EQ(DBCloseAccount_InfoCursor(), 0);
    EXPECT_EQ(Numbers(rows), all);
    ASSERT_EQ(rows.size(), size_t(kEntries));
    for (size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].Record_Number != late && rows[i].ChkImg == 0) continue;
      EXPECT_EQ(rows[i].Record_Number, late);
      EXPECT_EQ(rows[i].ChkImg, 1);
    }
    EXPECT_DOUBLE_EQ(rows.back().Balance, kEntries);
    EXPECT_STREQ(rows.back().Memo, std::string(50, 'm').c_str());
  }

  // Closed part-way, the cursor leaves the connection free: the next calls and a new cursor
  // read as before.
  ACC_INFO key = MakeEntry(account, "", 0);
  ASSERT_EQ(DBOpenAccount_InfoCursor(&key), 0);
  ACC_INFO row{};
  ASSERT_EQ(DBFetchAccount_InfoCursor(&row), 0);
  EXPECT_EQ(DBCloseAccount_InfoCursor(), 0);
  EXPECT_EQ(DBFetchAccount_InfoCursor(&row), 100);
  EXPECT_EQ(Numbers(LoadRegister(account)), all);
  EXPECT_EQ(LoadRegister(other).size(), 1u);
}
