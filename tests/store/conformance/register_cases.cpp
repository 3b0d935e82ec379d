// The register: entries sorted by date and entry order, running balances and account
// balances kept through inserts, deletes and edits.
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "fixture.h"

namespace {

using RegisterTest = StoreTest;

std::vector<ULONG> Numbers(const std::vector<ACC_INFO>& rows) {
  std::vector<ULONG> out;
  for (const ACC_INFO& r : rows) out.push_back(r.Record_Number);
  return out;
}

TEST_F(RegisterTest, FirstEntrySetsBalanceAndMovesTheAccount) {
  USHORT a = AddAccount("Pat", "Checking");
  ULONG n = AddEntry(a, "03-15-2021", 125.25, "Pay");
  ASSERT_NE(n, 0u);
  std::vector<ACC_INFO> r = LoadRegister(a);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].Record_Number, n);
  EXPECT_DOUBLE_EQ(r[0].Amount, 125.25);
  // The running balance and Trans_Num are checked only where the store maintains them, and the
  // numbering of a day's first entry differs between stores, so it comes from the traits.
  if (traits().store_keeps_balances) {
    EXPECT_DOUBLE_EQ(r[0].Balance, 125.25);
    EXPECT_EQ(r[0].Trans_Num, traits().first_trans_num);
  }
  EXPECT_EQ(Text(r[0].Payee), "Pay");
  EXPECT_EQ(r[0].ChkImg, 0);
  EXPECT_DOUBLE_EQ(AccountBalance(a), 125.25);
}

TEST_F(RegisterTest, InsertWritesTheNumberBackAndClearsTheError) {
  USHORT a = AddAccount("Pat", "Checking");
  ACC_INFO e = MakeEntry(a, "03-15-2021", 1.0);
  // A number the store would not hand out here is planted, so the check for 1 below proves that
  // the insert wrote its own number over it.
  e.Record_Number = 12345;
  char err[512];
  // The stale text must be gone after a successful insert, so a caller can take an empty text to
  // mean that nothing went wrong.
  std::strcpy(err, "stale text");
  ASSERT_EQ(DBInsertAccountInfo(&e, 1, err), 0);
  EXPECT_STREQ(err, "");
  EXPECT_EQ(e.Record_Number, 1u);
  EXPECT_EQ(AddEntry(a, "03-16-2021", 1.0), 2u);
}

TEST_F(RegisterTest, SameDayEntriesFollowInInsertOrder) {
  USHORT a = AddAccount("Pat", "Checking");
  ULONG e1 = AddEntry(a, "05-01-2021", 10);
  ULONG e2 = AddEntry(a, "05-01-2021", 20);
  // The earlier day goes in third, between entries of the later day. Sorting by record number
  // alone would leave it in third place, and sorting by date alone would not fix the order of the
  // other three.
  ULONG e0 = AddEntry(a, "04-30-2021", 1);
  ULONG e3 = AddEntry(a, "05-01-2021", 30);
  std::vector<ACC_INFO> r = LoadRegister(a);
  EXPECT_EQ(Numbers(r), (std::vector<ULONG>{e0, e1, e2, e3}));
  ASSERT_EQ(r.size(), 4u);
  // Trans_Num counts within one date. The three entries of 05-01 get f, f + 1 and f + 2 although
  // an entry of another day was inserted between the second and the third. The last balance is 1 +
  // 10 + 20 + 30 = 61.
  const int f = traits().first_trans_num;
  EXPECT_EQ(r[1].Trans_Num, f);
  EXPECT_EQ(r[2].Trans_Num, f + 1);
  EXPECT_EQ(r[3].Trans_Num, f + 2);
  EXPECT_DOUBLE_EQ(r[3].Balance, 61);
  ExpectRegisterConsistent(a);
}

TEST_F(RegisterTest, EarlierEntryShiftsEveryLaterBalance) {
  USHORT a = AddAccount("Pat", "Checking");
  AddEntry(a, "06-10-2021", 100);
  AddEntry(a, "06-20-2021", -30);
  // The new entry is dated before both others, so it starts the register with balance 7. The later
  // balances move from 100 to 107 and from 70 to 77, and the account balance follows the last of
  // them.
  ULONG early = AddEntry(a, "01-02-2021", 7);
  std::vector<ACC_INFO> r = LoadRegister(a);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].Record_Number, early);
  EXPECT_DOUBLE_EQ(r[0].Balance, 7);
  EXPECT_DOUBLE_EQ(r[1].Balance, 107);
  EXPECT_DOUBLE_EQ(r[2].Balance, 77);
  EXPECT_DOUBLE_EQ(AccountBalance(a), 77);
}

TEST_F(RegisterTest, AccountsDoNotShareBalances) {
  USHORT a1 = AddAccount("Pat", "One");
  USHORT a2 = AddAccount("Pat", "Two");
  USHORT a3 = AddAccount("Pat", "Three");
  // The inserts of the accounts are interleaved, so an update that shifted balances by date or
  // record number without looking at the account would show. Account a2 ends at 3 + 4 = 7 and a3
  // at 9 + 1 = 10.
  AddEntry(a1, "01-01-2021", 5);
  AddEntry(a3, "01-01-2021", 9);
  AddEntry(a2, "01-01-2021", 3);
  AddEntry(a3, "01-05-2021", 1);
  AddEntry(a2, "01-03-2021", 4);
  EXPECT_EQ(LoadRegister(a2).size(), 2u);
  EXPECT_DOUBLE_EQ(LoadRegister(a2)[0].Balance, 3);
  EXPECT_DOUBLE_EQ(LoadRegister(a3).back().Balance, 10);
  EXPECT_DOUBLE_EQ(AccountBalance(a1), 5);
  EXPECT_DOUBLE_EQ(AccountBalance(a2), 7);
  EXPECT_DOUBLE_EQ(AccountBalance(a3), 10);
  for (USHORT a : {a1, a2, a3}) ExpectRegisterConsistent(a);
}

TEST_F(RegisterTest, DeleteTakesTheAmountOffLaterEntriesOnly) {
  USHORT a = AddAccount("Pat", "Checking");
  AddEntry(a, "02-01-2021", 1);
  // This entry shares its day with the next one, so the delete must also tell entries of one date
  // apart. Balances of 1, 11, 111 and 1111 become 1, 101 and 1101.
  ULONG mid = AddEntry(a, "02-02-2021", 10);
  AddEntry(a, "02-02-2021", 100);
  AddEntry(a, "02-03-2021", 1000);
  ACC_INFO d;
  // Only the number is set, so the store has to find the account, date and amount of the deleted
  // entry by itself.
  std::memset(&d, 0, sizeof d);
  d.Record_Number = mid;
  ASSERT_EQ(DBDeleteAccountInfo(&d), 0);
  std::vector<ACC_INFO> r = LoadRegister(a);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_DOUBLE_EQ(r[0].Balance, 1);
  EXPECT_DOUBLE_EQ(r[1].Balance, 101);
  EXPECT_DOUBLE_EQ(r[2].Balance, 1101);
  EXPECT_DOUBLE_EQ(AccountBalance(a), 1101);
  std::memset(&d, 0, sizeof d);
  d.Record_Number = mid;
  // 100 is the answer for no such row. A number that was deleted and one that was never given out
  // (999) are treated alike, and the consistency check at the end shows that these failed deletes
  // took nothing off the balances.
  EXPECT_EQ(DBSelectAccount_Info(&d), 100);
  EXPECT_EQ(DBDeleteAccountInfo(&d), 100);
  d.Record_Number = 999;
  EXPECT_EQ(DBDeleteAccountInfo(&d), 100);
  ExpectRegisterConsistent(a);
}

TEST_F(RegisterTest, EmptyAccountCountsZero) {
  USHORT a = AddAccount("Pat", "Checking");
  USHORT b = AddAccount("Pat", "Other");
  // The entry in the other account makes the emptiness below depend on the cursor selecting by
  // account, not on an empty store.
  AddEntry(b, "01-01-2021", 1);
  EXPECT_TRUE(LoadRegister(a).empty());
  ACC_INFO k;
  std::memset(&k, 0, sizeof k);
  k.Account_Ref = a;
  ASSERT_EQ(DBOpenAccount_InfoCursor(&k), 0);
  // Fetching past the end stays at 100 however often it is repeated here, and the cursor can still
  // be closed normally afterwards.
  EXPECT_EQ(DBFetchAccount_InfoCursor(&k), 100);
  EXPECT_EQ(DBFetchAccount_InfoCursor(&k), 100);
  EXPECT_EQ(DBCloseAccount_InfoCursor(), 0);
}

TEST_F(RegisterTest, NumbersAreNeverReusedAndReinsertKeepsTheNumber) {
  USHORT a = AddAccount("Pat", "Checking");
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(AddEntry(a, "07-01-2021", i), ULONG(i));
  ACC_INFO d;
  std::memset(&d, 0, sizeof d);
  d.Record_Number = 4;
  // Deleting the highest number is what separates the two ways of numbering. With 1, 2 and 3 left,
  // highest + 1 gives 4 again, while a running counter gives 5.
  ASSERT_EQ(DBDeleteAccountInfo(&d), 0);
  // A store numbering by highest + 1 may give the freed highest number 4 again.
  const ULONG next = traits().reuses_freed_highest_number ? 4u : 5u;
  EXPECT_EQ(AddEntry(a, "07-02-2021", 5), next);
  // Deleted and inserted again with bUpdate 0: same number.
  std::memset(&d, 0, sizeof d);
  d.Record_Number = 2;
  ASSERT_EQ(DBDeleteAccountInfo(&d), 0);
  ACC_INFO e = MakeEntry(a, "07-03-2021", 2);
  // With 0 as the second argument of the insert, the store keeps the number found in the record,
  // so it must be set to the old one first.
  e.Record_Number = 2;
  char err[512] = "";
  ASSERT_EQ(DBInsertAccountInfo(&e, 0, err), 0);
  EXPECT_EQ(e.Record_Number, 2u);
  // The order follows the dates, not the numbers: 1 and 3 on 07-01, the new entry on 07-02, and
  // entry 2 last because it came back with 07-03.
  EXPECT_EQ(Numbers(LoadRegister(a)), (std::vector<ULONG>{1, 3, next, 2}));
  Reconnect();
  // Numbering goes on after a reconnect from the highest number given, 4 or 5 here. Putting the
  // low number 2 back must not have set it back.
  EXPECT_EQ(AddEntry(a, "07-04-2021", 6), next + 1);
  ExpectRegisterConsistent(a);
}

TEST_F(RegisterTest, SelectReadsTheStoredFields) {
  USHORT a = AddAccount("Pat", "Checking");
  ACC_INFO e = MakeEntry(a, "08-09-2021", -12.5, "Grocer");
  std::strcpy(e.Memo, "milk");
  std::strcpy(e.Chk_Num, "1001");
  std::strcpy(e.Cleared, "X");
  e.Category = 4;
  char err[512] = "";
  ASSERT_EQ(DBInsertAccountInfo(&e, 1, err), 0);
  ACC_INFO s = Stored(e.Record_Number);
  EXPECT_EQ(s.Account_Ref, a);
  EXPECT_EQ(Text(s.Payee), "Grocer");
  EXPECT_EQ(Text(s.Memo), "milk");
  EXPECT_EQ(Text(s.Chk_Num), "1001");
  EXPECT_EQ(Text(s.Cleared), "X");
  EXPECT_EQ(s.Category, 4u);
  EXPECT_DOUBLE_EQ(s.Amount, -12.5);
  // The date went in as month-day-year and is compared as a plain number, so the check does not
  // depend on the form in which the store returns the text.
  EXPECT_EQ(DayOf(s.Acc_Date), 20210809);
}

// A seeded random sequence of inserts, deletes and edits over three accounts, with the
// register invariants checked after every step.
TEST_F(RegisterTest, RandomSequenceKeepsTheInvariants) {
  USHORT acc[3] = {AddAccount("R", "A"), AddAccount("R", "B"), AddAccount("R", "C")};
  // The fixed seed makes each run take the same steps, so a reported step number can be
  // reproduced. Taking remainders of the raw output avoids the standard distributions, whose
  // results differ between libraries.
  std::mt19937 rng(20240601);
  // Numbers of the entries not yet deleted. Deletes and edits pick from this list, and its size is
  // the expected number of rows at the end.
  std::vector<ULONG> live;
  std::map<ULONG, USHORT> owner;
  // Turns a day index into a date, with 28 days to a month so that the day is always valid: 11
  // gives 01-12-2021 and 30 would give 02-03-2021. Callers use 0 to 11, so many entries fall on
  // the same day and their order within it is exercised.
  auto date = [&](int d) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%02d-%02d-2021", 1 + d / 28, 1 + d % 28);
    return std::string(buf);
  };
  const int steps = 150;
  for (int step = 0; step < steps; ++step) {
    // 0 to 4 inserts, 5 and 6 delete, 7 to 9 edit. An empty list forces an insert, since the other
    // branches take a remainder by its size.
    int op = int(rng() % 10);
    if (live.empty() || op < 5) {
      USHORT a = acc[rng() % 3];
      // Whole cents from -100.00 to 100.00: a remainder of 12550 gives 25.50. The cast to int
      // comes before the subtraction because the generator's type is unsigned and would wrap below
      // zero.
      double amount = double(int(rng() % 20001) - 10000) / 100.0;
      ULONG n = AddEntry(a, date(int(rng() % 12)).c_str(), amount);
      live.push_back(n);
      owner[n] = a;
    } else if (op < 7) {
      size_t i = rng() % live.size();
      ACC_INFO d;
      std::memset(&d, 0, sizeof d);
      d.Record_Number = live[i];
      ASSERT_EQ(DBDeleteAccountInfo(&d), 0) << "step " << step;
      live.erase(live.begin() + long(i));
    } else {
      ULONG n = live[rng() % live.size()];
      ACC_INFO before = Stored(n);
      // The edited record starts as a copy of the stored one, so the fields this step leaves alone
      // are passed on with their stored values.
      ACC_INFO after = before;
      // 0 changes the amount, 1 the date and 2 both, so an entry moving to another day is tried
      // with and without a change of amount.
      int what = int(rng() % 3);
      if (what != 1) after.Amount = double(int(rng() % 20001) - 10000) / 100.0;
      if (what != 0) std::snprintf(after.Acc_Date, sizeof after.Acc_Date, "%s",
                                   date(int(rng() % 12)).c_str());
      std::snprintf(after.Payee, sizeof after.Payee, "edit %d", step);
      char img[1] = "";
      ASSERT_EQ(DBUpdateAccountInfo(&before, &after, img), 0) << "step " << step;
      // The entry is read again by its old number, which an edit must keep even when the new date
      // moves it within the register.
      ACC_INFO now = Stored(n);
      EXPECT_DOUBLE_EQ(now.Amount, after.Amount) << "step " << step;
      EXPECT_EQ(DayOf(now.Acc_Date), DayOf(after.Acc_Date)) << "step " << step;
      EXPECT_EQ(Text(now.Payee), Text(after.Payee));
    }
    for (USHORT a : acc) ExpectRegisterConsistent(a);
    // The EXPECT checks do not end a test by themselves. Stopping at the first broken step keeps
    // the later steps from burying it under failures that follow from it.
    if (HasFailure()) FAIL() << "invariants broken at step " << step;
  }
  // An entry lost, doubled or left behind by a delete makes this total differ from the list, even
  // if the balances still agree with the rows present.
  size_t total = 0;
  for (USHORT a : acc) total += LoadRegister(a).size();
  EXPECT_EQ(total, live.size());
}

}  // namespace
