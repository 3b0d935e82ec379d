// What the file cache and the undo journal of the flat-file store share: the table of files,
// the store's open state, and the few operations each calls on the other. Only filecache.cpp,
// undojournal.cpp and the check at connect (integrity.cpp) include it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "flatfiles.h"

namespace findb::files {

struct FileInfo {
  const char* name;
  const char* path;
  bool cached;
  // Changed in memory only and written back, under the journal, when the unit of work is
  // committed: an index whose inserts and removals would otherwise rewrite its tail on
  // every call.
  bool deferred;
};

// Name, path, whether the file is cached and whether it is written back at commit, by FileId.
extern const FileInfo kFiles[kFileCount];

// The journal's header: magic, version, the serial of the last unit of work kept, and the
// lazy flag (nonzero while the register index on disk or running balances in CvLDB.dat may lag
// behind the store's memory; the next connect then rebuilds them).
constexpr size_t kJournalHeaderSize = 24;
// Version 1 journals had a 16-byte header and no lazy flag.
constexpr size_t kJournalHeaderSizeV1 = 16;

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
  uint8_t* map = nullptr;  // CvLDB.dat
  size_t map_len = 0;
  uint64_t data_size = 0;
  int jfd = -1;
  uint64_t serial = 0;  // serial of the current (or next) unit of work
  uint64_t jpos = kJournalHeaderSize;  // where the next journal entry goes
  bool unit_has_entries = false;
  bool lazy = false;  // the header's lazy flag is set
  int depth = 0;
  bool failed = false;
  bool commit_requested = false;  // DBCommit inside a call: commit when the call ends
  std::vector<uint8_t> pending;  // journal entries not yet written
  // Per unit of work and file: whether its size at the start of the unit is journaled (then
  // writes past that size need no before-image), that size, whether the unit created the
  // file, and the regions (start -> end, disjoint) whose before-image is journaled.
  bool noted[kFileCount] = {};
  bool created[kFileCount] = {};
  uint64_t orig[kFileCount] = {};
  std::map<uint64_t, uint64_t> covered[kFileCount];
  // Per outermost call: where its journal entries begin, what the unit's bookkeeping gained
  // in it (taken back when the call fails) and its own undo list.
  uint64_t call_jpos = kJournalHeaderSize;
  bool call_unit_had_entries = false;
  std::vector<std::pair<FileId, uint64_t>> call_covered;
  std::vector<FileId> call_noted;
  std::vector<CallUndo> call_undo;
  std::vector<uint8_t> call_bytes;
  // Deferred files changed in memory since the last write-back, from this offset on.
  bool dirty[kFileCount] = {};
  uint64_t dirty_from[kFileCount] = {};
  // A deferred file's size on disk (it exists on disk once loaded, as loading creates it).
  uint64_t disk_size[kFileCount] = {};
  // Files changed since the last sync (and whether their size changed), and whether FLATDB
  // itself changed (a file made or removed): a commit syncs them before it returns.
  bool touched[kFileCount] = {};
  bool size_touched[kFileCount] = {};
  std::vector<FileId> touched_list;
  bool dir_changed = false;
  // Files whose size at the unit's start is journaled but not yet written (snap_pending), or
  // written (snap_durable).
  std::vector<FileId> snap_pending;
  bool snap_durable[kFileCount] = {};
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
// The same without the test hook's injected failures: an undo puts back bytes a file already
// had room for.
APIRET PWriteAllNoFault(int fd, const void* bytes, size_t len, uint64_t off);
APIRET PReadAll(int fd, void* bytes, size_t len, uint64_t off);
// Opens a file for reading and writing, creating it when missing (inside a call the
// creation is journaled first, so an undo removes the file again).
APIRET OpenFd(FileId id, int* out);
void CloseFd(FileId id);
// Maps CvLDB.dat with room to grow; pages past the end of the file are never touched.
APIRET Remap();
// Forgets every cached file and the state derived from the files.
void DropCaches();
APIRET EnsureLoaded(FileId id);
// Loads a cached file into its cache as Load does, but leaves a missing file missing.
APIRET LoadIfExists(FileId id);

// The check at connect (integrity.cpp).
// Checks that the files agree with their layouts and with each other (whole entries, counters
// and free slots and index entries inside CvLDB.dat and ChkImg.dat, the counts of the
// indexes that list the same records) and loads the cached files it reads. lazy: the register
// index on disk may lag and is not compared. A damaged store answers ERROR_NOT_DOS_DISK with
// the connect error "The database FLATDB is damaged: <what>."
APIRET CheckStoreFiles(bool lazy);
// After a check that passed: sets every counter missing, empty or behind the highest number
// its records show to that number.
APIRET MendCounters();

// The undo journal (undojournal.cpp).
// Opens FLATDB/CvLDB.jnl, creating it when missing.
APIRET OpenJournal();
// Undoes the unit of work a crash interrupted, rebuilds lazily kept state, and maps the
// journal for the units to come.
APIRET StartJournal();
// Ends the unit of work: writes the deferred files back, then marks the unit kept. When a
// write-back fails, the whole unit is undone and its code answered.
APIRET CommitUnit();
// Keeps what the current call's own undo needs before [offset, offset + len) of a deferred
// file changes in memory.
APIRET GuardMemory(FileId id, uint64_t offset, uint64_t len);
// Sets the lazy flag in the journal's header before state is first kept lazily.
void MarkLazy();
// Clears it once the files hold everything again.
void ClearLazy();
void CloseJournal();
// After a clean close: cuts the journal back to its header.
void CloseJournalAtRest();
// Journals that the current unit creates the file, before it is created.
APIRET JournalCreated(FileId id);
// Journals what an undo needs before [offset, offset + len) of the file changes and writes
// the journal; the caller then changes the file.
APIRET GuardAndFlush(FileId id, uint64_t offset, uint64_t len);
// Counts one journaled write for the crash test hook.
void CountWrite();
// Durability: fsync when the file's size changed, fdatasync otherwise.
APIRET SyncFd(int fd, bool size_changed);
APIRET SyncJournal();
// Notes that a file changed, for the commit's sync.
void Touched(FileId id, bool size_changed);
// Syncs every file changed since the last sync, then FLATDB where a file was made or removed.
APIRET SyncTouched();
APIRET SyncDirIfChanged();

}  // namespace findb::files
