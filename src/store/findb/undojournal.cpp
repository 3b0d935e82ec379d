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
#include <exception>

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

// One aligned 8-byte field of the header: a write that small, inside one sector, leaves
// either the old or the new value.
APIRET PutHeaderField(size_t at, uint64_t value) {
  return g.jfd >= 0 ? PWriteAllNoFault(g.jfd, &value, 8, at) : ERROR_INVALID_HANDLE;
}

APIRET WriteHeader(uint64_t committed) {
  uint8_t h[kJournalHeaderSize] = {};
  uint32_t version = 2;
  uint64_t lazy = g.lazy ? 1 : 0;
  std::memcpy(h, &kHeaderMagic, 4);
  std::memcpy(h + 4, &version, 4);
  std::memcpy(h + 8, &committed, 8);
  std::memcpy(h + 16, &lazy, 8);
  return PWriteAllNoFault(g.jfd, h, sizeof h, 0);
}

// The most a sound journal holds. A unit of work journals each byte the files had when it
// began at most once (in granules of kGranule bytes, each entry with its head; a file
// written back at the commit once, from its first changed byte), and the journal file holds
// what was written to it (older versions grew it in steps of a quarter); the files that
// shrink within a unit are indexes and free-slot
// stacks, small beside the records that stay in CvLDB.dat. However long a unit runs, the
// journal stays under twice the files' size and a few MiB; a journal beyond this bound was
// not written by this store.
uint64_t LargestJournal() {
  uint64_t files = 0;
  for (int id = 0; id < kFileCount; ++id) {
    struct stat st;
    if (stat(kFiles[id].path, &st) == 0) files += uint64_t(st.st_size);
  }
  return 4 * files + (16u << 20);
}

// Before-images are journaled in whole granules: a granule's head costs a fraction of it.
constexpr uint64_t kGranule = 64;

// What an undo put back is on disk (with FLATDB, where it removed a file) before the journal
// lets the unit go.
APIRET SyncUndone(const bool* undone) {
  for (int id = 0; id < kFileCount; ++id) {
    if (!undone[id] || g.fd[id] < 0) continue;
    APIRET rc = SyncFd(g.fd[id], true);
    if (rc) return rc;
  }
  return SyncDirIfChanged();
}

// Undoes the entries of the unit of work found in the journal that was not committed, newest
// first; at connect, checks that the files agree with each other; then, when the lazy flag is
// set, rebuilds the register index and running balances from the records.
APIRET Recover(bool atConnect = false) {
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
      SetConnectError(std::string("The journal FLATDB/CvLDB.jnl cannot be read: ") +
                      DosErrorWords(rc) + ".");
      return rc;
    }
  }
  uint64_t committed = 0;
  bool lazy = false;
  size_t pos = kJournalHeaderSize;
  if (j.size() >= kJournalHeaderSizeV1) {
    uint32_t magic, version;
    std::memcpy(&magic, j.data(), 4);
    std::memcpy(&version, j.data() + 4, 4);
    if (magic == kHeaderMagic) {
      std::memcpy(&committed, j.data() + 8, 8);
      if (version == 1) {
        pos = kJournalHeaderSizeV1;
      } else if (j.size() >= kJournalHeaderSize) {
        uint64_t flag;
        std::memcpy(&flag, j.data() + 16, 8);
        lazy = flag != 0;
      }
    }
  }
  const uint64_t pending = committed + 1;
  struct Undo {
    EntryHead h;
    const uint8_t* bytes;
  };
  std::vector<Undo> undo;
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
  bool undone[kFileCount] = {};
  for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
    const EntryHead& h = it->h;
    if (h.type == kBalances) {  // written by earlier versions: balances shifted in place
      lazy = true;
      continue;
    }
    FileId id = FileId(h.file);
    if (h.type == kCreated) {
      if (id == kData) continue;
      CloseFd(id);
      if (unlink(kFiles[id].path) != 0 && errno != ENOENT) return Err();
      g.dir_changed = true;
      continue;
    }
    undone[id] = true;
    if (g.fd[id] < 0) {
      int fd = open(kFiles[id].path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
      if (fd < 0) return Err();
      g.fd[id] = fd;
    }
    if (h.len) {
      APIRET rc = PWriteAllNoFault(g.fd[id], it->bytes, h.len, h.offset);
      if (rc) return rc;
    }
    if (ftruncate(g.fd[id], off_t(h.old_size)) != 0) return Err();
  }
  if (APIRET rc = SyncUndone(undone); rc != NO_ERROR) return rc;
  const bool wrote = !undo.empty();
  DropCaches();
  APIRET rc = Remap();
  if (rc) return rc;
  // A damaged store is refused before anything is rebuilt from it.
  if (atConnect) {
    rc = CheckStoreFiles(lazy);
    if (!rc) rc = MendCounters();
    if (rc) return rc;
  }
  if (lazy) {
    g.lazy = true;  // until the rebuild is written back
    bool written = false;
    rc = RebuildLazyState(&written);
    if (rc) return rc;
    // The rebuilt balances are on disk before the flag that says they may lag is cleared.
    if (written) rc = SyncFd(g.fd[kData], false);
    if (rc) return rc;
    g.lazy = !written;  // not written: the store works from memory, the flag stays
  }
  g.serial = pending + 1;
  g.jpos = kJournalHeaderSize;
  rc = WriteHeader(pending);
  if (!rc && (wrote || lazy)) rc = SyncJournal();
  return rc;
}

// Adds one journal entry for the current unit; Flush writes it before the change it covers.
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
  g.unit_has_entries = true;
  return NO_ERROR;
}

// Writes the pending journal entries; every change of a file comes after this.
// Within a unit of work the journal is on disk before the change it covers is made, so a
// power cut never leaves a changed byte whose before-image could be lost.
APIRET Flush() {
  if (g.pending.empty()) return NO_ERROR;
  if (const int e = InjectedWriteError(); e != 0) {
    errno = e;
    return Err();
  }
  APIRET rc = PWriteAllNoFault(g.jfd, g.pending.data(), g.pending.size(), g.jpos);
  if (!rc) rc = SyncJournal();
  if (rc) return rc;
  g.jpos += g.pending.size();
  g.pending.clear();
  for (FileId id : g.snap_pending) g.snap_durable[id] = true;
  g.snap_pending.clear();
  CountWrite();
  return NO_ERROR;
}

uint64_t SizeNow(FileId id) {
  if (id == kData) return g.data_size;
  if (kFiles[id].cached && g.loaded[id]) return g.cache[id].size();
  struct stat st;
  return g.fd[id] >= 0 && fstat(g.fd[id], &st) == 0 ? uint64_t(st.st_size) : 0;
}

// Copies len bytes of the file at offset, as they are now, to out.
APIRET CopyNow(FileId id, uint64_t offset, uint64_t len, uint8_t* out) {
  if (len == 0) return NO_ERROR;
  if (id == kData) {
    std::memcpy(out, g.map + offset, size_t(len));
    return NO_ERROR;
  }
  if (kFiles[id].cached && g.loaded[id]) {
    std::memcpy(out, g.cache[id].data() + offset, size_t(len));
    return NO_ERROR;
  }
  return PReadAll(g.fd[id], out, size_t(len), offset);
}

APIRET BytesNow(FileId id, uint64_t offset, uint64_t len, std::vector<uint8_t>* out) {
  out->resize(size_t(len));
  return CopyNow(id, offset, len, out->data());
}

// Journals, once per unit, the file's size at the start of the unit: an undo cuts the file
// back to it, so bytes written past it need no before-image.
void EnsureSnapshot(FileId id) {
  if (g.noted[id]) return;
  if (!g.created[id]) g.call_noted.push_back(id);
  g.noted[id] = true;
  g.orig[id] = g.created[id] ? 0 : SizeNow(id);
  if (!g.created[id]) {
    Journal(kRegion, id, 0, g.orig[id], 0, nullptr, 0);
    g.snap_pending.push_back(id);
  }
}

// Journals, once per unit, the before-image of the parts of [from, to) no entry of the unit
// holds yet; the journal then holds each byte the file had at the start of the unit at most
// once, however long the unit runs.
APIRET GuardUnit(FileId id, uint64_t from, uint64_t to) {
  EnsureSnapshot(id);
  const uint64_t limit = std::min(g.orig[id], SizeNow(id));
  if (from >= limit) return NO_ERROR;  // past the unit's start: the size undoes it
  from = from / kGranule * kGranule;
  to = std::min(limit, (to + kGranule - 1) / kGranule * kGranule);
  if (from >= to) return NO_ERROR;
  std::map<uint64_t, uint64_t>& cov = g.covered[id];
  uint64_t pos = from;
  auto it = cov.upper_bound(pos);
  if (it != cov.begin()) {
    auto p = std::prev(it);
    if (p->second > pos) pos = p->second;
  }
  std::vector<uint8_t> before;
  while (pos < to) {
    const uint64_t gap_end = it != cov.end() && it->first < to ? it->first : to;
    if (gap_end > pos) {
      APIRET rc = BytesNow(id, pos, gap_end - pos, &before);
      if (rc) return rc;
      Journal(kRegion, id, 0, g.orig[id], pos, before.data(), uint32_t(before.size()));
      cov.emplace(pos, gap_end);
      g.call_covered.push_back({id, pos});
    }
    if (it == cov.end() || it->first >= to) break;
    pos = std::max(pos, it->second);
    ++it;
  }
  return NO_ERROR;
}

// Keeps what the current call's own undo needs before [offset, offset + len) of the file
// changes: the bytes there now and the file's size.
APIRET GuardCall(FileId id, uint64_t offset, uint64_t len) {
  const uint64_t size = SizeNow(id);
  const uint64_t end = std::min(offset + len, size);
  const size_t n = end > offset ? size_t(end - offset) : 0;
  const size_t at = g.call_bytes.size();
  if (n) {
    g.call_bytes.resize(at + n);
    APIRET rc = CopyNow(id, offset, n, g.call_bytes.data() + at);
    if (rc) {
      g.call_bytes.resize(at);
      return rc;
    }
  }
  g.call_undo.push_back(CallUndo{id, false, offset, size, at, n});
  return NO_ERROR;
}

// Journals what an undo needs before [offset, offset + len) of the file changes (its size
// may change too); the caller flushes and then changes the file.
APIRET Guard(FileId id, uint64_t offset, uint64_t len) {
  if (g.depth == 0) return NO_ERROR;  // outside a call nothing is journaled
  APIRET rc = GuardCall(id, offset, len);
  if (!rc) rc = GuardUnit(id, offset, offset + len);
  return rc;
}

// Puts back one change of the current call.
APIRET UndoOne(const CallUndo& u) {
  const FileId id = u.id;
  const uint8_t* bytes = g.call_bytes.data() + u.at;
  if (u.created) {
    CloseFd(id);
    g.loaded[id] = false;
    g.cache[id].clear();
    if (unlink(kFiles[id].path) != 0 && errno != ENOENT) return Err();
    return NO_ERROR;
  }
  if (kFiles[id].deferred) {  // changed in memory only
    std::vector<uint8_t>& c = g.cache[id];
    if (c.size() < u.offset + u.len) c.resize(size_t(u.offset + u.len));
    if (u.len != 0) std::memcpy(c.data() + u.offset, bytes, u.len);
    c.resize(size_t(u.size_before));
    return NO_ERROR;
  }
  if (id == kData) {
    if (u.len != 0) {
      APIRET rc = PWriteAllNoFault(g.fd[kData], bytes, u.len, u.offset);
      if (rc) return rc;
    }
    if (g.data_size != u.size_before) {
      if (ftruncate(g.fd[kData], off_t(u.size_before)) != 0) return Err();
      g.data_size = u.size_before;
    }
    return NO_ERROR;
  }
  int fd = -1;
  APIRET rc = OpenFd(id, &fd);
  if (rc) return rc;
  if (u.len != 0) {
    rc = PWriteAllNoFault(fd, bytes, u.len, u.offset);
    if (rc) return rc;
  }
  if (ftruncate(fd, off_t(u.size_before)) != 0) return Err();
  if (kFiles[id].cached && g.loaded[id]) {
    std::vector<uint8_t>& c = g.cache[id];
    if (c.size() < u.offset + u.len) c.resize(size_t(u.offset + u.len));
    if (u.len != 0) std::memcpy(c.data() + u.offset, bytes, u.len);
    c.resize(size_t(u.size_before));
  }
  return NO_ERROR;
}

// Undoes the failed outermost call alone: its changes of the files and of the store's
// memory go back, its journal entries are cut off, and the unit's earlier calls stay.
void UndoCall() {
  APIRET rc = NO_ERROR;
  for (auto it = g.call_undo.rbegin(); it != g.call_undo.rend() && !rc; ++it) rc = UndoOne(*it);
  g.call_undo.clear();
  g.call_bytes.clear();
  if (!rc) {
    for (const auto& [id, key] : g.call_covered) g.covered[id].erase(key);
    g.snap_pending.clear();
    for (FileId id : g.call_noted) {
      g.noted[id] = g.created[id] = g.snap_durable[id] = false;
      g.orig[id] = 0;
    }
    g.jpos = g.call_jpos;
    // The call's entries stay in the file past jpos: a cleared magic ends the unit there.
    const uint32_t none = 0;
    struct stat st;
    if (fstat(g.jfd, &st) == 0 && g.jpos + 4 <= uint64_t(st.st_size))
      PWriteAllNoFault(g.jfd, &none, 4, g.jpos);
    g.unit_has_entries = g.call_unit_had_entries;
    RegisterCallUndo();
    InvalidateAccountState();
    return;
  }
  // The files could not be put back one by one: the journal undoes the whole unit, or,
  // when even that fails, the next connect does.
  if (Recover() != NO_ERROR) Disconnect();
}

void ResetUnit() {
  g.snap_pending.clear();
  for (int i = 0; i < kFileCount; ++i) {
    g.noted[i] = g.created[i] = g.snap_durable[i] = false;
    g.orig[i] = 0;
    g.covered[i].clear();
  }
  g.unit_has_entries = false;
  g.jpos = kJournalHeaderSize;
}

}  // namespace

APIRET OpenJournal() {
  g.jfd = open(kJournalPath, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  return g.jfd < 0 ? Err() : NO_ERROR;
}

APIRET StartJournal() {
  APIRET rc = Recover(true);
  // Every entry is dealt with: the journal starts again from its header.
  struct stat st;
  if (!rc && !g.lazy && fstat(g.jfd, &st) == 0 && uint64_t(st.st_size) > kJournalHeaderSize &&
      ftruncate(g.jfd, off_t(kJournalHeaderSize)) != 0)
    rc = Err();
  if (!rc) rc = WriteHeader(g.serial - 1);
  ResetUnit();
  return rc;
}

void CloseJournal() {
  if (g.jfd >= 0) close(g.jfd);
  g.jfd = -1;
}

void CloseJournalAtRest() {
  // Everything is kept and written back: the journal is only its header at rest.
  if (g.lazy || g.jfd < 0) return;
  struct stat st;
  if (fstat(g.jfd, &st) == 0 && uint64_t(st.st_size) > kJournalHeaderSize &&
      ftruncate(g.jfd, off_t(kJournalHeaderSize)) != 0) {
    // Harmless: a longer journal holds only entries of units already kept.
  }
}

namespace {

// Journals what writing a deferred file's changes back overwrites: the before-image of what
// the file holds from the first changed byte on, and its size (or that the unit creates it).
APIRET JournalWriteBack(FileId id) {
  const std::vector<uint8_t>& c = g.cache[id];
  // A file written back empty was removed; a loaded file otherwise exists on disk.
  const bool exists = g.loaded[id] && g.fd[id] >= 0;
  const uint64_t disk = exists ? g.disk_size[id] : 0;
  const uint64_t from = std::min<uint64_t>(g.dirty_from[id], std::min<uint64_t>(disk, c.size()));
  std::vector<uint8_t> before;
  if (exists && disk > from) {
    before.resize(size_t(disk - from));
    int fd = -1;
    APIRET rc = OpenFd(id, &fd);
    if (!rc) rc = PReadAll(fd, before.data(), before.size(), from);
    if (rc) return rc;
  }
  if (!exists && c.empty()) return NO_ERROR;
  // Only appended to, and its size at the unit's start already in the journal: cutting it
  // back to that size undoes the write-back.
  if (exists && from == disk && c.size() >= disk && g.snap_durable[id] && g.orig[id] == disk)
    return NO_ERROR;
  if (!exists) Journal(kCreated, id, 0, 0, 0, nullptr, 0);
  Journal(kRegion, id, 0, disk, from, before.data(), uint32_t(before.size()));
  return NO_ERROR;
}

// Writes a deferred file's changes back, after JournalWriteBack's entries are on disk.
APIRET WriteBack(FileId id) {
  const std::vector<uint8_t>& c = g.cache[id];
  const bool exists = g.loaded[id] && g.fd[id] >= 0;
  const uint64_t disk = exists ? g.disk_size[id] : 0;
  const uint64_t from = std::min<uint64_t>(g.dirty_from[id], std::min<uint64_t>(disk, c.size()));
  if (!exists && c.empty()) return NO_ERROR;
  if (c.empty()) {
    CloseFd(id);
    if (unlink(kFiles[id].path) != 0 && errno != ENOENT) return Err();
    g.dir_changed = true;
  } else {
    if (!exists) g.dir_changed = true;
    int fd = -1;
    APIRET rc = OpenFd(id, &fd);
    if (!rc && c.size() > from) rc = PWriteAll(fd, c.data() + from, size_t(c.size() - from), from);
    if (rc) return rc;
    if (disk > c.size() && ftruncate(fd, off_t(c.size())) != 0) return Err();
    Touched(id, disk != c.size());
  }
  g.disk_size[id] = c.size();
  CountWrite();
  return NO_ERROR;
}

// Undoes the unit after a failed commit; the next connect does when even that fails.
APIRET FailUnit(APIRET rc) {
  if (Recover() != NO_ERROR) Disconnect();
  else ResetUnit();
  return rc;
}

}  // namespace

// Ends the unit: the journal of every change on disk first, then the deferred files written
// back, then every file the unit changed (and the folder, where it made or removed one) on
// disk, and only then the unit marked kept in the journal, itself synced before the commit
// returns. A unit that changed nothing syncs nothing.
APIRET CommitUnit() {
  g.commit_requested = false;
  g.pending.clear();
  if (!g.connected) return NO_ERROR;
  for (int i = 0; i < kFileCount; ++i) {
    if (!g.dirty[i]) continue;
    if (APIRET rc = JournalWriteBack(FileId(i)); rc != NO_ERROR) return FailUnit(rc);
  }
  if (APIRET rc = Flush(); rc != NO_ERROR) return FailUnit(rc);
  for (int i = 0; i < kFileCount; ++i) {
    if (!g.dirty[i]) continue;
    if (APIRET rc = WriteBack(FileId(i)); rc != NO_ERROR) return FailUnit(rc);
    g.dirty[i] = false;
  }
  if (APIRET rc = SyncTouched(); rc != NO_ERROR) return FailUnit(rc);
  if (g.unit_has_entries) {
    APIRET rc = PutHeaderField(8, g.serial);
    if (!rc) rc = SyncJournal();
    if (rc) return FailUnit(rc);
    ++g.serial;
  }
  ResetUnit();
  return NO_ERROR;
}

APIRET GuardMemory(FileId id, uint64_t offset, uint64_t len) {
  return g.depth > 0 ? GuardCall(id, offset, len) : NO_ERROR;
}

// The flag is on disk before any state is kept lazily: a running balance written in place
// without a before-image may reach the disk at any time after.
void MarkLazy() {
  if (g.lazy) return;
  g.lazy = true;
  if (PutHeaderField(16, 1) == NO_ERROR) SyncJournal();
}

void ClearLazy() {
  if (!g.lazy) return;
  g.lazy = false;
  if (PutHeaderField(16, 0) == NO_ERROR) SyncJournal();
}

APIRET SyncFd(int fd, bool size_changed) {
  if (fd < 0) return NO_ERROR;
  const int r = size_changed ? fsync(fd) : fdatasync(fd);
  return r == 0 ? NO_ERROR : Err();
}

APIRET SyncJournal() { return SyncFd(g.jfd, true); }

void Touched(FileId id, bool size_changed) {
  if (!g.touched[id]) g.touched_list.push_back(id);
  g.touched[id] = true;
  g.size_touched[id] = g.size_touched[id] || size_changed;
}

APIRET SyncDirIfChanged() {
  if (!g.dir_changed) return NO_ERROR;
  const int dfd = open("FLATDB", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return Err();
  const APIRET rc = fsync(dfd) == 0 ? NO_ERROR : Err();
  close(dfd);
  if (!rc) g.dir_changed = false;
  return rc;
}

APIRET SyncTouched() {
  for (FileId id : g.touched_list) {
    const APIRET rc = SyncFd(g.fd[id], g.size_touched[id]);
    if (rc) return rc;
    g.touched[id] = g.size_touched[id] = false;
  }
  g.touched_list.clear();
  return SyncDirIfChanged();
}

APIRET JournalCreated(FileId id) {
  g.dir_changed = true;
  if (g.depth == 0) return NO_ERROR;
  Journal(kCreated, id, 0, 0, 0, nullptr, 0);
  APIRET rc = Flush();
  if (rc) return rc;
  g.call_undo.push_back(CallUndo{id, true, 0, 0, 0, 0});
  if (!g.noted[id] && !g.created[id]) {
    g.created[id] = true;
    g.call_noted.push_back(id);
  }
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

Call::Call() : outermost_(g.depth == 0), exceptions_(std::uncaught_exceptions()) {
  ++g.depth;
  if (outermost_) {
    g.failed = false;
    g.pending.clear();
    g.call_jpos = g.jpos;
    g.call_unit_had_entries = g.unit_has_entries;
    g.call_covered.clear();
    g.call_noted.clear();
    g.call_undo.clear();
    g.call_bytes.clear();
    RegisterCallBegin();
  }
}

Call::~Call() {
  --g.depth;
  if (std::uncaught_exceptions() > exceptions_) g.failed = true;
  if (!outermost_ || !g.connected) return;
  g.pending.clear();  // entries never written covered no change
  for (FileId id : g.snap_pending) g.noted[id] = false;  // their sizes were not journaled
  g.snap_pending.clear();
  if (g.failed) {
    g.commit_requested = false;
    UndoCall();
  } else if (g.commit_requested) {
    CommitUnit();
  }
  g.call_undo.clear();
  g.call_bytes.clear();
  g.call_covered.clear();
  g.call_noted.clear();
}

APIRET Call::Fail(APIRET rc) {
  g.failed = true;
  return rc;
}

APIRET NoteRegion(FileId id, uint64_t offset, size_t len) {
  if (!g.connected || g.depth == 0 || kFiles[id].deferred) return NO_ERROR;
  if (id != kData) {
    APIRET rc = EnsureLoaded(id);
    if (rc) return rc;
  }
  uint64_t size = SizeNow(id);
  if (offset >= size) return NO_ERROR;
  return GuardUnit(id, offset, std::min<uint64_t>(offset + len, size));
}

APIRET NoteSize(FileId id) {
  if (!g.connected || g.depth == 0) return NO_ERROR;
  // A deferred file's size is journaled only while its cache is what the disk holds.
  if (kFiles[id].deferred && (g.dirty[id] || g.noted[id])) return NO_ERROR;
  if (id != kData && kFiles[id].cached) {
    APIRET rc = EnsureLoaded(id);
    if (rc) return rc;
  }
  EnsureSnapshot(id);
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
