// A small database FINANCE damaged on disk, in every way the table below names (a flipped byte
// in each page and in the header, truncations, a zeroed 4 KiB block): the connect refuses it
// in words naming the file, or every account and register entry reads back unchanged. Never a
// silent difference.
//
// After a clean close (DBDisconnect) the file is compared with its clean-close mark, so every
// change of a byte is refused. After an unclean close (no mark: the full quick_check) the
// structure is checked: the damages that break it are refused; a value changed inside a row
// that keeps its form cannot be told from a value written, and is not asserted there.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "finsql_dirfixture.h"
#include "sqlca.h"
#include "store.h"
#include "storerecords.h"

namespace {

constexpr size_t kPage = 1024;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

// One damage of the file's bytes.
struct Damage {
  std::string name;
  enum Kind { kFlip, kTruncate, kZero } kind;
  size_t at;  // byte flipped, length kept, or start of the zeroed 4 KiB
};

// What the store gives back: every account and every entry of each, in order, as texts.
struct Snapshot {
  LONG code = 0;  // first failing call, 0 when all went through
  std::vector<std::string> rows;
};

std::string EntryText(const ACC_INFO& e) {
  char text[512];
  std::snprintf(text, sizeof text, "%lu|%u|%u|%u|%lu|%.11s|%u|%.2f|%.2f|%.1s|%.20s|%.60s|%.60s|%lu",
                static_cast<unsigned long>(e.Record_Number), e.Account_Ref, e.CrossRec,
                e.CrossAcc, static_cast<unsigned long>(e.CrossNum), e.Acc_Date, e.Trans_Num,
                e.Amount, e.Balance, e.Cleared, e.Chk_Num, e.Payee, e.Memo, static_cast<unsigned long>(e.Category));
  return text;
}

Snapshot Take() {
  Snapshot s;
  ACCOUNT a;
  std::memset(&a, 0, sizeof a);
  std::vector<ACCOUNT> accounts;
  if ((s.code = DBOpenAllAccountCursor()) != 0) return s;
  LONG rc;
  while ((rc = DBFetchAllAccountsCursor(&a)) == 0) accounts.push_back(a);
  DBCloseAllAccountCursor();
  if (rc != SQL_RC_NOT_FOUND) {
    s.code = rc;
    return s;
  }
  for (const ACCOUNT& acc : accounts) {
    char text[256];
    std::snprintf(text, sizeof text, "account %u|%s|%s|%.2f", unsigned(acc.Record_Number),
                  acc.Account_Holder, acc.Account_Name, acc.Account_Balance);
    s.rows.push_back(text);
    ACC_INFO e;
    std::memset(&e, 0, sizeof e);
    e.Account_Ref = acc.Record_Number;
    if ((s.code = DBOpenAccount_InfoCursor(&e)) != 0) return s;
    while ((rc = DBFetchAccount_InfoCursor(&e)) == 0) s.rows.push_back(EntryText(e));
    DBCloseAccount_InfoCursor();
    if (rc != SQL_RC_NOT_FOUND) {
      s.code = rc;
      return s;
    }
  }
  return s;
}

class FinsqlDamageTest : public FinsqlDirTest {
 protected:
  FinsqlDamageTest() : FinsqlDirTest("cvl_finsql_damage") {}

  void SetUp() override {
    FinsqlDirTest::SetUp();
    db_ = dir_ + "/FINANCE.db";
    mark_ = db_ + "-check";
    const USHORT a = AddAccount("Pat", "Checking");
    const USHORT b = AddAccount("Lee", "Savings");
    for (int i = 0; i < 240; ++i) {
      char date[11], payee[40];
      std::snprintf(date, sizeof date, "%02d/%02d/2024", 1 + i % 12, 1 + i % 28);
      std::snprintf(payee, sizeof payee, "payee %03d with some words", i);
      AddEntry(i % 3 == 0 ? b : a, date, 1.25 * (i % 17) - 7.5, payee);
    }
    ASSERT_EQ(DBCommit(), 0);
    expected_ = Take();
    ASSERT_EQ(expected_.code, 0);
    ASSERT_GT(expected_.rows.size(), 240u);
    ASSERT_EQ(DBDisconnect(), 0);
    pristine_ = ReadAll(db_);
    pristine_mark_ = ReadAll(mark_);
    ASSERT_FALSE(pristine_mark_.empty()) << "a clean close leaves its mark";
    ASSERT_EQ(pristine_.size() % kPage, 0u);
    ASSERT_GE(pristine_.size() / kPage, 12u);
  }

  std::vector<Damage> Damages() const {
    std::vector<Damage> out;
    const size_t pages = pristine_.size() / kPage;
    for (size_t at = 0; at < 100; ++at) out.push_back({"header byte " + std::to_string(at), Damage::kFlip, at});
    for (size_t p = 0; p < pages; ++p) {
      // The b-tree page header, a cell pointer, and bytes in the cell area.
      for (size_t off : {size_t(0), size_t(1), size_t(3), size_t(5), size_t(7), size_t(9),
                         size_t(12), kPage / 2, kPage - 40, kPage - 9, kPage - 1}) {
        const size_t at = p * kPage + (p == 0 ? 100 + off % (kPage - 100) : off);
        out.push_back({"page " + std::to_string(p + 1) + " byte " + std::to_string(at % kPage),
                       Damage::kFlip, at});
      }
    }
    for (size_t len : {size_t(0), size_t(50), size_t(100), kPage, pristine_.size() / 2,
                       pristine_.size() - kPage, pristine_.size() - 1}) {
      out.push_back({"cut to " + std::to_string(len) + " bytes", Damage::kTruncate, len});
    }
    for (size_t at = 0; at < pristine_.size(); at += 4096) {
      out.push_back({"4 KiB zeroed at " + std::to_string(at), Damage::kZero, at});
    }
    return out;
  }

  void Apply(const Damage& d, bool clean) {
    std::string bytes = pristine_;
    switch (d.kind) {
      case Damage::kFlip:
        bytes[d.at] = static_cast<char>(bytes[d.at] ^ 0x10);
        break;
      case Damage::kTruncate:
        bytes.resize(d.at);
        break;
      case Damage::kZero:
        std::memset(bytes.data() + d.at, 0, std::min<size_t>(4096, bytes.size() - d.at));
        break;
    }
    WriteAll(db_, bytes);
    std::error_code ec;
    std::filesystem::remove(db_ + "-wal", ec);
    if (clean) {
      WriteAll(mark_, pristine_mark_);
    } else {
      std::filesystem::remove(mark_, ec);
    }
  }

  // Connects to the damaged file: refused in words naming it, or all reads back unchanged.
  // Answers whether it was refused; a silent difference is a failure when strict.
  bool Try(const Damage& d, bool strict, int* silent) {
    SCOPED_TRACE(d.name);
    char error[256] = "";
    const LONG rc = DBConnectFinance(const_cast<PSZ>(""), error);
    if (rc != 0) {
      const std::string text = error;
      EXPECT_EQ(text.rfind("The database FINANCE cannot be opened: ", 0), 0u) << text;
      if (rc == SQL_RC_DAMAGED) {
        EXPECT_NE(text.find("the database file " + db_ + " is damaged"), std::string::npos)
            << text;
        EXPECT_NE(text.find("(SQL code -1034)"), std::string::npos) << text;
      }
      EXPECT_EQ(isDBConnected(), 0);
      return true;
    }
    const Snapshot got = Take();
    DBDisconnect();
    const bool same = got.code == 0 && got.rows == expected_.rows;
    if (!same && got.code == 0) ++*silent;
    if (strict) {
      EXPECT_TRUE(same) << "opened and read back " << (got.code ? "with code " : "differently")
                        << got.code;
    }
    return false;
  }

  std::string db_, mark_, pristine_, pristine_mark_;
  Snapshot expected_;
};

// After a clean close every damage is refused at connect, before anything is written: the
// file keeps the damage and nothing was made anew.
TEST_F(FinsqlDamageTest, AfterACleanCloseEveryDamageIsRefusedInWords) {
  int refused = 0, silent = 0, total = 0;
  for (const Damage& d : Damages()) {
    Apply(d, true);
    const std::string damaged = ReadAll(db_);
    ++total;
    const bool was_refused = Try(d, true, &silent);
    refused += was_refused;
    if (!was_refused) std::printf("clean close: opened unchanged after %s\n", d.name.c_str());
    if (was_refused) {
      EXPECT_EQ(ReadAll(db_), damaged) << d.name << ": written before it was refused";
    }
  }
  EXPECT_EQ(silent, 0);
  std::printf("clean close: %d of %d damages refused, %d silent\n", refused, total, silent);
  // The pristine file opens again, unchanged.
  Apply({"none", Damage::kZero, pristine_.size()}, true);
  int none = 0;
  EXPECT_FALSE(Try({"none", Damage::kZero, pristine_.size()}, true, &none));
}

// After an unclean close (no mark) the full check refuses what breaks the structure; a
// truncation, a zeroed block and a damaged page header never read back silently different.
TEST_F(FinsqlDamageTest, AfterAnUncleanCloseTheFullCheckRefusesBrokenStructure) {
  int refused = 0, silent = 0, total = 0;
  for (const Damage& d : Damages()) {
    Apply(d, false);
    ++total;
    // Strict for what quick_check sees: cuts, zeroed blocks, b-tree page headers.
    // A file cut to nothing is a new database to SQLite; without a mark nothing says otherwise.
    const bool structural = (d.kind != Damage::kFlip && !(d.kind == Damage::kTruncate && d.at == 0)) ||
                            (d.at >= kPage && d.at % kPage < 8) || (d.at >= 100 && d.at < 108);
    refused += Try(d, structural, &silent);
  }
  std::printf("unclean close: %d of %d damages refused, %d read back different\n", refused,
              total, silent);
}

// The mark describes the file at its clean close only: a connect removes it before it writes,
// and a program that ends without DBDisconnect leaves none.
TEST_F(FinsqlDamageTest, TheMarkLastsFromACleanCloseToTheNextConnect) {
  ASSERT_TRUE(std::filesystem::exists(mark_));
  Connect();
  EXPECT_FALSE(std::filesystem::exists(mark_));
  AddEntry(1, "05/05/2024", 3.0, "one more");
  ASSERT_EQ(DBCommit(), 0);
  ASSERT_EQ(DBDisconnect(), 0);
  EXPECT_TRUE(std::filesystem::exists(mark_));
  // Another program writing the file through SQLite moves its change counter: the full check
  // runs instead of the comparison, and the file opens with the other program's change.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(db_.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "UPDATE ACC_INFO SET Memo = 'outside' WHERE Record_Number = 1",
                         nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  Connect();
  EXPECT_STREQ(Stored(1).Memo, "outside");
  ASSERT_EQ(DBDisconnect(), 0);
  // A program that ends without DBDisconnect leaves no mark: here, the mark goes at connect
  // and the connection is dropped by a child process that ends at once.
  ASSERT_TRUE(std::filesystem::exists(mark_));
  const pid_t pid = fork();
  if (pid == 0) {
    char error[256] = "";
    _exit(DBConnectFinance(const_cast<PSZ>(""), error) == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(std::filesystem::exists(mark_));
  Connect();
}

TEST_F(FinsqlDamageTest, AFileGoneAfterACleanCloseIsRefusedUntilItsMarkIsRemoved) {
  ASSERT_TRUE(std::filesystem::remove(db_));
  char error[256] = "";
  EXPECT_NE(DBConnectFinance(const_cast<PSZ>(""), error), 0) << "no new, empty database";
  EXPECT_THAT(std::string(error), ::testing::HasSubstr("FINANCE.db is missing"));
  EXPECT_THAT(std::string(error), ::testing::HasSubstr("remove " + mark_));
  EXPECT_FALSE(std::filesystem::exists(db_));
  EXPECT_TRUE(std::filesystem::exists(mark_));
  // The user chooses to start anew.
  ASSERT_TRUE(std::filesystem::remove(mark_));
  Connect();
  ACCOUNT a = AccountKey("Pat", "Checking");
  EXPECT_NE(DBSelectAccount(&a), 0) << "a new database holds no account";
}

}  // namespace
