// The exit status of an edition, the real program run as a user runs it, in a child process
// on the headless desktop: 0 only when all that was asked was done, 1 when the store cannot
// be opened (the reason on standard error as well as in the box), 2 when a file of the batch
// list failed or went in only in part. The test links the edition's store and reads what the
// program stored once it has ended.
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "shellwords.h"
#include "store.h"
#include "storerecords.h"
#include "teststore.h"

namespace finance {

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A QIF register of entries dated in January 2003, one per amount, CR LF ended.
std::string Qif(const std::vector<std::string>& amounts) {
  std::string out = "!Type:Bank\r\n";
  int day = 1;
  for (const std::string& a : amounts)
    out += "D1/" + std::to_string(day++ % 28 + 1) + "/2003\r\nT" + a + "\r\nPPayee\r\n^\r\n";
  return out;
}

// A local TCP port nothing listens on (bound once, then let go).
int ClosedPort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  int port = 1;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(s);
  return port;
}

class ExitStatus : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("cvl_exit_" + std::to_string(::getpid()) + "_" +
                                        std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
    home_ = fs::current_path();
    fs::current_path(dir_);
    std::string why;
    if (!PrepareTestStore(dir_, &why)) GTEST_SKIP() << why;
  }
  void TearDown() override {
    ReleaseTestStore();
    fs::current_path(home_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  struct Ran {
    int status = -1;
    std::string out, err;
  };
  // Runs the edition in the test's folder with args; prefix goes before the command in the
  // shell (environment, limits).
  Ran Run(const std::string& args, const std::string& prefix = "") {
    const std::string command =
        "cd " + Quote(dir_.string()) + " && " + prefix +
        " env -u DISPLAY -u WAYLAND_DISPLAY CVL_DISPLAY=headless ASAN_OPTIONS=detect_leaks=0"
        " timeout 120 " + Quote(CVL_PROGRAM) + " " + args + " > out.txt 2> err.txt";
    const int raw = std::system(("bash -c " + Quote(command)).c_str());
    Ran r;
    if (WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
    r.out = ReadAll(dir_ / "out.txt");
    r.err = ReadAll(dir_ / "err.txt");
    return r;
  }

  // The amounts of account H:A as the store holds them, register order; empty when the
  // account is missing.
  static std::vector<double> Stored() {
    std::vector<double> out;
    char err[256] = "";
    if (DBConnectFinance(const_cast<char*>(""), err) != 0) {
      ADD_FAILURE() << "the store does not open after the run: " << err;
      return out;
    }
    ACCOUNT a;
    std::memset(&a, 0, sizeof a);
    std::strcpy(a.Account_Holder, "H");
    std::strcpy(a.Account_Name, "A");
    if (DBSelectAccount(&a) == 0) {
      ACC_INFO e;
      std::memset(&e, 0, sizeof e);
      e.Account_Ref = a.Record_Number;
      if (DBOpenAccount_InfoCursor(&e) == 0) {
        while (DBFetchAccount_InfoCursor(&e) == 0) out.push_back(e.Amount);
        DBCloseAccount_InfoCursor();
      }
    }
    DBDisconnect();
    return out;
  }

  fs::path dir_, home_;
};

// Batch lists and what each run leaves: the status, the reason on standard error, the echo on
// standard output and the entries stored.
TEST_F(ExitStatus, BatchListsEndWithZeroOnlyWhenEveryFileWentInWhole) {
  std::ofstream(dir_ / "good.qif", std::ios::binary) << Qif({"-1", "-2"});
  std::ofstream(dir_ / "refused.qif", std::ios::binary) << Qif({"-3", "1e308", "-4"});
  struct Case {
    const char* name;
    const char* list;
    int status;
    const char* err;  // part of standard error, "" for nothing
    std::vector<double> stored;
  } cases[] = {
      {"every file in whole", "good.qif,H,A,0,0\r\n", 0, "", {-1, -2}},
      {"a missing file", "missing.qif,H,A,0,0\r\ngood.qif,H,A,0,0\r\n", 2,
       "Batch import of missing.qif failed: the file does not exist", {-1, -2}},
      {"entries refused", "refused.qif,H,A,0,0\r\n", 2,
       "Batch import of refused.qif failed: imported only in part; see the message above",
       {-3, -4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReleaseTestStore();
    std::string why;
    ASSERT_TRUE(PrepareTestStore(dir_, &why)) << why;
    std::error_code ec;
    fs::remove_all(dir_ / "FLATDB", ec);
    fs::remove(dir_ / "FINANCE.db", ec);
    fs::remove(dir_ / "FINANCE.db-check", ec);  // a new database, not a lost one
    std::ofstream(dir_ / "list.txt", std::ios::binary) << c.list;
    const Ran r = Run("-IMPORT=list.txt");
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.err[0] == '\0')
      EXPECT_THAT(r.err, ::testing::Not(HasSubstr("Error"))) << r.err;
    else
      EXPECT_THAT(r.err, HasSubstr(c.err));
    EXPECT_THAT(r.out, HasSubstr(std::string(c.list).substr(0, std::strlen(c.list) - 2)));
    EXPECT_EQ(Stored(), c.stored);
  }
  // And without a batch list, on the store the runs left.
  const Ran plain = Run("");
  EXPECT_EQ(plain.status, 0) << plain.err;
}

// A store that cannot be opened ends the program with 1 and its reason on standard error
// (the box shows it too); the batch list is not read.
TEST_F(ExitStatus, AStoreThatCannotBeOpenedEndsWithOneAndSaysWhy) {
  std::ofstream(dir_ / "good.qif", std::ios::binary) << Qif({"-1"});
  std::ofstream(dir_ / "list.txt", std::ios::binary) << "good.qif,H,A,0,0\r\n";
  std::string prefix;
  const TestStoreTraits& store = TestStore();
  switch (store.unopenable) {
    case UnopenableStore::kCutDataFile: {
      char err[256] = "";
      ASSERT_EQ(DBConnectFinance(const_cast<char*>(""), err), 0);
      ACCOUNT a = MakeAccount("H", "A");
      ASSERT_EQ(DBInsertAccount(&a), 0);
      DBDisconnect();
      fs::resize_file(dir_ / "FLATDB" / "CvLDB.dat", 100);
      break;
    }
    case UnopenableStore::kMissingDirectory:
      prefix = "CVL_FINANCE_DIR=" + Quote((dir_ / "missing").string());
      break;
    case UnopenableStore::kClosedPort:
      prefix = "PGHOST=127.0.0.1 PGPORT=" + std::to_string(ClosedPort());
      break;
  }
  const Ran r = Run("-IMPORT=list.txt", prefix);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_THAT(r.err, HasSubstr(store.unopenable_text));
  EXPECT_EQ(r.out, "") << "the batch list was read";
  if (store.unopenable == UnopenableStore::kCutDataFile)
    EXPECT_EQ(fs::file_size(dir_ / "FLATDB" / "CvLDB.dat"), 100u) << "the damaged file was changed";
}

// A disk that fills during the batch (a file size limit for the program, as the disk would
// refuse the writes) stops the import: 2, with the reason; what was kept before it opens.
TEST_F(ExitStatus, ADiskThatFillsDuringTheBatchEndsWithTwo) {
  if (!TestStore().files_written_by_program) GTEST_SKIP() << "the server keeps its own disk";
  std::vector<std::string> amounts;
  for (int i = 0; i < 5000; ++i) amounts.push_back("-" + std::to_string(i % 50 + 1));
  std::ofstream(dir_ / "big.qif", std::ios::binary) << Qif(amounts);
  std::ofstream(dir_ / "list.txt", std::ios::binary) << "big.qif,H,A,0,0\r\n";
  const Ran r = Run("-IMPORT=list.txt", "trap '' XFSZ; ulimit -f 600;");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_THAT(r.err, HasSubstr("Batch import of big.qif failed"));
  if (const char* text = TestStore().file_size_limit_text) {
    EXPECT_THAT(r.err, HasSubstr(text));
  }
  const std::vector<double> kept = Stored();
  EXPECT_GT(kept.size(), 0u);
  EXPECT_LT(kept.size(), amounts.size());
  const Ran again = Run("");
  EXPECT_EQ(again.status, 0) << again.err;
}

}  // namespace

}  // namespace finance
