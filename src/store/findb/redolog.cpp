// The redo log of the flat-file store (FLATDB/CvLDB.redo). A unit of work changes nothing on
// disk until DBCommit: its changes wait in the file cache. DBCommit appends them to the log
// as one record (for each changed range of a file: the file, its new size, the offset and
// the bytes now there; the whole record checksummed), syncs the log once, and only then
// writes them to the files, unsynced. Every so many records a checkpoint syncs the files
// written since the last one and starts the log anew. The next connect replays every whole
// record the log holds (writing a record twice leaves what writing it once leaves) and leaves
// out a torn one at its end, so a power cut keeps exactly the units whose DBCommit returned.
// The log is evidence, never an eraser: a record that fails its check with a whole record
// after it, a file holding more than the whole records account for, or a damaged header
// refuses the store in words naming the log, and nothing is replayed, cut or removed.
// A call that fails puts back what it changed in memory; the files never saw it.
// An older build's undo journal (FLATDB/CvLDB.jnl) is still undone at connect.
#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <random>
#include <string>

#include "doserror.h"
#include "filestate.h"
#include "findb_internal.h"

namespace findb {
namespace files {
namespace {

const char kLogPath[] = "FLATDB/CvLDB.redo";
const uint32_t kLogMagic = 0x524C5643;     // "CVLR"
const uint32_t kRecordMagic = 0x44525643;  // "CVRD"
// Version 1 (older builds): a 32-byte header without a checksum (magic, version, salt, lazy
// flag, spare). Version 2: a 256-byte header, checksummed: magic 0, version 4, salt 8, lazy
// flag 16, count of files 24, the size of each file when the salt was taken 32 (8 bytes
// each, by FileId), the checksum of bytes 0 to 247 at 248. It is written whole, in one
// sector, and synced before a record relies on it.
constexpr size_t kLogHeaderV1 = 32;
constexpr size_t kLogHeaderSize = 256;
constexpr size_t kHeaderSizesAt = 32;
constexpr size_t kHeaderSumAt = 248;
static_assert(kHeaderSizesAt + 8 * kFileCount <= kHeaderSumAt);
// A checkpoint comes after this many bytes of log or this many units, whichever first.
constexpr uint64_t kCheckpointBytes = 8u << 20;
constexpr uint32_t kCheckpointUnits = 2048;
uint32_t g_checkpoint_units = kCheckpointUnits;  // the test hook may lower it
// The log is written ahead with zeros in steps of this size: a record then overwrites bytes
// the file already holds, and its sync writes the record alone, not the file's new size.
constexpr uint64_t kLogStep = 64u << 10;

#pragma pack(push, 1)
struct RecordHead {
  uint32_t magic;
  uint32_t spare;
  uint64_t salt;
  uint64_t serial;
  uint64_t payload;  // bytes of the items that follow; the checksum comes after them
};
struct ItemHead {
  uint8_t file;
  uint8_t spare[3];
  uint32_t len;
  uint64_t new_size;  // 0: the file is removed
  uint64_t offset;
};
#pragma pack(pop)

APIRET SyncDir() {
  const int dfd = open("FLATDB", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return Err();
  const APIRET rc = fsync(dfd) == 0 ? NO_ERROR : Err();
  close(dfd);
  if (!rc) g.dir_changed = false;
  return rc;
}

uint64_t g_log_room = 0;  // the bytes the log file holds (zeros past the last record)

// Makes room in the log for len more bytes at lpos, a step of zeros at a time; the record's
// own sync brings them to the disk with it.
APIRET LogRoom(uint64_t len) {
  if (g.lpos + len <= g_log_room) return NO_ERROR;
  const uint64_t want = (g.lpos + len + kLogStep - 1) / kLogStep * kLogStep;
  static const std::vector<uint8_t> zeros(kLogStep);
  for (uint64_t at = g_log_room; at < want; at += kLogStep) {
    const uint64_t from = std::max(at, g.lpos);
    const uint64_t end = std::min(want, at + kLogStep);
    if (from >= end) continue;
    APIRET rc = PWriteAllNoFault(g.lfd, zeros.data(), size_t(end - from), from);
    if (rc) return rc;
  }
  g_log_room = want;
  return NO_ERROR;
}

APIRET WriteLogHeader() {
  uint8_t h[kLogHeaderSize] = {};
  const uint32_t version = 2, files = kFileCount;
  const uint64_t lazy = g.lazy ? 1 : 0;
  std::memcpy(h, &kLogMagic, 4);
  std::memcpy(h + 4, &version, 4);
  std::memcpy(h + 8, &g.salt, 8);
  std::memcpy(h + 16, &lazy, 8);
  std::memcpy(h + 24, &files, 4);
  std::memcpy(h + kHeaderSizesAt, g.log_base, 8 * kFileCount);
  const uint64_t sum = RecordChecksum(h, kHeaderSumAt);
  std::memcpy(h + kHeaderSumAt, &sum, 8);
  return PWriteAllNoFault(g.lfd, h, sizeof h, 0);
}

// The size of each file of the store as it lies on disk now (0 when missing).
void TakeBaseSizes() {
  for (int id = 0; id < kFileCount; ++id) {
    struct stat st;
    const bool ok = g.fd[id] >= 0 ? fstat(g.fd[id], &st) == 0
                                  : lstat(kFiles[id].path, &st) == 0;
    g.log_base[id] = ok ? uint64_t(st.st_size) : 0;
  }
}

// A salt no earlier use of the log file had: records written before a restart of the log
// never pass for records written after it. Taken when the files are synced: their sizes
// go into the header.
void NewSalt() {
  std::random_device rd;
  uint64_t s = (uint64_t(rd()) << 32) ^ rd();
  g.salt = s == g.salt ? s + 1 : s;
  g.lserial = 1;
  g.lunits = 0;
  g.lpos = kLogHeaderSize;
  TakeBaseSizes();
}

// Makes the log when the store has none: the header synced, and the log's name in FLATDB
// on disk, before any record relies on them.
APIRET EnsureLog() {
  if (g.lfd >= 0) return NO_ERROR;
  int fd = -1;
  APIRET orc = OpenRegular(kLogPath, O_RDWR | O_CREAT | O_TRUNC, &fd);
  if (orc) return orc;
  g.lfd = fd;
  g_log_room = 0;
  NewSalt();
  APIRET rc = WriteLogHeader();
  if (!rc) rc = LogRoom(kLogStep - kLogHeaderSize);
  if (!rc) rc = SyncFd(g.lfd, true);
  if (!rc) rc = SyncDir();
  if (rc) CloseLog();
  return rc;
}

void PutItem(std::vector<uint8_t>* rec, FileId id, uint64_t new_size, uint64_t offset,
             const uint8_t* bytes, size_t len) {
  ItemHead h{uint8_t(id), {}, uint32_t(len), new_size, offset};
  const size_t at = rec->size();
  rec->resize(at + sizeof h + len);
  std::memcpy(rec->data() + at, &h, sizeof h);
  if (len) std::memcpy(rec->data() + at + sizeof h, bytes, len);
}

// The unit's changes of a cached file: everything from its first changed byte on.
void PutCached(std::vector<uint8_t>* rec, FileId id) {
  const std::vector<uint8_t>& c = g.cache[id];
  const uint64_t from = std::min<uint64_t>(g.dirty_from[id], std::min<uint64_t>(g.disk_size[id], c.size()));
  if (c.empty()) {
    PutItem(rec, id, 0, 0, nullptr, 0);
    return;
  }
  PutItem(rec, id, c.size(), from, c.data() + from, size_t(c.size() - from));
}

// The unit's changed pages of a file that is not cached, neighbours joined.
void PutPaged(std::vector<uint8_t>* rec, FileId id) {
  const uint64_t size = PagedSize(id);
  std::vector<uint8_t> run;
  uint64_t run_at = 0;
  for (const auto& [number, page] : g.over[id]) {
    if (page.lo >= page.hi) continue;
    const uint64_t at = number * kPage + page.lo;
    if (!run.empty() && run_at + run.size() != at) {
      PutItem(rec, id, size, run_at, run.data(), run.size());
      run.clear();
    }
    if (run.empty()) run_at = at;
    run.insert(run.end(), page.bytes.begin() + page.lo, page.bytes.begin() + page.hi);
  }
  if (!run.empty()) PutItem(rec, id, size, run_at, run.data(), run.size());
}

// The unit as one record of the log.
std::vector<uint8_t> BuildRecord() {
  std::vector<uint8_t> rec(sizeof(RecordHead));
  for (int i = 0; i < kFileCount; ++i) {
    const FileId id = FileId(i);
    if (kFiles[id].cached && g.dirty[id]) PutCached(&rec, id);
    if (!kFiles[id].cached) PutPaged(&rec, id);
  }
  RecordHead h{kRecordMagic, 0, g.salt, g.lserial, rec.size() - sizeof(RecordHead)};
  std::memcpy(rec.data(), &h, sizeof h);
  const uint64_t sum = RecordChecksum(rec.data(), rec.size());
  const size_t at = rec.size();
  rec.resize(at + 8);
  std::memcpy(rec.data() + at, &sum, 8);
  return rec;
}

// The items of a record's payload, each with its bytes; false when it is not made of whole
// items of known files (the items before the break are met all the same).
template <typename Each>
bool ForItems(const uint8_t* p, size_t n, Each each) {
  size_t pos = 0;
  while (pos < n) {
    ItemHead h;
    if (n - pos < sizeof h) return false;
    std::memcpy(&h, p + pos, sizeof h);
    pos += sizeof h;
    if (h.file >= kFileCount || n - pos < h.len) return false;
    each(h, p + pos);
    pos += h.len;
  }
  return true;
}

// The descriptor a record's item is written through; a file the item makes changes FLATDB.
APIRET ItemFd(FileId id, int* fd) {
  if (g.fd[id] >= 0) {
    *fd = g.fd[id];
    return NO_ERROR;
  }
  int f = -1;
  bool missing = false;
  APIRET rc = OpenOrMake(kFiles[id].path, &f, &missing);
  if (missing) g.dir_changed = true;
  if (rc) return rc;
  *fd = g.fd[id] = f;
  return NO_ERROR;
}

// Writes one item to its file. replay: the file may hold a later unit's bytes or a torn
// write, so its size is set whatever it is.
APIRET ApplyItem(const ItemHead& h, const uint8_t* bytes, bool replay) {
  const FileId id = FileId(h.file);
  if (h.new_size == 0) return RemoveFile(id);
  int fd = -1;
  APIRET rc = ItemFd(id, &fd);
  if (!rc && h.len) rc = PWriteAllNoFault(fd, bytes, h.len, h.offset);
  if (rc) {
    NoteFileProblem(kFiles[id].path, DosErrorWords(rc));
    return rc;
  }
  const bool cut = replay || g.disk_size[id] > h.new_size;
  if (cut && ftruncate(fd, off_t(h.new_size)) != 0) return Err();
  Touched(id, replay || g.disk_size[id] != h.new_size);
  CountWrite();
  return NO_ERROR;
}

// Writes every item of a record's payload to the files; false when the payload is not
// made of whole items.
APIRET ApplyPayload(const uint8_t* p, size_t n, bool replay) {
  APIRET rc = NO_ERROR;  // the first item that fails ends the writing
  const bool whole = ForItems(p, n, [&](const ItemHead& h, const uint8_t* bytes) {
    if (!rc) rc = ApplyItem(h, bytes, replay);
  });
  return rc ? rc : whole ? NO_ERROR : ERROR_INVALID_ACCESS;
}

// Reserves the blocks the record's items will add to each file (the file's size unchanged),
// and checks them against the process's file size limit.
APIRET ReserveRoom(const uint8_t* p, size_t n) {
  uint64_t grow_to[kFileCount] = {};
  if (!ForItems(p, n, [&](const ItemHead& h, const uint8_t*) {
        grow_to[h.file] = std::max({grow_to[h.file], h.new_size, h.offset + h.len});
      }))
    return ERROR_INVALID_ACCESS;
  struct rlimit lim;
  const uint64_t most = getrlimit(RLIMIT_FSIZE, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY
                            ? uint64_t(lim.rlim_cur)
                            : UINT64_MAX;
  for (int i = 0; i < kFileCount; ++i) {
    const FileId id = FileId(i);
    if (grow_to[id] == 0) continue;
    if (grow_to[id] > most) {
      NoteFileProblem(kFiles[id].path, "the file is too large");
      return ERROR_FILE_TOO_LARGE;
    }
    int fd = g.fd[id];
    if (fd < 0) {  // a file the unit makes is made when it is written, not here
      const APIRET rc = OpenRegular(kFiles[id].path, O_RDWR, &fd);
      if (rc == ERROR_FILE_NOT_FOUND) continue;
      if (rc) return rc;
      g.fd[id] = fd;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) return Err();
    // Nothing to reserve where the file's blocks already hold the new end.
    if (grow_to[id] <= uint64_t(st.st_size) || grow_to[id] <= uint64_t(st.st_blocks) * 512)
      continue;
    const int e = fallocate(fd, FALLOC_FL_KEEP_SIZE, off_t(st.st_size),
                            off_t(grow_to[id] - uint64_t(st.st_size)));
    if (e != 0 && (errno == ENOSPC || errno == EFBIG || errno == EDQUOT)) return Err();
  }
  return NO_ERROR;
}

// After a commit's items are written: the disk holds what the cache holds.
void UnitWritten() {
  for (int i = 0; i < kFileCount; ++i) {
    const FileId id = FileId(i);
    if (kFiles[id].cached && g.dirty[id]) g.disk_size[id] = g.cache[id].size();
    g.dirty[id] = false;
  }
  g.over[kData].clear();
  g.over[kChkImgDat].clear();
  g.disk_size[kData] = g.data_size;
  if (g.raw_known) g.disk_size[kChkImgDat] = g.raw_size;
  g.unit_changed = false;
}

}  // namespace

// Drops the whole unit: the caches are read again from the files, which never saw it. The
// register index and balances kept in memory hold committed units the files may lag behind:
// they are built again from the committed records; when that fails too the store closes,
// the log's lazy flag left on disk for the next connect to rebuild from.
void ForgetUnit() {
  try {
    DropCaches();
    if (g.lazy) {
      bool written = false;
      if (RebuildLazyState(&written) != NO_ERROR) Disconnect();
    }
  } catch (...) {
    Disconnect();
  }
}

namespace {

APIRET DropUnit(APIRET rc) {
  ForgetUnit();
  return rc;
}

APIRET ReadWhole(const char* path, std::vector<uint8_t>* out, bool* exists) {
  out->clear();
  *exists = false;
  int fd = -1;
  APIRET orc = OpenRegular(path, O_RDONLY, &fd);
  if (orc) return orc == ERROR_FILE_NOT_FOUND ? NO_ERROR : orc;
  *exists = true;
  struct stat st;
  APIRET rc = fstat(fd, &st) == 0 ? NO_ERROR : Err();
  if (!rc && st.st_size > 0) {
    try {
      out->resize(size_t(st.st_size));
      rc = PReadAll(fd, out->data(), out->size(), 0);
    } catch (const std::bad_alloc&) {
      rc = ERROR_NOT_ENOUGH_MEMORY;
    }
  }
  close(fd);
  return rc;
}

// A whole record of the log at pos: its head, and the checksum closing it right.
bool WholeRecordAt(const std::vector<uint8_t>& j, size_t pos, RecordHead* h) {
  if (pos > j.size() || j.size() - pos < sizeof(RecordHead) + 8) return false;
  std::memcpy(h, j.data() + pos, sizeof *h);
  if (h->magic != kRecordMagic || h->payload > j.size() - pos - sizeof *h - 8) return false;
  const size_t end = pos + sizeof *h + size_t(h->payload);
  uint64_t sum;
  std::memcpy(&sum, j.data() + end, 8);
  return sum == RecordChecksum(j.data() + pos, end - pos);
}

// The first whole record at or after from that salt (any salt when salt_any) and a serial
// of at least serial names; SIZE_MAX when there is none.
size_t FindRecord(const std::vector<uint8_t>& j, size_t from, bool salt_any, uint64_t salt,
                  uint64_t serial) {
  for (size_t pos = from; pos + sizeof(RecordHead) + 8 <= j.size(); ++pos) {
    uint32_t magic;
    std::memcpy(&magic, j.data() + pos, 4);
    if (magic != kRecordMagic) continue;
    RecordHead h;
    if (!WholeRecordAt(j, pos, &h)) continue;
    if (salt_any || (h.salt == salt && h.serial >= serial)) return pos;
  }
  return SIZE_MAX;
}

APIRET Damaged(const std::string& what) {
  SetConnectError("The log FLATDB/CvLDB.redo is damaged: " + what +
                  ". Nothing was changed; keep the log for repair.");
  return ERROR_NOT_DOS_DISK;
}

// What the log holds: the records to replay, in order, and the header's lazy flag.
struct LogView {
  std::vector<std::pair<size_t, uint64_t>> records;  // position, payload bytes
  bool lazy = false;
};

// Reads the log as evidence, changing nothing: the records of its header's salt from the
// first on, up to the first that fails its check. That one is a torn tail (the last write,
// whose commit never returned) only when no whole record of the salt with a later serial
// follows it anywhere in the file and no file holds more than the header and the records
// before it account for (a unit past them reached the files: its record was whole once).
// Anything else, a damaged header among it, is damage: refused in words naming the log.
APIRET ExamineLog(const std::vector<uint8_t>& j, LogView* view) {
  // Made, and cut by a crash before its header was synced (empty, or zeros where the size
  // reached the disk before the bytes): no record relies on it. What lazily kept state the
  // files hold is not known either: it is rebuilt from the records, which is always sound.
  if (std::all_of(j.begin(), j.end(), [](uint8_t b) { return b == 0; })) {
    view->lazy = true;
    return NO_ERROR;
  }
  uint32_t magic = 0, version = 0;
  if (j.size() >= 8) {
    std::memcpy(&magic, j.data(), 4);
    std::memcpy(&version, j.data() + 4, 4);
  }
  size_t header = 0;
  if (magic == kLogMagic && version == 1 && j.size() >= kLogHeaderV1) {
    header = kLogHeaderV1;
  } else if (magic == kLogMagic && version == 2 && j.size() >= kLogHeaderSize) {
    uint64_t sum, files;
    std::memcpy(&sum, j.data() + kHeaderSumAt, 8);
    files = 0;
    std::memcpy(&files, j.data() + 24, 4);
    if (sum == RecordChecksum(j.data(), kHeaderSumAt) && files == kFileCount)
      header = kLogHeaderSize;
  }
  if (header == 0) {
    // The header is written whole, in one sector, and synced before anything relies on it:
    // one that fails its check was damaged afterwards.
    return Damaged(FindRecord(j, 0, true, 0, 0) == SIZE_MAX
                       ? "its header fails its check"
                       : "its header fails its check, and the log holds committed records");
  }
  uint64_t salt, flag;
  std::memcpy(&salt, j.data() + 8, 8);
  std::memcpy(&flag, j.data() + 16, 8);
  view->lazy = flag != 0;
  // The most each file may hold: its size when the salt was taken, or what a record set.
  uint64_t most[kFileCount] = {};
  const bool sized = header == kLogHeaderSize;
  if (sized) std::memcpy(most, j.data() + kHeaderSizesAt, 8 * kFileCount);
  size_t pos = header;
  uint64_t serial = 1;
  for (;; ++serial) {
    RecordHead h;
    if (!WholeRecordAt(j, pos, &h) || h.salt != salt || h.serial != serial) break;
    const bool whole = ForItems(j.data() + pos + sizeof h, size_t(h.payload),
                                [&](const ItemHead& item, const uint8_t*) {
                                  most[item.file] = std::max(most[item.file], item.new_size);
                                });
    if (!whole)
      return Damaged("record " + std::to_string(serial) + " at byte " + std::to_string(pos) +
                     " passes its check but its items are broken");
    view->records.emplace_back(pos, h.payload);
    pos += sizeof h + size_t(h.payload) + 8;
  }
  const size_t later = FindRecord(j, pos, false, salt, serial + 1);
  if (later != SIZE_MAX)
    return Damaged("record " + std::to_string(serial) + " at byte " + std::to_string(pos) +
                   " fails its check, and a committed record follows it at byte " +
                   std::to_string(later));
  if (!sized) return NO_ERROR;
  for (int id = 0; id < kFileCount; ++id) {
    if (id == kAInfRefDIdx) continue;  // written back outside the log (lazily kept state)
    struct stat st;
    if (lstat(kFiles[id].path, &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (uint64_t(st.st_size) > most[id])
      return Damaged(std::string(kFiles[id].path) + " holds " + std::to_string(st.st_size) +
                     " bytes, more than the log's " + std::to_string(serial - 1) +
                     " whole records leave (" + std::to_string(most[id]) +
                     "): the record after them at byte " + std::to_string(pos) +
                     " was committed and fails its check");
  }
  return NO_ERROR;
}

// Replays the records the examination found, in order, and syncs what they wrote. A file is
// set to the size its records give it; the examination made sure none holds more.
APIRET Replay(const std::vector<uint8_t>& j, const LogView& view, bool* lazy) {
  *lazy = *lazy || view.lazy;
  for (const auto& [pos, payload] : view.records) {
    APIRET rc = ApplyPayload(j.data() + pos + sizeof(RecordHead), size_t(payload), true);
    if (rc) return rc;
  }
  return SyncTouched();
}

}  // namespace

// Eight bytes at a time, an FNV-style mix.
uint64_t RecordChecksum(const uint8_t* p, size_t n) {
  uint64_t h = 1469598103934665603ull;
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

// The undo journal of older builds (legacyjournal.cpp): undoes the unit it holds that was not
// committed; *lazy says whether its header's lazy flag is set, *exists whether there is one.
APIRET UndoLegacyJournal(bool* lazy, bool* exists);

namespace {

// The most a sound log holds: the records up to a checkpoint and one more, each no larger
// than the files it writes; a log beyond this bound was not written by this store.
uint64_t LargestLog() {
  uint64_t files = 0;
  for (int id = 0; id < kFileCount; ++id) {
    struct stat st;
    if (stat(kFiles[id].path, &st) == 0) files += uint64_t(st.st_size);
  }
  return 4 * files + kCheckpointBytes + (16u << 20);
}

// The committed state on disk: what an older build's journal and the redo log hold is in
// the files, and synced. *lazy: lazily kept state may lag; *found: a log or journal was there.
APIRET Recover(bool* lazy, bool* found) {
  std::vector<uint8_t> j;
  bool exists = false;
  struct stat st;
  if (lstat(kLogPath, &st) == 0 && S_ISREG(st.st_mode) &&
      uint64_t(st.st_size) > LargestLog()) {
    SetConnectError("The log FLATDB/CvLDB.redo is damaged (" + std::to_string(st.st_size) +
                    " bytes, more than any commit writes). Move it away to open the database "
                    "as it is.");
    return ERROR_NOT_DOS_DISK;
  }
  APIRET rc = ReadWhole(kLogPath, &j, &exists);
  if (rc) {
    SetConnectError(std::string("The log FLATDB/CvLDB.redo cannot be read: ") +
                    DosErrorWords(rc) + ".");
    return rc;
  }
  // The log is examined before anything changes: a damaged one refuses the store as it is.
  LogView view;
  if (exists && (rc = ExamineLog(j, &view)) != NO_ERROR) return rc;
  bool legacy = false;
  rc = UndoLegacyJournal(lazy, &legacy);
  if (rc) return rc;
  if (exists) rc = Replay(j, view, lazy);
  *found = legacy || exists;
  return rc;
}

// Once the files hold everything the log and the journal held, and lazily kept state is on
// disk: they go (the log stays, with its flag, while lazily kept state still lags).
APIRET Settle(bool found) {
  if (g.lazy) {
    APIRET rc = EnsureLog();
    if (rc) return rc;
  } else if (found) {
    if (unlink(kLogPath) == 0) g.dir_changed = true;
  }
  if (found && unlink("FLATDB/CvLDB.jnl") == 0) g.dir_changed = true;
  return SyncDirIfChanged();
}

}  // namespace

APIRET StartLog() {
  bool lazy = false, found = false;
  APIRET rc = Recover(&lazy, &found);
  if (rc) return rc;
  DropCaches();
  rc = Remap();
  // A damaged store is refused before anything is rebuilt from it.
  if (!rc) rc = CheckStoreFiles(lazy);
  if (!rc) rc = MendCounters();
  if (!rc && lazy) {
    g.lazy = true;  // until the rebuild is written back
    bool written = false;
    rc = RebuildLazyState(&written);
    // The rebuilt balances are on disk before the flag that says they may lag goes.
    if (!rc && written) rc = SyncFd(g.fd[kData], false);
    if (!rc) g.lazy = !written;  // not written: the store works from memory, the flag stays
  }
  if (!rc) rc = Settle(found);
  if (!rc && g.unit_changed) rc = CommitUnit();  // counters set again are kept at once
  return rc;
}

// Ends the unit: the log record synced first (the one sync of a commit), then the files
// written; a checkpoint when the log has grown enough. A unit that changed nothing writes
// nothing.
APIRET CommitUnit() {
  g.commit_requested = false;
  if (!g.connected || !g.unit_changed) return NO_ERROR;
  APIRET rc = EnsureLog();  // before the record, which carries the log's salt
  if (rc) return DropUnit(rc);
  std::vector<uint8_t> rec;
  try {
    rec = BuildRecord();
  } catch (const std::bad_alloc&) {
    return DropUnit(ERROR_NOT_ENOUGH_MEMORY);
  }
  RecordHead h;
  std::memcpy(&h, rec.data(), sizeof h);
  // Room in the files before the log keeps the unit: a full disk or a file past its size
  // limit fails the unit here, while the files are as they were before it, and never when
  // the files are written after the log (the unit would then be kept by a failed commit).
  rc = ReserveRoom(rec.data() + sizeof h, size_t(h.payload));
  if (rc) return DropUnit(rc);
  rc = LogRoom(rec.size());
  if (!rc) rc = PWriteAll(g.lfd, rec.data(), rec.size(), g.lpos);
  if (!rc) rc = SyncFd(g.lfd, false);
  if (rc) {
    const uint32_t none = 0;  // a record that may be torn ends the log where it begins
    PWriteAllNoFault(g.lfd, &none, 4, g.lpos);
    return DropUnit(rc);
  }
  CountWrite();
  g.lpos += rec.size();
  ++g.lserial;
  ++g.lunits;
  rc = ApplyPayload(rec.data() + sizeof h, size_t(h.payload), false);
  if (rc) {
    // The unit is kept by the log; the files lag behind it until the next connect replays it.
    SetConnectError("");
    Disconnect();
    return rc;
  }
  UnitWritten();
  if (g.disk_size[kData] > g.map_len && (rc = Remap()) != NO_ERROR) {
    Disconnect();
    return rc;
  }
  if (g.lpos >= kCheckpointBytes || g.lunits >= g_checkpoint_units) return Checkpoint();
  return NO_ERROR;
}

APIRET Checkpoint() {
  APIRET rc = SyncTouched();
  if (rc || g.lfd < 0 || g.lunits == 0) return rc;
  // The files hold every record: the next record starts the log again under a new salt.
  // The header, with the sizes of the files now synced, is on disk before any record of
  // the new salt: a record is never read under a header it was not written for.
  NewSalt();
  rc = WriteLogHeader();
  return rc ? rc : SyncFd(g.lfd, false);
}

APIRET RemoveLog() {
  if (g.lfd < 0) return NO_ERROR;
  CloseLog();
  if (unlink(kLogPath) != 0 && errno != ENOENT) return Err();
  g.dir_changed = true;
  return SyncDirIfChanged();
}

void CloseLog() {
  if (g.lfd >= 0) close(g.lfd);
  g.lfd = -1;
}

// The flag is on disk before any state is kept lazily: a running balance written in place
// may reach the disk at any time after. When it cannot be set, nothing is kept lazily.
APIRET MarkLazy() {
  if (g.lazy) return NO_ERROR;
  g.lazy = true;
  APIRET rc;
  if (g.lfd < 0) {
    rc = EnsureLog();  // made with the flag set
  } else {
    rc = WriteLogHeader();  // the whole header, its checksum with it, in one sector
    if (!rc) rc = SyncFd(g.lfd, false);
  }
  if (rc && g.lfd < 0) g.lazy = false;  // no log: nothing on disk says it may lag
  return rc;
}

APIRET SyncFd(int fd, bool size_changed) {
  if (fd < 0) return NO_ERROR;
  const int r = size_changed ? fsync(fd) : fdatasync(fd);
  return r == 0 ? NO_ERROR : Err();
}

void Touched(FileId id, bool size_changed) {
  if (!g.touched[id]) g.touched_list.push_back(id);
  g.touched[id] = true;
  g.size_touched[id] = g.size_touched[id] || size_changed;
}

APIRET SyncDirIfChanged() { return g.dir_changed ? SyncDir() : NO_ERROR; }

APIRET SyncTouched() {
  for (FileId id : g.touched_list) {
    if (!g.touched[id]) continue;  // removed since
    const APIRET rc = SyncFd(g.fd[id], g.size_touched[id]);
    if (rc) return rc;
    g.touched[id] = g.size_touched[id] = false;
  }
  g.touched_list.clear();
  return SyncDirIfChanged();
}

void NoteCreated(FileId id) {
  g.dir_changed = true;
  if (g.depth > 0) g.call_undo.push_back(CallUndo{id, true, 0, 0, 0, 0});
}

void CountWrite() {
  if (g.crash_after != 0 && --g.crash_after == 0) _exit(86);
}

APIRET GuardCall(FileId id, uint64_t offset, uint64_t len) {
  const bool cached = kFiles[id].cached;
  const uint64_t size = cached ? g.cache[id].size() : PagedSize(id);
  const uint64_t end = std::min(offset + len, size);
  const size_t n = end > offset ? size_t(end - offset) : 0;
  const size_t at = g.call_bytes.size();
  g.call_undo.push_back(CallUndo{id, false, offset, size, at, 0});
  if (n) {
    g.call_bytes.resize(at + n);
    APIRET rc = cached ? (std::memcpy(g.call_bytes.data() + at, g.cache[id].data() + offset, n),
                          NO_ERROR)
                       : PagedRead(id, offset, g.call_bytes.data() + at, n);
    if (rc) {
      g.call_bytes.resize(at);
      g.call_undo.pop_back();
      return rc;
    }
    g.call_undo.back().len = n;
  }
  return NO_ERROR;
}

namespace {

// Puts back one change of the current call, in memory.
void UndoOne(const CallUndo& u) {
  const FileId id = u.id;
  const uint8_t* bytes = g.call_bytes.data() + u.at;
  if (u.created) {
    if (g.fd[id] >= 0) close(g.fd[id]);
    g.fd[id] = -1;
    g.loaded[id] = false;
    g.dirty[id] = false;
    g.cache[id].clear();
    g.raw_known = id == kChkImgDat ? false : g.raw_known;
    unlink(kFiles[id].path);
    return;
  }
  if (!kFiles[id].cached) {
    if (u.len != 0) PagedWrite(id, u.offset, bytes, u.len);
    PagedTrim(id, u.size_before);
    return;
  }
  std::vector<uint8_t>& c = g.cache[id];
  if (c.size() < u.offset + u.len) c.resize(size_t(u.offset + u.len));
  if (u.len != 0) std::memcpy(c.data() + u.offset, bytes, u.len);
  c.resize(size_t(u.size_before));
}

// Undoes the failed outermost call alone: its changes of the store's memory go back, and
// the unit's earlier calls stay.
void UndoCall() {
  bool whole = false;
  try {
    for (auto it = g.call_undo.rbegin(); it != g.call_undo.rend(); ++it) UndoOne(*it);
  } catch (...) {
    whole = true;  // not even the undo found memory: the unit goes as a whole
  }
  g.call_undo.clear();
  g.call_bytes.clear();
  if (!whole) {
    try {
      RegisterCallUndo();
    } catch (...) {
      whole = true;
    }
  }
  if (whole) ForgetUnit();  // the register kept in memory built again from the files
  InvalidateAccountState();
}

}  // namespace
}  // namespace files

using namespace files;

Call::Call() : outermost_(g.depth == 0), exceptions_(std::uncaught_exceptions()) {
  ++g.depth;
  if (outermost_) {
    g.failed = false;
    g.call_undo.clear();
    g.call_bytes.clear();
    RegisterCallBegin();
  }
}

Call::~Call() {
  --g.depth;
  if (std::uncaught_exceptions() > exceptions_) g.failed = true;
  if (!outermost_ || !g.connected) return;
  if (g.failed) {
    g.commit_requested = false;
    UndoCall();
  } else if (g.commit_requested) {
    try {
      CommitUnit();
    } catch (...) {
      ForgetUnit();
    }
  }
  g.call_undo.clear();
  g.call_bytes.clear();
}

APIRET Call::Fail(APIRET rc) {
  g.failed = true;
  return rc;
}

void SetCrashAfterWrites(uint64_t writes) { g.crash_after = writes; }

void SetCheckpointUnits(uint32_t units) {
  g_checkpoint_units = units ? units : kCheckpointUnits;
}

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
