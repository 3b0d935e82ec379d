/*
 * Changes the store's files in place under an undo journal, so a call either lasts as a whole or
 * is taken back. A changing function queues before-images in g.pending through Guard, Flush copies
 * them into the mapped journal, and then the file and its cache or mapping change, in that order.
 * The outermost Call reuses the journal from its start; when it ends, it commits by storing its
 * serial in the header, or has Recover undo the entries. Connect runs the same Recover for a call
 * that a killed process left behind. All of it works on the one global g.
 */
#include "flatfiles.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "doserror.h"
#include "findb_internal.h"
#include "records.h"

// Integers and packed structs are copied to and from the files as raw bytes, with no byte swapping
// anywhere here.
static_assert(std::endian::native == std::endian::little, "the file formats are little-endian");

namespace findb {
namespace {

struct FileInfo {
  const char* name;
  const char* path;
  // False for the mapped CvLDB.dat and for ChkImg.dat, which is read with pread. SizeNow, BytesNow
  // and WriteAt pick their path by it.
  bool cached;
};

// Indexed by FileId, so the rows must keep the order of that enum. Journal entries store the same
// number in a byte, so reordering would also misdirect the undo of a journal left on disk.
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

const char kJournalPath[] = "FLATDB/CvLDB.jnl";
const uint32_t kHeaderMagic = 0x4A4C5643;  // "CVLJ"
const uint32_t kEntryMagic = 0x4E52414A;  // "JARN"
const size_t kHeaderSize = 16;

// These values are stored in the journal. A kRegion entry restores bytes and the file's size (just
// the size when len is 0), kBalances asks for an account's balances to be recomputed, and kCreated
// removes the file.
enum EntryType : uint8_t { kRegion = 1, kBalances = 2, kCreated = 3 };

#pragma pack(push, 1)
// Packed to 36 bytes (4+8+1+1+2+8+8+4). On disk, len bytes of before-image and an 8-byte checksum
// follow, so an entry without bytes takes 44: the first one starts at 16, after the header, and
// the next at 60.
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

struct State {
  bool connected = false;
  int fd[kFileCount];
  // Kept apart from the cache, because an empty vector is also the valid content of an empty file.
  bool loaded[kFileCount] = {};
  std::vector<uint8_t> cache[kFileCount];
  uint8_t* map = nullptr;  // CvLDB.dat
  size_t map_len = 0;
  uint64_t data_size = 0;
  int jfd = -1;
  uint8_t* jmap = nullptr;  // the journal, mapped: entries go in with plain stores
  size_t jlen = 0;
  uint64_t serial = 0;  // serial of the current (or next) call
  uint64_t jpos = kHeaderSize;  // where the next journal entry goes
  bool call_has_entries = false;
  int depth = 0;
  // Stays set once any nested level fails, so a later success cannot keep part of the outermost
  // call.
  bool failed = false;
  std::vector<USHORT> marked;  // accounts whose balances this call shifts
  std::vector<uint8_t> pending;  // journal entries not yet written
  // Per call and file: whether its size at the start of the call is journaled (then writes
  // past that size need no before-image), that size, whether the call created the file,
  // and regions whose before-image is already journaled.
  bool noted[kFileCount] = {};
  bool created[kFileCount] = {};
  uint64_t orig[kFileCount] = {};
  std::vector<std::pair<uint64_t, uint64_t>> covered[kFileCount];
  uint64_t crash_after = 0;
  // 0 is a valid descriptor, so closed files are marked with -1.
  State() { std::fill(std::begin(fd), std::end(fd), -1); }
};

State g;

// Reads errno, so it has to run before any cleanup that could change it.
APIRET Err() { return DosErrorFromErrno(errno); }

// A checksum of a journal entry, eight bytes at a time; it only has to tell a whole entry
// from a torn or stale one.
uint64_t Fnv(const uint8_t* p, size_t n, uint64_t h = 1469598103934665603ull) {
  // Twenty bytes, for example, go in as two 8-byte words and then four single bytes. The memcpy
  // allows any alignment, which matters because entries of odd lengths follow one another
  // directly.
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

// pwrite may take fewer bytes than asked or be interrupted by a signal, so the loop goes on from
// where it stopped. After an error, part of the range may already be written; the journal entry
// flushed beforehand covers that.
APIRET PWriteAll(int fd, const void* bytes, size_t len, uint64_t off) {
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

void CountWrite() {
  // Runs after a completed change. _exit skips destructors, so the Call never writes its header
  // and the journal looks as it does after a kill. With crash_after at 1, the next counted write
  // is the last.
  if (g.crash_after != 0 && --g.crash_after == 0) _exit(86);
}

APIRET Journal(EntryType type, FileId id, USHORT account, uint64_t old_size, uint64_t offset,
               const uint8_t* bytes, uint32_t len);
APIRET Flush();

// Opens a file for reading and writing, creating it when missing (inside a call the
// creation is journaled first, so an undo removes the file again).
APIRET OpenFd(FileId id, int* out) {
  if (g.fd[id] < 0) {
    int fd = open(kFiles[id].path, O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
      if (g.depth > 0) {
        Journal(kCreated, id, 0, 0, 0, nullptr, 0);
        // The entry must be in the journal before the file exists, or a kill in between would
        // leave a new file that no undo removes.
        APIRET rc = Flush();
        if (rc) return rc;
        // A file already noted had its starting size recorded earlier in this call and was then
        // deleted by it. That size must stay the one to restore, so the file does not count as
        // new.
        if (!g.noted[id]) g.created[id] = true;
      }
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

void Unmap() {
  if (g.map) munmap(g.map, g.map_len);
  g.map = nullptr;
  g.map_len = 0;
}

// Maps CvLDB.dat with room to grow; pages past the end of the file are never touched.
APIRET Remap() {
  struct stat st;
  if (fstat(g.fd[kData], &st) != 0) return Err();
  g.data_size = uint64_t(st.st_size);
  // The mapping is kept while the file still fits in it; data_size is refreshed either way.
  if (g.map && g.data_size <= g.map_len) return NO_ERROR;
  Unmap();
  // At least 64 MiB, otherwise twice the file: 50 MiB of data gets a 100 MiB mapping, so appends
  // seldom need a new one.
  size_t len = std::max<size_t>(size_t(64) << 20, size_t(g.data_size) * 2);
  void* p = mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_SHARED, g.fd[kData], 0);
  if (p == MAP_FAILED) return Err();
  g.map = static_cast<uint8_t*>(p);
  g.map_len = len;
  return NO_ERROR;
}

void DropCaches() {
  for (int i = 0; i < kFileCount; ++i) {
    g.loaded[i] = false;
    g.cache[i].clear();
    g.cache[i].shrink_to_fit();
    // CvLDB.dat keeps its descriptor because its mapping is handled separately, by Remap and
    // Unmap.
    if (i != kData) CloseFd(FileId(i));
  }
  InvalidateDerivedState();
}

// Storing the serial of a finished call is what commits it: Recover accepts just the entries
// numbered one higher. Layout: magic at 0, version at 4, serial at 8. Before the journal is
// mapped, as during Connect, the header goes through the descriptor instead.
APIRET WriteHeader(uint64_t committed) {
  uint8_t h[kHeaderSize] = {};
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
APIRET Recover() {
  struct stat st;
  if (fstat(g.jfd, &st) != 0) return Err();
  std::vector<uint8_t> j(size_t(st.st_size));
  if (!j.empty()) {
    APIRET rc = PReadAll(g.jfd, j.data(), j.size(), 0);
    if (rc) return rc;
  }
  // A new or empty journal, or one without the magic, counts as committed 0, so entries of serial
  // 1 would be looked for.
  uint64_t committed = 0;
  if (j.size() >= kHeaderSize) {
    uint32_t magic;
    std::memcpy(&magic, j.data(), 4);
    if (magic == kHeaderMagic) std::memcpy(&committed, j.data() + 8, 8);
  }
  // With 7 in the header, entries of serial 8 belong to the unfinished call. Remains of older
  // calls further on in the journal carry lower serials and end the scan.
  const uint64_t pending = committed + 1;
  struct Undo {
    EntryHead h;
    // Points into j, which must stay unchanged until the undo is done.
    const uint8_t* bytes;
  };
  std::vector<Undo> undo;
  size_t pos = kHeaderSize;
  while (pos + sizeof(EntryHead) + 8 <= j.size()) {
    EntryHead h;
    std::memcpy(&h, j.data() + pos, sizeof h);
    // The range check on file also keeps the later lookups in kFiles and g.fd within bounds.
    if (h.magic != kEntryMagic || h.serial != pending || h.file >= kFileCount) break;
    size_t end = pos + sizeof h + h.len;
    if (end + 8 > j.size()) break;
    uint64_t sum;
    std::memcpy(&sum, j.data() + end, 8);
    // A torn entry ends the scan without loss: a change starts after its entry is completely
    // written, so nothing in the files depends on a torn one.
    if (sum != Fnv(j.data() + pos, end - pos)) break;
    undo.push_back({h, j.data() + pos + sizeof h});
    pos = end + 8;
  }
  std::vector<USHORT> accounts;
  // Newest first, so where two before-images overlap, the older one is written last and the state
  // from the start of the call wins.
  for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
    const EntryHead& h = it->h;
    if (h.type == kBalances) {
      accounts.push_back(h.account);
      // These entries carry an old size of 0 for CvLDB.dat; going on to the ftruncate below would
      // empty it.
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
      // Writing may lengthen a file the call had cut. The ftruncate after it then sets the exact
      // old size, which also drops whatever the call appended.
      APIRET rc = PWriteAll(g.fd[id], it->bytes, h.len, h.offset);
      if (rc) return rc;
    }
    if (ftruncate(g.fd[id], off_t(h.old_size)) != 0) return Err();
  }
  // The caches and data_size still describe the undone state. Both are renewed before the
  // recomputation, which has to work from the restored records.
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
  // The undone serial is used up too: after undoing serial 8 the header says 8 and the next call
  // gets 9, so the old entries no longer match. The header comes last, so a kill during the undo
  // makes the next connect repeat it from the same entries.
  g.serial = pending + 1;
  g.jpos = kHeaderSize;
  return WriteHeader(pending);
}

// Adds one journal entry for the current call; Flush writes it before the change it covers.
APIRET Journal(EntryType type, FileId id, USHORT account, uint64_t old_size, uint64_t offset,
               const uint8_t* bytes, uint32_t len) {
  // The entry takes the serial of the running call and just gathers in memory here. A caller about
  // to change a file must call Flush first.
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
  // Starts at 64 KiB or the present length and doubles: a need of 70000 bytes gives 131072.
  size_t len = std::max<size_t>(size_t(64) << 10, g.jlen);
  while (len < need) len *= 2;
  struct stat st;
  if (fstat(g.jfd, &st) != 0) return Err();
  // The file must be lengthened before it is mapped, because a store into a page past its end
  // raises SIGBUS. A file that is already longer keeps its length.
  if (uint64_t(st.st_size) < len && ftruncate(g.jfd, off_t(len)) != 0) return Err();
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

// Reads the content as it is now, including earlier changes of this call. The range must lie
// within SizeNow, which Guard and NoteRegion see to by clipping.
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
  // A file made by this call counts as size 0 and gets no size entry, since its kCreated entry
  // removes it as a whole.
  g.orig[id] = g.created[id] ? 0 : SizeNow(id);
  if (!g.created[id]) Journal(kRegion, id, 0, g.orig[id], 0, nullptr, 0);
}

// Journals what an undo needs before [offset, offset + len) of the file changes (its size
// may change too); the caller flushes and then changes the file.
APIRET Guard(FileId id, uint64_t offset, uint64_t len) {
  EnsureSnapshot(id);
  const uint64_t orig = g.orig[id];
  if (offset >= orig) return NO_ERROR;
  // Bytes past the starting size are dropped by the undo's cut, and bytes past the present size
  // were saved when they were cut off. With a starting size of 100, a write of 40 bytes at 80
  // saves just 80 to 100.
  const uint64_t end = std::min(std::min(offset + len, orig), SizeNow(id));
  if (end <= offset) return NO_ERROR;
  for (const auto& [from, to] : g.covered[id])
    if (from <= offset && end <= to) return NO_ERROR;
  std::vector<uint8_t> before;
  APIRET rc = BytesNow(id, offset, end - offset, &before);
  if (rc) return rc;
  return Journal(kRegion, id, 0, orig, offset, before.data(), uint32_t(before.size()));
}

APIRET GuardAndFlush(FileId id, uint64_t offset, uint64_t len) {
  APIRET rc = Guard(id, offset, len);
  return rc ? rc : Flush();
}

APIRET EnsureLoaded(FileId id) {
  const std::vector<uint8_t>* unused;
  return Load(id, &unused);
}

}  // namespace

const char* FileName(FileId id) { return kFiles[id].name; }
const char* FilePath(FileId id) { return kFiles[id].path; }
bool Connected() { return g.connected; }

APIRET Connect() {
  if (g.connected) return NO_ERROR;
  // A directory that is already there is fine.
  if (mkdir("FLATDB", 0755) != 0 && errno != EEXIST) return Err();
  int fd = open(kFiles[kData].path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return Err();
  g.fd[kData] = fd;
  g.jfd = open(kJournalPath, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (g.jfd < 0) {
    // Taken before Disconnect, whose close calls may change errno.
    APIRET rc = Err();
    Disconnect();
    return rc;
  }
  // Set ahead of the recovery, because Load and DataRead refuse while it is false and Recover
  // recomputes balances.
  g.connected = true;
  APIRET rc = Remap();
  if (!rc) rc = Recover();
  // Recover reads the journal by its file size and descriptor, so the mapping follows once the
  // header is written.
  if (!rc) rc = JournalRoom(kHeaderSize);
  if (rc) Disconnect();
  return rc;
}

void Disconnect() {
  DropCaches();
  Unmap();
  CloseFd(kData);
  UnmapJournal();
  if (g.jfd >= 0) close(g.jfd);
  g.jfd = -1;
  g.connected = false;
  g.depth = 0;
  g.failed = false;
}

// Just the outermost level resets the per-call state; a nested one shares the journal entries and
// snapshots already gathered.
Call::Call() : outermost_(g.depth == 0) {
  ++g.depth;
  if (outermost_) {
    g.failed = false;
    g.call_has_entries = false;
    // The new call writes over the previous call's entries. What remains of them behind the new
    // ones is told apart by its serial.
    g.jpos = kHeaderSize;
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
  // Lowered before any undo, so that files opened during Recover are not journaled as part of a
  // call.
  --g.depth;
  if (!outermost_ || !g.connected) return;
  g.pending.clear();  // entries never written covered no change
  if (!g.call_has_entries) return;
  if (g.failed) {
    Recover();  // undo now; the journal still holds this call's entries
    return;
  }
  // Until this store, a kill undoes the whole call on the next connect; after it, the call stays.
  WriteHeader(g.serial);
  ++g.serial;
}

APIRET Call::Fail(APIRET rc) {
  g.failed = true;
  return rc;
}

// Hands out the live cache, not a copy: later writes change the vector, and DropCaches empties it.
APIRET Load(FileId id, const std::vector<uint8_t>** content) {
  if (!g.connected) return ERROR_INVALID_HANDLE;
  if (!g.loaded[id]) {
    int fd = -1;
    APIRET rc = OpenFd(id, &fd);
    if (rc) return rc;
    struct stat st;
    if (fstat(fd, &st) != 0) return Err();
    std::vector<uint8_t> c(size_t(st.st_size));
    if (!c.empty()) {
      rc = PReadAll(fd, c.data(), c.size(), 0);
      if (rc) return rc;
    }
    // Stored after a complete read, so a failed one leaves the file unloaded and the next Load
    // tries again.
    g.cache[id] = std::move(c);
    g.loaded[id] = true;
  }
  *content = &g.cache[id];
  return NO_ERROR;
}

APIRET WriteAt(FileId id, uint64_t offset, const void* bytes, size_t len) {
  if (!kFiles[id].cached) {
    uint64_t size;
    // Called to open the file, and to journal its creation when it is missing, before the guard
    // looks at it; the size itself is not used.
    APIRET rc = RawSize(id, &size);
    if (!rc) rc = GuardAndFlush(id, offset, len);
    if (!rc) rc = PWriteAll(g.fd[id], bytes, len, offset);
    if (rc) return rc;
    CountWrite();
    return NO_ERROR;
  }
  APIRET rc = EnsureLoaded(id);
  if (rc) return rc;
  int fd = -1;
  // A file can be loaded and yet closed, after TruncateTo deleted it; this makes it anew.
  rc = OpenFd(id, &fd);
  if (!rc) rc = GuardAndFlush(id, offset, len);
  if (!rc) rc = PWriteAll(fd, bytes, len, offset);
  if (rc) return rc;
  std::vector<uint8_t>& c = g.cache[id];
  // The file is written first, so a failed write leaves the cache alone. A write beyond the end
  // fills the gap with zeros here, as the hole in the file reads.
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
  int fd = -1;
  rc = OpenFd(id, &fd);
  // Everything from offset to the end moves, so all of it is guarded. Inserting 20 bytes at 60
  // into 100 writes the 20 new bytes and the 40 old ones at 60, giving 120.
  if (!rc) rc = GuardAndFlush(id, offset, c.size() - offset + len);
  if (rc) return rc;
  const uint8_t* b = static_cast<const uint8_t*>(bytes);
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
  c.insert(c.begin() + long(offset), b, b + len);
  CountWrite();
  return NO_ERROR;
}

APIRET EraseAt(FileId id, uint64_t offset, size_t len) {
  APIRET rc = EnsureLoaded(id);
  if (rc) return rc;
  std::vector<uint8_t>& c = g.cache[id];
  if (offset + len > c.size()) return ERROR_INVALID_PARAMETER;
  // With the range check passed, an equal length means the whole content from offset 0, and the
  // file is deleted rather than left empty.
  if (c.size() == len) return TruncateTo(id, 0);
  int fd = -1;
  rc = OpenFd(id, &fd);
  if (!rc) rc = GuardAndFlush(id, offset, c.size() - offset);
  if (rc) return rc;
  size_t tail = c.size() - size_t(offset) - len;
  if (tail) {
    // Erasing 20 bytes at 60 from 100 moves the 20 bytes at 80 down to 60, and the cut then leaves
    // 80. The source is the cache, which is changed last.
    rc = PWriteAll(fd, c.data() + offset + len, tail, offset);
    if (rc) return rc;
  }
  if (ftruncate(fd, off_t(c.size() - len)) != 0) return Err();
  c.erase(c.begin() + long(offset), c.begin() + long(offset + len));
  CountWrite();
  return NO_ERROR;
}

APIRET TruncateTo(FileId id, uint64_t size) {
  APIRET rc = EnsureLoaded(id);
  if (rc) return rc;
  std::vector<uint8_t>& c = g.cache[id];
  if (size > c.size()) return ERROR_INVALID_PARAMETER;
  rc = GuardAndFlush(id, size, c.size() - size);
  if (rc) return rc;
  if (size == 0) {
    // The descriptor must go as well: writes through it would reach the removed file, and OpenFd
    // would not make a new one.
    CloseFd(id);
    if (unlink(kFiles[id].path) != 0 && errno != ENOENT) return Err();
  } else {
    int fd = -1;
    rc = OpenFd(id, &fd);
    if (rc) return rc;
    if (ftruncate(fd, off_t(size)) != 0) return Err();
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
  // Checked against the file's size, not the mapping's, which extends beyond the end of the file.
  if (offset + len > g.data_size) return ERROR_INVALID_ACCESS;
  std::memcpy(bytes, g.map + offset, len);
  return NO_ERROR;
}

APIRET DataWrite(uint64_t offset, const void* bytes, size_t len) {
  if (!g.connected) return ERROR_INVALID_HANDLE;
  // Starting exactly at the end appends; starting further on is refused, so no gap arises.
  if (offset > g.data_size) return ERROR_INVALID_PARAMETER;
  if (offset + len > 0xFFFFFFFFull) return ERROR_DISK_FULL;  // slots are 32-bit
  APIRET rc = GuardAndFlush(kData, offset, len);
  if (rc) return rc;
  if (offset + len <= g.data_size) {
    std::memcpy(g.map + offset, bytes, len);
  } else {
    // Stores into a mapping cannot lengthen a file, so a write that passes the end goes through
    // pwrite; the shared mapping then shows the new bytes.
    rc = PWriteAll(g.fd[kData], bytes, len, offset);
    if (rc) return rc;
    g.data_size = offset + len;
    if (g.data_size > g.map_len) {
      rc = Remap();
      if (rc) return rc;
    }
  }
  CountWrite();
  return NO_ERROR;
}

// Saves a larger region once, so that later guards inside it return early instead of adding an
// entry per write. The entry waits in g.pending for the next Flush.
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
  // Added after Guard succeeded, since later writes in this range rely on the before-image being
  // there.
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

APIRET DataAppend(const void* bytes, size_t len, uint64_t* offset) {
  *offset = g.data_size;
  return DataWrite(g.data_size, bytes, len);
}

// Must come before the call's first AddToBalance for the account: those changes store no
// before-image, and an undo recomputes the balances instead.
APIRET MarkBalances(USHORT account) {
  if (std::find(g.marked.begin(), g.marked.end(), account) != g.marked.end()) return NO_ERROR;
  Journal(kBalances, kData, account, 0, 0, nullptr, 0);
  APIRET rc = Flush();
  if (rc) return rc;
  g.marked.push_back(account);
  return NO_ERROR;
}

// slot is the byte offset of the record in CvLDB.dat. The sum is changed in place through the
// mapping, with memcpy because the field may be unaligned.
APIRET AddToBalance(uint64_t slot, double amount) {
  const uint64_t at = slot + offsetof(ACC_INFO, Balance);
  if (at + sizeof(double) > g.data_size) return ERROR_INVALID_ACCESS;
  double b;
  std::memcpy(&b, g.map + at, sizeof b);
  b += amount;
  std::memcpy(g.map + at, &b, sizeof b);
  CountWrite();
  return NO_ERROR;
}

APIRET SetBalance(uint64_t slot, double value) {
  const uint64_t at = slot + offsetof(ACC_INFO, Balance);
  if (at + sizeof(double) > g.data_size) return ERROR_INVALID_ACCESS;
  std::memcpy(g.map + at, &value, sizeof value);
  return NO_ERROR;
}

void SetCrashAfterWrites(uint64_t writes) { g.crash_after = writes; }

}  // namespace findb
