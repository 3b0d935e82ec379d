// Units of work of the PostgreSQL store: everything since the last DBCommit is kept or lost
// as one, whatever stops the program; DBDisconnect commits; a failing call undoes only its own
// work; a lost server or a failed commit is reported and stores nothing of the unit.
//
// The programs that die are real processes (fork): the server sees their connection end as
// it would for a killed program.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "pelmont_fixture.h"

namespace {

// How a child program ends.
enum class End { kKilled, kExitWithoutDisconnect, kDisconnect };

// Runs `work` in a child process with its own connection, then ends it as `end` says. The
// parent's connection is closed first (the store holds the database for one program at a
// time) and the parent is left unconnected. Answers false when the child did not get to
// its end (a store call inside failed).
bool RunProgram(const std::function<bool()>& work, End end) {
  DBDisconnect();
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    char error[256] = "";
    if (DBConnectFinance(const_cast<PSZ>(""), error) != 0) _exit(2);
    if (!work()) _exit(3);
    switch (end) {
      case End::kKilled:
        ::raise(SIGKILL);
        break;
      case End::kExitWithoutDisconnect:
        _exit(0);
      case End::kDisconnect:
        if (DBDisconnect() != 0) _exit(4);
        ::raise(SIGKILL);  // nothing after the disconnect may matter
        break;
    }
    _exit(5);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return false;
  if (end == End::kExitWithoutDisconnect) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

long long Entries(pgtest::Admin& admin) {
  return admin.Number("SELECT COUNT(*) FROM ACC_INFO");
}

// Inserts the first entry of a transfer from `from` to `to` and, as `steps` says, its mirror
// (2) and the link of the pair (3), the way the entry form and the QIF reader do.
bool Transfer(USHORT from, USHORT to, int steps) {
  char error[512];
  ACC_INFO first = MakeEntry(from, "03-01-2024", -75, "Transfer");
  first.CrossAcc = to;
  if (DBInsertAccountInfo(&first, 1, error) != 0) return false;
  if (steps < 2) return true;
  ACC_INFO mirror = MakeEntry(to, "03-01-2024", 75, "Transfer");
  mirror.CrossRec = 1;
  mirror.CrossAcc = from;
  mirror.CrossNum = first.Record_Number;
  if (DBInsertAccountInfo(&mirror, 1, error) != 0) return false;
  if (steps < 3) return true;
  first.CrossNum = mirror.Record_Number;
  return DBUpdateAccountInfoCross(&first) == 0;
}

// Makes the server refuse, at COMMIT, any unit that inserted an entry paid to "Refused at
// commit" (a deferred constraint trigger of the test's own): a commit that fails on the server.
bool RefuseAtCommit(pgtest::Admin& admin) {
  return admin.Run(
             "CREATE FUNCTION refuse_at_commit() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
             "IF rtrim(NEW.PAYEE) = 'Refused at commit' THEN RAISE EXCEPTION 'refused'; END IF; "
             "RETURN NULL; END $$") &&
         admin.Run(
             "CREATE CONSTRAINT TRIGGER refuse_at_commit AFTER INSERT ON ACC_INFO DEFERRABLE "
             "INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION refuse_at_commit()");
}

}  // namespace

// A program killed part-way through a transfer (after the entry, after the mirror, after the
// link, but before its commit) leaves neither entry behind; committed, the pair stays whole.
TEST_F(PelmontTest, AKilledProgramLeavesNoHalfTransfer) {
  const USHORT checking = AddAccount("Holder", "Checking");
  const USHORT savings = AddAccount("Holder", "Savings");
  AddEntry(checking, "02-01-2024", 500, "Opening");
  ASSERT_EQ(DBCommit(), 0);

  for (int steps : {1, 2, 3}) {
    SCOPED_TRACE("killed after step " + std::to_string(steps));
    ASSERT_TRUE(RunProgram([&] { return Transfer(checking, savings, steps); }, End::kKilled));
    ASSERT_EQ(Connect(), 0);
    EXPECT_EQ(Entries(admin()), 1);
    EXPECT_EQ(LoadRegister(savings).size(), 0u);
    EXPECT_DOUBLE_EQ(AccountBalance(checking), 500);
    EXPECT_DOUBLE_EQ(AccountBalance(savings), 0);
  }

  ASSERT_TRUE(RunProgram([&] { return Transfer(checking, savings, 3) && DBCommit() == 0; },
                         End::kKilled));
  ASSERT_EQ(Connect(), 0);
  std::vector<ACC_INFO> from = LoadRegister(checking);
  std::vector<ACC_INFO> to = LoadRegister(savings);
  ASSERT_EQ(from.size(), 2u);
  ASSERT_EQ(to.size(), 1u);
  EXPECT_EQ(from[1].CrossNum, to[0].Record_Number);
  EXPECT_EQ(to[0].CrossNum, from[1].Record_Number);
  EXPECT_DOUBLE_EQ(from[1].Balance, 425);
  EXPECT_DOUBLE_EQ(AccountBalance(checking), 425);
  EXPECT_DOUBLE_EQ(AccountBalance(savings), 75);
}

// DBDisconnect commits the open unit; a program that ends without it (or without a commit)
// stores nothing of the unit.
TEST_F(PelmontTest, DisconnectCommitsAndAnEndWithoutItStoresNothing) {
  const USHORT acc = AddAccount("Holder", "Checking");
  ASSERT_EQ(DBCommit(), 0);
  auto work = [&] {
    char error[512];
    ACC_INFO a = MakeEntry(acc, "01-10-2024", 40, "Later");
    ACC_INFO b = MakeEntry(acc, "01-05-2024", 10, "Earlier");  // moves the later balance
    return DBInsertAccountInfo(&a, 1, error) == 0 && DBInsertAccountInfo(&b, 1, error) == 0;
  };
  struct Case {
    End end;
    size_t kept;
  };
  const Case cases[] = {{End::kExitWithoutDisconnect, 0}, {End::kKilled, 0},
                        {End::kDisconnect, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.end));
    ASSERT_TRUE(RunProgram(work, c.end));
    ASSERT_EQ(Connect(), 0);
    std::vector<ACC_INFO> reg = LoadRegister(acc);
    ASSERT_EQ(reg.size(), c.kept);
    EXPECT_DOUBLE_EQ(AccountBalance(acc), c.kept ? 50 : 0);
    if (c.kept) {
      EXPECT_DOUBLE_EQ(reg[0].Balance, 10);
      EXPECT_DOUBLE_EQ(reg[1].Balance, 50);  // exact as stored, not only as read
      EXPECT_EQ(admin().Value("SELECT string_agg(BALANCE::text, ',' ORDER BY ACC_DATE) "
                              "FROM ACC_INFO"),
                "10.00,50.00");
    }
  }
}

// A call that fails inside a unit undoes its own work only: the earlier work of the unit,
// read back inside the unit with exact balances, is committed with the later work.
TEST_F(PelmontTest, AFailingCallInsideAUnitLeavesTheUnitsEarlierWork) {
  const USHORT acc = AddAccount("Holder", "Checking");
  ASSERT_EQ(DBCommit(), 0);
  const ULONG later = AddEntry(acc, "01-20-2024", 20, "Later");
  const ULONG earlier = AddEntry(acc, "01-10-2024", 10, "Earlier");

  char error[512] = "";
  ACC_INFO huge = MakeEntry(acc, "01-15-2024", 1e12, "Too much");  // beyond DECIMAL(9,2)
  EXPECT_EQ(DBInsertAccountInfo(&huge, 1, error), 100);
  EXPECT_STRNE(error, "");
  ACC_INFO loaded = Stored(earlier);
  ACC_INFO edited = loaded;
  std::snprintf(edited.Payee, sizeof edited.Payee, "Renamed");
  edited.Amount = 1e12;
  EXPECT_EQ(DBUpdateAccountInfo(&loaded, &edited, const_cast<PSZ>("")), 100);
  ACC_INFO missing = MakeEntry(acc, "", 0);
  missing.Record_Number = 999;
  EXPECT_EQ(DBDeleteAccountInfo(&missing), 100);

  // Inside the unit the store reads its own work, balances up to date.
  std::vector<ACC_INFO> reg = LoadRegister(acc);
  ASSERT_EQ(reg.size(), 2u);
  EXPECT_EQ(reg[0].Record_Number, earlier);
  EXPECT_EQ(std::string(reg[0].Payee).substr(0, 7), "Earlier");
  EXPECT_DOUBLE_EQ(reg[1].Balance, 30);
  EXPECT_DOUBLE_EQ(Stored(later).Balance, 30);
  EXPECT_EQ(Entries(admin()), 0);  // others see nothing before the commit

  AddEntry(acc, "01-25-2024", 5, "After the failures");
  ASSERT_EQ(DBCommit(), 0);
  EXPECT_EQ(Entries(admin()), 3);
  ASSERT_EQ(DBDisconnect(), 0);
  ASSERT_EQ(Connect(), 0);
  reg = LoadRegister(acc);
  ASSERT_EQ(reg.size(), 3u);
  EXPECT_DOUBLE_EQ(reg[2].Balance, 35);
  EXPECT_DOUBLE_EQ(AccountBalance(acc), 35);
}

// The server goes away in the middle of a unit: every call answers 100 without a crash, the
// insert's error text names the lost connection, the commit fails, and nothing of the unit is
// found after connecting again.
TEST_F(PelmontTest, ALostServerMidUnitIsReportedAndLosesTheWholeUnit) {
  const USHORT acc = AddAccount("Holder", "Checking");
  ASSERT_EQ(DBCommit(), 0);
  AddEntry(acc, "01-05-2024", 10, "In the unit");
  ASSERT_EQ(admin().Number("SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity "
                           "WHERE datname = 'FINANCE' AND pid <> pg_backend_pid()"),
            1);

  char error[512] = "";
  ACC_INFO e = MakeEntry(acc, "01-06-2024", 20, "After the loss");
  EXPECT_EQ(DBInsertAccountInfo(&e, 1, error), 100);
  EXPECT_NE(std::string(error).find("connection to the database server was lost"),
            std::string::npos)
      << error;
  EXPECT_LT(std::strlen(error), 512u);
  ULONG count = 0;
  EXPECT_EQ(DBNumAccounts(&count), 100);
  ACC_INFO probe = MakeEntry(acc, "", 0);
  EXPECT_EQ(DBOpenAccount_InfoCursor(&probe), 100);
  EXPECT_EQ(DBFetchAccount_InfoCursor(&probe), 100);
  EXPECT_EQ(DBCloseAccount_InfoCursor(), 0);
  EXPECT_EQ(DBCommit(), 100);
  EXPECT_EQ(DBDisconnect(), 100);  // the unit could not be committed

  ASSERT_EQ(Connect(), 0);
  EXPECT_EQ(LoadRegister(acc).size(), 0u);
  EXPECT_DOUBLE_EQ(AccountBalance(acc), 0);
}

// A commit the server cannot complete is reported, and nothing of the unit is stored, nor
// the mark of the balances it left stale.
TEST_F(PelmontTest, AFailedCommitStoresNothingOfTheUnit) {
  const USHORT acc = AddAccount("Holder", "Checking");
  AddEntry(acc, "01-10-2024", 9999000, "Near the limit");
  AddEntry(acc, "01-20-2024", -5000, "Back down");
  ASSERT_EQ(DBCommit(), 0);
  ASSERT_TRUE(RefuseAtCommit(admin()));
  AddEntry(acc, "01-21-2024", -1, "Kept?");
  AddEntry(acc, "01-05-2024", 500, "Refused at commit");  // in front of both
  EXPECT_EQ(DBCommit(), 100);
  EXPECT_EQ(admin().Number("SELECT COUNT(*) FROM REGISTER_DIRTY"), 0);
  std::vector<ACC_INFO> reg = LoadRegister(acc);
  ASSERT_EQ(reg.size(), 2u);
  EXPECT_DOUBLE_EQ(reg[0].Balance, 9999000);
  EXPECT_DOUBLE_EQ(reg[1].Balance, 9994000);
  EXPECT_DOUBLE_EQ(AccountBalance(acc), 9994000);
  // The store goes on with a new unit.
  AddEntry(acc, "01-22-2024", -1000, "Next unit");
  ASSERT_EQ(DBCommit(), 0);
  EXPECT_EQ(Entries(admin()), 3);
  EXPECT_DOUBLE_EQ(AccountBalance(acc), 9993000);
}

// No transaction stays open while the program waits: after connecting, after reads of every
// kind, after a committed unit, after a call that failed by itself and after a unit whose
// commit failed, the server shows the store's session "idle". Only between a unit's first
// change and its commit is it "idle in transaction".
TEST_F(PelmontTest, NoTransactionStaysOpenBetweenUnits) {
  const auto session_state = [&] {
    const std::vector<std::string> states = admin().Column(
        "SELECT state FROM pg_stat_activity WHERE datname = 'FINANCE'"
        " AND pid <> pg_backend_pid() AND backend_type = 'client backend'");
    std::string all;
    for (const std::string& s : states) all += (all.empty() ? "" : ",") + s;
    return all;
  };
  const std::string image = TempPath("check.jpg");
  ASSERT_TRUE(WriteFile(image, "not really a picture"));
  USHORT acc = 0;
  ULONG entry = 0;

  struct Step {
    const char* what;
    std::function<void()> work;
    const char* state;
  };
  const Step steps[] = {
      {"connected", [] {}, "idle"},
      {"a unit's first change",
       [&] {
         acc = AddAccount("Holder", "Checking");
         entry = AddEntry(acc, "01-10-2024", 9999000, "Near the limit");
         AddEntry(acc, "01-20-2024", -5000, "Back down");
       },
       "idle in transaction"},
      {"the rest of the unit and its commit",
       [&] {
         ASSERT_EQ(DBInsertChkImg(const_cast<PSZ>(image.c_str()), 0, entry), 0);
         SPLIT_INFO s;
         std::memset(&s, 0, sizeof s);
         s.Account_Ref = entry;
         s.Category = 1;
         ASSERT_EQ(DBInsertSplitInfo(&s), 0);
         CATEGORY c = MakeCategory(0, "Groceries");
         ASSERT_EQ(DBInsertCategory(&c), 0);
         ASSERT_EQ(DBCommit(), 0);
       },
       "idle"},
      {"reads",
       [&] {
         ULONG n = 0;
         EXPECT_EQ(DBNumAccounts(&n), 0);
         ACCOUNT a = MakeAccount("Holder", "Checking");
         EXPECT_EQ(DBSelectAccount(&a), 0);
         EXPECT_EQ(DBOpenAllAccountCursor(), 0);
         EXPECT_EQ(DBFetchAllAccountsCursor(&a), 0);
         EXPECT_EQ(DBCloseAllAccountCursor(), 0);
         EXPECT_EQ(LoadRegister(acc).size(), 2u);
         EXPECT_DOUBLE_EQ(Stored(entry).Amount, 9999000);
         USHORT images = 0;
         EXPECT_EQ(DBGetChkCount(entry, &images), 0);
         const std::string out = TempPath("out.jpg");
         EXPECT_EQ(DBGetChkImg(entry, const_cast<PSZ>(out.c_str())), 0);
         EXPECT_EQ(DBGetChkImg(entry + 1, const_cast<PSZ>(out.c_str())), 100);
         CATEGORY c = MakeCategory(0, "Groceries");
         EXPECT_EQ(DBSelectCategoryName(&c), 0);
         char name[255];
         EXPECT_EQ(DBMakeCategoryName(&c, name), 0);
         IMPORTFILE f;
         std::memset(&f, 0, sizeof f);
         f.Account_Ref = acc;
         EXPECT_EQ(DBSelectImportFile(&f), 100);
       },
       "idle"},
      {"a first call that fails by itself",
       [&] {
         char error[512] = "";
         ACC_INFO huge = MakeEntry(acc, "01-15-2024", 1e12, "Too much");
         EXPECT_EQ(DBInsertAccountInfo(&huge, 1, error), 100);
         ACC_INFO missing = MakeEntry(acc, "", 0);
         missing.Record_Number = 999;
         EXPECT_EQ(DBDeleteAccountInfo(&missing), 100);
       },
       "idle"},
      {"a unit whose commit fails",
       [&] {
         ASSERT_TRUE(RefuseAtCommit(admin()));
         AddEntry(acc, "01-05-2024", 500, "Refused at commit");
         EXPECT_EQ(DBCommit(), 100);
       },
       "idle"},
      {"an edit and a category delete, committed",
       [&] {
         ACC_INFO loaded = Stored(entry);
         ACC_INFO edited = loaded;
         std::snprintf(edited.Payee, sizeof edited.Payee, "Renamed");
         ASSERT_EQ(DBUpdateAccountInfo(&loaded, &edited, const_cast<PSZ>("")), 0);
         CATEGORY c = MakeCategory(0, "Groceries");
         ASSERT_EQ(DBSelectCategoryName(&c), 0);
         ASSERT_EQ(DBDeleteCategory(&c), 0);
         ASSERT_EQ(DBCommit(), 0);
       },
       "idle"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.work();
    EXPECT_EQ(session_state(), step.state);
  }
  EXPECT_EQ(admin().Value("SELECT PAYEE FROM ACC_INFO ORDER BY RECORD_NUMBER").substr(0, 7),
            "Renamed");
  EXPECT_EQ(Entries(admin()), 2);
}
