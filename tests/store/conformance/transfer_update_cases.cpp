// Transfer pairs and DBUpdateAccountInfo: each change applied to the entry and its mirror.
#include <cstring>
#include <vector>

#include "fixture.h"

namespace {

// Only an answer of 0 counts as present, so a failed read also looks like an absent entry. The
// record is zeroed first, leaving the number as the one thing set for the search.
bool Exists(ULONG number) {
  ACC_INFO e;
  std::memset(&e, 0, sizeof e);
  e.Record_Number = number;
  return DBSelectAccount_Info(&e) == 0;
}

// Fixture with three accounts of one holder, so that changing CrossName alone names another
// account. A test calls Transfer, which leaves the pair's numbers in first and mirror, then loads
// the entry with Loaded, changes a copy and hands both records to Update. The checks read the
// store again through Stored, LoadRegister and AccountBalance.
class TransferTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // A skip in the base SetUp returns only from that function, so it has to be asked for here
    // before accounts are added.
    if (IsSkipped()) return;
    chk = AddAccount("Pat", "Checking");
    sav = AddAccount("Pat", "Savings");
    card = AddAccount("Pat", "Card");
  }

  // The application's way: entry in `from`, mirror in `to`, link the first to the mirror.
  void Transfer(USHORT from, USHORT to, const char* date, double amount) {
    // The order is forced by the numbers: the mirror needs the entry's number, and the entry's
    // CrossNum needs the mirror's, so the entry goes in first without a link and gets it last.
    ACC_INFO e = MakeEntry(from, date, amount, "Move");
    e.CrossAcc = to;
    // The entry form stores the chosen target's holder and name with the entry.
    ACCOUNT t;
    std::memset(&t, 0, sizeof t);
    t.Record_Number = to;
    ASSERT_EQ(DBSelectAccountFromNumber(&t), 0);
    std::strcpy(e.CrossHolder, t.Account_Holder);
    std::strcpy(e.CrossName, t.Account_Name);
    char err[512] = "";
    ASSERT_EQ(DBInsertAccountInfo(&e, 1, err), 0);
    // The mirror carries the opposite amount: -100 in `from` becomes 100 in `to`. CrossRec 1 marks
    // this half; the entry the user made keeps 0.
    ACC_INFO m = MakeEntry(to, date, -amount, "Move");
    m.CrossRec = 1;
    m.CrossAcc = from;
    m.CrossNum = e.Record_Number;
    ASSERT_EQ(DBInsertAccountInfo(&m, 1, err), 0);
    e.CrossNum = m.Record_Number;
    // Without this third step the mirror would point at the entry but the entry would not point
    // back.
    ASSERT_EQ(DBUpdateAccountInfoCross(&e), 0);
    ASSERT_EQ(DBCommit(), 0);
    // ASSERT_ macros need a function returning void, so the numbers are handed on through these
    // fields.
    first = e.Record_Number;
    mirror = m.Record_Number;
  }

  // Acc_Info1 as the application loads it (with the target's holder and name filled in).
  ACC_INFO Loaded(ULONG n) {
    ACC_INFO e = Stored(n);
    // Both texts are emptied first, so an entry with no target ends up with empty ones, which is
    // how the tests express "no transfer".
    e.CrossHolder[0] = '\0';
    e.CrossName[0] = '\0';
    if (e.CrossAcc != 0) {
      ACCOUNT a;
      std::memset(&a, 0, sizeof a);
      a.Record_Number = e.CrossAcc;
      // EXPECT_ rather than ASSERT_, because this function returns a value.
      EXPECT_EQ(DBSelectAccountFromNumber(&a), 0);
      std::strcpy(e.CrossHolder, a.Account_Holder);
      std::strcpy(e.CrossName, a.Account_Name);
    }
    return e;
  }

  LONG Update(ACC_INFO& before, ACC_INFO& after) {
    // The image argument is an empty string. Both records go in by address, and the text edit test
    // also checks what the call leaves in the first one.
    char img[1] = "";
    return DBUpdateAccountInfo(&before, &after, img);
  }

  void ExpectAllConsistent() {
    // The accounts a test did not mean to touch are checked too, so a change landing in the wrong
    // register shows.
    for (USHORT a : {chk, sav, card}) ExpectRegisterConsistent(a);
  }

  USHORT chk = 0, sav = 0, card = 0;
  // Both stay 0 until Transfer has finished; a second Transfer replaces them.
  ULONG first = 0, mirror = 0;
};

TEST_F(TransferTest, PairIsLinkedBothWays) {
  Transfer(chk, sav, "03-01-2021", -100);
  ACC_INFO e = Stored(first), m = Stored(mirror);
  EXPECT_EQ(e.CrossAcc, sav);
  EXPECT_EQ(e.CrossNum, mirror);
  EXPECT_EQ(e.CrossRec, 0);
  EXPECT_EQ(m.CrossRec, 1);
  EXPECT_EQ(m.CrossAcc, chk);
  EXPECT_EQ(m.CrossNum, first);
  EXPECT_DOUBLE_EQ(AccountBalance(chk), -100);
  EXPECT_DOUBLE_EQ(AccountBalance(sav), 100);
  ExpectAllConsistent();
}

TEST_F(TransferTest, TextEditsReachBothEntriesAndNoBalance) {
  Transfer(chk, sav, "03-01-2021", -100);
  // Both records start from the same load, so only the fields assigned below differ between before
  // and after.
  ACC_INFO b = Loaded(first), a = b;
  std::strcpy(a.Memo, "rent share");
  std::strcpy(a.Payee, "Landlord");
  std::strcpy(a.Chk_Num, "77");
  std::strcpy(a.Cleared, "X");
  a.Category = 9;
  ASSERT_EQ(Update(b, a), 0);
  // Only the first entry was handed to the update, yet the mirror must show the same five values.
  for (ULONG n : {first, mirror}) {
    ACC_INFO s = Stored(n);
    EXPECT_EQ(Text(s.Memo), "rent share");
    EXPECT_EQ(Text(s.Payee), "Landlord");
    EXPECT_EQ(Text(s.Chk_Num), "77");
    EXPECT_EQ(Text(s.Cleared), "X");
    EXPECT_EQ(s.Category, 9u);
  }
  // The update is also expected to bring the caller's before record up to the new texts.
  EXPECT_EQ(Text(b.Memo), "rent share");
  EXPECT_DOUBLE_EQ(AccountBalance(chk), -100);
  EXPECT_DOUBLE_EQ(AccountBalance(sav), 100);
  EXPECT_EQ(Stored(first).CrossNum, mirror);
}

TEST_F(TransferTest, AmountEditOnTheMiddleEntryOfADay) {
  AddEntry(chk, "04-01-2021", -10);
  ULONG second = AddEntry(chk, "04-01-2021", -50);
  AddEntry(chk, "04-01-2021", -5);
  AddEntry(chk, "04-02-2021", 500);
  ACC_INFO b = Loaded(second), a = b;
  // The running balances were -10, -60, -65 and 435. The amount drops by 30, so every balance from
  // this entry on drops by 30, and the earlier one on the same day stays at -10.
  a.Amount = -80;
  ASSERT_EQ(Update(b, a), 0);
  std::vector<ACC_INFO> r = LoadRegister(chk);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_DOUBLE_EQ(r[0].Balance, -10);
  EXPECT_DOUBLE_EQ(r[1].Balance, -90);
  EXPECT_DOUBLE_EQ(r[2].Balance, -95);
  EXPECT_DOUBLE_EQ(r[3].Balance, 405);
  EXPECT_DOUBLE_EQ(AccountBalance(chk), 405);
}

TEST_F(TransferTest, AmountEditMovesTheMirror) {
  AddEntry(sav, "01-01-2021", 1000);
  Transfer(chk, sav, "03-01-2021", -100);
  // With an entry before and one after the mirror, its later balances must move too: 1000 + 100 +
  // 1 becomes 1000 + 150 + 1 = 1151.
  AddEntry(sav, "05-01-2021", 1);
  ACC_INFO b = Loaded(first), a = b;
  a.Amount = -150;
  ASSERT_EQ(Update(b, a), 0);
  EXPECT_DOUBLE_EQ(Stored(mirror).Amount, 150);
  EXPECT_DOUBLE_EQ(AccountBalance(sav), 1151);
  EXPECT_DOUBLE_EQ(AccountBalance(chk), -150);
  ExpectAllConsistent();
}

TEST_F(TransferTest, DateEditMovesBothAndKeepsTheNumbers) {
  AddEntry(chk, "06-01-2021", 1);
  AddEntry(sav, "06-01-2021", 2);
  Transfer(chk, sav, "03-01-2021", -100);
  ACC_INFO b = Loaded(first), a = b;
  std::strcpy(a.Acc_Date, "06-01-2021");
  ASSERT_EQ(Update(b, a), 0);
  std::vector<ACC_INFO> rc = LoadRegister(chk), rs = LoadRegister(sav);
  ASSERT_EQ(rc.size(), 2u);
  ASSERT_EQ(rs.size(), 2u);
  // A moved entry goes after those already on its new day, so both halves change from index 0 to
  // index 1.
  EXPECT_EQ(rc[1].Record_Number, first);
  EXPECT_EQ(rs[1].Record_Number, mirror);
  EXPECT_EQ(DayOf(rs[1].Acc_Date), 20210601);
  EXPECT_EQ(Stored(first).CrossNum, mirror);
  EXPECT_EQ(Stored(mirror).CrossNum, first);
  ExpectAllConsistent();
}

TEST_F(TransferTest, DateAndAmountTogether) {
  AddEntry(chk, "02-01-2021", 10);
  AddEntry(chk, "08-01-2021", 20);
  AddEntry(sav, "02-01-2021", 30);
  Transfer(chk, sav, "01-01-2021", -100);
  ACC_INFO b = Loaded(first), a = b;
  // The entry moves from first to second place while its amount changes. The register then runs
  // 10, 10 - 40 = -30, -30 + 20 = -10, and Savings holds 30 + 40 = 70.
  std::strcpy(a.Acc_Date, "05-01-2021");
  a.Amount = -40;
  ASSERT_EQ(Update(b, a), 0);
  std::vector<ACC_INFO> rc = LoadRegister(chk);
  ASSERT_EQ(rc.size(), 3u);
  EXPECT_EQ(rc[1].Record_Number, first);
  EXPECT_DOUBLE_EQ(rc[1].Balance, -30);
  EXPECT_DOUBLE_EQ(rc[2].Balance, -10);
  EXPECT_DOUBLE_EQ(Stored(mirror).Amount, 40);
  EXPECT_DOUBLE_EQ(AccountBalance(sav), 70);
  ExpectAllConsistent();
}

TEST_F(TransferTest, RetargetUnlinkAndLink) {
  Transfer(chk, sav, "03-01-2021", -100);
  // Retarget: Savings -> Card.
  ACC_INFO b = Loaded(first), a = b;
  // CrossAcc still holds the number of Savings here; the new target is given by holder and name
  // alone, and the stored CrossAcc must follow them.
  std::strcpy(a.CrossName, "Card");
  ASSERT_EQ(Update(b, a), 0);
  // The new mirror may take the old one's number where freed highest numbers are reused.
  if (!traits().reuses_freed_highest_number) {
    EXPECT_FALSE(Exists(mirror));
  }
  EXPECT_TRUE(LoadRegister(sav).empty());
  EXPECT_DOUBLE_EQ(AccountBalance(sav), 0);
  ACC_INFO e = Stored(first);
  EXPECT_EQ(e.CrossAcc, card);
  if (!traits().reuses_freed_highest_number) {
    EXPECT_NE(e.CrossNum, mirror);
  }
  // The new mirror is found through the entry's own link and must be as complete as one made by
  // Transfer.
  ACC_INFO m = Stored(e.CrossNum);
  EXPECT_EQ(m.Account_Ref, card);
  EXPECT_EQ(m.CrossRec, 1);
  EXPECT_EQ(m.CrossAcc, chk);
  EXPECT_EQ(m.CrossNum, first);
  EXPECT_DOUBLE_EQ(m.Amount, 100);
  EXPECT_DOUBLE_EQ(AccountBalance(card), 100);
  ExpectAllConsistent();

  // Unlink: no target.
  ULONG card_mirror = e.CrossNum;
  b = Loaded(first);
  a = b;
  a.CrossHolder[0] = '\0';
  a.CrossName[0] = '\0';
  ASSERT_EQ(Update(b, a), 0);
  // No new mirror is made in this step, so the number cannot have been reused and the check holds
  // for every store.
  EXPECT_FALSE(Exists(card_mirror));
  e = Stored(first);
  EXPECT_EQ(e.CrossAcc, 0);
  EXPECT_EQ(e.CrossNum, 0u);
  EXPECT_DOUBLE_EQ(AccountBalance(card), 0);
  ExpectAllConsistent();

  // Link an ordinary entry to Savings.
  b = Loaded(first);
  a = b;
  // The entry has no mirror now, so the update has to create one from the holder and name; its
  // amount is still -100, which puts 100 into Savings.
  std::strcpy(a.CrossHolder, "Pat");
  std::strcpy(a.CrossName, "Savings");
  ASSERT_EQ(Update(b, a), 0);
  e = Stored(first);
  EXPECT_EQ(e.CrossAcc, sav);
  ASSERT_NE(e.CrossNum, 0u);
  EXPECT_EQ(Stored(e.CrossNum).Account_Ref, sav);
  EXPECT_DOUBLE_EQ(AccountBalance(sav), 100);
  ExpectAllConsistent();
}

TEST_F(TransferTest, DeletingBothHalves) {
  Transfer(chk, sav, "03-01-2021", -100);
  ACC_INFO d;
  std::memset(&d, 0, sizeof d);
  d.Record_Number = first;
  ASSERT_EQ(DBDeleteAccountInfo(&d), 0);
  EXPECT_TRUE(Exists(mirror));  // the store leaves the mirror to the caller
  // Cleared again so that nothing left in the record from the first deletion reaches the second.
  std::memset(&d, 0, sizeof d);
  d.Record_Number = mirror;
  ASSERT_EQ(DBDeleteAccountInfo(&d), 0);
  EXPECT_DOUBLE_EQ(AccountBalance(chk), 0);
  EXPECT_DOUBLE_EQ(AccountBalance(sav), 0);
  ExpectAllConsistent();
}

}  // namespace
