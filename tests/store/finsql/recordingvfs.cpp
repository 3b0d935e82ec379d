/*
 * Stands between SQLite and its default file system, logs the successful changes to the FINANCE.db
 * files, and rebuilds from that log what a disk could hold after a power cut. Install must come
 * before the database is opened. A caller takes a base copy with ReadFolder, brackets the work
 * with Start and Stop, and hands the copy and Ops to AfterCut, whose result WriteFolder puts on
 * disk. The log, the recording switch and the room limit are plain globals without a lock.
 */
#include "recordingvfs.h"

#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace recvfs {
namespace {

sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_vfs;
bool g_recording = false;
std::vector<Op> g_ops;
long long g_room = -1;  // bytes still to be written; -1: no limit

// SQLite sees only the leading sqlite3_file, and Rec casts that pointer back, so base must stay
// the first member. The default file system's own file object follows directly after this struct
// in the same block.
struct RecFile {
  sqlite3_file base;
  sqlite3_file* real;
  char name[64];  // base name, "" when not a database file
};

sqlite3_io_methods g_methods;

RecFile* Rec(sqlite3_file* f) { return reinterpret_cast<RecFile*>(f); }

void Record(const RecFile* f, Op::Kind kind, int64_t offset = 0, const void* data = nullptr,
            int size = 0) {
  if (!g_recording || f->name[0] == '\0') return;
  Op op{kind, f->name, offset, {}};
  if (data != nullptr) op.data.assign(static_cast<const char*>(data), size);
  g_ops.push_back(std::move(op));
}

std::string BaseName(const char* path) {
  if (path == nullptr) return "";
  std::string name = std::filesystem::path(path).filename().string();
  // Matches by prefix, so side files such as FINANCE.db-journal are logged too. Files without a
  // name, which SQLite uses for temporary data, give "".
  return name.rfind("FINANCE.db", 0) == 0 ? name : "";
}

int Close(sqlite3_file* f) {
  int rc = Rec(f)->real->pMethods ? Rec(f)->real->pMethods->xClose(Rec(f)->real) : SQLITE_OK;
  return rc;
}
int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 off) {
  return Rec(f)->real->pMethods->xRead(Rec(f)->real, p, n, off);
}
int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 off) {
  // Acts as a disk that fills up, for writes to any file opened here. With 100 bytes of room, a
  // write of 60 leaves 40; the next 60 fails with nothing written and sets the room to 0, so later
  // writes fail as well.
  if (g_room >= 0) {
    if (g_room < n) {
      g_room = 0;
      return SQLITE_FULL;
    }
    g_room -= n;
  }
  int rc = Rec(f)->real->pMethods->xWrite(Rec(f)->real, p, n, off);
  // Logged only after the real write succeeded, so that a replay never contains bytes that did not
  // reach the file.
  if (rc == SQLITE_OK) Record(Rec(f), Op::kWrite, off, p, n);
  return rc;
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  int rc = Rec(f)->real->pMethods->xTruncate(Rec(f)->real, size);
  if (rc == SQLITE_OK) Record(Rec(f), Op::kTruncate, size);
  return rc;
}
int Sync(sqlite3_file* f, int flags) {
  int rc = Rec(f)->real->pMethods->xSync(Rec(f)->real, flags);
  if (rc == SQLITE_OK) Record(Rec(f), Op::kSync);
  return rc;
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  return Rec(f)->real->pMethods->xFileSize(Rec(f)->real, size);
}
int Lock(sqlite3_file* f, int l) { return Rec(f)->real->pMethods->xLock(Rec(f)->real, l); }
int Unlock(sqlite3_file* f, int l) { return Rec(f)->real->pMethods->xUnlock(Rec(f)->real, l); }
int CheckLock(sqlite3_file* f, int* out) {
  return Rec(f)->real->pMethods->xCheckReservedLock(Rec(f)->real, out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
  return Rec(f)->real->pMethods->xFileControl(Rec(f)->real, op, arg);
}
int SectorSize(sqlite3_file* f) { return Rec(f)->real->pMethods->xSectorSize(Rec(f)->real); }
int Device(sqlite3_file* f) {
  return Rec(f)->real->pMethods->xDeviceCharacteristics(Rec(f)->real);
}

int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out) {
  RecFile* r = Rec(f);
  // The space behind the struct exists because Install adds the default's szOsFile to the size
  // SQLite allocates.
  r->real = reinterpret_cast<sqlite3_file*>(r + 1);
  std::memset(r->real, 0, g_real->szOsFile);
  std::string base = BaseName(name);
  std::snprintf(r->name, sizeof r->name, "%s", base.c_str());
  int rc = g_real->xOpen(g_real, name, r->real, flags, out);
  // Only a file the real one opened gets methods: SQLite closes only those.
  f->pMethods = (rc == SQLITE_OK) ? &g_methods : nullptr;
  return rc;
}

int Delete(sqlite3_vfs*, const char* name, int sync_dir) {
  int rc = g_real->xDelete(g_real, name, sync_dir);
  std::string base = BaseName(name);
  if (rc == SQLITE_OK && g_recording && !base.empty()) g_ops.push_back({Op::kDelete, base, 0, {}});
  return rc;
}

}  // namespace

void Install() {
  // A second call would find this wrapper as the default and make it forward to itself without
  // end.
  if (g_real != nullptr) return;
  g_real = sqlite3_vfs_find(nullptr);
  g_vfs = *g_real;
  g_vfs.zName = "recording";
  g_vfs.szOsFile = static_cast<int>(sizeof(RecFile) + g_real->szOsFile);
  g_vfs.xOpen = Open;
  g_vfs.xDelete = Delete;
  // Version 1 methods: no shared-memory index, which the store's exclusive lock does not need.
  g_methods = sqlite3_io_methods{};
  g_methods.iVersion = 1;
  g_methods.xClose = Close;
  g_methods.xRead = Read;
  g_methods.xWrite = Write;
  g_methods.xTruncate = Truncate;
  g_methods.xSync = Sync;
  g_methods.xFileSize = FileSize;
  g_methods.xLock = Lock;
  g_methods.xUnlock = Unlock;
  g_methods.xCheckReservedLock = CheckLock;
  g_methods.xFileControl = FileControl;
  g_methods.xSectorSize = SectorSize;
  g_methods.xDeviceCharacteristics = Device;
  // The 1 makes it the default, so code that opens a database without naming a file system goes
  // through it.
  sqlite3_vfs_register(&g_vfs, 1);
}

void SetRoom(long long bytes) { g_room = bytes; }

void Start() {
  g_ops.clear();
  g_recording = true;
}
void Stop() { g_recording = false; }
const std::vector<Op>& Ops() { return g_ops; }

Files ReadFolder(const std::string& dir) {
  Files files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("FINANCE.db", 0) != 0) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[name].assign(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

bool WriteFolder(const std::string& dir, const Files& files) {
  std::filesystem::create_directories(dir);
  for (const auto& [name, data] : files) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out) return false;
  }
  return true;
}

namespace {

// bytes may be less than the operation's data, which gives a torn write. A gap before the offset
// is filled with zeros: 4 bytes at offset 8 of a 5-byte file make it 12 long, with 5 to 7 zero.
void Apply(Files& files, const Op& op, size_t bytes) {
  switch (op.kind) {
    case Op::kWrite: {
      std::string& f = files[op.file];
      const size_t end = static_cast<size_t>(op.offset) + bytes;
      if (f.size() < end) f.resize(end, '\0');
      f.replace(static_cast<size_t>(op.offset), bytes, op.data, 0, bytes);
      break;
    }
    case Op::kTruncate:
      files[op.file].resize(static_cast<size_t>(op.offset));
      break;
    case Op::kDelete:
      files.erase(op.file);
      break;
    case Op::kSync:
      break;
  }
}

// The index of the last sync of each file among the first `cut` operations.
std::map<std::string, size_t> LastSyncs(const std::vector<Op>& ops, size_t cut) {
  std::map<std::string, size_t> last;
  for (size_t i = 0; i < cut; ++i) {
    // Stores the index plus one, so an operation is synced when its index is below this value, and
    // 0 means the file was never synced.
    if (ops[i].kind == Op::kSync) last[ops[i].file] = i + 1;
  }
  return last;
}

}  // namespace

bool HasUnsynced(const std::vector<Op>& ops, size_t cut) {
  auto last = LastSyncs(ops, cut);
  for (size_t i = 0; i < cut; ++i) {
    if (ops[i].kind != Op::kSync && i >= last[ops[i].file]) return true;
  }
  return false;
}

// cut must not exceed the number of operations. Synced operations are applied first, in log order;
// the rest wait per file, since without a sync each file may have got a different share to disk.
Files AfterCut(const Files& base, const std::vector<Op>& ops, size_t cut, Unsynced unsynced) {
  Files files = base;
  auto last = LastSyncs(ops, cut);
  std::map<std::string, std::vector<size_t>> pending;
  for (size_t i = 0; i < cut; ++i) {
    const Op& op = ops[i];
    if (op.kind == Op::kSync) continue;
    if (i < last[op.file]) {
      // Synced: on disk, in order with the other files' synced operations.
      Apply(files, op, op.data.size());
    } else {
      pending[op.file].push_back(i);
    }
  }
  if (unsynced == Unsynced::kDropped) return files;
  for (const auto& [name, list] : pending) {
    // For kKeptInPart, five pending operations mean two applied in full and the third torn, with
    // 2048 of 4096 bytes. A single pending write is itself the torn one. A truncate or delete in
    // that place is left out.
    size_t keep = unsynced == Unsynced::kKept ? list.size() : list.size() / 2;
    for (size_t k = 0; k < keep; ++k) Apply(files, ops[list[k]], ops[list[k]].data.size());
    if (unsynced == Unsynced::kKeptInPart && keep < list.size()) {
      const Op& torn = ops[list[keep]];
      if (torn.kind == Op::kWrite) Apply(files, torn, torn.data.size() / 2);
    }
  }
  return files;
}

}  // namespace recvfs
