// The files of the flat-file store and the one way the store changes them: the file cache
// (filecache.cpp) and the undo journal (undojournal.cpp).
//
// All files lie in the directory FLATDB under the current directory. While the store is
// connected the small files (indexes, counters, free-slot stacks) are cached in memory and
// every change is written through at once, so the files on disk always hold exactly the
// bytes the cache holds. CvLDB.dat is mapped into memory for reading and for the in-place
// running-balance updates; ChkImg.dat is only appended to and read.
//
// Crash safety. Before a store call changes bytes that existed when the call began, it
// records their before-image in the rollback journal FLATDB/CvLDB.jnl; before it first
// changes a file it records the file's size then (or that the call created the file), so
// bytes the call appends need no before-image. When the outermost call ends, the journal's
// header marks it done. A call that fails part-way undoes its changes at once; a process
// killed part-way is undone by the next DBConnectFinance. Running balances shifted in place
// are not journaled byte by byte: the call marks the account instead, and an undo
// recomputes that account's running balances from its entries in register order. The
// journal is mapped into memory, so its entries reach the file's pages before the change
// they cover, without a system call each. Nothing in the record and index formats refers to
// the journal.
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
// Sets the text ConnectError answers (the journal's recovery names its own failures).
void SetConnectError(std::string text);
// Closes every file and drops every cache.
void Disconnect();

// One store call. Calls nest (DBUpdateAccountInfo calls the register functions); when the
// outermost one ends its changes are kept, or undone when any level called Fail().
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
};

// The whole content of a small file, loaded on first use and kept while connected. A
// missing file is created empty, as every open in this store does.
APIRET Load(FileId id, const std::vector<uint8_t>** content);

// Journaled changes of a small file or of ChkImg.dat. Writes past the end grow the file.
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

// Hints for a call about to change several files: journal now, in one write, the sizes of
// these files and the before-image of regions it will overwrite. Nothing depends on them
// for correctness; they only save journal writes.
APIRET NoteSize(FileId id);
APIRET NoteRegion(FileId id, uint64_t offset, size_t len);

// Running balances shifted in place: MarkBalances(account) must come first in the call;
// then AddToBalance changes the Balance of the entry record at slot without journaling.
APIRET MarkBalances(USHORT account);
APIRET AddToBalance(uint64_t slot, double amount);
// Sets the Balance of the entry record at slot without journaling (balance recomputation).
APIRET SetBalance(uint64_t slot, double value);

// Test hook: after this many more journaled writes, the process ends at once (as if
// killed) right after writing; 0 turns it off.
void SetCrashAfterWrites(uint64_t writes);
// Test hook: the writes-th write from now on, and every one after it, fails with errno
// `error` (ENOSPC: a full disk; EIO); 0 writes turns it off.
void SetFailWritesAfter(uint64_t writes, int error);

}  // namespace findb
