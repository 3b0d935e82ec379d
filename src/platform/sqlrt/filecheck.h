// The check of a database file before the runtime trusts it, and the clean-close mark that
// spares the full check after a clean close.
//
// A database the runtime closed cleanly (CONNECT RESET) is left in rollback-journal mode, with
// no journal and no write-ahead log beside it, and a mark file <database>-check is written
// beside it (through a temporary file renamed into place): the file's size, its change
// counter (header bytes 24..27, which every write of SQLite in rollback-journal mode
// increments) and a 64-bit digest of all its bytes.
//
// At CONNECT TO, before anything is written:
//  - no database file: a new one is made, unless a mark is beside it (the program closed a
//    database there): the file is then refused as missing until the user removes the mark;
//  - a mark whose change counter is the file's: the program's last close left this file, so
//    its size and digest must be the mark's; any difference (a flipped byte, a truncation, a
//    zeroed block) refuses the file as damaged. Reading the file once is all it costs;
//  - otherwise (no mark: the last connection did not end with CONNECT RESET; a journal or a
//    log beside the file; a counter changed by another program writing the file through
//    SQLite): PRAGMA quick_check, which walks every page of every table and index; any error
//    refuses the file as damaged.
// The mark is removed before the connection writes, and the connection's first write (setting
// up the write-ahead log, in rollback-journal mode, synced before any other write) moves the
// change counter: a mark never applies to a state other than the one it describes, even when a
// power cut undoes its removal. A mark lost to a power cut only costs a full check. A database
// refused as damaged is answered with SQL_RC_DAMAGED, the words naming the database file.
#pragma once

#include <cstdint>
#include <string>

struct sqlite3;
struct sqlca;

namespace sqlrt {

// What the file needs before it is trusted.
enum class FileTrust {
  kNew,  // no file (or an empty one): nothing to check
  kTrusted,  // the mark's size, counter and digest match: no further check
  kCheck,  // PRAGMA quick_check is needed
};

// Looks at the file and its mark (reads the whole file when the mark applies). Returns
// SQL_RC_OK with *trust set, or SQL_RC_DAMAGED (words in ca) when the mark shows the file
// changed without SQLite, or another code when the file cannot be read.
int32_t JudgeFile(const std::string& path, FileTrust* trust, sqlca& ca);

// The words of a database file refused as damaged: "the database file <path> is damaged",
// with ": <detail>" when detail is not empty.
std::string DamagedWords(const std::string& path, const char* detail);

// Removes the mark beside path. SQL_RC_OK, or SQL_RC_IO when it stays.
int32_t DropCloseMark(const std::string& path, sqlca& ca);

// Writes the mark beside path, the file closed cleanly a moment ago. Nothing is written when
// a journal or log is beside the file; a failure leaves no mark (the next connect checks).
void WriteCloseMark(const std::string& path);

// The 64-bit digest of a whole file and its size, as the mark keeps them (for benchmarks).
bool DigestFile(const std::string& path, uint64_t* digest, uint64_t* size);

}  // namespace sqlrt
