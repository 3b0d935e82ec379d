// The file cache of the flat-file store: the files of FLATDB opened, the small ones held in
// memory, CvLDB.dat mapped; every change held in memory until the unit of work is committed
// through the redo log.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "dosclock.h"
#include "doserror.h"
#include "dosprocess.h"
#include "filestate.h"
#include "findb_internal.h"
#include "records.h"

static_assert(std::endian::native == std::endian::little, "the file formats are little-endian");

namespace findb {
namespace files {

const FileInfo kFiles[kFileCount] = {
    {"CvLDB.dat", "FLATDB/CvLDB.dat", false},
    {"Accounts.idx", "FLATDB/Accounts.idx", true},
    {"AccountNum.idx", "FLATDB/AccountNum.idx", true},
    {"AccInfo.idx", "FLATDB/AccInfo.idx", true},
    {"AInfRefD.idx", "FLATDB/AInfRefD.idx", true},
    {"CatName.idx", "FLATDB/CatName.idx", true},
    {"CatTName.idx", "FLATDB/CatTName.idx", true},
    {"Budgets.idx", "FLATDB/Budgets.idx", true},
    {"ChkImg.idx", "FLATDB/ChkImg.idx", true},
    {"SplInfo.idx", "FLATDB/SplInfo.idx", true},
    {"AccNum.idx", "FLATDB/AccNum.idx", true},
    {"AccInNum.idx", "FLATDB/AccInNum.idx", true},
    {"BudgetNum.idx", "FLATDB/BudgetNum.idx", true},
    {"CatRecNo.idx", "FLATDB/CatRecNo.idx", true},
    {"SplRecNo.idx", "FLATDB/SplRecNo.idx", true},
    {"Account.del", "FLATDB/Account.del", true},
    {"AcctInfo.del", "FLATDB/AcctInfo.del", true},
    {"Budget.del", "FLATDB/Budget.del", true},
    {"ChkImg.dat", "FLATDB/ChkImg.dat", false},
};

State g;

APIRET Err() { return DosErrorFromErrno(errno); }

APIRET PWriteAll(int fd, const void* bytes, size_t len, uint64_t off) {
  if (const int e = InjectedWriteError(); e != 0) {
    errno = e;
    return Err();
  }
  return PWriteAllNoFault(fd, bytes, len, off);
}

APIRET PWriteAllNoFault(int fd, const void* bytes, size_t len, uint64_t off) {
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  while (len > 0) {
    ssize_t w = pwrite(fd, p, len, off_t(off));
    if (w < 0) {
      if (errno == EINTR) continue;
      return Err();
    }
    p += w;
    len -= size_t(w);
    off += uint64_t(w);
  }
  return NO_ERROR;
}

APIRET PReadAll(int fd, void* bytes, size_t len, uint64_t off) {
  uint8_t* p = static_cast<uint8_t*>(bytes);
  while (len > 0) {
    ssize_t r = pread(fd, p, len, off_t(off));
    if (r < 0) {
      if (errno == EINTR) continue;
      return Err();
    }
    if (r == 0) return ERROR_INVALID_ACCESS;  // short file
    p += r;
    len -= size_t(r);
    off += uint64_t(r);
  }
  return NO_ERROR;
}

namespace {
std::string g_file_problem;  // the file the last failed open concerned, and why
}  // namespace

void NoteFileProblem(const char* path, const std::string& why) {
  g_file_problem = std::string(path) + ": " + why;
}

APIRET OpenRegular(const char* path, int flags, int* out) {
  *out = -1;
  // O_NONBLOCK: a FIFO in a file's place never holds the open up.
  int fd = open(path, flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
  if (fd < 0) {
    const int e = errno;
    if (e == ENOENT) return ERROR_FILE_NOT_FOUND;
    if (e == ELOOP || e == EISDIR || e == ENXIO || e == ENODEV) {
      NoteFileProblem(path, "it is not a regular file of the store (a link, folder, device or "
                            "FIFO stands in its place)");
      return ERROR_ACCESS_DENIED;
    }
    NoteFileProblem(path, std::strerror(e));
    errno = e;
    return Err();
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    const int e = errno;
    close(fd);
    NoteFileProblem(path, std::strerror(e));
    errno = e;
    return Err();
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    NoteFileProblem(path, "it is not a regular file of the store (a link, folder, device or "
                          "FIFO stands in its place)");
    return ERROR_ACCESS_DENIED;
  }
  const int fl = fcntl(fd, F_GETFL);
  if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  *out = fd;
  return NO_ERROR;
}

APIRET OpenOrMake(const char* path, int* out, bool* missing) {
  APIRET rc = OpenRegular(path, O_RDWR, out);
  *missing = rc == ERROR_FILE_NOT_FOUND;
  if (*missing) rc = OpenRegular(path, O_RDWR | O_CREAT, out);
  return rc;
}

APIRET OpenFd(FileId id, int* out) {
  if (g.fd[id] < 0) {
    int fd = -1;
    bool missing = false;
    APIRET rc = OpenOrMake(kFiles[id].path, &fd, &missing);
    if (rc) return rc;
    if (missing) NoteCreated(id);
    g.fd[id] = fd;
  }
  *out = g.fd[id];
  return NO_ERROR;
}

void CloseFd(FileId id) {
  if (g.fd[id] >= 0) {
    // Written since the last checkpoint: on disk before the descriptor that the checkpoint
    // would sync goes.
    if (g.touched[id]) SyncFd(g.fd[id], true);
    close(g.fd[id]);
  }
  g.fd[id] = -1;
}

APIRET RemoveFile(FileId id) {
  if (g.fd[id] >= 0) close(g.fd[id]);
  g.fd[id] = -1;
  g.touched[id] = g.size_touched[id] = false;
  if (unlink(kFiles[id].path) != 0) return errno == ENOENT ? NO_ERROR : Err();
  g.dir_changed = true;
  return NO_ERROR;
}

namespace {

void Unmap() {
  if (g.map) munmap(g.map, g.map_len);
  g.map = nullptr;
  g.map_len = 0;
}

}  // namespace

APIRET Remap() {
  struct stat st;
  if (fstat(g.fd[kData], &st) != 0) return Err();
  g.data_size = g.disk_size[kData] = uint64_t(st.st_size);
  if (g.map && g.data_size <= g.map_len) return NO_ERROR;
  size_t len = std::max<size_t>(size_t(64) << 20, size_t(g.data_size) * 2);
  void* p = mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_SHARED, g.fd[kData], 0);
  if (p == MAP_FAILED) return Err();
  Unmap();
  g.map = static_cast<uint8_t*>(p);
  g.map_len = len;
  return NO_ERROR;
}

void DropCaches() {
  for (int i = 0; i < kFileCount; ++i) {
    g.loaded[i] = false;
    g.dirty[i] = false;  // changes not committed are dropped with the cache
    g.cache[i].clear();
    g.cache[i].shrink_to_fit();
    g.over[i].clear();
    if (i != kData) CloseFd(FileId(i));
  }
  g.data_size = g.disk_size[kData];
  g.raw_known = false;
  g.unit_changed = false;
  InvalidateDerivedState();
}

namespace {

// Reads [offset, offset + len) of a file that is not cached as it lies on disk.
APIRET DiskRead(FileId id, uint64_t offset, uint8_t* out, size_t len) {
  if (len == 0) return NO_ERROR;
  if (id == kData) {
    std::memcpy(out, g.map + offset, len);
    return NO_ERROR;
  }
  return PReadAll(g.fd[id], out, len, offset);
}

}  // namespace

uint64_t PagedSize(FileId id) { return id == kData ? g.data_size : g.raw_size; }

APIRET PagedRead(FileId id, uint64_t offset, void* bytes, size_t len) {
  if (offset + len > PagedSize(id)) return ERROR_INVALID_ACCESS;
  uint8_t* out = static_cast<uint8_t*>(bytes);
  const uint64_t disk = g.disk_size[id];
  if (offset < disk) {
    APIRET rc = DiskRead(id, offset, out, size_t(std::min<uint64_t>(offset + len, disk) - offset));
    if (rc) return rc;
  }
  const std::map<uint64_t, Page>& over = g.over[id];
  if (over.empty() || len == 0) return NO_ERROR;
  for (auto it = over.lower_bound(offset / kPage); it != over.end(); ++it) {
    const uint64_t start = it->first * kPage;
    if (start >= offset + len) break;
    const uint64_t from = std::max(start, offset), to = std::min(start + kPage, offset + len);
    std::memcpy(out + (from - offset), it->second.bytes.data() + (from - start), size_t(to - from));
  }
  return NO_ERROR;
}

APIRET PagedWrite(FileId id, uint64_t offset, const void* bytes, size_t len) {
  const uint8_t* in = static_cast<const uint8_t*>(bytes);
  const uint64_t disk = g.disk_size[id];
  for (uint64_t p = offset / kPage; len > 0 && p * kPage < offset + len; ++p) {
    const uint64_t start = p * kPage;
    auto [it, made] = g.over[id].try_emplace(p);
    Page& page = it->second;
    if (made) {
      try {
        page.bytes.assign(size_t(kPage), 0);
      } catch (...) {
        g.over[id].erase(it);
        throw;
      }
      if (start < disk) {
        APIRET rc = DiskRead(id, start, page.bytes.data(),
                             size_t(std::min(disk, start + kPage) - start));
        if (rc) {
          g.over[id].erase(it);
          return rc;
        }
      }
    }
    const uint64_t from = std::max(start, offset), to = std::min(start + kPage, offset + len);
    std::memcpy(page.bytes.data() + (from - start), in + (from - offset), size_t(to - from));
    page.lo = std::min(page.lo, uint32_t(from - start));
    page.hi = std::max(page.hi, uint32_t(to - start));
  }
  uint64_t& size = id == kData ? g.data_size : g.raw_size;
  size = std::max(size, offset + len);
  g.unit_changed = true;
  return NO_ERROR;
}

void PagedTrim(FileId id, uint64_t size) {
  uint64_t& now = id == kData ? g.data_size : g.raw_size;
  now = std::max(size, g.disk_size[id]);
  std::map<uint64_t, Page>& over = g.over[id];
  for (auto it = over.lower_bound(now / kPage); it != over.end();) {
    const uint64_t start = it->first * kPage;
    if (start >= now) {
      it = over.erase(it);
      continue;
    }
    Page& page = it->second;
    std::fill(page.bytes.begin() + long(now - start), page.bytes.end(), 0);
    page.hi = std::min(page.hi, uint32_t(now - start));
    if (page.lo >= page.hi) it = over.erase(it);
    else ++it;
  }
}

APIRET EnsureLoaded(FileId id) {
  const std::vector<uint8_t>* unused;
  return Load(id, &unused);
}

}  // namespace files

using namespace files;

const char* FileName(FileId id) { return kFiles[id].name; }
const char* FilePath(FileId id) { return kFiles[id].path; }
bool Connected() { return g.connected; }

namespace {

std::string g_connect_error;

// How long a second program waits for the first to close the store.
constexpr ULONG kLockWaitMs = 5000;

// Takes CvLDB.dat for this program alone: two programs writing one FLATDB would replay each
// other's work through the shared log. Waits up to kLockWaitMs for another holder.
APIRET LockData(int fd) {
  const ULONG start = platform::clock::MillisecondCounter();
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return NO_ERROR;
    if (errno != EWOULDBLOCK && errno != EINTR) return Err();
    if (platform::clock::MillisecondCounter() - start >= kLockWaitMs)
      return ERROR_SHARING_VIOLATION;
    DosSleep(100);
  }
}

// "<what> <path>: <the system's reason>".
std::string Reason(const char* what, const char* path, int error) {
  return std::string(what) + " " + path + ": " + std::strerror(error);
}

}  // namespace

const std::string& ConnectError() { return g_connect_error; }
void SetConnectError(std::string text) { g_connect_error = std::move(text); }

namespace {

// Syncs a folder: a name made or removed in it is on disk.
APIRET SyncFolder(const char* path) {
  const int dfd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return Err();
  const APIRET rc = fsync(dfd) == 0 ? NO_ERROR : Err();
  close(dfd);
  return rc;
}

// Every name of the store in FLATDB that is there is a regular file: a link, folder, device
// or FIFO in a file's place is refused, naming it.
bool OnlyRegularFiles() {
  static const char* const kOthers[] = {"FLATDB/CvLDB.redo", "FLATDB/CvLDB.jnl"};
  auto bad = [](const char* path) {
    struct stat st;
    if (lstat(path, &st) != 0 || S_ISREG(st.st_mode)) return false;
    const char* what = S_ISLNK(st.st_mode)   ? "a link"
                       : S_ISDIR(st.st_mode) ? "a folder"
                       : S_ISFIFO(st.st_mode) ? "a FIFO"
                       : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                                                                  : "not a regular file";
    g_connect_error = std::string("The database file ") + path + " is " + what +
                      ", not a regular file of the store. Put the store's own file back in "
                      "its place (or move it away) to open the database.";
    return true;
  };
  for (int id = 0; id < kFileCount; ++id)
    if (bad(kFiles[id].path)) return false;
  for (const char* p : kOthers)
    if (bad(p)) return false;
  return true;
}

}  // namespace

APIRET Connect() {
  if (g.connected) return NO_ERROR;
  g_connect_error.clear();
  g_file_problem.clear();
  if (mkdir("FLATDB", 0755) == 0) {
    // The new folder's name is on disk before anything is stored in it.
    if (SyncFolder(".") != NO_ERROR) {
      const int e = errno;
      g_connect_error = Reason("The database folder cannot be made durable:", "FLATDB", e);
      errno = e;
      return Err();
    }
  } else if (errno != EEXIST) {
    g_connect_error = Reason("The database folder cannot be made:", "FLATDB", errno);
    return Err();
  }
  if (!OnlyRegularFiles()) return ERROR_ACCESS_DENIED;
  int fd = -1;
  bool made = false;  // no file was there: the new one is made
  APIRET rc = OpenOrMake(kFiles[kData].path, &fd, &made);
  if (rc) {
    g_connect_error = "The database cannot be opened: " + g_file_problem + ".";
    return rc;
  }
  g.fd[kData] = fd;
  rc = LockData(fd);
  if (rc) {
    g_connect_error = rc == ERROR_SHARING_VIOLATION
                          ? "The database FLATDB is in use by another program."
                          : Reason("The database cannot be locked:", kFiles[kData].path, errno);
    Disconnect();
    return rc;
  }
  if (made && SyncFolder("FLATDB") != NO_ERROR) {
    g_connect_error = Reason("The database folder cannot be synced:", "FLATDB", errno);
    rc = Err();
    Disconnect();
    return rc;
  }
  g.connected = true;
  rc = Remap();
  if (!rc) rc = StartLog();
  if (rc) {
    if (g_connect_error.empty() && !g_file_problem.empty())
      g_connect_error = "The database FLATDB cannot be opened: " + g_file_problem + ".";
    if (g_connect_error.empty())
      g_connect_error =
          std::string("The database FLATDB cannot be opened: ") + DosErrorWords(rc) + ".";
    Disconnect();
  }
  return rc;
}

void Disconnect() {
  g.lazy = false;
  DropCaches();
  Unmap();
  CloseFd(kData);
  CloseLog();
  g.connected = false;
  g.depth = 0;
  g.failed = false;
}

namespace files {

namespace {

// Reads the open file id whole into its cache.
APIRET ReadIntoCache(FileId id, int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return Err();
  std::vector<uint8_t> c(size_t(st.st_size));
  if (!c.empty()) {
    APIRET rc = PReadAll(fd, c.data(), c.size(), 0);
    if (rc) return rc;
  }
  g.disk_size[id] = c.size();
  g.cache[id] = std::move(c);
  g.loaded[id] = true;
  return NO_ERROR;
}

}  // namespace

APIRET LoadIfExists(FileId id) {
  if (g.loaded[id]) return NO_ERROR;
  if (g.fd[id] < 0) {
    int fd = -1;
    APIRET rc = OpenRegular(kFiles[id].path, O_RDWR, &fd);
    if (rc) return rc == ERROR_FILE_NOT_FOUND ? NO_ERROR : rc;
    g.fd[id] = fd;
  }
  return ReadIntoCache(id, g.fd[id]);
}

}  // namespace files

APIRET Load(FileId id, const std::vector<uint8_t>** content) {
  if (!g.connected) return ERROR_INVALID_HANDLE;
  if (!g.loaded[id]) {
    int fd = -1;
    APIRET rc = OpenFd(id, &fd);
    if (!rc) rc = ReadIntoCache(id, fd);
    if (rc) return rc;
  }
  *content = &g.cache[id];
  return NO_ERROR;
}

namespace {

// A cached file is about to change in memory at [offset, offset + len).
APIRET Changing(FileId id, uint64_t offset, uint64_t len) {
  APIRET rc = EnsureLoaded(id);
  if (!rc && g.depth > 0) rc = GuardCall(id, offset, len);
  if (rc) return rc;
  g.dirty_from[id] = g.dirty[id] ? std::min(g.dirty_from[id], offset) : offset;
  g.dirty[id] = true;
  g.unit_changed = true;
  return NO_ERROR;
}

// Learns ChkImg.dat's size on disk once per unit (creating the file when missing).
APIRET KnowRawSize(FileId id) {
  if (id == kData || g.raw_known) return NO_ERROR;
  int fd = -1;
  APIRET rc = OpenFd(id, &fd);
  if (rc) return rc;
  struct stat st;
  if (fstat(fd, &st) != 0) return Err();
  g.disk_size[id] = g.raw_size = uint64_t(st.st_size);
  g.over[id].clear();
  g.raw_known = true;
  return NO_ERROR;
}

// A write into the unit's pages of a file that is not cached.
APIRET PagedChange(FileId id, uint64_t offset, const void* bytes, size_t len) {
  APIRET rc = KnowRawSize(id);
  if (rc) return rc;
  if (offset > PagedSize(id)) return ERROR_INVALID_PARAMETER;
  if (g.depth > 0) rc = GuardCall(id, offset, len);
  return rc ? rc : PagedWrite(id, offset, bytes, len);
}

}  // namespace

// Every change stays in memory until the unit of work is committed: cached files change in
// their cache, CvLDB.dat and ChkImg.dat in the unit's pages.
APIRET WriteAt(FileId id, uint64_t offset, const void* bytes, size_t len) {
  if (!kFiles[id].cached) return PagedChange(id, offset, bytes, len);
  APIRET rc = Changing(id, offset, len);
  if (rc) return rc;
  std::vector<uint8_t>& c = g.cache[id];
  if (offset + len > c.size()) c.resize(size_t(offset + len));
  std::memcpy(c.data() + offset, bytes, len);
  return NO_ERROR;
}

APIRET InsertAt(FileId id, uint64_t offset, const void* bytes, size_t len) {
  APIRET rc = EnsureLoaded(id);
  if (rc) return rc;
  std::vector<uint8_t>& c = g.cache[id];
  if (offset > c.size()) return ERROR_INVALID_PARAMETER;
  rc = Changing(id, offset, c.size() - offset + len);
  if (rc) return rc;
  const uint8_t* b = static_cast<const uint8_t*>(bytes);
  c.insert(c.begin() + long(offset), b, b + len);
  return NO_ERROR;
}

APIRET EraseAt(FileId id, uint64_t offset, size_t len) {
  APIRET rc = EnsureLoaded(id);
  if (rc) return rc;
  std::vector<uint8_t>& c = g.cache[id];
  if (offset + len > c.size()) return ERROR_INVALID_PARAMETER;
  rc = Changing(id, offset, c.size() - offset);
  if (rc) return rc;
  c.erase(c.begin() + long(offset), c.begin() + long(offset + len));
  return NO_ERROR;
}

APIRET TruncateTo(FileId id, uint64_t size) {
  APIRET rc = EnsureLoaded(id);
  if (rc) return rc;
  std::vector<uint8_t>& c = g.cache[id];
  if (size > c.size()) return ERROR_INVALID_PARAMETER;
  rc = Changing(id, size, c.size() - size);
  if (rc) return rc;
  c.resize(size_t(size));  // an emptied file is removed when the unit is committed
  return NO_ERROR;
}

APIRET RawSize(FileId id, uint64_t* size) {
  if (!g.connected) return ERROR_INVALID_HANDLE;
  APIRET rc = KnowRawSize(id);
  if (rc) return rc;
  *size = PagedSize(id);
  return NO_ERROR;
}

APIRET ReadRaw(FileId id, uint64_t offset, void* bytes, size_t len) {
  if (!g.connected) return ERROR_INVALID_HANDLE;
  APIRET rc = KnowRawSize(id);
  return rc ? rc : PagedRead(id, offset, bytes, len);
}

uint64_t DataSize() { return g.data_size; }

APIRET DataRead(uint64_t offset, void* bytes, size_t len) {
  if (!g.connected) return ERROR_INVALID_HANDLE;
  return PagedRead(kData, offset, bytes, len);
}

APIRET DataWrite(uint64_t offset, const void* bytes, size_t len) {
  if (!g.connected) return ERROR_INVALID_HANDLE;
  if (offset + len > 0xFFFFFFFFull) return ERROR_FILE_TOO_LARGE;  // slots are 32-bit
  return PagedChange(kData, offset, bytes, len);
}

APIRET DataAppend(const void* bytes, size_t len, uint64_t* offset) {
  *offset = g.data_size;
  return DataWrite(g.data_size, bytes, len);
}

// A running balance brought up to date: into the unit's page where the unit changed it,
// otherwise in place on disk (state kept lazily: the log's flag says it may lag).
APIRET SetBalance(uint64_t slot, double value) {
  const uint64_t at = slot + offsetof(ACC_INFO, Balance);
  double now;
  APIRET rc = PagedRead(kData, at, &now, sizeof now);
  if (rc) return rc;
  if (std::memcmp(&now, &value, sizeof value) == 0) return NO_ERROR;
  const std::map<uint64_t, Page>& over = g.over[kData];
  if (at + sizeof value > g.disk_size[kData] || over.count(at / kPage) ||
      over.count((at + sizeof value - 1) / kPage))
    return PagedWrite(kData, at, &value, sizeof value);
  rc = PWriteAllNoFault(g.fd[kData], &value, sizeof value, at);
  if (!rc) Touched(kData, false);
  return rc;
}

APIRET KeepLazily() { return MarkLazy(); }
bool LazyPending() { return g.lazy; }

APIRET Commit() {
  // The store's own commit inside a call (after a transfer is relinked) leaves the unit to
  // the caller's next commit.
  if (g.depth > 0 || !g.connected) return NO_ERROR;
  return CommitUnit();
}

APIRET CommitAndClose() {
  if (!g.connected) return NO_ERROR;
  APIRET rc = CommitUnit();
  if (!g.connected) return rc;  // the files lag behind the log; the next connect replays it
  APIRET lazy = FlushLazyState();
  if (!lazy && g.unit_changed) lazy = CommitUnit();  // balances of pages the unit held
  // Everything written is on disk before the log, and with it the lazy flag, goes.
  if (!lazy && g.connected) lazy = Checkpoint();
  if (!lazy && g.connected) {
    g.lazy = false;
    lazy = RemoveLog();
  }
  Disconnect();
  return rc ? rc : lazy;
}

APIRET ReadIfExists(FileId id, std::vector<uint8_t>* bytes) {
  bytes->clear();
  int fd = -1;
  APIRET orc = OpenRegular(kFiles[id].path, O_RDONLY, &fd);
  if (orc) return orc == ERROR_FILE_NOT_FOUND ? NO_ERROR : orc;
  struct stat st;
  APIRET rc = fstat(fd, &st) == 0 ? NO_ERROR : Err();
  if (!rc && st.st_size > 0) {
    bytes->resize(size_t(st.st_size));
    rc = PReadAll(fd, bytes->data(), bytes->size(), 0);
  }
  close(fd);
  return rc;
}

APIRET ReplaceFile(FileId id, const std::vector<uint8_t>& bytes) {
  // No record of the log may later write over the new content.
  if (APIRET rc = Checkpoint(); rc != NO_ERROR) return rc;
  CloseFd(id);
  g.loaded[id] = false;
  g.dirty[id] = false;
  g.cache[id].clear();
  if (bytes.empty()) {
    if (unlink(kFiles[id].path) != 0 && errno != ENOENT) return Err();
  } else {
    const std::string tmp = std::string(kFiles[id].path) + ".new";
    int fd = -1;
    if (APIRET orc = OpenRegular(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, &fd); orc)
      return orc;
    APIRET rc = PWriteAll(fd, bytes.data(), bytes.size(), 0);
    if (!rc) rc = SyncFd(fd, true);  // the new content is on disk before its name is
    if (close(fd) != 0 && !rc) rc = Err();
    if (!rc) CountWrite();
    if (!rc && rename(tmp.c_str(), kFiles[id].path) != 0) rc = Err();
    if (rc) {
      unlink(tmp.c_str());
      return rc;
    }
  }
  g.dir_changed = true;
  if (APIRET rc = SyncDirIfChanged(); rc != NO_ERROR) return rc;
  CountWrite();
  g.cache[id] = bytes;
  g.disk_size[id] = bytes.size();
  g.loaded[id] = true;
  return NO_ERROR;
}

}  // namespace findb
