// A server that stops answering, goes away and comes back, or loses its network: every call
// returns within the store's bound and says the connection is lost, a unit under way is never
// stored in part, and the next call that starts outside a unit connects again.
//
// The store reaches the scratch server through a relay of the test's own (pg_proxy.h), with
// the bounds shortened to a second.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "pelmont_fixture.h"
#include "pg_proxy.h"
#include "pgbounds.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr milliseconds kAnswer{1000};

double SecondsOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

const char kLost[] = "connection to the database server was lost";

// Inserts an entry that the frozen server never sees; its error text says why it failed.
LONG InsertCaught(USHORT account) {
  char error[512] = "";
  ACC_INFO e = MakeEntry(account, "03-02-2024", 7, "Caught");
  const LONG rc = DBInsertAccountInfo(&e, 1, error);
  const std::string text = error;
  EXPECT_NE(text.find(kLost), std::string::npos) << text;
  EXPECT_NE(text.find("no answer from the server within 1 second"), std::string::npos) << text;
  EXPECT_NE(text.find("were not stored"), std::string::npos) << text;
  return rc;
}

class LostConnectionTest : public PelmontTest {
 protected:
  void SetUp() override {
    PelmontTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(proxy_.ok());
    SetBounds(milliseconds(0));
    ASSERT_EQ(DBDisconnect(), 0);
    // The store keeps the server it first reached (the relay) for connecting again.
    const char* old = std::getenv("PGPORT");
    const std::string port = old ? old : "";
    setenv("PGPORT", proxy_.port_text().c_str(), 1);
    const LONG rc = Connect();
    setenv("PGPORT", port.c_str(), 1);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(proxy_.Connections(), 1);
  }
  void TearDown() override {
    proxy_.Thaw();
    proxy_.Start();
    PelmontTest::TearDown();
    pelmont::SetWaitBounds(nullptr);
  }

  static void SetBounds(milliseconds retry_pause) {
    const pelmont::WaitBounds bounds{kAnswer, 2, retry_pause};
    pelmont::SetWaitBounds(&bounds);
  }

  long long Entries() { return admin().Number("SELECT COUNT(*) FROM ACC_INFO"); }

  // The server's session that holds the store's lock ("" for none).
  std::string LockHolder() {
    return admin().Value(
        "SELECT pid::text FROM pg_locks WHERE locktype = 'advisory' AND objid = 4421970 "
        "AND granted");
  }

  pgtest::Proxy proxy_;
};

// A call into a server that stopped answering gives up after the bound, answers 100 and leaves
// the store unconnected; inside a unit every later call is refused at once until DBCommit has
// reported the unit. Once the server answers again, the next call connects again and nothing
// of the unit is stored: neither what came before the freeze nor the call it caught.
TEST_F(LostConnectionTest, CallsDuringAFreezeEndWithinTheBoundAndTheUnitIsNotStored) {
  const std::string image = TempPath("check.jpg");
  ASSERT_TRUE(WriteFile(image, "image bytes"));
  struct Case {
    const char* what;
    bool in_unit;  // an entry of the unit was stored before the freeze
    std::function<LONG(USHORT account, ULONG stored)> call;
  };
  const Case cases[] = {
      {"a read outside a unit", false,
       [](USHORT, ULONG) {
         ULONG n = 0;
         return DBNumAccounts(&n);
       }},
      {"a cursor outside a unit", false,
       [](USHORT account, ULONG) {
         ACC_INFO e = MakeEntry(account, "", 0);
         return DBOpenAccount_InfoCursor(&e);
       }},
      {"an image read", false,
       [&](USHORT, ULONG stored) {
         return DBGetChkImg(stored, const_cast<PSZ>(TempPath("out.jpg").c_str()));
       }},
      {"a write that begins a unit", false,
       [](USHORT account, ULONG) { return InsertCaught(account); }},
      {"a write inside a unit", true,
       [](USHORT account, ULONG) { return InsertCaught(account); }},
      {"a read inside a unit", true,
       [](USHORT account, ULONG) {
         ACC_INFO e = MakeEntry(account, "", 0);
         return DBSelectAccount_InfoCount(&e);
       }},
      {"an image stored inside a unit", true,
       [&](USHORT, ULONG stored) {
         return DBInsertChkImg(const_cast<PSZ>(image.c_str()), 0, stored);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const USHORT account = AddAccount("Holder", c.what);
    const ULONG stored = AddEntry(account, "03-01-2024", 100, "Committed");
    ASSERT_EQ(DBInsertChkImg(const_cast<PSZ>(image.c_str()), 0, stored), 0);
    ASSERT_EQ(DBCommit(), 0);
    const long long committed = Entries();
    if (c.in_unit) AddEntry(account, "03-03-2024", 5, "In the unit");

    proxy_.Freeze();
    LONG rc = 0;
    const double waited = SecondsOf([&] { rc = c.call(account, stored); });
    EXPECT_EQ(rc, 100);
    EXPECT_GE(waited, 0.9);
    EXPECT_LT(waited, 3.0);
    EXPECT_EQ(isDBConnected(), 0);
    if (c.in_unit) {
      // The unit is gone with the connection: nothing runs on until it is reported.
      ULONG n = 0;
      EXPECT_LT(SecondsOf([&] { EXPECT_EQ(DBNumAccounts(&n), 100); }), 0.5);
      EXPECT_LT(SecondsOf([&] { EXPECT_EQ(DBCommit(), 100); }), 0.5);
    }

    proxy_.Thaw();
    std::vector<ACC_INFO> reg = LoadRegister(account);  // connects again
    EXPECT_EQ(isDBConnected(), 1);
    ASSERT_EQ(reg.size(), 1u);
    EXPECT_DOUBLE_EQ(reg[0].Balance, 100);
    EXPECT_DOUBLE_EQ(AccountBalance(account), 100);
    EXPECT_EQ(Entries(), committed);
    USHORT images = 0;
    EXPECT_EQ(DBGetChkCount(stored, &images), 0);
    EXPECT_EQ(images, 1);
    // And the store goes on.
    AddEntry(account, "03-04-2024", 1, "After");
    ASSERT_EQ(DBCommit(), 0);
    EXPECT_EQ(Entries(), committed + 1);
    EXPECT_EQ(admin().Number("SELECT COUNT(*) FROM ACC_INFO WHERE PAYEE LIKE 'Caught%' "
                             "OR PAYEE LIKE 'In the unit%'"),
              0);
  }
}

// A commit whose answer does not come in time returns 100 within the bound. The COMMIT was
// sent, so the server may still take it once it answers again, and the store says it does
// not know; either way the unit is stored whole or not at all, never in part (with the mark
// of the balances it left stale), and the balances read agree with the entries. Trying to
// connect while the server is still frozen ends within the connect timeout.
TEST_F(LostConnectionTest, ACommitDuringAFreezeStoresTheUnitWholeOrNotAtAll) {
  struct Case {
    const char* what;
    const char* second_date;  // before the first entry: later balances are left stale
    const char* words;
  } cases[] = {
      {"balances left stale", "03-03-2024", "Whether the changes since the last commit were "
                                            "stored is not known"},
      {"entries in date order", "03-07-2024", "Whether the changes since the last commit were "
                                              "stored is not known"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const USHORT account = AddAccount("Holder", c.what);
    AddEntry(account, "03-01-2024", 100, "Committed");
    ASSERT_EQ(DBCommit(), 0);
    AddEntry(account, "03-05-2024", 10, "Unit");
    AddEntry(account, c.second_date, 5, "Unit");

    proxy_.Freeze();
    LONG rc = 0;
    const double waited = SecondsOf([&] { rc = DBCommit(); });
    EXPECT_EQ(rc, 100);
    EXPECT_GE(waited, 0.9);
    EXPECT_LT(waited, 3.0);
    char error[512] = "";
    ACC_INFO e = MakeEntry(account, "03-09-2024", 1, "Caught");
    EXPECT_LT(SecondsOf([&] { EXPECT_EQ(DBInsertAccountInfo(&e, 1, error), 100); }), 4.0);
    EXPECT_NE(std::string(error).find(c.words), std::string::npos) << error;
    EXPECT_NE(std::string(error).find("connecting again failed"), std::string::npos) << error;
    proxy_.Thaw();

    std::vector<ACC_INFO> reg = LoadRegister(account);
    ASSERT_TRUE(reg.size() == 1 || reg.size() == 3) << reg.size();
    EXPECT_DOUBLE_EQ(reg.back().Balance, reg.size() == 1 ? 100 : 115);
    EXPECT_DOUBLE_EQ(AccountBalance(account), reg.back().Balance);
  }
}

// The server went away and came back (a restart): the call that meets the closed connection
// fails at once and says so; while it is away, trying again fails at once too. Inside a unit
// the calls stay refused until the unit is reported, even once the server is back, so the
// new connection never stores the rest of a unit whose first part died with the old one.
TEST_F(LostConnectionTest, ARestartedServerIsReachedAgainByTheNextCallOutsideAUnit) {
  const USHORT account = AddAccount("Holder", "Checking");
  AddEntry(account, "03-01-2024", 100, "Committed");
  ASSERT_EQ(DBCommit(), 0);
  char error[512];

  // Between units.
  proxy_.Stop();
  ACC_INFO e = MakeEntry(account, "03-02-2024", 1, "While away");
  EXPECT_LT(SecondsOf([&] { EXPECT_EQ(DBInsertAccountInfo(&e, 1, error), 100); }), 0.9);
  EXPECT_NE(std::string(error).find(kLost), std::string::npos) << error;
  EXPECT_EQ(isDBConnected(), 0);
  EXPECT_LT(SecondsOf([&] { EXPECT_EQ(DBInsertAccountInfo(&e, 1, error), 100); }), 0.9);
  EXPECT_NE(std::string(error).find("connecting again failed"), std::string::npos) << error;
  proxy_.Start();
  AddEntry(account, "03-02-2024", 2, "Back");
  EXPECT_EQ(isDBConnected(), 1);
  ASSERT_EQ(DBCommit(), 0);
  EXPECT_EQ(Entries(), 2);

  // Inside a unit: the server is back before the next call, which still fails with the unit.
  AddEntry(account, "03-03-2024", 3, "First half");
  proxy_.Stop();
  proxy_.Start();
  ACC_INFO second = MakeEntry(account, "03-04-2024", 4, "Second half");
  EXPECT_EQ(DBInsertAccountInfo(&second, 1, error), 100);
  EXPECT_NE(std::string(error).find(kLost), std::string::npos) << error;
  EXPECT_EQ(DBInsertAccountInfo(&second, 1, error), 100);  // refused, not stored alone
  ULONG n = 0;
  EXPECT_EQ(DBNumAccounts(&n), 100);
  EXPECT_EQ(proxy_.Connections(), 0) << "no new connection before the unit is reported";
  EXPECT_EQ(DBCommit(), 100);
  EXPECT_EQ(DBNumAccounts(&n), 0);
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(Entries(), 2);
  std::vector<ACC_INFO> reg = LoadRegister(account);
  ASSERT_EQ(reg.size(), 2u);
  EXPECT_DOUBLE_EQ(AccountBalance(account), 102);
}

// The register cursor takes its rows as the server sends them: a server that goes away
// part-way through a register fails the fetch that needs the missing rows, and every fetch
// after it, instead of ending the register early as if it were complete; the next call
// connects again and reads the whole register.
TEST_F(LostConnectionTest, AServerGoneWhileARegisterStreamsFailsTheFetchNotEndsTheRegister) {
  const USHORT account = AddAccount("Holder", "Checking");
  ASSERT_EQ(DBCommit(), 0);
  // Far more than the socket buffers hold between the server and the store.
  const int entries = 60000;
  ASSERT_TRUE(admin().Run(
      "INSERT INTO ACC_INFO(RECORD_NUMBER, ACCOUNT_REF, CROSSREC, CROSSACC, CROSSNUM, ACC_DATE, "
      "TRANS_NUM, AMOUNT, BALANCE, CLEARED, CHK_NUM, PAYEE, MEMO, CATEGORY) "
      "SELECT 1 + i, " + std::to_string(account) + ", 0, 0, 0, DATE '2000-01-01' + i / 4, "
      "i % 4 + 1, 1, i + 1, ' ', '', repeat('p', 60), repeat('m', 60), 0 "
      "FROM generate_series(0, " + std::to_string(entries - 1) + ") i"));

  ACC_INFO e = MakeEntry(account, "", 0);
  ASSERT_EQ(DBOpenAccount_InfoCursor(&e), 0);
  ASSERT_EQ(DBFetchAccount_InfoCursor(&e), 0);
  proxy_.Stop();
  int fetched = 1;
  while (fetched < entries && DBFetchAccount_InfoCursor(&e) == 0) ++fetched;
  EXPECT_LT(fetched, entries);
  EXPECT_EQ(isDBConnected(), 0);
  EXPECT_EQ(DBFetchAccount_InfoCursor(&e), 100);
  EXPECT_EQ(DBCloseAccount_InfoCursor(), 0);

  // Read again with the store's own bounds: a second's pause in 60,000 relayed rows on a busy
  // machine would count as a server that stopped answering.
  pelmont::SetWaitBounds(nullptr);
  proxy_.Start();
  EXPECT_EQ(LoadRegister(account).size(), size_t(entries));
  EXPECT_EQ(isDBConnected(), 1);
}

// The network went away: the server keeps the lost connection's session, which holds the
// store's lock and the unit it had open. Connecting again ends that session instead of
// finding the database "in use by another program" until the server notices on its own.
TEST_F(LostConnectionTest, ANetworkGoneLeavesASessionThatConnectingAgainEnds) {
  const USHORT account = AddAccount("Holder", "Checking");
  AddEntry(account, "03-01-2024", 100, "Committed");
  ASSERT_EQ(DBCommit(), 0);
  AddEntry(account, "03-02-2024", 7, "Open unit");
  const std::string lost = LockHolder();
  ASSERT_FALSE(lost.empty());

  proxy_.Sever();
  char error[512];
  ACC_INFO e = MakeEntry(account, "03-03-2024", 1, "After");
  EXPECT_EQ(DBInsertAccountInfo(&e, 1, error), 100);
  EXPECT_NE(std::string(error).find(kLost), std::string::npos) << error;
  EXPECT_EQ(LockHolder(), lost) << "the server still keeps the session";
  EXPECT_EQ(DBCommit(), 100);

  ULONG n = 0;
  EXPECT_EQ(DBNumAccounts(&n), 0);
  EXPECT_EQ(isDBConnected(), 1);
  const std::string now = LockHolder();
  EXPECT_FALSE(now.empty());
  EXPECT_NE(now, lost);
  EXPECT_EQ(admin().Number("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = " + lost), 0)
      << "the lost session was ended";
  AddEntry(account, "03-04-2024", 2, "New unit");
  ASSERT_EQ(DBCommit(), 0);
  EXPECT_EQ(Entries(), 2);
  EXPECT_DOUBLE_EQ(AccountBalance(account), 102);
}

// A restart while the server still keeps the session of the lost connection (the network
// went away: the server waits for a client that is gone) finds the store held. No other
// program runs, so the text says it is this program's earlier connection, and to wait for the
// server to let it go, rather than blaming another program.
TEST_F(LostConnectionTest, ARestartWhileTheLostSessionHoldsTheStoreSaysSo) {
  const USHORT account = AddAccount("Holder", "Checking");
  ASSERT_EQ(DBCommit(), 0);
  AddEntry(account, "03-02-2024", 7, "Open unit");
  const std::string lost = LockHolder();
  ASSERT_FALSE(lost.empty());
  proxy_.Sever();
  DBDisconnect();  // the program ends; its next start connects afresh, with the usual bounds
  pelmont::SetWaitBounds(nullptr);

  char error[256] = "";
  EXPECT_EQ(DBConnectFinance(const_cast<PSZ>(""), error), 100);
  EXPECT_STREQ(error,
               "The database FINANCE is still held by an earlier connection of this program; "
               "try again in a minute.");
  EXPECT_EQ(isDBConnected(), 0);
  EXPECT_EQ(LockHolder(), lost);

  // Once the server lets the session go (here ended, and waited for, by the test), the store
  // opens, without the lost unit.
  ASSERT_EQ(admin().Value("SELECT pg_terminate_backend(" + lost + ", 10000)"), "t");
  EXPECT_EQ(Connect(), 0);
  EXPECT_EQ(Entries(), 0);
}

// After an attempt to connect again failed, calls fail at once for the retry pause without
// trying, so an action of many calls does not wait for the server once per call.
TEST_F(LostConnectionTest, AfterAFailedAttemptCallsFailAtOnceForThePause) {
  SetBounds(seconds(600));
  proxy_.Stop();
  ULONG n = 0;
  EXPECT_EQ(DBNumAccounts(&n), 100);  // meets the closed connection
  EXPECT_EQ(DBNumAccounts(&n), 100);  // the attempt to connect again fails
  proxy_.Start();
  for (int i = 0; i < 3; ++i) {
    EXPECT_LT(SecondsOf([&] { EXPECT_EQ(DBNumAccounts(&n), 100); }), 0.5);
  }
  EXPECT_EQ(proxy_.Connections(), 0) << "nothing was tried during the pause";
  SetBounds(milliseconds(0));
  EXPECT_EQ(DBNumAccounts(&n), 0);
  EXPECT_EQ(proxy_.Connections(), 1);
}

// The bounds come from PGCONNECT_TIMEOUT: answers wait 30 seconds or the timeout when that is
// longer; connecting takes the timeout, or 10 seconds when none (or no positive number) is set.
TEST(WaitBounds, FollowPgConnectTimeout) {
  struct Case {
    const char* timeout;
    long long answer_s;
    int connect_s;
  } cases[] = {
      {nullptr, 30, 10}, {"", 30, 10},   {"5", 30, 5},     {"45", 45, 45},
      {"0", 30, 10},     {"-3", 30, 10}, {"abc", 30, 10}, {"12x", 30, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timeout ? c.timeout : "(unset)");
    const pelmont::WaitBounds b = pelmont::DefaultWaitBounds(c.timeout);
    EXPECT_EQ(std::chrono::duration_cast<seconds>(b.answer).count(), c.answer_s);
    EXPECT_EQ(b.connect_seconds, c.connect_s);
    EXPECT_EQ(b.retry_pause, seconds(5));
  }
}

}  // namespace
