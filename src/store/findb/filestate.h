// What the file cache and the undo journal of the flat-file store share: the table of files,
// the store's open state, and the few operations each calls on the other. Only filecache.cpp
// and undojournal.cpp include it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "flatfiles.h"

namespace findb::files {

struct FileInfo {
  const char* name;
  const char* path;
  bool cached;
};

// Name, path and whether the file is cached, by FileId.
extern const FileInfo kFiles[kFileCount];

// The journal's header: magic, version and the serial of the last call kept.
constexpr size_t kJournalHeaderSize = 16;

struct State {
  bool connected = false;
  int fd[kFileCount];
  bool loaded[kFileCount] = {};
  std::vector<uint8_t> cache[kFileCount];
  uint8_t* map = nullptr;  // CvLDB.dat
  size_t map_len = 0;
  uint64_t data_size = 0;
  int jfd = -1;
  uint8_t* jmap = nullptr;  // the journal, mapped: entries go in with plain stores
  size_t jlen = 0;
  uint64_t serial = 0;  // serial of the current (or next) call
  uint64_t jpos = kJournalHeaderSize;  // where the next journal entry goes
  bool call_has_entries = false;
  int depth = 0;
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

// The undo journal (undojournal.cpp).
// Opens FLATDB/CvLDB.jnl, creating it when missing.
APIRET OpenJournal();
// Undoes a call a crash interrupted and maps the journal for the calls to come.
APIRET StartJournal();
void CloseJournal();
// Journals that the current call creates the file, before it is created.
APIRET JournalCreated(FileId id);
// Journals what an undo needs before [offset, offset + len) of the file changes and writes
// the journal; the caller then changes the file.
APIRET GuardAndFlush(FileId id, uint64_t offset, uint64_t len);
// Counts one journaled write for the crash test hook.
void CountWrite();

}  // namespace findb::files
