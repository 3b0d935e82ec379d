// Connecting: the schema is created once, a partial one is refused as damaged, the date style and
// client encoding are the store's own, and a refused connection reports within 255 bytes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "pelmont_fixture.h"

namespace {

const char kTables[] =
    "SELECT COUNT(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
    "WHERE n.nspname = 'public' AND c.relkind = 'r'";
const char kIndexes[] =
    "SELECT COUNT(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
    "WHERE n.nspname = 'public' AND c.relkind = 'i'";
const char kObjects[] =
    "SELECT string_agg(c.relname || ':' || c.oid, ',' ORDER BY c.relname) FROM pg_class c "
    "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = 'public'";
const char kTypes[] =
    "SELECT string_agg(RECORD_NUMBER || '=' || rtrim(DESCRIPTION), ',' ORDER BY RECORD_NUMBER) "
    "FROM ACCOUNT_TYPES";
const char kTwelveTypes[] =
    "1=CHECKING,2=SAVINGS,3=CREDIT CARD,4=CASH,5=MONEY MARKET,6=LIABILITY,7=ASSET,"
    "8=INVESTMENT,9=SHARES,10=RETAIL STORE,11=GAS STATION,12=CAR";

// Sets an environment variable for the life of the object.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv(name, value, 1);
  }
  ~EnvVar() {
    if (had_) setenv(name_, old_.c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  bool had_;
  std::string old_;
};

}  // namespace

TEST_F(PelmontTest, FirstConnectionCreatesSchemaOnceAndReconnectAddsNothing) {
  // The 17 tables and 18 indexes of the data, and the work table of stale balances with its
  // key.
  EXPECT_EQ(admin().Number(kTables), 18);
  EXPECT_EQ(admin().Number(kIndexes), 19);
  EXPECT_EQ(admin().Value(kTypes), kTwelveTypes);
  EXPECT_EQ(isDBConnected(), 1);

  std::string before = admin().Value(kObjects);
  ASSERT_EQ(DBDisconnect(), 0);
  EXPECT_EQ(isDBConnected(), 0);
  ASSERT_EQ(Connect(), 0);
  EXPECT_EQ(admin().Value(kObjects), before);
  EXPECT_EQ(admin().Value(kTypes), kTwelveTypes);

  ULONG count = 0;
  EXPECT_EQ(DBNumAccount_Type(&count), 0);
  EXPECT_EQ(count, 12u);
}

// The tables are made only in a database that holds none of them. One that holds some and
// not others is damaged (a table dropped, or renamed by hand): the connection is refused with
// the missing tables named, and nothing is made, so that empty tables never stand in for lost
// ones. Indexes, account types and the work table hold no data of the user's and are made
// again.
TEST_F(PelmontTest, ADatabaseMissingSomeTablesIsRefusedAsDamaged) {
  ASSERT_EQ(AddAccount("Holder", "Checking"), 1);
  ASSERT_EQ(DBCommit(), 0);
  ASSERT_EQ(DBDisconnect(), 0);
  const char kDamaged[] = "The database FINANCE is damaged: ";
  struct Case {
    const char* what;
    const char* damage;
    const char* undo;
    const char* words;  // after kDamaged; "" when the database opens
  } cases[] = {
      {"the register dropped", "DROP TABLE ACC_INFO", nullptr, "the table ACC_INFO is missing."},
      {"the accounts renamed", "ALTER TABLE ACCOUNTS RENAME TO ACCOUNTS_OLD",
       "ALTER TABLE ACCOUNTS_OLD RENAME TO ACCOUNTS", "the table ACCOUNTS is missing."},
      {"two tables dropped", "DROP TABLE CATEGORY, BUDGET", nullptr,
       "the tables CATEGORY and BUDGET are missing."},
      {"three tables dropped", "DROP TABLE CHECKIMG, SPLITINFO, GAS_REC", nullptr,
       "the tables CHECKIMG, SPLITINFO and GAS_REC are missing."},
      {"indexes dropped and types deleted",
       "DROP INDEX IDXSPLINFO, IDXCHECKIMGREF, IDXTAXINFOACC; "
       "DELETE FROM ACCOUNT_TYPES WHERE RECORD_NUMBER > 5", nullptr, ""},
      {"no work table (a database of an older build)", "DROP TABLE REGISTER_DIRTY", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    ASSERT_TRUE(pgtest::RecreateFinance(&why)) << why;
    ASSERT_EQ(Connect(), 0);
    ASSERT_EQ(AddAccount("Holder", "Checking"), 1);
    ASSERT_EQ(DBCommit(), 0);
    ASSERT_EQ(DBDisconnect(), 0);
    pgtest::Admin admin;
    ASSERT_TRUE(admin.Run(c.damage));
    const std::string before = admin.Value(kObjects);

    char error[256] = "stale";
    const LONG rc = DBConnectFinance(const_cast<PSZ>(""), error);
    if (*c.words) {
      EXPECT_EQ(rc, 100);
      EXPECT_EQ(std::string(error), kDamaged + std::string(c.words));
      EXPECT_EQ(isDBConnected(), 0);
      EXPECT_EQ(admin.Value(kObjects), before) << "nothing is made";
      if (c.undo) {
        ASSERT_TRUE(admin.Run(c.undo));
        ASSERT_EQ(Connect(), 0);
        EXPECT_EQ(AccountBalance(1), 0.0);  // the account is there again
      }
    } else {
      EXPECT_EQ(rc, 0) << error;
      EXPECT_EQ(admin.Number(kTables), 18);
      EXPECT_EQ(admin.Number(kIndexes), 19);  // all made again
      EXPECT_EQ(admin.Value(kTypes), kTwelveTypes);
      EXPECT_EQ(admin.Number("SELECT COUNT(*) FROM ACCOUNTS"), 1);
    }
    DBDisconnect();
  }
  ASSERT_EQ(Connect(), 0);  // the fixture's own connection, for its tear-down
}

TEST_F(PelmontTest, DatesComeBackMonthFirstAgainstADayFirstServer) {
  ASSERT_EQ(admin().Value("SHOW DateStyle"), "ISO, DMY");  // the server's own setting
  USHORT acc = AddAccount("Holder", "Checking");
  ASSERT_NE(acc, 0);
  // Every form the application writes for January 5, 2024.
  const char* forms[] = {"01-05-2024", "01/05/2024", " 1/ 5/2024", "1/5/2024", "01-05/2024"};
  for (const char* form : forms) {
    SCOPED_TRACE(form);
    ULONG n = AddEntry(acc, form, 1.0);
    ASSERT_NE(n, 0u);
    EXPECT_STREQ(Stored(n).Acc_Date, "01/05/2024");
  }
  // February 1 sorts after January 5 whatever form either is written in.
  ULONG feb = AddEntry(acc, "02-01-2024", 1.0);
  ULONG jan = AddEntry(acc, "01/04/2024", 1.0);
  ACC_INFO e = MakeEntry(acc, "", 0);
  ASSERT_EQ(DBOpenAccount_InfoCursor(&e), 0);
  std::vector<ULONG> order;
  while (DBFetchAccount_InfoCursor(&e) == 0) order.push_back(e.Record_Number);
  DBCloseAccount_InfoCursor();
  ASSERT_EQ(order.size(), 7u);
  EXPECT_EQ(order.front(), jan);
  EXPECT_EQ(order.back(), feb);
  EXPECT_STREQ(Stored(feb).Acc_Date, "02/01/2024");

  ACCOUNT a = MakeAccount("Holder", "Checking");
  ASSERT_EQ(DBSelectAccount(&a), 0);
  EXPECT_STREQ(a.Active_From, "01/01/2020");
  EXPECT_STREQ(a.Active_To, "01/01/2100");
}

TEST_F(PelmontTest, RefusedConnectionAnswers100WithMessageWithin255Bytes) {
  ASSERT_EQ(DBDisconnect(), 0);
  char buffer[300];
  std::memset(buffer, '#', sizeof buffer);
  {
    EnvVar port("PGPORT", "1");  // nothing listens there
    EXPECT_EQ(DBConnectFinance(const_cast<PSZ>(""), buffer), 100);
  }
  size_t len = strnlen(buffer, 256);
  EXPECT_LT(len, 256u);
  EXPECT_GT(len, 0u);
  for (size_t i = 256; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], '#') << "overrun at " << i;
  EXPECT_EQ(isDBConnected(), 0);
  EXPECT_EQ(DBDisconnect(), 0);
  // A host text with connection keywords in it is a host name, nothing more.
  std::memset(buffer, '#', sizeof buffer);
  char host[] = "127.0.0.1 port=1 dbname=postgres";
  EXPECT_EQ(DBConnectFinance(host, buffer), 100);
  EXPECT_LT(strnlen(buffer, 256), 256u);
  EXPECT_EQ(isDBConnected(), 0);
}

TEST_F(PelmontTest, ExplicitHostConnects) {
  ASSERT_EQ(DBDisconnect(), 0);
  char error[256] = "";
  char host[64];
  std::snprintf(host, sizeof host, "%s", std::getenv("PGHOST"));
  EXPECT_EQ(DBConnectFinance(host, error), 0) << error;
  EXPECT_EQ(isDBConnected(), 1);
}

// A server that takes the connection and never says a word: the connection gives up after
// the connect timeout (PGCONNECT_TIMEOUT, here its least value) with a message, instead of
// hanging the program before its window opens.
TEST_F(PelmontTest, ASilentServerTimesOutWithAMessage) {
  ASSERT_EQ(DBDisconnect(), 0);
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 4), 0);  // the kernel accepts; nobody answers
  socklen_t length = sizeof address;
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::string port = std::to_string(ntohs(address.sin_port));
  char error[256] = "";
  char host[] = "127.0.0.1";
  {
    EnvVar portVar("PGPORT", port.c_str());
    EnvVar timeout("PGCONNECT_TIMEOUT", "2");
    EnvVar ssl("PGSSLMODE", "disable");
    EXPECT_EQ(DBConnectFinance(host, error), 100);
  }
  ::close(listener);
  EXPECT_NE(std::string(error).find("timeout"), std::string::npos) << error;
  EXPECT_EQ(isDBConnected(), 0);
}

// One program at a time: while another program holds the database a connection waits a few
// seconds and fails with a clear text; once the other lets go it works. (Two programs taking
// "highest + 1" at once gave their records the same numbers.)
TEST_F(PelmontTest, ASecondProgramIsRefusedWhileTheFirstHoldsTheDatabase) {
  ASSERT_EQ(DBDisconnect(), 0);
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    char err[256] = "";
    const char ok = DBConnectFinance(const_cast<PSZ>(""), err) == 0 ? 'y' : 'n';
    if (::write(ready[1], &ok, 1) != 1) _exit(2);
    char go;
    if (::read(done[0], &go, 1) != 1) _exit(3);
    DBDisconnect();
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  char err[256] = "";
  EXPECT_EQ(DBConnectFinance(const_cast<PSZ>(""), err), 100);
  EXPECT_STREQ(err, "The database FINANCE is in use by another program.");
  EXPECT_EQ(isDBConnected(), 0);
  const char go = 'g';
  ASSERT_EQ(::write(done[1], &go, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  char again[256] = "";
  EXPECT_EQ(DBConnectFinance(const_cast<PSZ>(""), again), 0) << again;
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}
