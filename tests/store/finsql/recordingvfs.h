// An SQLite file system for the store's tests that passes every call to the real one and, while
// asked to, records each write, truncation, sync and delete of the database's files, so that a
// test can rebuild the files a power cut at any point could leave; it can also make the writes
// fail once a number of bytes more have been written, as on a disk that fills.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace recvfs {

struct Op {
  enum Kind { kWrite, kTruncate, kSync, kDelete } kind;
  std::string file;  // base name: FINANCE.db, FINANCE.db-wal, ...
  int64_t offset = 0;  // write: where; truncate: the new size
  std::string data;  // write: the bytes
};

// Installs the recording file system as SQLite's default (once per process).
void Install();
// Starts recording into a fresh list / stops recording.
void Start();
void Stop();
const std::vector<Op>& Ops();
// A disk that fills: writes to any file go through until `bytes` more have been written, then
// every write fails as on a full disk (SQLITE_FULL); -1, the default: no limit.
void SetRoom(long long bytes);

// File contents by base name.
using Files = std::map<std::string, std::string>;

// The database files of a folder (FINANCE.db and its journals).
Files ReadFolder(const std::string& dir);
// Writes the files into an empty folder.
bool WriteFolder(const std::string& dir, const Files& files);

// What a power cut leaves of the writes a file had not synced yet.
enum class Unsynced { kDropped, kKept, kKeptInPart };

// The files a power cut after the first `cut` recorded operations leaves, starting from base:
// every operation up to a file's last sync before the cut is on disk; the ones after it are
// dropped, kept, or kept in part (the first half of them, and half the bytes of the next write).
Files AfterCut(const Files& base, const std::vector<Op>& ops, size_t cut, Unsynced unsynced);

// Whether a cut at `cut` leaves any operation unsynced (else the three kinds agree).
bool HasUnsynced(const std::vector<Op>& ops, size_t cut);

}  // namespace recvfs
