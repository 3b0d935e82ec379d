// Short of memory: the allocator of this test program fails one chosen allocation, and each
// store call on the way fails in its turn. The call answers ERROR_NOT_ENOUGH_MEMORY ("not
// enough memory" in the insert's text), and the store stays as it was and consistent.
#include <gmock/gmock.h>

#include <cstdlib>
#include <new>
#include <filesystem>
#include <string>

#include "doserror.h"
#include "failingnew.h"
#include "findb_fixture.h"

namespace {

// The allocation (counted from 1) that fails; 0: none.
long g_fail_at = 0;
long g_count = 0;
bool g_fail_on = false;  // every allocation from g_fail_at on fails (memory used up)

void Arm(long n) {
  g_count = 0;
  g_fail_at = n;
  g_fail_on = false;
}
void ArmFromOn(long n) {
  Arm(n);
  g_fail_on = true;
}
void Disarm() { g_fail_at = 0; }

void* Allocate(std::size_t n) {
  if (g_fail_at != 0 && (g_fail_on ? ++g_count >= g_fail_at : ++g_count == g_fail_at))
    throw std::bad_alloc();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

// Every allocation of this program goes through here (failingnew.cpp).
void* TestAllocate(std::size_t n) { return Allocate(n); }

namespace {

using ::testing::HasSubstr;

// Running balances are the sums of the amounts in register order; the account's balance is
// the last of them (whole amounts: every sum is exact).
void ExpectConsistent(USHORT account, size_t entries) {
  double balance = 0;
  const auto rows = LoadRegister(account);
  EXPECT_EQ(rows.size(), entries);
  for (const ACC_INFO& r : rows) {
    const double amount = r.Amount, running = r.Balance;
    balance += amount;
    EXPECT_EQ(running, balance) << "entry " << r.Record_Number;
  }
  EXPECT_EQ(AccountBalance(account), balance);
}

class MemoryTest : public FlatDbTest {};

// Every allocation of an insert (an older date, so later balances move) fails in turn.
TEST_F(MemoryTest, EachFailedAllocationOfAnInsertAnswersNotEnoughMemoryAndKeepsTheStore) {
  const USHORT a = AddAccount("Pat", "Cash");
  AddEntry(a, "01-05-2021", 10);
  AddEntry(a, "01-07-2021", 20);
  ASSERT_EQ(DBCommit(), 0);
  Reconnect();
  long failed = 0;
  for (long n = 1; n < 500; ++n) {
    SCOPED_TRACE("allocation " + std::to_string(n));
    ACC_INFO e = MakeEntry(a, "01-06-2021", 5);
    char err[512] = "";
    Arm(n);
    const LONG rc = DBInsertAccountInfo(&e, 1, err);
    Disarm();
    if (rc == 0) break;
    ++failed;
    EXPECT_EQ(rc, LONG(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_THAT(err, HasSubstr("not enough memory"));
    ExpectConsistent(a, 2);
  }
  EXPECT_GT(failed, 0) << "the insert allocates";
  ASSERT_EQ(DBCommit(), 0);
  ExpectConsistent(a, 3);
  Reconnect();
  ExpectConsistent(a, 3);
}

// The same for the other calls that change the store or load a register.
TEST_F(MemoryTest, EachFailedAllocationOfOtherCallsAnswersNotEnoughMemory) {
  const USHORT a = AddAccount("Pat", "Cash");
  const ULONG first = AddEntry(a, "01-05-2021", 10);
  AddEntry(a, "01-07-2021", 20);
  ASSERT_EQ(DBCommit(), 0);
  Reconnect();
  struct Call {
    const char* name;
    LONG (*run)(ULONG first);
  } calls[] = {
      {"account insert", [](ULONG) {
         ACCOUNT x = MakeAccount("Kim", "Purse");
         return DBInsertAccount(&x);
       }},
      {"category insert", [](ULONG) {
         CATEGORY c = MakeCategory(0, "Food");
         return DBInsertCategory(&c);
       }},
      {"register cursor", [](ULONG) {
         ACC_INFO k;
         std::memset(&k, 0, sizeof k);
         k.Account_Ref = 1;
         const LONG rc = DBOpenAccount_InfoCursor(&k);
         DBCloseAccount_InfoCursor();
         return rc;
       }},
      {"delete", [](ULONG n) {
         ACC_INFO k;
         std::memset(&k, 0, sizeof k);
         k.Record_Number = n;
         return DBDeleteAccountInfo(&k);
       }},
  };
  for (const Call& c : calls) {
    for (long n = 1; n < 500; ++n) {
      SCOPED_TRACE(std::string(c.name) + ", allocation " + std::to_string(n));
      Arm(n);
      const LONG rc = c.run(first);
      Disarm();
      if (rc == 0) break;
      EXPECT_EQ(rc, LONG(ERROR_NOT_ENOUGH_MEMORY));
      ExpectConsistent(a, 2);
    }
  }
  ASSERT_EQ(DBCommit(), 0);
  Reconnect();
  ExpectConsistent(a, 1);
}

// Memory used up from some point of a unit on (as under a limit on the address space): the
// unit fails, and every unit committed before it is in the store, its register index too,
// after the program closes the store still short of memory and starts again. The register
// kept in memory by the earlier units is never dropped while the files lag behind it: the
// log and its lazy flag stay until the register index on disk holds it.
TEST_F(MemoryTest, MemoryUsedUpInsideAUnitKeepsEveryEarlierUnit) {
  long failed = 0;
  for (long n = 1; n < 400; ++n) {
    SCOPED_TRACE("allocations fail from " + std::to_string(n) + " on");
    DBDisconnect();
    std::filesystem::remove_all("FLATDB");
    Connect();
    const USHORT a = AddAccount("Pat", "Cash");
    for (int i = 0; i < 6; ++i) {
      AddEntry(a, i % 2 ? "01-07-2021" : "01-05-2021", 10 + i);  // later balances move
      ASSERT_EQ(DBCommit(), 0);
    }
    ACC_INFO e = MakeEntry(a, "01-06-2021", 5);
    char err[512] = "";
    ArmFromOn(n);
    LONG rc = DBInsertAccountInfo(&e, 1, err);
    if (rc == 0) rc = DBCommit();
    DBDisconnect();  // still short of memory
    Disarm();
    if (rc == 0) break;
    ++failed;
    EXPECT_EQ(rc, LONG(ERROR_NOT_ENOUGH_MEMORY));
    if (!std::filesystem::exists("FLATDB/CvLDB.redo")) {
      EXPECT_EQ(ReadDbFile("AInfRefD.idx").size(), ReadDbFile("AccInfo.idx").size() * 2)
          << "the log went while the register index lags";
    }
    Connect();
    ExpectConsistent(a, 6);
  }
  EXPECT_GT(failed, 0);
}

}  // namespace
