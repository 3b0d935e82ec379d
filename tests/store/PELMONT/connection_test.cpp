// Connecting: the schema is created once and completed when partial, the date style and
// client encoding are the store's own, and a refused connection reports within 255 bytes.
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
  EXPECT_EQ(admin().Number(kTables), 17);
  EXPECT_EQ(admin().Number(kIndexes), 13);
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

TEST_F(PelmontTest, PartialSchemaIsCompletedWithoutDoublingTypes) {
  ASSERT_EQ(DBDisconnect(), 0);
  ASSERT_TRUE(admin().Run(
      "DROP TABLE ACCOUNTS, ACC_INFO, CATEGORY, BUDGET, CLASS; DROP INDEX IDXSPLINFO; "
      "DELETE FROM ACCOUNT_TYPES WHERE RECORD_NUMBER > 5"));
  ASSERT_EQ(admin().Number(kTables), 12);

  ASSERT_EQ(Connect(), 0);
  EXPECT_EQ(admin().Number(kTables), 17);
  EXPECT_EQ(admin().Number(kIndexes), 13);
  EXPECT_EQ(admin().Value(kTypes), kTwelveTypes);
  EXPECT_EQ(AddAccount("Holder", "Checking"), 1);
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
