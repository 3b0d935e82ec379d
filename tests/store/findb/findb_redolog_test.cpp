// The redo log is evidence, never an eraser: a store left by a killed program whose log is
// damaged afterwards (a flipped or zeroed byte in the header, a middle record or the last one,
// a log cut short) either opens with every committed entry or is refused in words naming
// the log, and no file of the store is ever made shorter; a refused store is left byte for
// byte as it was. Every file of the store must be a regular file of its own: a link, FIFO or
// folder in its place is refused, naming the file. A unit that fails (a full disk, a file
// past its size limit) leaves the store as it was before it, the register kept lazily too.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "doserror.h"
#include "findb_fixture.h"
#include "flatfiles.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kHeader = 256;    // the log's header (version 2)
constexpr size_t kRecordHead = 32;  // magic, spare, salt, serial, payload bytes
constexpr int kUnits = 24;          // committed units, one entry each

std::string ReadPath(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}
void WritePath(const fs::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), std::streamsize(bytes.size()));
}

// Where each record of the log begins and ends (its checksum included).
struct RecordPos {
  size_t at, end;
};
std::vector<RecordPos> Records(const std::string& log) {
  std::vector<RecordPos> out;
  size_t pos = kHeader;
  while (pos + kRecordHead + 8 <= log.size()) {
    uint32_t magic;
    std::memcpy(&magic, log.data() + pos, 4);
    if (magic != 0x44525643) break;
    uint64_t payload;
    std::memcpy(&payload, log.data() + pos + 24, 8);
    const size_t end = pos + kRecordHead + size_t(payload) + 8;
    if (end > log.size()) break;
    out.push_back({pos, end});
    pos = end;
  }
  return out;
}

// The sizes of the store's files (the log left out).
std::map<std::string, uintmax_t> Sizes() {
  std::map<std::string, uintmax_t> out;
  for (const auto& e : fs::directory_iterator("FLATDB")) {
    const std::string name = e.path().filename().string();
    if (name == "CvLDB.redo" || name == "CvLDB.jnl") continue;
    std::error_code ec;
    out[name] = fs::file_size(e.path(), ec);
  }
  return out;
}

std::map<std::string, std::string> AllFiles() {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator("FLATDB"))
    out[e.path().filename().string()] = ReadPath(e.path());
  return out;
}

class RedoLogTest : public FlatDbTest {
 protected:
  void TearDown() override {
    findb::SetFailWritesAfter(0, 0);
    FlatDbTest::TearDown();
  }

  // A child process makes an account and kUnits entries, each committed, and is killed
  // (ends without closing); with last_in_log_only, the last commit dies right after its log
  // record is written, before the files see it. The store it leaves is kept in `keep`.
  void LeaveKilledStore(bool last_in_log_only) {
    DBDisconnect();
    fs::remove_all("FLATDB");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      char err[256] = "";
      if (DBConnectFinance(const_cast<char*>(""), err) != 0) _exit(2);
      ACCOUNT a = MakeAccount("Pat", "Cash");
      if (DBInsertAccount(&a) != 0 || DBCommit() != 0) _exit(3);
      for (int i = 0; i < kUnits; ++i) {
        char date[11];
        std::snprintf(date, sizeof date, "%02d-%02d-2021", 12 - i % 12, 1 + i % 27);
        ACC_INFO e = MakeEntry(a.Record_Number, date, 1 + i);
        char text[512];
        if (DBInsertAccountInfo(&e, 1, text) != 0) _exit(4);
        if (last_in_log_only && i == kUnits - 1) findb::SetCrashAfterWrites(1);
        if (DBCommit() != 0) _exit(5);
      }
      _exit(0);  // killed: no close, the log not yet settled
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), last_in_log_only ? 86 : 0);
    keep_ = fs::path(dir_) / "keep";
    fs::remove_all(keep_);
    fs::copy("FLATDB", keep_, fs::copy_options::recursive);
  }

  void Restore() {
    fs::remove_all("FLATDB");
    fs::copy(keep_, "FLATDB", fs::copy_options::recursive);
  }

  // Connects to the store as it is now: either it opens with at least `committed` entries
  // (a prefix of what was stored, the register consistent), or it is refused in words naming
  // the log and every file is left as it was. No file of the store is ever made shorter.
  // Answers whether the store opened.
  bool ConnectAndJudge(size_t committed, const std::string& what) {
    SCOPED_TRACE(what);
    const auto sizes = Sizes();
    const auto files = AllFiles();
    char err[256] = "";
    const LONG rc = DBConnectFinance(const_cast<char*>(""), err);
    for (const auto& [name, size] : Sizes()) {
      auto it = sizes.find(name);
      if (it != sizes.end()) {
        EXPECT_GE(size, it->second) << name << " was made shorter";
      }
    }
    if (rc != 0) {
      EXPECT_EQ(isDBConnected(), 0);
      EXPECT_NE(std::string(err).find("FLATDB/CvLDB.redo"), std::string::npos) << err;
      EXPECT_EQ(AllFiles(), files) << "a refused store is left as it is";
      return false;
    }
    const auto rows = LoadRegister(1);
    EXPECT_GE(rows.size(), committed) << "committed entries lost";
    EXPECT_LE(rows.size(), size_t(kUnits));
    double balance = 0;
    for (const ACC_INFO& r : rows) {
      balance += double(r.Amount);
      EXPECT_EQ(double(r.Balance), balance);
    }
    EXPECT_EQ(AccountBalance(1), balance);
    EXPECT_EQ(ReadDbFile("AccInfo.idx").size(), rows.size() * 8);
    DBDisconnect();
    EXPECT_EQ(ReadDbFile("AInfRefD.idx").size(), rows.size() * 16);
    return true;
  }

  fs::path keep_;
};

// Each damage of the log of a killed store, its units in the files already: the store opens
// with every entry or is refused naming the log; the clear cases are pinned.
TEST_F(RedoLogTest, ADamagedLogIsEvidenceNeverAnEraser) {
  for (bool in_log_only : {false, true}) {
    SCOPED_TRACE(in_log_only ? "the last unit in the log alone" : "every unit in the files");
    LeaveKilledStore(in_log_only);
    const std::string log = ReadPath("FLATDB/CvLDB.redo");
    const auto recs = Records(log);
    ASSERT_GE(recs.size(), size_t(kUnits)) << "the killed program left its units in the log";
    const size_t committed = in_log_only ? kUnits - 1 : kUnits;
    const RecordPos mid = recs[recs.size() / 2], last = recs.back();

    enum Expect { kEither, kRefused, kOpens };
    struct Case {
      std::string what;
      std::function<void(std::string*)> damage;
      Expect expect;
    };
    auto set = [](size_t at, char v) { return [at, v](std::string* l) { (*l)[at] = v; }; };
    auto flip = [](size_t at) { return [at](std::string* l) { (*l)[at] ^= 0x5a; }; };
    auto cut = [](size_t n) { return [n](std::string* l) { l->resize(n); }; };
    const std::vector<Case> cases = {
        {"header magic zeroed", set(0, 0), kRefused},
        {"header version flipped", flip(4), kRefused},
        {"header salt flipped", flip(9), kRefused},
        {"header lazy flag zeroed", set(16, 0), kRefused},
        {"header sizes flipped", flip(40), kRefused},
        {"header checksum flipped", flip(250), kRefused},
        {"middle record's head flipped", flip(mid.at + 17), kRefused},
        {"middle record's payload flipped", flip(mid.at + kRecordHead + 20), kRefused},
        {"middle record's checksum flipped", flip(mid.end - 3), kRefused},
        {"middle record's magic zeroed", set(mid.at, 0), kRefused},
        {"cut inside the middle record", cut(mid.at + 40), kEither},
        {"cut at the middle record", cut(mid.at), kEither},
        {"last record's payload flipped", flip(last.at + kRecordHead + 20),
         in_log_only ? kOpens : kRefused},
        {"last record's checksum flipped", flip(last.end - 1), in_log_only ? kOpens : kRefused},
        {"cut inside the last record (torn)", cut(last.at + kRecordHead + 5),
         in_log_only ? kOpens : kEither},
        {"cut after the last record", cut(last.end), kOpens},
        {"cut inside the header", cut(100), kEither},
        {"emptied", cut(0), kEither},
    };
    for (const Case& c : cases) {
      Restore();
      std::string damaged = log;
      c.damage(&damaged);
      WritePath("FLATDB/CvLDB.redo", damaged);
      const bool opened = ConnectAndJudge(c.expect == kOpens ? committed : kUnits - 1, c.what);
      if (c.expect == kRefused) EXPECT_FALSE(opened) << c.what << ": must be refused";
      if (c.expect == kOpens) EXPECT_TRUE(opened) << c.what << ": must open";
      if (!opened) {
        // Refused again at every start: the log is never consumed by a refusal.
        char err[256] = "";
        EXPECT_NE(DBConnectFinance(const_cast<char*>(""), err), 0) << c.what;
        EXPECT_EQ(ReadPath("FLATDB/CvLDB.redo"), damaged) << c.what;
      }
    }
    // The log as the killed program left it: every committed unit.
    Restore();
    EXPECT_TRUE(ConnectAndJudge(committed, "the log undamaged"));
  }
  Restore();
  Connect();  // for the fixture's teardown
}

// A link, FIFO or folder in the place of a file of the store refuses the store at every
// start, naming the file; what the link points to is never written.
TEST_F(RedoLogTest, EveryFileOfTheStoreMustBeARegularFileOfItsOwn) {
  const USHORT a = AddAccount("Pat", "Cash");
  AddEntry(a, "01-02-2021", 5);
  ASSERT_EQ(DBCommit(), 0);
  DBDisconnect();
  const fs::path keep = fs::path(dir_) / "keep";
  fs::copy("FLATDB", keep, fs::copy_options::recursive);
  const fs::path target = fs::path(dir_) / "elsewhere";
  const char* names[] = {"CvLDB.dat", "AccNum.idx", "AccInfo.idx", "AInfRefD.idx",
                         "Accounts.idx", "Budget.del", "ChkImg.dat", "CvLDB.redo"};
  enum Kind { kLinkDevNull, kLinkFile, kDanglingLink, kFifo, kFolder };
  for (const char* name : names) {
    for (Kind kind : {kLinkDevNull, kLinkFile, kDanglingLink, kFifo, kFolder}) {
      SCOPED_TRACE(std::string(name) + " kind " + std::to_string(kind));
      fs::remove_all("FLATDB");
      fs::copy(keep, "FLATDB", fs::copy_options::recursive);
      fs::remove_all(target);
      const fs::path p = fs::path("FLATDB") / name;
      const bool existed = fs::exists(p);
      if (existed) fs::copy_file(p, target);
      else WritePath(target, "x");
      const std::string target_bytes = ReadPath(target);
      fs::remove(p);
      switch (kind) {
        case kLinkDevNull: fs::create_symlink("/dev/null", p); break;
        case kLinkFile: fs::create_symlink(target, p); break;
        case kDanglingLink: fs::create_symlink(fs::path(dir_) / "nothing", p); break;
        case kFifo: ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); break;
        case kFolder: fs::create_directory(p); break;
      }
      for (int start = 0; start < 2; ++start) {
        char err[256] = "";
        EXPECT_NE(DBConnectFinance(const_cast<char*>(""), err), 0);
        EXPECT_EQ(isDBConnected(), 0);
        EXPECT_NE(std::string(err).find(std::string("FLATDB/") + name), std::string::npos)
            << err;
      }
      EXPECT_EQ(ReadPath(target), target_bytes) << "the link's target was written";
      EXPECT_FALSE(fs::exists(fs::path(dir_) / "nothing"));
    }
  }
  fs::remove_all("FLATDB");
  fs::copy(keep, "FLATDB", fs::copy_options::recursive);
  Connect();
  EXPECT_EQ(LoadRegister(a).size(), 1u);
}

// A folder made by the connect is on disk with the files in it (FLATDB and the data file
// exist after the first connect).
TEST_F(RedoLogTest, AFreshFolderIsMadeWithItsDataFile) {
  DBDisconnect();
  fs::remove_all("FLATDB");
  Connect();
  EXPECT_TRUE(fs::is_directory("FLATDB"));
  EXPECT_TRUE(fs::is_regular_file("FLATDB/CvLDB.dat"));
}

// A unit whose commit fails (a full disk, a file past its size limit) leaves the store as it
// was before the unit, with the register kept lazily by the earlier units: it reads back in
// the same run, and after the close every earlier entry is on disk with its register index.
TEST_F(RedoLogTest, AFailedUnitLeavesTheStoreAsBeforeItWithTheLazyRegister) {
  for (int error : {ENOSPC, EFBIG}) {
    SCOPED_TRACE(error == ENOSPC ? "full disk" : "file too large");
    DBDisconnect();
    fs::remove_all("FLATDB");
    Connect();
    const USHORT a = AddAccount("Pat", "Cash");
    ASSERT_EQ(DBCommit(), 0);
    for (int i = 0; i < 20; ++i) {
      AddEntry(a, i % 2 ? "01-05-2021" : "01-03-2021", 1 + i);  // later balances move
      ASSERT_EQ(DBCommit(), 0);
    }
    const auto before = LoadRegister(a);
    ASSERT_EQ(before.size(), 20u);
    ACC_INFO e = MakeEntry(a, "01-01-2021", 100);
    char err[512] = "";
    ASSERT_EQ(DBInsertAccountInfo(&e, 1, err), 0);
    findb::SetFailWritesAfter(1, error);
    EXPECT_NE(DBCommit(), 0);
    findb::SetFailWritesAfter(0, 0);
    if (isDBConnected()) {
      const auto now = LoadRegister(a);
      ASSERT_EQ(now.size(), before.size()) << "the failed unit is gone, the earlier ones stay";
      for (size_t i = 0; i < now.size(); ++i) {
        EXPECT_EQ(now[i].Record_Number, before[i].Record_Number);
        EXPECT_EQ(double(now[i].Balance), double(before[i].Balance));
      }
    }
    DBDisconnect();
    if (!fs::exists("FLATDB/CvLDB.redo")) {
      EXPECT_EQ(ReadDbFile("AInfRefD.idx").size(), ReadDbFile("AccInfo.idx").size() * 2)
          << "the log went while the register index lags";
    }
    Connect();
    const auto after = LoadRegister(a);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i].Record_Number, before[i].Record_Number);
      EXPECT_EQ(double(after[i].Balance), double(before[i].Balance));
    }
  }
}

// The program ignores SIGXFSZ, so a write past the file size limit answers EFBIG instead of
// ending it: the commit that meets the limit fails and keeps nothing of its unit, and the
// next start reads exactly the entries whose commits returned.
TEST_F(RedoLogTest, AUnitPastTheFileSizeLimitFailsAndKeepsNothing) {
  // The data file larger than the log will grow (a store with entries, a new log), and
  // the log alone: the limit met by either.
  for (rlim_t room : {rlim_t(100), rlim_t(1000), rlim_t(5000), rlim_t(0)}) {
    SCOPED_TRACE("room " + std::to_string(room));
    DBDisconnect();
    fs::remove_all("FLATDB");
    Connect();
    const USHORT acc = AddAccount("Pat", "Cash");
    for (int i = 0; i < (room ? 300 : 0); ++i) AddEntry(acc, "01-02-2021", 1);
    ASSERT_EQ(DBCommit(), 0);
    DBDisconnect();
    Connect();
    const size_t stored = LoadRegister(acc).size();
    DBDisconnect();
    const rlim_t limit = room ? rlim_t(fs::file_size("FLATDB/CvLDB.dat")) + room : 4096;
    int pipefd[2];
    ASSERT_EQ(pipe(pipefd), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(SIGXFSZ, SIG_IGN);  // as the program's main does
      char err[256] = "";
      if (DBConnectFinance(const_cast<char*>(""), err) != 0) _exit(2);
      const USHORT a = 1;
      struct rlimit lim;
      getrlimit(RLIMIT_FSIZE, &lim);
      lim.rlim_cur = limit;
      if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(5);
      int ok = 0;
      for (int i = 0; i < 2000; ++i) {
        ACC_INFO e = MakeEntry(a, i % 2 ? "01-03-2021" : "01-01-2021", 1);
        char text[512];
        if (DBInsertAccountInfo(&e, 1, text) != 0 || DBCommit() != 0) break;
        ++ok;
      }
      if (write(pipefd[1], &ok, sizeof ok) != sizeof ok) _exit(6);
      DBDisconnect();
      _exit(0);
    }
    close(pipefd[1]);
    int ok = -1;
    ASSERT_EQ(read(pipefd[0], &ok, sizeof ok), ssize_t(sizeof ok));
    close(pipefd[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_LT(ok, 2000) << "the limit was never met";
    Connect();
    EXPECT_EQ(isDBConnected(), 1);
    const auto rows = LoadRegister(1);
    EXPECT_EQ(rows.size(), stored + size_t(ok)) << "exactly the entries whose commits returned";
    double balance = 0;
    for (const ACC_INFO& r : rows) {
      balance += double(r.Amount);
      EXPECT_EQ(double(r.Balance), balance);
    }
    EXPECT_EQ(AccountBalance(1), balance);
  }
}

}  // namespace
