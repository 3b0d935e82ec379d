// The undo journal older builds kept (FLATDB/CvLDB.jnl): before-images of the unit of work a
// crash interrupted. A store such a build left is opened by putting them back first.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "doserror.h"
#include "filestate.h"
#include "findb_internal.h"

namespace findb::files {
namespace {

const char kJournalPath[] = "FLATDB/CvLDB.jnl";
const uint32_t kHeaderMagic = 0x4A4C5643;  // "CVLJ"
const uint32_t kEntryMagic = 0x4E52414A;   // "JARN"
// Version 2 headers hold magic, version, the serial of the last unit kept and the lazy flag;
// version 1 had no lazy flag.
constexpr size_t kHeaderSize = 24;
constexpr size_t kHeaderSizeV1 = 16;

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

// The most a sound journal holds: under four times the files' size and a few MiB; a journal
// beyond this bound was not written by this store.
uint64_t LargestJournal() {
  uint64_t files = 0;
  for (int id = 0; id < kFileCount; ++id) {
    struct stat st;
    if (stat(kFiles[id].path, &st) == 0) files += uint64_t(st.st_size);
  }
  return 4 * files + (16u << 20);
}

APIRET ReadJournal(std::vector<uint8_t>* j, bool* exists) {
  int fd = -1;
  const APIRET orc = OpenRegular(kJournalPath, O_RDONLY, &fd);
  *exists = fd >= 0;
  if (orc) return orc == ERROR_FILE_NOT_FOUND ? NO_ERROR : orc;
  struct stat st;
  APIRET rc = fstat(fd, &st) == 0 ? NO_ERROR : Err();
  if (!rc && uint64_t(st.st_size) > LargestJournal()) {
    SetConnectError("The journal FLATDB/CvLDB.jnl is damaged (" + std::to_string(st.st_size) +
                    " bytes, more than any change writes). Move it away to open the database "
                    "as it is.");
    rc = ERROR_NOT_DOS_DISK;
  }
  if (!rc && st.st_size > 0) {
    try {
      j->resize(size_t(st.st_size));
      rc = PReadAll(fd, j->data(), j->size(), 0);
    } catch (const std::bad_alloc&) {
      rc = ERROR_NOT_ENOUGH_MEMORY;
    }
    if (rc) SetConnectError(std::string("The journal FLATDB/CvLDB.jnl cannot be read: ") +
                            DosErrorWords(rc) + ".");
  }
  close(fd);
  return rc;
}

// Puts back one before-image (or removes a file the unit made).
APIRET UndoEntry(const EntryHead& h, const uint8_t* bytes) {
  const FileId id = FileId(h.file);
  if (h.type == kCreated) {
    if (id == kData) return NO_ERROR;
    return RemoveFile(id);
  }
  int fd = g.fd[id];
  if (fd < 0) {
    const APIRET orc = OpenRegular(kFiles[id].path, O_RDWR | O_CREAT, &fd);
    if (orc) return orc;
    g.fd[id] = fd;
  }
  if (h.len) {
    APIRET rc = PWriteAllNoFault(fd, bytes, h.len, h.offset);
    if (rc) return rc;
  }
  if (ftruncate(fd, off_t(h.old_size)) != 0) return Err();
  Touched(id, true);
  return NO_ERROR;
}

}  // namespace

APIRET UndoLegacyJournal(bool* lazy, bool* exists) {
  std::vector<uint8_t> j;
  APIRET rc = ReadJournal(&j, exists);
  if (rc || j.size() < kHeaderSizeV1) return rc;
  uint32_t magic, version;
  uint64_t committed;
  std::memcpy(&magic, j.data(), 4);
  std::memcpy(&version, j.data() + 4, 4);
  std::memcpy(&committed, j.data() + 8, 8);
  if (magic != kHeaderMagic) return NO_ERROR;
  size_t pos = version == 1 ? kHeaderSizeV1 : kHeaderSize;
  if (version != 1 && j.size() >= kHeaderSize) {
    uint64_t flag;
    std::memcpy(&flag, j.data() + 16, 8);
    *lazy = *lazy || flag != 0;
  }
  struct Undo {
    EntryHead h;
    const uint8_t* bytes;
  };
  std::vector<Undo> undo;
  while (pos + sizeof(EntryHead) + 8 <= j.size()) {
    EntryHead h;
    std::memcpy(&h, j.data() + pos, sizeof h);
    if (h.magic != kEntryMagic || h.serial != committed + 1 || h.file >= kFileCount) break;
    const size_t end = pos + sizeof h + h.len;
    if (end + 8 > j.size()) break;
    uint64_t sum;
    std::memcpy(&sum, j.data() + end, 8);
    if (sum != RecordChecksum(j.data() + pos, end - pos)) break;
    undo.push_back({h, j.data() + pos + sizeof h});
    pos = end + 8;
  }
  for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
    if (it->h.type == kBalances) {  // balances shifted in place by still older builds
      *lazy = true;
      continue;
    }
    rc = UndoEntry(it->h, it->bytes);
    if (rc) return rc;
  }
  return SyncTouched();
}

}  // namespace findb::files
