// The file cache of the flat-file store: the files of FLATDB opened, the small ones held in
// memory and written through at once, CvLDB.dat mapped; every change first journaled through
// the undo journal.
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
    {"CvLDB.dat", "FLATDB/CvLDB.dat", false, false},
    {"Accounts.idx", "FLATDB/Accounts.idx", true, false},
    {"AccountNum.idx", "FLATDB/AccountNum.idx", true, false},
    {"AccInfo.idx", "FLATDB/AccInfo.idx", true, true},
    {"AInfRefD.idx", "FLATDB/AInfRefD.idx", true, false},
    {"CatName.idx", "FLATDB/CatName.idx", true, true},
    {"CatTName.idx", "FLATDB/CatTName.idx", true, true},
    {"Budgets.idx", "FLATDB/Budgets.idx", true, true},
    {"ChkImg.idx", "FLATDB/ChkImg.idx", true, false},
    {"SplInfo.idx", "FLATDB/SplInfo.idx", true, false},
    {"AccNum.idx", "FLATDB/AccNum.idx", true, false},
    {"AccInNum.idx", "FLATDB/AccInNum.idx", true, false},
    {"BudgetNum.idx", "FLATDB/BudgetNum.idx", true, false},
    {"CatRecNo.idx", "FLATDB/CatRecNo.idx", true, false},
    {"SplRecNo.idx", "FLATDB/SplRecNo.idx", true, false},
    {"Account.del", "FLATDB/Account.del", true, false},
    {"AcctInfo.del", "FLATDB/AcctInfo.del", true, false},
    {"Budget.del", "FLATDB/Budget.del", true, false},
    {"ChkImg.dat", "FLATDB/ChkImg.dat", false, false},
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

APIRET OpenFd(FileId id, int* out) {
  if (g.fd[id] < 0) {
    int fd = open(kFiles[id].path, O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
      APIRET rc = JournalCreated(id);  // inside a call: the creation is undone with it
      if (rc) return rc;
      fd = open(kFiles[id].path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    }
    if (fd < 0) return Err();
    g.fd[id] = fd;
  }
  *out = g.fd[id];
  return NO_ERROR;
}

void CloseFd(FileId id) {
  if (g.fd[id] >= 0) close(g.fd[id]);
  g.fd[id] = -1;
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
  g.data_size = uint64_t(st.st_size);
  if (g.map && g.data_size <= g.map_len) return NO_ERROR;
  size_t len = std::max<size_t>(size_t(64) << 20, size_t(g.data_size) * 2);
  void* p = mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_SHARED, g.fd[kData], 0);
  if (p == MAP_FAILED) {
    // Short of address space: the old mapping stays, and with it everything it covers; the
    // caller's write fails and is undone within the old size.
    const APIRET rc = Err();
    if (g.map) g.data_size = std::min<uint64_t>(g.data_size, g.map_len);
    return rc;
  }
  Unmap();
  g.map = static_cast<uint8_t*>(p);
  g.map_len = len;
  return NO_ERROR;
}

void DropCaches() {
  for (int i = 0; i < kFileCount; ++i) {
    g.loaded[i] = false;
    g.dirty[i] = false;  // changes not written back are dropped with the cache
    g.cache[i].clear();
    g.cache[i].shrink_to_fit();
    if (i != kData) CloseFd(FileId(i));
  }
  InvalidateDerivedState();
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

// Takes CvLDB.dat for this program alone: two programs writing one FLATDB would undo each
// other's work through the shared journal. Waits up to kLockWaitMs for another holder.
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

APIRET Connect() {
  if (g.connected) return NO_ERROR;
  g_connect_error.clear();
  if (mkdir("FLATDB", 0755) != 0 && errno != EEXIST) {
    g_connect_error = Reason("The database folder cannot be made:", "FLATDB", errno);
    return Err();
  }
  int fd = open(kFiles[kData].path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    g_connect_error = Reason("The database cannot be opened:", kFiles[kData].path, errno);
    return Err();
  }
  g.fd[kData] = fd;
  APIRET rc = LockData(fd);
  if (rc) {
    g_connect_error = rc == ERROR_SHARING_VIOLATION
                          ? "The database FLATDB is in use by another program."
                          : Reason("The database cannot be locked:", kFiles[kData].path, errno);
    Disconnect();
    return rc;
  }
  rc = OpenJournal();
  if (rc) {
    g_connect_error = Reason("The journal cannot be opened:", "FLATDB/CvLDB.jnl", errno);
    Disconnect();
    return rc;
  }
  g.connected = true;
  rc = Remap();
  if (!rc) rc = StartJournal();
  if (rc) {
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
  CloseJournal();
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
    const int fd = open(kFiles[id].path, O_RDWR | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? NO_ERROR : Err();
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

// A deferred file is about to change in memory at [offset, offset + len).
APIRET Deferred(FileId id, uint64_t offset, uint64_t len) {
  APIRET rc = GuardMemory(id, offset, len);
  if (rc) return rc;
  g.dirty_from[id] = g.dirty[id] ? std::min(g.dirty_from[id], offset) : offset;
  g.dirty[id] = true;
  return NO_ERROR;
}

}  // namespace

APIRET WriteAt(FileId id, uint64_t offset, const void* bytes, size_t len) {
  if (!kFiles[id].cached) {
    uint64_t size;
    APIRET rc = RawSize(id, &size);
    if (!rc) rc = GuardAndFlush(id, offset, len);
    if (!rc) rc = PWriteAll(g.fd[id], bytes, len, offset);
    if (rc) return rc;
    Touched(id, offset + len > size);
    CountWrite();
    return NO_ERROR;
  }
  APIRET rc = EnsureLoaded(id);
  if (rc) return rc;
  std::vector<uint8_t>& c = g.cache[id];
  if (kFiles[id].deferred) {
    rc = Deferred(id, offset, len);
    if (rc) return rc;
    if (offset + len > c.size()) c.resize(size_t(offset + len));
    std::memcpy(c.data() + offset, bytes, len);
    return NO_ERROR;
  }
  int fd = -1;
  rc = OpenFd(id, &fd);
  if (!rc) rc = GuardAndFlush(id, offset, len);
  if (!rc) rc = PWriteAll(fd, bytes, len, offset);
  if (rc) return rc;
  Touched(id, offset + len > c.size());
  if (offset + len > c.size()) c.resize(size_t(offset + len));
  std::memcpy(c.data() + offset, bytes, len);
  CountWrite();
  return NO_ERROR;
}

APIRET InsertAt(FileId id, uint64_t offset, const void* bytes, size_t len) {
  APIRET rc = EnsureLoaded(id);
  if (rc) return rc;
  std::vector<uint8_t>& c = g.cache[id];
  if (offset > c.size()) return ERROR_INVALID_PARAMETER;
  const uint8_t* b = static_cast<const uint8_t*>(bytes);
  if (kFiles[id].deferred) {
    rc = Deferred(id, offset, c.size() - offset + len);
    if (rc) return rc;
    c.insert(c.begin() + long(offset), b, b + len);
    return NO_ERROR;
  }
  int fd = -1;
  rc = OpenFd(id, &fd);
  if (!rc) rc = GuardAndFlush(id, offset, c.size() - offset + len);
  if (rc) return rc;
  if (offset == c.size()) {
    rc = PWriteAll(fd, b, len, offset);
  } else {
    std::vector<uint8_t> tail;
    tail.reserve(len + c.size() - size_t(offset));
    tail.insert(tail.end(), b, b + len);
    tail.insert(tail.end(), c.begin() + long(offset), c.end());
    rc = PWriteAll(fd, tail.data(), tail.size(), offset);
  }
  if (rc) return rc;
  Touched(id, true);
  c.insert(c.begin() + long(offset), b, b + len);
  CountWrite();
  return NO_ERROR;
}

APIRET EraseAt(FileId id, uint64_t offset, size_t len) {
  APIRET rc = EnsureLoaded(id);
  if (rc) return rc;
  std::vector<uint8_t>& c = g.cache[id];
  if (offset + len > c.size()) return ERROR_INVALID_PARAMETER;
  if (c.size() == len) return TruncateTo(id, 0);
  if (kFiles[id].deferred) {
    rc = Deferred(id, offset, c.size() - offset);
    if (rc) return rc;
    c.erase(c.begin() + long(offset), c.begin() + long(offset + len));
    return NO_ERROR;
  }
  int fd = -1;
  rc = OpenFd(id, &fd);
  if (!rc) rc = GuardAndFlush(id, offset, c.size() - offset);
  if (rc) return rc;
  size_t tail = c.size() - size_t(offset) - len;
  if (tail) {
    rc = PWriteAll(fd, c.data() + offset + len, tail, offset);
    if (rc) return rc;
  }
  if (ftruncate(fd, off_t(c.size() - len)) != 0) return Err();
  Touched(id, true);
  c.erase(c.begin() + long(offset), c.begin() + long(offset + len));
  CountWrite();
  return NO_ERROR;
}

APIRET TruncateTo(FileId id, uint64_t size) {
  APIRET rc = EnsureLoaded(id);
  if (rc) return rc;
  std::vector<uint8_t>& c = g.cache[id];
  if (size > c.size()) return ERROR_INVALID_PARAMETER;
  if (kFiles[id].deferred) {
    rc = Deferred(id, size, c.size() - size);
    if (rc) return rc;
    c.resize(size_t(size));
    return NO_ERROR;
  }
  rc = GuardAndFlush(id, size, c.size() - size);
  if (rc) return rc;
  if (size == 0) {
    CloseFd(id);
    if (unlink(kFiles[id].path) != 0 && errno != ENOENT) return Err();
    g.dir_changed = true;
  } else {
    int fd = -1;
    rc = OpenFd(id, &fd);
    if (rc) return rc;
    if (ftruncate(fd, off_t(size)) != 0) return Err();
    Touched(id, true);
  }
  c.resize(size_t(size));
  CountWrite();
  return NO_ERROR;
}

APIRET RawSize(FileId id, uint64_t* size) {
  if (!g.connected) return ERROR_INVALID_HANDLE;
  int fd = -1;
  APIRET rc = OpenFd(id, &fd);
  if (rc) return rc;
  struct stat st;
  if (fstat(fd, &st) != 0) return Err();
  *size = uint64_t(st.st_size);
  return NO_ERROR;
}

APIRET ReadRaw(FileId id, uint64_t offset, void* bytes, size_t len) {
  if (!g.connected) return ERROR_INVALID_HANDLE;
  int fd = -1;
  APIRET rc = OpenFd(id, &fd);
  if (rc) return rc;
  return PReadAll(fd, bytes, len, offset);
}

uint64_t DataSize() { return g.data_size; }

APIRET DataRead(uint64_t offset, void* bytes, size_t len) {
  if (!g.connected) return ERROR_INVALID_HANDLE;
  if (offset + len > g.data_size) return ERROR_INVALID_ACCESS;
  std::memcpy(bytes, g.map + offset, len);
  return NO_ERROR;
}

APIRET DataWrite(uint64_t offset, const void* bytes, size_t len) {
  if (!g.connected) return ERROR_INVALID_HANDLE;
  if (offset > g.data_size) return ERROR_INVALID_PARAMETER;
  if (offset + len > 0xFFFFFFFFull) return ERROR_FILE_TOO_LARGE;  // slots are 32-bit
  APIRET rc = GuardAndFlush(kData, offset, len);
  if (rc) return rc;
  // Through the file, also in place: the shared map sees it at once, and every change of
  // the file is a write the commit's sync covers.
  rc = PWriteAll(g.fd[kData], bytes, len, offset);
  if (rc) return rc;
  Touched(kData, offset + len > g.data_size);
  if (offset + len > g.data_size) {
    g.data_size = offset + len;
    if (g.data_size > g.map_len) {
      rc = Remap();
      if (rc) return rc;
    }
  }
  CountWrite();
  return NO_ERROR;
}

APIRET DataAppend(const void* bytes, size_t len, uint64_t* offset) {
  *offset = g.data_size;
  return DataWrite(g.data_size, bytes, len);
}

APIRET SetBalance(uint64_t slot, double value) {
  const uint64_t at = slot + offsetof(ACC_INFO, Balance);
  if (at + sizeof(double) > g.data_size) return ERROR_INVALID_ACCESS;
  if (std::memcmp(g.map + at, &value, sizeof value) == 0) return NO_ERROR;
  return PWriteAllNoFault(g.fd[kData], &value, sizeof value, at);
}

void KeepLazily() { MarkLazy(); }

APIRET Commit() {
  // The store's own commit inside a call (after a transfer is relinked) leaves the unit to
  // the caller's next commit.
  if (g.depth > 0 || !g.connected) return NO_ERROR;
  return CommitUnit();
}

APIRET CommitAndClose() {
  if (!g.connected) return NO_ERROR;
  APIRET rc = CommitUnit();
  if (!g.connected) return rc;  // even the undo failed; the next connect undoes the unit
  APIRET lazy = FlushLazyState();
  // The running balances brought up to date are on disk before the flag is cleared.
  if (!lazy && g.lazy) lazy = SyncFd(g.fd[kData], false);
  if (!lazy) ClearLazy();
  CloseJournalAtRest();
  Disconnect();
  return rc ? rc : lazy;
}

APIRET ReadIfExists(FileId id, std::vector<uint8_t>* bytes) {
  bytes->clear();
  int fd = open(kFiles[id].path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? NO_ERROR : Err();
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
  CloseFd(id);
  g.loaded[id] = false;
  g.cache[id].clear();
  if (bytes.empty()) {
    if (unlink(kFiles[id].path) != 0 && errno != ENOENT) return Err();
  } else {
    const std::string tmp = std::string(kFiles[id].path) + ".new";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Err();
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
  g.loaded[id] = true;
  return NO_ERROR;
}

}  // namespace findb
