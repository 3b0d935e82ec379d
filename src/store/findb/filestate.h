// What the file cache and the redo log of the flat-file store share: the table of files,
// the store's open state, and the few operations each calls on the other. Only filecache.cpp,
// redolog.cpp and the check at connect (integrity.cpp) include it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "flatfiles.h"

namespace findb::files {

struct FileInfo {
  const char* name;
  const char* path;
  bool cached;  // held whole in memory while connected
};

// Name, path and whether the file is cached, by FileId.
extern const FileInfo kFiles[kFileCount];

// The changed pages of a file that is not cached (CvLDB.dat, ChkImg.dat), held in memory
// until the unit of work is committed: the page's whole content as the store now sees it,
// and the range [lo, hi) of it that the unit changed.
constexpr uint64_t kPage = 4096;
struct Page {
  std::vector<uint8_t> bytes;
  uint32_t lo = uint32_t(kPage), hi = 0;
};

// One change of the current call, kept in memory so that a failed call undoes only its own
// changes: the file's size before the change and the bytes it overwrote, or (created) that
// the call made the file.
struct CallUndo {
  FileId id;
  bool created;
  uint64_t offset;
  uint64_t size_before;
  size_t at, len;  // the bytes, in State::call_bytes
};

struct State {
  bool connected = false;
  int fd[kFileCount];
  bool loaded[kFileCount] = {};
  std::vector<uint8_t> cache[kFileCount];
  uint8_t* map = nullptr;  // CvLDB.dat as it lies on disk
  size_t map_len = 0;
  uint64_t data_size = 0;  // CvLDB.dat's size as the store sees it (with the unit's pages)
  // The size of each file on disk, and for ChkImg.dat its size as the store sees it.
  uint64_t disk_size[kFileCount] = {};
  bool raw_known = false;
  uint64_t raw_size = 0;
  // The unit's changed pages of the files that are not cached, by page number.
  std::map<uint64_t, Page> over[kFileCount];
  // Cached files changed in memory since the last commit, from this offset on.
  bool dirty[kFileCount] = {};
  uint64_t dirty_from[kFileCount] = {};
  bool unit_changed = false;  // the unit of work holds a change
  // The redo log: its descriptor, where the next record goes, the log's salt (records of an
  // earlier use of the file carry another), the next record's serial and the records since
  // the last checkpoint.
  int lfd = -1;
  uint64_t lpos = 0;
  uint64_t salt = 0;
  uint64_t lserial = 1;
  uint32_t lunits = 0;
  bool lazy = false;  // the log's header says lazily kept state may lag on disk
  // The size of each file when the log's salt was taken (the files synced): with the items
  // of the log's records, the most any file may hold after a crash.
  uint64_t log_base[kFileCount] = {};
  int depth = 0;
  bool failed = false;
  bool commit_requested = false;  // DBCommit inside a call: commit when the call ends
  std::vector<CallUndo> call_undo;
  std::vector<uint8_t> call_bytes;
  // Files written since the last checkpoint (and whether their size changed), and whether
  // FLATDB itself changed (a file made or removed): a checkpoint syncs them.
  bool touched[kFileCount] = {};
  bool size_touched[kFileCount] = {};
  std::vector<FileId> touched_list;
  bool dir_changed = false;
  uint64_t crash_after = 0;
  uint64_t fail_after = 0;  // test hook: the fail_after-th write from now on fails
  int fail_errno = 0;
  State() { std::fill(std::begin(fd), std::end(fd), -1); }
};

// The store's one open state.
extern State g;

// The file cache (filecache.cpp).
// The operating-system code of errno.
APIRET Err();
// The errno the test hook makes the next write fail with, 0 for none (counts the write).
int InjectedWriteError();
// Whole writes and reads at an offset; a read past the end is ERROR_INVALID_ACCESS.
APIRET PWriteAll(int fd, const void* bytes, size_t len, uint64_t off);
// The same without the test hook's injected failures.
APIRET PWriteAllNoFault(int fd, const void* bytes, size_t len, uint64_t off);
APIRET PReadAll(int fd, void* bytes, size_t len, uint64_t off);
// Opens a file of the store: never through a link, and only a regular file (a folder,
// device, FIFO or link in its place answers ERROR_ACCESS_DENIED); a failure is noted with the
// file's path for the connect error. flags as for open(2), O_NOFOLLOW and O_CLOEXEC added.
APIRET OpenRegular(const char* path, int flags, int* out);
// Notes the file a failure of the store's own opens concerns, for the connect error.
void NoteFileProblem(const char* path, const std::string& why);
// OpenRegular for reading and writing, making the file (empty) when it is missing;
// *missing: it was, and making it was tried.
APIRET OpenOrMake(const char* path, int* out, bool* missing);
// Opens a file for reading and writing, creating it (empty, as every open in this store
// does) when missing; inside a call the creation is undone with the call.
APIRET OpenFd(FileId id, int* out);
// Closes the file; a file written since the last checkpoint is synced first.
void CloseFd(FileId id);
// Closes and removes the file (nothing of it needs syncing any more).
APIRET RemoveFile(FileId id);
// Maps CvLDB.dat with room to grow; pages past the end of the file are never touched.
APIRET Remap();
// Forgets every cached file, the unit's pages and the state derived from the files.
void DropCaches();
APIRET EnsureLoaded(FileId id);
// Loads a cached file into its cache as Load does, but leaves a missing file missing.
APIRET LoadIfExists(FileId id);
// The unit's view of a file that is not cached: reads and writes through its pages.
APIRET PagedRead(FileId id, uint64_t offset, void* bytes, size_t len);
APIRET PagedWrite(FileId id, uint64_t offset, const void* bytes, size_t len);
// Cuts the unit's view of a file that is not cached back to size (never below the disk's).
void PagedTrim(FileId id, uint64_t size);
// The size of a file that is not cached as the unit sees it.
uint64_t PagedSize(FileId id);

// The check at connect (integrity.cpp).
// Checks that the files agree with their layouts and with each other (whole entries, counters
// and free slots and index entries inside CvLDB.dat and ChkImg.dat, every entry of an index
// pair against the record it names) and loads the cached files it reads; a member of an
// index pair that is missing, short or damaged is then built again from its partner and the
// records (through a new file renamed over it). lazy: the register index on disk may lag and
// is only a witness for AccInfo.idx. A store whose truth cannot be derived answers
// ERROR_NOT_DOS_DISK with the connect error "The database FLATDB is damaged: <what>." and
// nothing written.
APIRET CheckStoreFiles(bool lazy);
// After a check that passed: sets every counter missing, empty or behind the highest number
// its records show to that number.
APIRET MendCounters();

// The redo log (redolog.cpp).
// At connect: undoes what an older build's undo journal holds, replays the committed units
// of the redo log, checks the store, rebuilds lazily kept state when it may lag.
APIRET StartLog();
// Ends the unit of work: its changes go to the log, synced, and then to the files. When
// the log cannot take them, the whole unit is dropped and its code answered.
APIRET CommitUnit();
// Keeps what the current call's own undo needs before [offset, offset + len) of the file
// changes.
APIRET GuardCall(FileId id, uint64_t offset, uint64_t len);
// Drops the unit of work from memory; the register kept lazily is built again from the
// committed files (the store closes when it cannot be).
void ForgetUnit();
// Sets the lazy flag in the log's header (synced) before state is first kept lazily.
APIRET MarkLazy();
// Syncs every file written since the last checkpoint and FLATDB, then starts the log anew.
APIRET Checkpoint();
// After a clean close with nothing kept lazily: removes the log.
APIRET RemoveLog();
void CloseLog();
// Notes that the current call made the file (its undo removes it again).
void NoteCreated(FileId id);
// Counts one write for the crash test hook.
void CountWrite();
// Durability: fsync when the file's size changed, fdatasync otherwise.
APIRET SyncFd(int fd, bool size_changed);
// Notes that a file was written, for the next checkpoint's sync.
void Touched(FileId id, bool size_changed);
// Syncs every file written since the last sync, then FLATDB where a file was made or removed.
APIRET SyncTouched();
APIRET SyncDirIfChanged();
// The checksum that closes each record of the redo log and of an older build's undo journal:
// it only has to tell a whole record from a torn or stale one.
uint64_t RecordChecksum(const uint8_t* p, size_t n);

}  // namespace findb::files
