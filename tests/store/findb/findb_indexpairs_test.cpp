// An index is never read as empty because it is missing, empty, short or damaged. For each
// index file of a small store (three accounts with their registers, categories, a budget) the
// file is removed, emptied, cut to half, cut by one byte, and every one of its bytes flipped;
// after each damage either the store opens showing every account, entry, running balance,
// category and budget exactly as the undamaged store did (and numbers nothing twice), or the
// connect is refused in words naming the damaged file, with nothing changed.
#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "doserror.h"
#include "findb_fixture.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

struct Known {
  const char* holder;
  const char* name;
  const char* number;
};
const Known kAccounts[] = {
    {"Alice", "Checking", "100-1"}, {"Alice", "Savings", "100-2"}, {"Bob", "Card", "200-1"}};

std::string Fmt(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string Fmt(const char* f, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, f);
  std::vsnprintf(buf, sizeof buf, f, ap);
  va_end(ap);
  return buf;
}

// Everything a user or an importer can read back from the store, as text: the accounts as the
// cursor lists them, each register row by row with its running balance, the lookups an
// importer makes before it creates an account or a category, the categories and the budget.
std::string View() {
  std::string out;
  ULONG n = 0;
  EXPECT_EQ(DBNumAccounts(&n), 0);
  out += Fmt("accounts %lu\n", (unsigned long)n);
  EXPECT_EQ(DBOpenAllAccountCursor(), 0);
  ACCOUNT a;
  std::vector<USHORT> numbers;
  while (DBFetchAllAccountsCursor(&a) == 0) {
    out += Fmt("account %u %s/%s #%s %.2f\n", a.Record_Number, a.Account_Holder,
               a.Account_Name, a.Account_Number, a.Account_Balance);
    numbers.push_back(a.Record_Number);
  }
  DBCloseAllAccountCursor();
  for (const Known& k : kAccounts) {
    ACCOUNT key = AccountKey(k.holder, k.name);
    const LONG rc = DBSelectAccount(&key);
    out += Fmt("select %s/%s: %ld %u\n", k.holder, k.name, (long)rc,
               rc == 0 ? key.Record_Number : 0);
    ACCOUNT byno = MakeAccount("", "", k.number);
    const LONG rn = DBSelectAccountNumber(&byno);
    out += Fmt("number %s: %ld %u\n", k.number, (long)rn, rn == 0 ? byno.Record_Number : 0);
  }
  for (USHORT acc : numbers) {
    ACCOUNT from;
    std::memset(&from, 0, sizeof from);
    from.Record_Number = acc;
    const LONG rf = DBSelectAccountFromNumber(&from);
    out += Fmt("from %u: %ld %.2f\n", acc, (long)rf, rf == 0 ? from.Account_Balance : 0.0);
    for (const ACC_INFO& e : ReadRegister(acc))
      out += Fmt("  entry %lu acct %u %s #%u %.2f bal %.2f %s cross %u/%lu\n",
                 (unsigned long)e.Record_Number, e.Account_Ref, e.Acc_Date, e.Trans_Num,
                 e.Amount, e.Balance, e.Payee, e.CrossAcc, (unsigned long)e.CrossNum);
    ACC_INFO count;
    std::memset(&count, 0, sizeof count);
    count.Account_Ref = acc;
    EXPECT_EQ(DBSelectAccount_InfoCount(&count), 0);
    out += Fmt("  count %lu\n", (unsigned long)count.Record_Number);
  }
  for (ULONG number = 1; number <= 32; ++number) {
    ACC_INFO e;
    std::memset(&e, 0, sizeof e);
    e.Record_Number = number;
    const LONG rc = DBSelectAccount_Info(&e);
    if (rc == 0) out += Fmt("info %lu acct %u %.2f\n", (unsigned long)number, e.Account_Ref, e.Amount);
  }
  for (const auto& [parent, name] : {std::pair<ULONG, const char*>{0, "Food"}, {0, "Rent"},
                                     {1, "Groceries"}}) {
    CATEGORY c = MakeCategory(parent, name);
    const LONG rc = DBSelectCategoryName(&c);
    out += Fmt("category %lu/%s: %ld %lu\n", (unsigned long)parent, name, (long)rc,
               rc == 0 ? (unsigned long)c.Record_Number : 0ul);
  }
  for (ULONG parent : {0ul, 1ul}) {
    CATEGORY c = MakeCategory(parent, "");
    c.Record_Number = parent;
    ULONG children = 0;
    DBSelectNumCategory(&c, &children);
    out += Fmt("children of %lu: %lu:", (unsigned long)parent, (unsigned long)children);
    if (DBOpenCategoryCursor(&c) == 0) {
      CATEGORY k;
      while (DBFetchCategoryCursor(&k) == 0) out += Fmt(" %lu %s", (unsigned long)k.Record_Number, k.Name);
    }
    DBCloseCategoryCursor();
    out += "\n";
  }
  double amount = 0;
  const LONG rb = DBBudgetMonthYearAmount(1, 3, 2021, &amount);
  out += Fmt("budget: %ld %.2f\n", (long)rb, amount);
  return out;
}

class IndexPairsTest : public FlatDbTest {
 protected:
  // Three accounts with registers (same-day entries, a transfer pair, a deleted entry whose
  // slot is free), two categories with a child and a budget; closed.
  void SetUp() override {
    FlatDbTest::SetUp();
    for (const Known& k : kAccounts) AddAccount(k.holder, k.name, k.number);
    AddEntry(1, "01-05-2021", 1000, "Salary");
    AddEntry(1, "01-05-2021", -45.5, "Grocer");
    AddEntry(1, "01-03-2021", 250, "Refund");
    AddEntry(2, "02-01-2021", 500, "Deposit");
    AddEntry(3, "01-20-2021", -80.25, "Fuel");
    const ULONG gone = AddEntry(1, "01-09-2021", -12, "Typo");
    AddEntry(2, "02-01-2021", 7.5, "Interest");
    AddEntry(1, "02-11-2021", -300, "Rent");
    // A transfer from account 1 to account 3, linked.
    ACC_INFO out = MakeEntry(1, "02-15-2021", -150, "Card payment");
    out.CrossAcc = 3;
    const ULONG first = AddEntry(out);
    ACC_INFO mirror = MakeEntry(3, "02-15-2021", 150, "Card payment");
    mirror.CrossRec = 1;
    mirror.CrossAcc = 1;
    mirror.CrossNum = first;
    const ULONG second = AddEntry(mirror);
    ACC_INFO link;
    std::memset(&link, 0, sizeof link);
    link.Record_Number = first;
    link.CrossAcc = 3;
    link.CrossNum = second;
    ASSERT_EQ(DBUpdateAccountInfoCross(&link), 0);
    AddEntry(3, "01-02-2021", -19.99, "Books");
    ACC_INFO del = Stored(gone);
    ASSERT_EQ(DBDeleteAccountInfo(&del), 0);
    CATEGORY food = MakeCategory(0, "Food");
    ASSERT_EQ(DBInsertCategory(&food), 0);
    CATEGORY rent = MakeCategory(0, "Rent", 0);
    ASSERT_EQ(DBInsertCategory(&rent), 0);
    CATEGORY groceries = MakeCategory(food.Record_Number, "Groceries");
    ASSERT_EQ(DBInsertCategory(&groceries), 0);
    AddBudget(food.Record_Number, 3, 2021, 400);
    ASSERT_EQ(DBCommit(), 0);
    view_ = View();
    DBDisconnect();
    keep_ = dir_ + "/keep";
    fs::copy("FLATDB", keep_, fs::copy_options::recursive);
  }

  void Restore() {
    fs::remove_all("FLATDB");
    fs::copy(keep_, "FLATDB", fs::copy_options::recursive);
  }

  // Connects to the damaged store: either it opens as it was (and goes on numbering where
  // it left off, checked when go_on), or it is refused naming `file` with nothing changed.
  // Answers whether it opened.
  bool Check(const char* file, const std::string& what, bool go_on = true) {
    SCOPED_TRACE(what);
    const auto before = Files();
    char err[256] = "";
    const LONG rc = DBConnectFinance(const_cast<char*>(""), err);
    if (rc != 0) {
      EXPECT_EQ(rc, LONG(ERROR_NOT_DOS_DISK)) << err;
      EXPECT_THAT(err, StartsWith("The database FLATDB is damaged: "));
      EXPECT_THAT(err, HasSubstr(file)) << "the refusal names the damaged file";
      EXPECT_EQ(isDBConnected(), 0);
      EXPECT_EQ(Files(), before) << "a refused store is left as it is";
      last_error_ = err;
      return false;
    }
    EXPECT_EQ(View(), view_) << "every account, entry and balance shows as before";
    rebuilt_ = ReadDbFile(file);
    if (!go_on) {
      DBDisconnect();
      return true;
    }
    // Nothing is numbered twice: the next entry, account and category take new numbers,
    // and the store opens again as it now is.
    EXPECT_EQ(AddEntry(2, "03-01-2021", 1, "Next"), 12u);
    EXPECT_EQ(AddAccount("Carol", "Cash"), 4);
    CATEGORY c = MakeCategory(0, "Travel");
    EXPECT_EQ(DBInsertCategory(&c), 0);
    EXPECT_EQ(c.Record_Number, 4u);
    EXPECT_EQ(DBCommit(), 0);
    const std::string after = View();
    EXPECT_EQ(DBDisconnect(), 0);
    EXPECT_EQ(DBConnectFinance(const_cast<char*>(""), err), 0) << err;
    EXPECT_EQ(View(), after);
    DBDisconnect();
    return true;
  }

  std::string view_, keep_, rebuilt_, last_error_;
};

const char* const kIndexes[] = {"Accounts.idx", "AccountNum.idx", "AccInfo.idx",
                                "AInfRefD.idx", "CatName.idx",    "CatTName.idx",
                                "Budgets.idx"};
// The members of a pair: every damage of one of them alone is built again from the other.
bool Paired(const std::string& file) { return file != "Budgets.idx"; }

TEST_F(IndexPairsTest, AStoreWithThreeAccountsHasWhatTheTableDamages) {
  EXPECT_THAT(view_, HasSubstr("accounts 3\n"));
  EXPECT_THAT(view_, HasSubstr("entry 10 acct 3 02-15-2021 #0 150.00 bal 49.76 Card payment cross 1/9"));
  EXPECT_THAT(view_, HasSubstr("count 5"));
  EXPECT_THAT(view_, HasSubstr("budget: 0 400.00"));
  EXPECT_EQ(ReadDbFile("AcctInfo.del").size(), 4u) << "a freed slot";
  Connect();
}

// Removed, emptied, cut to half, cut by one byte.
TEST_F(IndexPairsTest, AMissingOrShortIndexIsBuiltAgainFromItsPartner) {
  for (const char* file : kIndexes) {
    Restore();
    const std::string whole = ReadDbFile(file);
    ASSERT_FALSE(whole.empty()) << file;
    const struct {
      const char* how;
      std::function<void()> damage;
    } cuts[] = {
        {"removed", [&] { fs::remove(std::string("FLATDB/") + file); }},
        {"emptied", [&] { WriteDbFile(file, ""); }},
        {"cut to half", [&] { WriteDbFile(file, whole.substr(0, whole.size() / 2)); }},
        {"cut by one byte", [&] { WriteDbFile(file, whole.substr(0, whole.size() - 1)); }},
        {"one entry short", [&] {
           const size_t entry = std::string(file) == "Accounts.idx"     ? 92
                                : std::string(file) == "AccountNum.idx" ? 52
                                : std::string(file) == "AccInfo.idx"    ? 8
                                : std::string(file) == "Budgets.idx"    ? 16
                                : std::string(file) == "AInfRefD.idx"   ? 16
                                                                         : 56;
           WriteDbFile(file, whole.substr(0, whole.size() - entry));
         }},
    };
    for (const auto& cut : cuts) {
      Restore();
      cut.damage();
      const bool opened = Check(file, std::string(file) + " " + cut.how);
      if (Paired(file)) {
        EXPECT_TRUE(opened) << file << " " << cut.how << ": " << last_error_;
        if (opened) EXPECT_EQ(rebuilt_, whole) << file << " " << cut.how;
      }
    }
  }
  Restore();
  Connect();
}

// Every byte of every index flipped, one at a time: its lowest bit, its highest bit or all
// of it.
TEST_F(IndexPairsTest, AFlippedByteIsBuiltAgainOrRefusedNamingTheFile) {
  for (const char* file : kIndexes) {
    Restore();
    const std::string whole = ReadDbFile(file);
    for (size_t at = 0; at < whole.size(); ++at) {
      // The lowest bit, the highest bit or the whole byte, by turns.
      for (unsigned char bit : {at % 3 == 0 ? 0x01 : at % 3 == 1 ? 0x80 : 0xFF}) {
        Restore();
        std::string flipped = whole;
        flipped[at] = char(flipped[at] ^ bit);
        WriteDbFile(file, flipped);
        const bool opened =
            Check(file, Fmt("%s byte %zu bit 0x%02x", file, at, unsigned(bit)), false);
        if (Paired(file)) {
          EXPECT_TRUE(opened) << file << " byte " << at << ": " << last_error_;
          if (opened) EXPECT_EQ(rebuilt_, whole) << file << " byte " << at;
        }
        if (HasFailure()) {
          Restore();
          Connect();
          return;
        }
      }
    }
  }
  Restore();
  Connect();
}

// The counter files: a pointer counter whose slot is flipped names a place inside another
// record (or past the end of CvLDB.dat); it is never read there nor written there. Either
// the store opens and numbers on from where it was, or it is refused naming the counter.
TEST_F(IndexPairsTest, AFlippedCounterNeverNumbersTwiceNorWritesIntoARecord) {
  for (const char* file :
       {"AccNum.idx", "AccInNum.idx", "BudgetNum.idx", "CatRecNo.idx", "SplRecNo.idx"}) {
    Restore();
    const std::string whole = ReadDbFile(file);
    if (whole.empty()) continue;  // a counter this store never took
    for (size_t at = 0; at < whole.size(); ++at) {
      for (unsigned char bit : {0x01, 0x04, 0x80}) {
        Restore();
        std::string flipped = whole;
        flipped[at] = char(flipped[at] ^ bit);
        WriteDbFile(file, flipped);
        Check(file, Fmt("%s byte %zu bit 0x%02x", file, at, unsigned(bit)));
        if (HasFailure()) {
          Restore();
          Connect();
          return;
        }
      }
    }
  }
  Restore();
  Connect();
}

// Both members of a pair lost: nothing is left to derive them from, and the counters say
// records were given out. The connect is refused naming the files; no account is made
// twice and no register opens empty.
TEST_F(IndexPairsTest, BothMembersLostIsRefusedNamingThem) {
  const struct {
    const char* a;
    const char* b;
  } pairs[] = {{"Accounts.idx", "AccountNum.idx"},
               {"AccInfo.idx", "AInfRefD.idx"},
               {"CatName.idx", "CatTName.idx"}};
  for (const auto& p : pairs) {
    Restore();
    fs::remove(std::string("FLATDB/") + p.a);
    fs::remove(std::string("FLATDB/") + p.b);
    EXPECT_FALSE(Check(p.a, std::string("both of ") + p.a));
  }
  // One member flipped, the other short: neither can be trusted.
  Restore();
  {
    std::string a = ReadDbFile("Accounts.idx");
    a[2 * 92 + 9] ^= 1;  // the holder of Bob/Card, the last of AccountNum.idx
    WriteDbFile("Accounts.idx", a);
    const std::string b = ReadDbFile("AccountNum.idx");
    WriteDbFile("AccountNum.idx", b.substr(0, b.size() - 52));
  }
  EXPECT_FALSE(Check("Accounts.idx", "a flipped holder and a short partner"));
  Restore();
  Connect();
}

// The faults measured before: the register index removed (registers of 1, 0 and 0 entries
// under their full balances) and Accounts.idx removed (a second Alice/Checking made).
TEST_F(IndexPairsTest, TheMeasuredFaultsOpenWithEverything) {
  fs::remove("FLATDB/AInfRefD.idx");
  ASSERT_TRUE(Check("AInfRefD.idx", "AInfRefD.idx removed"));
  Restore();
  fs::remove("FLATDB/Accounts.idx");
  Connect();
  EXPECT_EQ(View(), view_);
  ACCOUNT key = AccountKey("Alice", "Checking");
  EXPECT_EQ(DBSelectAccount(&key), 0) << "an importer finds the account and makes no second";
  EXPECT_EQ(key.Record_Number, 1);
  // Byte 7 of Accounts.idx: the high byte of the first entry's 32-bit account number.
  DBDisconnect();
  Restore();
  std::string idx = ReadDbFile("Accounts.idx");
  idx[7] ^= 1;
  WriteDbFile("Accounts.idx", idx);
  ASSERT_TRUE(Check("Accounts.idx", "byte 7 of Accounts.idx"));
  Restore();
  Connect();
}

// A session ended without its close (killed) leaves the register index on disk lagging:
// AccInfo.idx is then the one truth and the register index is built again from it. Lost
// with it, AccInfo.idx cannot be derived from the lagging index: refused, naming it.
TEST_F(IndexPairsTest, AfterAnInterruptedSessionAccInfoIdxIsTheTruth) {
  const auto killed_session = [] {
    const pid_t pid = fork();
    if (pid == 0) {
      char err[256] = "";
      if (DBConnectFinance(const_cast<char*>(""), err) != 0) _exit(2);
      ACC_INFO e = MakeEntry(2, "03-05-2021", 42, "Late");
      char text[512] = "";
      if (DBInsertAccountInfo(&e, 1, text) != 0) _exit(3);
      if (DBCommit() != 0) _exit(4);
      _exit(0);  // no close: the register index on disk lags
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  };
  // As it is: the new entry shows.
  Restore();
  killed_session();
  Connect();
  const std::string with_late = View();
  EXPECT_THAT(with_late, HasSubstr("Late"));
  DBDisconnect();
  // The lagging register index removed as well: built again from AccInfo.idx.
  Restore();
  killed_session();
  fs::remove("FLATDB/AInfRefD.idx");
  Connect();
  EXPECT_EQ(View(), with_late);
  DBDisconnect();
  // AccInfo.idx removed: the lagging register index lacks the new entry, which the counter
  // says was given out.
  Restore();
  killed_session();
  fs::remove("FLATDB/AccInfo.idx");
  char err[256] = "";
  EXPECT_EQ(DBConnectFinance(const_cast<char*>(""), err), LONG(ERROR_NOT_DOS_DISK));
  EXPECT_THAT(err, HasSubstr("AccInfo.idx"));
  // AccInfo.idx with a flipped byte: refused, naming it.
  Restore();
  killed_session();
  {
    std::string a = ReadDbFile("AccInfo.idx");
    a[4] ^= 1;
    WriteDbFile("AccInfo.idx", a);
  }
  EXPECT_EQ(DBConnectFinance(const_cast<char*>(""), err), LONG(ERROR_NOT_DOS_DISK));
  EXPECT_THAT(err, HasSubstr("AccInfo.idx"));
  Restore();
  Connect();
}

}  // namespace
