// Register upkeep whatever order the entries arrive in: the same entries inserted newest
// first, oldest first, or older ones into an account that holds newer ones give the same
// register, entry for entry, and the same files once the store is closed.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "datehelpers.h"
#include "findb_fixture.h"

namespace {

class OrderTest : public FlatDbTest {};

// n dates one a day from 03-01-2021 on, oldest first.
std::vector<std::string> Days(int n) {
  std::vector<std::string> out;
  int m = 3, d = 1, y = 2021;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int i = 0; i < n; ++i) {
    char buf[11];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", m, d, y);
    out.push_back(buf);
    if (++d > kDays[m - 1]) {
      d = 1;
      if (++m > 12) m = 1, ++y;
    }
  }
  return out;
}

// Amounts with cents, so that sums in another order would round differently.
double AmountOf(int i) { return (i % 37) * 1.01 - 18.3 + (i % 3) * 0.1; }

struct Row {
  std::string date;
  double amount, balance;
  USHORT trans;
  bool operator==(const Row&) const = default;
};

std::vector<Row> Rows(USHORT account) {
  std::vector<Row> out;
  for (const ACC_INFO& r : LoadRegister(account))
    out.push_back({r.Acc_Date, double(r.Amount), double(r.Balance), r.Trans_Num});
  return out;
}

TEST_F(OrderTest, NewestFirstAndOldestFirstGiveTheSameRegister) {
  const int n = 400;
  const std::vector<std::string> days = Days(n);
  struct Order {
    const char* name;
    std::vector<int> sequence;  // indexes into days, in insert order
  };
  std::vector<int> oldest(n), newest(n), older_into_newer, newest_halves;
  for (int i = 0; i < n; ++i) oldest[size_t(i)] = i, newest[size_t(i)] = n - 1 - i;
  for (int i = n / 2; i < n; ++i) older_into_newer.push_back(i);  // the newer half first,
  for (int i = 0; i < n / 2; ++i) older_into_newer.push_back(i);  // then the older, oldest first
  for (int i = n / 2; i < n; ++i) newest_halves.push_back(n / 2 + n - 1 - i);
  for (int i = 0; i < n / 2; ++i) newest_halves.push_back(n / 2 - 1 - i);
  const Order orders[] = {{"oldest first", oldest},
                          {"newest first", newest},
                          {"older into newer", older_into_newer},
                          {"both halves newest first", newest_halves}};
  std::vector<USHORT> accounts;
  for (const Order& o : orders) {
    USHORT a = AddAccount("Pat", o.name);
    accounts.push_back(a);
    for (int i : o.sequence) {
      AddEntry(a, days[size_t(i)].c_str(), AmountOf(i));
      ASSERT_EQ(DBCommit(), 0);
    }
  }
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "while open" : "after a restart");
    const std::vector<Row> want = Rows(accounts[0]);
    ASSERT_EQ(want.size(), size_t(n));
    double sum = 0;
    for (int i = 0; i < n; ++i) {
      sum += AmountOf(i);
      EXPECT_EQ(want[size_t(i)].date, days[size_t(i)]);
      EXPECT_EQ(want[size_t(i)].balance, sum) << "row " << i;  // the running sum, exactly
      EXPECT_EQ(want[size_t(i)].trans, 0);
    }
    for (size_t k = 1; k < accounts.size(); ++k) {
      SCOPED_TRACE(orders[k].name);
      EXPECT_TRUE(Rows(accounts[k]) == want);
      // The account's balance moves by each amount as it arrives, so its last binary digit
      // may depend on the order of arrival; the running balances do not.
      EXPECT_NEAR(AccountBalance(accounts[k]), AccountBalance(accounts[0]), 1e-9);
      EXPECT_NEAR(AccountBalance(accounts[k]), want.back().balance, 1e-9);
    }
    Reconnect();
  }
}

// Entries of one day keep their order and their Trans_Nums, whatever came before them.
TEST_F(OrderTest, SameDayEntriesKeepTheirOrderWhenOlderDaysArriveLater) {
  USHORT a = AddAccount("Pat", "Checking");
  USHORT b = AddAccount("Pat", "Savings");
  const char* later[] = {"05-02-2021", "05-02-2021", "05-03-2021", "05-03-2021", "05-03-2021"};
  const char* earlier[] = {"05-01-2021", "04-30-2021", "04-30-2021"};
  double x = 1;
  for (const char* d : later) AddEntry(a, d, x++);
  for (const char* d : earlier) AddEntry(a, d, x++);
  x = 1;
  std::vector<std::pair<const char*, double>> sorted;
  for (const char* d : later) sorted.push_back({d, x++});
  for (const char* d : earlier) sorted.push_back({d, x++});
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& p, const auto& q) {
    return NumberDate(p.first) < NumberDate(q.first);
  });
  for (const auto& [d, amount] : sorted) AddEntry(b, d, amount);
  Reconnect();
  std::vector<ACC_INFO> ra = LoadRegister(a), rb = LoadRegister(b);
  ASSERT_EQ(ra.size(), rb.size());
  for (size_t i = 0; i < ra.size(); ++i) {
    EXPECT_STREQ(ra[i].Acc_Date, rb[i].Acc_Date);
    EXPECT_EQ(double(ra[i].Amount), double(rb[i].Amount));
    EXPECT_EQ(double(ra[i].Balance), double(rb[i].Balance));
    EXPECT_EQ(ra[i].Trans_Num, rb[i].Trans_Num);
  }
  EXPECT_EQ(ra[1].Trans_Num, 1);  // the second entry of 04-30
}

}  // namespace
