// The files of the flat-file store and the one way the store changes them: the file cache
// (filecache.cpp) and the redo log (redolog.cpp).
//
// All files lie in the directory FLATDB under the current directory. While the store is
// connected the small files (indexes, counters, free-slot stacks) are cached in memory; the
// register index AInfRefD.idx is held in memory in a tree and written back when the store
// closes. CvLDB.dat is mapped into memory for reading. ChkImg.dat is only appended to and read.
//
// Units of work. Everything changed since the last DBCommit is one unit, and it stays in
// memory until then: the cached files change in their cache, CvLDB.dat and ChkImg.dat in
// pages the store's reads look through first. DBCommit appends the unit to the redo log
// FLATDB/CvLDB.redo as one checksummed record of after-images, syncs the log (the one sync of
// a commit), and then writes the files without syncing them. Every so many commits, and at
// the close, a checkpoint syncs the files written since the last one (and FLATDB where a file
// was made or removed) and starts the log again; a clean close removes it. The next
// DBConnectFinance replays every whole record of the log before it checks the files, so a
// power cut or a killed process keeps exactly the units whose DBCommit returned. The log is
// evidence, never an eraser: a damaged header, a record that fails its check with a whole
// record after it, or a file holding more than the log's whole records account for refuses
// the store in words naming the log, and nothing is replayed, cut or removed. Room in the
// files is reserved before the log keeps a unit, so a full disk or a file past its size limit
// fails the unit while the files are as they were. Every file of FLATDB must be a regular
// file: a link, folder, device or FIFO in its place is refused, naming it. Each call
// is still atomic on its own: it keeps in memory what it overwrote, and a call that fails
// puts that back, leaving the unit's earlier calls in place. Nothing in the record and index
// formats refers to the log. Running balances and the register index are kept lazily
// (KeepLazily below).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "os2types.h"

namespace findb {

enum FileId : uint8_t {
  kData,  // CvLDB.dat
  kAccountsIdx,
  kAccountNumIdx,
  kAccInfoIdx,
  kAInfRefDIdx,
  kCatNameIdx,
  kCatTNameIdx,
  kBudgetsIdx,
  kChkImgIdx,
  kSplInfoIdx,
  kAccNum,
  kAccInNum,
  kBudgetNum,
  kCatRecNo,
  kSplRecNo,
  kAccountDel,
  kAcctInfoDel,
  kBudgetDel,
  kChkImgDat,
  kFileCount
};

// The file's name inside FLATDB ("CvLDB.dat", "Accounts.idx", ...).
const char* FileName(FileId id);
// "FLATDB/<name>", relative to the current directory.
const char* FilePath(FileId id);

bool Connected();
// Creates FLATDB when missing, opens CvLDB.dat, takes it for this program alone (waiting a
// few seconds for another program to let go) and undoes a call a crash interrupted. A failure
// leaves the store closed; ConnectError() then says why in words.
APIRET Connect();
// Why the last Connect failed, for the user ("" after a success).
const std::string& ConnectError();
// Sets the text ConnectError answers (the log's recovery names its own failures).
void SetConnectError(std::string text);
// Closes every file and drops every cache.
void Disconnect();

// One store call. Calls nest (DBUpdateAccountInfo calls the register functions); when the
// outermost one ends its changes join the unit of work, or, when any level called Fail(),
// they alone are undone and the unit's earlier calls stay.
// A call left by an exception (an allocation that failed) counts as failed.
class Call {
 public:
  Call();
  ~Call();
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;
  // Marks the call failed: its changes are undone when the outermost call ends. Returns rc.
  APIRET Fail(APIRET rc);

 private:
  bool outermost_;
  int exceptions_;
};

// Runs a store function's body: an allocation that fails anywhere in it answers
// ERROR_NOT_ENOUGH_MEMORY (the Call inside has undone its changes), as no exception may
// leave a store function.
template <typename F>
LONG Guarded(F body) noexcept {
  try {
    return body();
  } catch (...) {
    return 8;  // ERROR_NOT_ENOUGH_MEMORY
  }
}

// The whole content of a small file, loaded on first use and kept while connected. A
// missing file is created empty, as every open in this store does.
APIRET Load(FileId id, const std::vector<uint8_t>** content);

// Changes of a small file or of ChkImg.dat, in memory until the commit. Writes past the end
// grow the file.
APIRET WriteAt(FileId id, uint64_t offset, const void* bytes, size_t len);
// Inserts len bytes at offset, moving the tail behind them (rewrites the tail only).
APIRET InsertAt(FileId id, uint64_t offset, const void* bytes, size_t len);
// Removes len bytes at offset, moving the tail forward and cutting the file; a file left
// empty is deleted.
APIRET EraseAt(FileId id, uint64_t offset, size_t len);
// Cuts the file to size bytes (0 deletes it).
APIRET TruncateTo(FileId id, uint64_t size);
// Reads from a file that is not cached (ChkImg.dat).
APIRET ReadRaw(FileId id, uint64_t offset, void* bytes, size_t len);
// Size of a file that is not cached; creates it when missing.
APIRET RawSize(FileId id, uint64_t* size);

// CvLDB.dat.
uint64_t DataSize();
APIRET DataRead(uint64_t offset, void* bytes, size_t len);
APIRET DataWrite(uint64_t offset, const void* bytes, size_t len);
APIRET DataAppend(const void* bytes, size_t len, uint64_t* offset);

// State kept lazily: the register index lives in memory and is written back when the store
// closes, running balances are brought up to date before they are read. KeepLazily() comes
// before the first such change; until the state is written back, a crash leaves the log
// saying so and the next connect rebuilds both from the records.
APIRET KeepLazily();
// Whether the log says lazily kept state may lag on disk (the register index in memory is
// then the truth, and is never read again from AInfRefD.idx).
bool LazyPending();
// Sets the Balance of the entry record at slot outside the unit of work (balance
// recomputation).
APIRET SetBalance(uint64_t slot, double value);
// Replaces a cached file outside any unit of work, through a new file renamed over it (an
// empty content removes the file); the cache then holds the new content.
APIRET ReplaceFile(FileId id, const std::vector<uint8_t>& bytes);
// The content of a file as it lies on disk (empty when missing), without creating it.
APIRET ReadIfExists(FileId id, std::vector<uint8_t>* bytes);

// Ends the current unit of work: everything since the last commit is kept from now on.
// Answers the code of a failed write-back, after which the unit is undone as a whole.
APIRET Commit();
// DBDisconnect: commits, writes back what is kept lazily and closes every file. Answers the
// code of a failed write-back (the next connect then rebuilds from the records).
APIRET CommitAndClose();

// Test hook: after this many more writes of a commit (the log's record, then each file's),
// the process ends at once (as if killed) right after writing; 0 turns it off.
void SetCrashAfterWrites(uint64_t writes);
// Test hook: a checkpoint after every `units` commits (0: the usual count).
void SetCheckpointUnits(uint32_t units);
// Test hook: the writes-th write from now on, and every one after it, fails with errno
// `error` (ENOSPC: a full disk; EIO); 0 writes turns it off.
void SetFailWritesAfter(uint64_t writes, int error);

}  // namespace findb
