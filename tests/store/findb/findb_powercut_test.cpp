// A power cut at any moment: every file call of the store on FLATDB is recorded (the calls are
// wrapped at link time; the redo log's writes and syncs among them), and for each point of the record the files a cut there could leave
// are rebuilt: what was synced is kept; what was written to a file after its last sync is
// dropped, kept, or kept in part (torn at a sector); names made, removed or renamed after the
// folder's last sync are kept or lost. Each rebuilt store must open, with every register's
// running balances agreeing with its account, holding every unit whose DBCommit returned and
// nothing of a unit whose DBCommit had not begun.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "findb_fixture.h"
#include "flatfiles.h"

extern "C" {
int __real_open(const char* path, int flags, ...);
int __real_close(int fd);
ssize_t __real_pwrite(int fd, const void* buf, size_t n, off_t off);
int __real_ftruncate(int fd, off_t len);
int __real_fsync(int fd);
int __real_fdatasync(int fd);
int __real_unlink(const char* path);
int __real_rename(const char* from, const char* to);
}

namespace {

namespace fs = std::filesystem;

// One recorded event. Inodes are numbered by the recorder; names are FLATDB/<name>.
struct Op {
  enum Kind { kWrite, kTruncate, kSync, kDirSync, kCreate, kUnlink, kRename, kBegin, kReturned }
      kind;
  int inode = -1;
  uint64_t offset = 0;  // write offset, or truncate length
  std::string bytes;    // written bytes
  std::string name, to;
};

struct Recorder {
  bool on = false;
  std::vector<Op> ops;
  std::map<std::string, int> names;  // live names -> inode
  std::map<int, int> fds;            // fd -> inode, or -2 for the FLATDB folder
  int next_inode = 0;
} rec;

bool InStore(const char* path) { return std::strncmp(path, "FLATDB", 6) == 0; }

bool IsMarker(const Op& op) { return op.kind == Op::kBegin || op.kind == Op::kReturned; }

}  // namespace

extern "C" {

int __wrap_open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & O_CREAT) {
    va_list ap;
    va_start(ap, flags);
    mode = mode_t(va_arg(ap, int));
    va_end(ap);
  }
  const bool existed = access(path, F_OK) == 0;
  const int fd = __real_open(path, flags, mode);
  if (fd < 0 || !rec.on || !InStore(path)) return fd;
  if (std::strcmp(path, "FLATDB") == 0) {
    rec.fds[fd] = -2;
    return fd;
  }
  if (!existed || !rec.names.count(path)) {
    const int inode = existed && rec.names.count(path) ? rec.names[path] : rec.next_inode++;
    if (!existed) rec.ops.push_back({Op::kCreate, inode, 0, {}, path, {}});
    rec.names[path] = inode;
  }
  if ((flags & O_TRUNC) && existed) rec.ops.push_back({Op::kTruncate, rec.names[path], 0, {}, {}, {}});
  rec.fds[fd] = rec.names[path];
  return fd;
}

int __wrap_close(int fd) {
  rec.fds.erase(fd);
  return __real_close(fd);
}

ssize_t __wrap_pwrite(int fd, const void* buf, size_t n, off_t off) {
  const ssize_t w = __real_pwrite(fd, buf, n, off);
  auto it = rec.fds.find(fd);
  if (rec.on && w > 0 && it != rec.fds.end() && it->second >= 0)
    rec.ops.push_back({Op::kWrite, it->second, uint64_t(off),
                       std::string(static_cast<const char*>(buf), size_t(w)), {}, {}});
  return w;
}

int __wrap_ftruncate(int fd, off_t len) {
  const int r = __real_ftruncate(fd, len);
  auto it = rec.fds.find(fd);
  if (rec.on && r == 0 && it != rec.fds.end() && it->second >= 0)
    rec.ops.push_back({Op::kTruncate, it->second, uint64_t(len), {}, {}, {}});
  return r;
}

// The syncs are recorded, not made: what reaches the disk is what the record says.
static int RecordSync(int fd) {
  auto it = rec.fds.find(fd);
  if (rec.on && it != rec.fds.end())
    rec.ops.push_back({it->second == -2 ? Op::kDirSync : Op::kSync, it->second, 0, {}, {}, {}});
  return 0;
}
int __wrap_fsync(int fd) { return RecordSync(fd); }
int __wrap_fdatasync(int fd) { return RecordSync(fd); }

int __wrap_unlink(const char* path) {
  const int r = __real_unlink(path);
  if (rec.on && r == 0 && InStore(path)) {
    rec.ops.push_back({Op::kUnlink, -1, 0, {}, path, {}});
    rec.names.erase(path);
  }
  return r;
}

int __wrap_rename(const char* from, const char* to) {
  const int r = __real_rename(from, to);
  if (rec.on && r == 0 && InStore(from)) {
    rec.ops.push_back({Op::kRename, -1, 0, {}, from, to});
    rec.names[to] = rec.names[from];
    rec.names.erase(from);
  }
  return r;
}

}  // extern "C"

namespace {

void Apply(std::string* content, const Op& op, size_t keep) {
  if (op.kind == Op::kTruncate) {
    content->resize(size_t(op.offset), '\0');
    return;
  }
  if (content->size() < op.offset) content->resize(size_t(op.offset), '\0');
  const size_t n = std::min(keep, op.bytes.size());
  if (content->size() < op.offset + n) content->resize(size_t(op.offset + n), '\0');
  std::memcpy(content->data() + op.offset, op.bytes.data(), n);
}

enum class Policy { kDrop, kKeep, kPart };

// The files of FLATDB a cut before ops[k] leaves, from the files at the record's start.
std::map<std::string, std::string> FilesAtCut(const std::map<std::string, std::string>& start,
                                              const std::map<std::string, int>& start_names,
                                              size_t k, Policy policy, std::mt19937* rng) {
  struct Inode {
    std::string durable, now;
    std::vector<Op> pending;
  };
  std::map<int, Inode> inodes;
  for (const auto& [name, inode] : start_names) {
    const std::string& bytes = start.at(fs::path(name).filename().string());
    inodes[inode].durable = bytes;
    inodes[inode].now = bytes;
  }
  std::map<std::string, int> names_now = start_names, names_durable = start_names;
  for (size_t i = 0; i < k; ++i) {
    const Op& op = rec.ops[i];
    switch (op.kind) {
      case Op::kWrite:
      case Op::kTruncate:
        Apply(&inodes[op.inode].now, op, op.bytes.size());
        inodes[op.inode].pending.push_back(op);
        break;
      case Op::kSync:
        inodes[op.inode].durable = inodes[op.inode].now;
        inodes[op.inode].pending.clear();
        break;
      case Op::kDirSync: names_durable = names_now; break;
      case Op::kCreate: names_now[op.name] = op.inode; inodes[op.inode]; break;
      case Op::kUnlink: names_now.erase(op.name); break;
      case Op::kRename:
        names_now[op.to] = names_now[op.name];
        names_now.erase(op.name);
        break;
      default: break;
    }
  }
  std::bernoulli_distribution coin(0.5);
  const std::map<std::string, int>& names =
      policy == Policy::kDrop ? names_durable
      : policy == Policy::kKeep ? names_now
      : (coin(*rng) ? names_now : names_durable);
  std::map<std::string, std::string> out;
  for (const auto& [name, inode] : names) {
    Inode& n = inodes[inode];
    std::string content = n.durable;
    for (const Op& op : n.pending) {
      if (policy == Policy::kDrop) break;
      if (policy == Policy::kPart && coin(*rng)) continue;
      size_t keep = op.bytes.size();
      if (policy == Policy::kPart && op.kind == Op::kWrite && coin(*rng)) {
        // Torn at a sector: the bytes up to a 512-byte boundary inside the write reach the disk.
        const uint64_t first = (op.offset / 512 + 1) * 512;
        keep = first >= op.offset + keep ? keep : size_t(first - op.offset);
      }
      Apply(&content, op, keep);
    }
    out[fs::path(name).filename().string()] = content;
  }
  return out;
}

// What the store holds, as the program reads it: every account with its balance and its
// register (number, date, amount, payee).
using Entry = std::tuple<ULONG, std::string, double, std::string>;
struct Holding {
  std::map<USHORT, std::pair<double, std::vector<Entry>>> accounts;
  bool operator==(const Holding& o) const { return accounts == o.accounts; }
};

// Reads what the connected store holds; checks each register's running balances on the way.
Holding ReadHolding(std::string* fault) {
  Holding h;
  ULONG count = 0;
  DBNumAccounts(&count);
  for (USHORT a = 1; a <= count; ++a) {
    double running = 0;
    std::vector<Entry> entries;
    for (const ACC_INFO& r : LoadRegister(a)) {
      const double amount = r.Amount, balance = r.Balance;  // copies: the fields are packed
      running += amount;
      if (balance != running && fault->empty())
        *fault = "entry " + std::to_string(r.Record_Number) + " has a running balance off";
      entries.emplace_back(ULONG(r.Record_Number), std::string(r.Acc_Date), amount,
                           std::string(r.Payee));
    }
    const double balance = AccountBalance(a);
    if (balance != running && fault->empty())
      *fault = "account " + std::to_string(a) + " balance differs from its register";
    h.accounts[a] = {balance, entries};
  }
  return h;
}

std::map<std::string, std::string> DiskFiles() {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator("FLATDB")) {
    std::ifstream f(e.path(), std::ios::binary);
    out[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(f), {});
  }
  return out;
}

class PowerCutTest : public FlatDbTest {
 protected:
  // One unit of work: its calls, then DBCommit, with markers around the commit and what the
  // store holds once it returned.
  template <typename F>
  void Unit(F calls) {
    calls();
    rec.ops.push_back({Op::kBegin, -1, 0, {}, {}, {}});
    const size_t begin = rec.ops.size();
    ASSERT_EQ(DBCommit(), 0);
    syncs_.push_back(std::count_if(rec.ops.begin() + long(begin), rec.ops.end(), [](const Op& op) {
      return op.kind == Op::kSync || op.kind == Op::kDirSync;
    }));
    rec.ops.push_back({Op::kReturned, -1, 0, {}, {}, {}});
    // Reading brings running balances up to date in place: those writes are recorded too.
    std::string fault;
    held_.push_back(ReadHolding(&fault));
    ASSERT_EQ(fault, "");
  }

  // Opens the files a cut at k leaves in a folder of their own and checks them.
  void CheckCut(size_t k, Policy policy, std::mt19937* rng, size_t returned, bool in_commit) {
    const auto files = FilesAtCut(start_, start_names_, k, policy, rng);
    const std::string dir = dir_ + "/cut";
    fs::remove_all(dir);
    fs::create_directories(dir + "/FLATDB");
    for (const auto& [name, bytes] : files)
      std::ofstream(dir + "/FLATDB/" + name, std::ios::binary) << bytes;
    ASSERT_EQ(chdir(dir.c_str()), 0);
    char err[256] = "";
    const LONG rc = DBConnectFinance(const_cast<char*>(""), err);
    EXPECT_EQ(rc, 0) << err;
    if (rc == 0) {
      std::string fault;
      const Holding h = ReadHolding(&fault);
      EXPECT_EQ(fault, "");
      // A unit whose commit had begun may be kept or not, never in part.
      const bool ok = h == held_[returned] || (in_commit && h == held_[returned + 1]);
      EXPECT_TRUE(ok) << "not the holding after " << returned << " units";
      DBDisconnect();
    }
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }

  void RecordBatch();
  void CutEverywhere();

  std::map<std::string, std::string> start_;
  std::map<std::string, int> start_names_;
  std::vector<Holding> held_;
  std::vector<size_t> syncs_;  // the syncs each unit's DBCommit made
};

// A batch of inserts as an import makes them (one commit per entry, a transfer pair, an older
// date that moves later balances, a new account and category), then the register's edits of
// amount and date, and a delete.
void PowerCutTest::RecordBatch() {
  rec = Recorder{};
  const USHORT cash = AddAccount("Pat", "Cash", "1");
  const USHORT card = AddAccount("Pat", "Card", "2");
  AddEntry(cash, "01-05-2021", 10);
  AddEntry(card, "01-06-2021", -4);
  ASSERT_EQ(DBCommit(), 0);
  DBDisconnect();
  start_ = DiskFiles();
  for (const auto& [name, bytes] : start_) start_names_["FLATDB/" + name] = rec.next_inode++;
  rec.names = start_names_;
  rec.on = true;
  Connect();
  {
    std::string fault;
    held_.push_back(ReadHolding(&fault));
  }
  ULONG last = 0;
  for (int i = 0; i < 6; ++i)
    Unit([&] {
      last = AddEntry(i % 2 ? card : cash, i == 3 ? "01-01-2021" : "02-01-2021", 3 + i,
                      ("import " + std::to_string(i)).c_str());
    });
  Unit([&] {  // a transfer and its mirror
    ACC_INFO out = MakeEntry(cash, "02-02-2021", -20, "move");
    const ULONG n = AddEntry(out);
    ACC_INFO in = MakeEntry(card, "02-02-2021", 20, "move");
    in.CrossRec = 1;
    in.CrossAcc = cash;
    in.CrossNum = n;
    AddEntry(in);
  });
  Unit([&] { AddAccount("Ann", "Savings", "3"); });
  Unit([&] {
    CATEGORY c = MakeCategory(0, "Food");
    ASSERT_EQ(DBInsertCategory(&c), 0);
  });
  Unit([&] {  // the register's edit of an amount
    ACC_INFO was = Stored(last), now = was;
    now.Amount = 99;
    ASSERT_EQ(DBUpdateAccountInfo(&was, &now, const_cast<char*>("")), 0);
  });
  Unit([&] {  // and of a date, which moves the entry
    ACC_INFO was = Stored(last), now = was;
    std::strcpy(now.Acc_Date, "01-02-2021");
    ASSERT_EQ(DBUpdateAccountInfo(&was, &now, const_cast<char*>("")), 0);
  });
  Unit([&] {
    ACC_INFO gone = Stored(2);
    ASSERT_EQ(DBDeleteAccountInfo(&gone), 0);
  });
  DBDisconnect();
  rec.on = false;
}

void PowerCutTest::CutEverywhere() {
  // Cut points: before each file call (a cut between a commit's last call and its return
  // leaves what a cut after the return leaves), sampled when there are many.
  std::vector<size_t> cuts;
  for (size_t k = 0; k <= rec.ops.size(); ++k)
    if (k == rec.ops.size() || !IsMarker(rec.ops[k])) cuts.push_back(k);
  const size_t kMostCuts = 400;
  std::mt19937 rng(20240611);
  if (cuts.size() > kMostCuts) {
    std::vector<size_t> some;
    std::sample(cuts.begin(), cuts.end(), std::back_inserter(some), kMostCuts, rng);
    cuts = some;
  }
  RecordProperty("cut_points", int(cuts.size()));
  size_t syncs = 0;
  for (const Op& op : rec.ops) syncs += op.kind == Op::kSync;
  EXPECT_GT(syncs, 0u);
  for (size_t k : cuts) {
    size_t returned = 0;
    bool in_commit = false;
    for (size_t i = 0; i < k; ++i) {
      if (rec.ops[i].kind == Op::kBegin) in_commit = true;
      if (rec.ops[i].kind == Op::kReturned) {
        ++returned;
        in_commit = false;
      }
    }
    for (Policy p : {Policy::kDrop, Policy::kKeep, Policy::kPart}) {
      SCOPED_TRACE("cut before call " + std::to_string(k) + " of " +
                   std::to_string(rec.ops.size()) + ", policy " + std::to_string(int(p)));
      CheckCut(k, p, &rng, returned, in_commit);
      if (HasFatalFailure() || testing::Test::HasFailure()) return;
    }
  }
  Connect();  // for the fixture's teardown
}

TEST_F(PowerCutTest, EveryCutLeavesAStoreThatOpensWithExactlyTheCommittedUnits) {
  RecordBatch();
  if (HasFatalFailure()) return;
  // A commit syncs one file, the log; only the session's first also makes the log (its
  // header and its name synced). A clean close leaves no log behind.
  ASSERT_GT(syncs_.size(), 1u);
  for (size_t u = 1; u < syncs_.size(); ++u) EXPECT_EQ(syncs_[u], 1u) << "unit " << u;
  EXPECT_EQ(DiskFiles().count("CvLDB.redo"), 0u);
  CutEverywhere();
}

// The same batch with a checkpoint every third commit: the files synced and the log started
// again under a new salt, with cuts on every call of it.
TEST_F(PowerCutTest, EveryCutAroundCheckpointsLeavesExactlyTheCommittedUnits) {
  findb::SetCheckpointUnits(3);
  RecordBatch();
  findb::SetCheckpointUnits(0);
  if (HasFatalFailure()) return;
  EXPECT_GT(*std::max_element(syncs_.begin() + 1, syncs_.end()), 1u) << "no checkpoint ran";
  CutEverywhere();
}

}  // namespace
