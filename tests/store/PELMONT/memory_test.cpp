// Short of memory: every allocation the store makes may fail. A call that meets a failed
// allocation answers 100 with "not enough memory" in words where it has a text buffer, and the
// store stays consistent: the unit of work keeps its earlier calls (or, when the connection
// had to be given up, the next commit says the unit was lost and nothing of it is stored),
// and the store works again once memory is back.
//
// The test binary replaces the global operator new: from the n-th allocation after it is
// armed every allocation fails, for n = 0, 1, 2, ... until the call gets through.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>

#include "failingnew.h"
#include "pelmont_fixture.h"
#include "texthelpers.h"
#include "pgwords.h"

namespace {

std::atomic<long> g_left{-1};  // allocations that still succeed; -1: not armed

void* Allocate(std::size_t n) {
  long left = g_left.load();
  if (left == 0) throw std::bad_alloc();
  if (left > 0) g_left.store(left - 1);
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

// Arms the failure after `n` allocations for the life of the object.
class ShortOfMemory {
 public:
  explicit ShortOfMemory(long n) { g_left.store(n); }
  ~ShortOfMemory() { g_left.store(-1); }
  bool Hit() const { return g_left.load() == 0; }
};

}  // namespace

// Every allocation of this program goes through here (failingnew.cpp).
void* TestAllocate(std::size_t n) { return Allocate(n); }

namespace {

constexpr long kMostAllocations = 5000;

class MemoryTest : public PelmontTest {
 protected:
  long long Count(const std::string& sql) { return admin().Number(sql); }
  std::string Value(const std::string& sql) { return admin().Value(sql); }
  // The stored running balances agree with the amounts, and the account's with the last.
  void ExpectBalancesConsistent(USHORT account) {
    std::vector<ACC_INFO> rows = LoadRegister(account);
    double sum = 0;
    for (const ACC_INFO& r : rows) {
      sum += r.Amount;
      EXPECT_NEAR(r.Balance, sum, 0.001) << "entry " << r.Record_Number;
    }
    EXPECT_NEAR(AccountBalance(account), sum, 0.001);
  }
};

// An entry inserted into a unit that already holds an earlier call's entry, before later
// entries (so balances are left to bring up to date): each failure leaves the unit as it was.
TEST_F(MemoryTest, AnInsertShortOfMemoryLeavesTheUnitAsItWas) {
  const USHORT account = AddAccount("Holder", "Checking");
  AddEntry(account, "03-10-2024", 100, "Later");
  ASSERT_EQ(DBCommit(), 0);
  long n = 0;
  for (; n < kMostAllocations; ++n) {
    SCOPED_TRACE(n);
    const long long before = Count("SELECT COUNT(*) FROM ACC_INFO");
    AddEntry(account, "03-05-2024", 10, "Earlier call");
    ACC_INFO e = MakeEntry(account, "03-01-2024", 1, "Short");
    char error[512] = "";
    LONG rc;
    {
      ShortOfMemory shortage(n);
      rc = DBInsertAccountInfo(&e, 1, error);
    }
    if (rc == 0) break;
    EXPECT_EQ(rc, 100);
    EXPECT_STREQ(error, pelmont::kNoMemory);
    const LONG commit = DBCommit();
    const long long after = Count("SELECT COUNT(*) FROM ACC_INFO");
    // The earlier call's entry is kept with the unit, or the commit says the unit was lost.
    EXPECT_EQ(after, before + (commit == 0 ? 1 : 0));
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ACC_INFO WHERE PAYEE = 'Short'"), 0);
    ExpectBalancesConsistent(account);
    ASSERT_EQ(DBCommit(), 0);
  }
  ASSERT_LT(n, kMostAllocations);
  EXPECT_GT(n, 0) << "the insert allocates";
  ASSERT_EQ(DBCommit(), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ACC_INFO WHERE PAYEE = 'Short'"), 1);
  ExpectBalancesConsistent(account);
}

// An edit of an entry and its transfer partner is all or nothing.
TEST_F(MemoryTest, AnEditShortOfMemoryChangesNothing) {
  const USHORT a = AddAccount("Holder", "Checking");
  const USHORT b = AddAccount("Holder", "Savings");
  AddEntry(a, "03-01-2024", 50, "Opening");
  AddEntry(a, "03-20-2024", -5, "Later");
  const ULONG entry = AddEntry(a, "03-10-2024", -20, "Edited");
  ASSERT_EQ(DBCommit(), 0);
  const std::string kRows =
      "SELECT string_agg(RECORD_NUMBER || ':' || ACCOUNT_REF || ':' || ACC_DATE || ':' || AMOUNT"
      " || ':' || BALANCE || ':' || rtrim(PAYEE), ',' ORDER BY RECORD_NUMBER) FROM ACC_INFO";
  long n = 0;
  for (; n < kMostAllocations; ++n) {
    SCOPED_TRACE(n);
    ACC_INFO loaded = Stored(entry);  // the read settles the balances the setup left stale
    const std::string before = Value(kRows);
    ACC_INFO edited = loaded;
    CopyText(edited.Payee, "Changed");
    CopyText(edited.Acc_Date, "03-25-2024");
    edited.Amount = -30;
    CopyText(edited.CrossHolder, "Holder");
    CopyText(edited.CrossName, "Savings");
    LONG rc;
    {
      ShortOfMemory shortage(n);
      rc = DBUpdateAccountInfo(&loaded, &edited, const_cast<PSZ>(""));
    }
    if (rc == 0) break;
    EXPECT_EQ(rc, 100);
    DBCommit();
    EXPECT_EQ(Value(kRows), before);
    ExpectBalancesConsistent(a);
  }
  ASSERT_LT(n, kMostAllocations);
  ASSERT_EQ(DBCommit(), 0);
  EXPECT_STREQ(Stored(entry).Payee, "Changed");
  ExpectBalancesConsistent(a);
  ExpectBalancesConsistent(b);
}

// A commit of a unit that leaves later balances stale (and marked): it stores the unit whole
// or not at all.
TEST_F(MemoryTest, ACommitShortOfMemoryStoresTheUnitWholeOrNotAtAll) {
  const USHORT account = AddAccount("Holder", "Checking");
  AddEntry(account, "03-10-2024", 100, "Later");
  AddEntry(account, "03-12-2024", 1, "Latest");
  ASSERT_EQ(DBCommit(), 0);
  long n = 0;
  for (; n < kMostAllocations; ++n) {
    SCOPED_TRACE(n);
    AddEntry(account, "03-01-2024", 7, "Early");
    AddEntry(account, "03-02-2024", 3, "Early");
    LONG rc;
    {
      ShortOfMemory shortage(n);
      rc = DBCommit();
    }
    if (rc == 0) break;
    EXPECT_EQ(rc, 100);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM ACC_INFO WHERE PAYEE = 'Early'"), 0);
    ExpectBalancesConsistent(account);
  }
  ASSERT_LT(n, kMostAllocations);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM ACC_INFO WHERE PAYEE = 'Early'"), 2);
  ExpectBalancesConsistent(account);
}

// Connecting and the store's reads: 100 with the words, then working again.
TEST_F(MemoryTest, ConnectingAndReadingShortOfMemoryFailInWords) {
  const USHORT account = AddAccount("Holder", "Checking");
  AddEntry(account, "03-10-2024", 100, "Kept");
  ASSERT_EQ(DBCommit(), 0);
  ASSERT_EQ(DBDisconnect(), 0);
  long n = 0;
  for (; n < kMostAllocations; ++n) {
    SCOPED_TRACE(n);
    char error[256] = "";
    LONG rc;
    {
      ShortOfMemory shortage(n);
      rc = DBConnectFinance(const_cast<PSZ>(""), error);
    }
    if (rc == 0) break;
    EXPECT_EQ(rc, 100);
    EXPECT_STREQ(error, pelmont::kNoMemory);
    EXPECT_EQ(isDBConnected(), 0);
  }
  ASSERT_LT(n, kMostAllocations);
  for (n = 0; n < kMostAllocations; ++n) {
    SCOPED_TRACE(n);
    ACC_INFO e = MakeEntry(account, "", 0);
    LONG rc;
    {
      ShortOfMemory shortage(n);
      rc = DBOpenAccount_InfoCursor(&e);
    }
    if (rc == 0) break;
    EXPECT_EQ(rc, 100);
  }
  ASSERT_LT(n, kMostAllocations);
  ACC_INFO row{};
  ASSERT_EQ(DBFetchAccount_InfoCursor(&row), 0);
  EXPECT_STREQ(row.Payee, "Kept");
  DBCloseAccount_InfoCursor();
}

}  // namespace
