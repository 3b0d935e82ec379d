// The undo journal of the flat-file store (FLATDB/CvLDB.jnl): before a call changes bytes
// that existed when it began, their before-image goes into the journal; a failed call is
// undone at once, a call a crash interrupted at the next connect.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <string>
#include <cstring>

#include "doserror.h"
#include "filestate.h"
#include "findb_internal.h"

namespace findb {
namespace files {
namespace {

const char kJournalPath[] = "FLATDB/CvLDB.jnl";
const uint32_t kHeaderMagic = 0x4A4C5643;  // "CVLJ"
const uint32_t kEntryMagic = 0x4E52414A;  // "JARN"

enum EntryType : uint8_t { kRegion = 1, kBalances = 2, kCreated = 3 };

#pragma pack(push, 1)
struct EntryHead {
  uint32_t magic;
  uint64_t serial;
  uint8_t type;
  uint8_t file;
  uint16_t account;
  uint64_t old_size;
  uint64_t offset;
  uint32_t len;
};
#pragma pack(pop)

// A checksum of a journal entry, eight bytes at a time; it only has to tell a whole entry
// from a torn or stale one.
uint64_t Fnv(const uint8_t* p, size_t n, uint64_t h = 1469598103934665603ull) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * 0x100000001b3ull;
    h ^= h >> 29;
  }
  for (; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h ^ n;
}

APIRET WriteHeader(uint64_t committed) {
  uint8_t h[kJournalHeaderSize] = {};
  uint32_t version = 1;
  std::memcpy(h, &kHeaderMagic, 4);
  std::memcpy(h + 4, &version, 4);
  std::memcpy(h + 8, &committed, 8);
  if (g.jmap) {
    std::memcpy(g.jmap, h, sizeof h);
    return NO_ERROR;
  }
  return PWriteAll(g.jfd, h, sizeof h, 0);
}

// Undoes the entries of the uncommitted call found in the journal, newest first, then
// recomputes the running balances of the accounts it had marked.
// The most a call can have journaled: before-images of the files as they were (a region
// again where it overlaps one journaled before) with their entry heads. A journal beyond it
// was not written by this store.
uint64_t LargestJournal() {
  uint64_t files = 0;
  for (int id = 0; id < kFileCount; ++id) {
    struct stat st;
    if (stat(kFiles[id].path, &st) == 0) files += uint64_t(st.st_size);
  }
  return 4 * files + (16u << 20);
}

APIRET Recover() {
  struct stat st;
  if (fstat(g.jfd, &st) != 0) return Err();
  if (uint64_t(st.st_size) > LargestJournal()) {
    SetConnectError("The journal FLATDB/CvLDB.jnl is damaged (" + std::to_string(st.st_size) +
                    " bytes, more than any change writes). Move it away to open the database "
                    "as it is.");
    return ERROR_NOT_DOS_DISK;
  }
  std::vector<uint8_t> j;
  try {
    j.resize(size_t(st.st_size));
  } catch (const std::bad_alloc&) {
    SetConnectError("The journal FLATDB/CvLDB.jnl cannot be read: not enough memory.");
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  if (!j.empty()) {
    APIRET rc = PReadAll(g.jfd, j.data(), j.size(), 0);
    if (rc) {
      SetConnectError("The journal FLATDB/CvLDB.jnl cannot be read (system error " +
                      std::to_string(rc) + ").");
      return rc;
    }
  }
  uint64_t committed = 0;
  if (j.size() >= kJournalHeaderSize) {
    uint32_t magic;
    std::memcpy(&magic, j.data(), 4);
    if (magic == kHeaderMagic) std::memcpy(&committed, j.data() + 8, 8);
  }
  const uint64_t pending = committed + 1;
  struct Undo {
    EntryHead h;
    const uint8_t* bytes;
  };
  std::vector<Undo> undo;
  size_t pos = kJournalHeaderSize;
  while (pos + sizeof(EntryHead) + 8 <= j.size()) {
    EntryHead h;
    std::memcpy(&h, j.data() + pos, sizeof h);
    if (h.magic != kEntryMagic || h.serial != pending || h.file >= kFileCount) break;
    size_t end = pos + sizeof h + h.len;
    if (end + 8 > j.size()) break;
    uint64_t sum;
    std::memcpy(&sum, j.data() + end, 8);
    if (sum != Fnv(j.data() + pos, end - pos)) break;
    undo.push_back({h, j.data() + pos + sizeof h});
    pos = end + 8;
  }
  std::vector<USHORT> accounts;
  for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
    const EntryHead& h = it->h;
    if (h.type == kBalances) {
      accounts.push_back(h.account);
      continue;
    }
    FileId id = FileId(h.file);
    if (h.type == kCreated) {
      if (id == kData) continue;
      CloseFd(id);
      if (unlink(kFiles[id].path) != 0 && errno != ENOENT) return Err();
      continue;
    }
    if (g.fd[id] < 0) {
      int fd = open(kFiles[id].path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
      if (fd < 0) return Err();
      g.fd[id] = fd;
    }
    if (h.len) {
      APIRET rc = PWriteAll(g.fd[id], it->bytes, h.len, h.offset);
      if (rc) return rc;
    }
    if (ftruncate(g.fd[id], off_t(h.old_size)) != 0) return Err();
  }
  DropCaches();
  APIRET rc = Remap();
  if (rc) return rc;
  std::sort(accounts.begin(), accounts.end());
  accounts.erase(std::unique(accounts.begin(), accounts.end()), accounts.end());
  for (USHORT a : accounts) {
    rc = RecomputeBalances(a);
    if (rc) return rc;
  }
  DropCaches();
  g.serial = pending + 1;
  g.jpos = kJournalHeaderSize;
  return WriteHeader(pending);
}

// Adds one journal entry for the current call; Flush writes it before the change it covers.
APIRET Journal(EntryType type, FileId id, USHORT account, uint64_t old_size, uint64_t offset,
               const uint8_t* bytes, uint32_t len) {
  EntryHead h{kEntryMagic, g.serial, uint8_t(type), uint8_t(id), account, old_size, offset, len};
  size_t at = g.pending.size();
  g.pending.resize(at + sizeof h + len + 8);
  uint8_t* e = g.pending.data() + at;
  std::memcpy(e, &h, sizeof h);
  if (len) std::memcpy(e + sizeof h, bytes, len);
  uint64_t sum = Fnv(e, sizeof h + len);
  std::memcpy(e + sizeof h + len, &sum, 8);
  g.call_has_entries = true;
  return NO_ERROR;
}

void UnmapJournal() {
  if (g.jmap) munmap(g.jmap, g.jlen);
  g.jmap = nullptr;
  g.jlen = 0;
}

// Makes the mapped journal at least `need` bytes long. Stores into a shared mapping reach
// the file's pages at once, so a killed process leaves them for the next connect.
APIRET JournalRoom(uint64_t need) {
  if (g.jmap && need <= g.jlen) return NO_ERROR;
  size_t len = std::max<size_t>(size_t(64) << 10, g.jlen);
  while (len < need) len *= 2;
  struct stat st;
  if (fstat(g.jfd, &st) != 0) return Err();
  // The blocks are allocated, not left as a hole: a store into a mapped page the disk has no
  // room for would end the program with SIGBUS instead of failing the call.
  if (uint64_t(st.st_size) < len) {
    const int e = InjectedWriteError();
    if (e != 0) {
      errno = e;
      return Err();
    }
    const int r = posix_fallocate(g.jfd, st.st_size, off_t(len) - st.st_size);
    if (r != 0) {
      errno = r;
      return Err();
    }
  }
  UnmapJournal();
  void* p = mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_SHARED, g.jfd, 0);
  if (p == MAP_FAILED) return Err();
  g.jmap = static_cast<uint8_t*>(p);
  g.jlen = len;
  return NO_ERROR;
}

// Writes the pending journal entries; every change of a file comes after this.
APIRET Flush() {
  if (g.pending.empty()) return NO_ERROR;
  APIRET rc = JournalRoom(g.jpos + g.pending.size());
  if (rc) return rc;
  std::memcpy(g.jmap + g.jpos, g.pending.data(), g.pending.size());
  g.jpos += g.pending.size();
  g.pending.clear();
  CountWrite();
  return NO_ERROR;
}

uint64_t SizeNow(FileId id) {
  if (id == kData) return g.data_size;
  if (kFiles[id].cached) return g.cache[id].size();
  struct stat st;
  return g.fd[id] >= 0 && fstat(g.fd[id], &st) == 0 ? uint64_t(st.st_size) : 0;
}

APIRET BytesNow(FileId id, uint64_t offset, uint64_t len, std::vector<uint8_t>* out) {
  out->resize(size_t(len));
  if (len == 0) return NO_ERROR;
  if (id == kData) {
    std::memcpy(out->data(), g.map + offset, size_t(len));
    return NO_ERROR;
  }
  if (kFiles[id].cached) {
    std::memcpy(out->data(), g.cache[id].data() + offset, size_t(len));
    return NO_ERROR;
  }
  return PReadAll(g.fd[id], out->data(), size_t(len), offset);
}

// Journals, once per call, the file's size at the start of the call: an undo cuts the file
// back to it, so bytes written past it need no before-image.
void EnsureSnapshot(FileId id) {
  if (g.noted[id]) return;
  g.noted[id] = true;
  g.orig[id] = g.created[id] ? 0 : SizeNow(id);
  if (!g.created[id]) Journal(kRegion, id, 0, g.orig[id], 0, nullptr, 0);
}

// Journals what an undo needs before [offset, offset + len) of the file changes (its size
// may change too); the caller flushes and then changes the file.
APIRET Guard(FileId id, uint64_t offset, uint64_t len) {
  EnsureSnapshot(id);
  const uint64_t orig = g.orig[id];
  if (offset >= orig) return NO_ERROR;
  const uint64_t end = std::min(std::min(offset + len, orig), SizeNow(id));
  if (end <= offset) return NO_ERROR;
  for (const auto& [from, to] : g.covered[id])
    if (from <= offset && end <= to) return NO_ERROR;
  std::vector<uint8_t> before;
  APIRET rc = BytesNow(id, offset, end - offset, &before);
  if (rc) return rc;
  return Journal(kRegion, id, 0, orig, offset, before.data(), uint32_t(before.size()));
}

}  // namespace

APIRET OpenJournal() {
  g.jfd = open(kJournalPath, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  return g.jfd < 0 ? Err() : NO_ERROR;
}

APIRET StartJournal() {
  APIRET rc = Recover();
  if (!rc) rc = JournalRoom(kJournalHeaderSize);
  return rc;
}

void CloseJournal() {
  UnmapJournal();
  if (g.jfd >= 0) close(g.jfd);
  g.jfd = -1;
}

APIRET JournalCreated(FileId id) {
  Journal(kCreated, id, 0, 0, 0, nullptr, 0);
  APIRET rc = Flush();
  if (rc) return rc;
  if (!g.noted[id]) g.created[id] = true;
  return NO_ERROR;
}

APIRET GuardAndFlush(FileId id, uint64_t offset, uint64_t len) {
  APIRET rc = Guard(id, offset, len);
  return rc ? rc : Flush();
}

void CountWrite() {
  if (g.crash_after != 0 && --g.crash_after == 0) _exit(86);
}

}  // namespace files

using namespace files;

Call::Call() : outermost_(g.depth == 0) {
  ++g.depth;
  if (outermost_) {
    g.failed = false;
    g.call_has_entries = false;
    g.jpos = kJournalHeaderSize;
    g.marked.clear();
    g.pending.clear();
    for (int i = 0; i < kFileCount; ++i) {
      g.noted[i] = g.created[i] = false;
      g.orig[i] = 0;
      g.covered[i].clear();
    }
  }
}

Call::~Call() {
  --g.depth;
  if (!outermost_ || !g.connected) return;
  g.pending.clear();  // entries never written covered no change
  if (!g.call_has_entries) return;
  if (g.failed) {
    Recover();  // undo now; the journal still holds this call's entries
    return;
  }
  WriteHeader(g.serial);
  ++g.serial;
}

APIRET Call::Fail(APIRET rc) {
  g.failed = true;
  return rc;
}

APIRET NoteRegion(FileId id, uint64_t offset, size_t len) {
  if (!g.connected || g.depth == 0) return NO_ERROR;
  if (id != kData) {
    APIRET rc = EnsureLoaded(id);
    if (rc) return rc;
  }
  uint64_t size = SizeNow(id);
  if (offset >= size) return NO_ERROR;
  uint64_t end = std::min<uint64_t>(offset + len, size);
  APIRET rc = Guard(id, offset, end - offset);
  if (rc) return rc;
  g.covered[id].push_back({offset, end});
  return NO_ERROR;
}

APIRET NoteSize(FileId id) {
  if (!g.connected || g.depth == 0) return NO_ERROR;
  if (id != kData && kFiles[id].cached) {
    APIRET rc = EnsureLoaded(id);
    if (rc) return rc;
  }
  EnsureSnapshot(id);
  return NO_ERROR;
}

APIRET MarkBalances(USHORT account) {
  if (std::find(g.marked.begin(), g.marked.end(), account) != g.marked.end()) return NO_ERROR;
  Journal(kBalances, kData, account, 0, 0, nullptr, 0);
  APIRET rc = Flush();
  if (rc) return rc;
  g.marked.push_back(account);
  return NO_ERROR;
}

void SetCrashAfterWrites(uint64_t writes) { g.crash_after = writes; }

void SetFailWritesAfter(uint64_t writes, int error) {
  g.fail_after = writes;
  g.fail_errno = error;
}

int files::InjectedWriteError() {
  if (g.fail_after == 0) return 0;
  if (g.fail_after > 1) {
    --g.fail_after;
    return 0;
  }
  return g.fail_errno;  // from here on every write fails, until the hook is turned off
}

}  // namespace findb
