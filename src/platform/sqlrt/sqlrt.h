// The embedded-SQL runtime: the calls a precompiled program makes for each statement, over an
// SQLite database file.
//
// A program's statements live in a package: a table of statement texts by section number,
// bound with sqlrt_bind_package before the program connects. Each statement of the program
// is the fixed call sequence
//   sqlastrt(program id, runtime info, &sqlca)
//   [sqlaaloc(2, n, stmt) + sqlasetda(2, 0, n, inputs)]      host variables sent
//   [sqlaaloc(3, n, stmt) + sqlasetda(3, 0, n, outputs)]     host variables filled
//   sqlacall(kind, section, 2 or 0, 3 or 0)
//   sqlastop()
// and its result is sqlca.sqlcode (codes in sqlca.h). The section's text uses one '?' per
// input host variable, in order; its result columns fill the output host variables in order.
//
// Databases: CONNECT TO <name> opens <directory>/<name>.db, creating it on first connect,
// checks it before anything is written (a clean-close mark <name>.db-check with a digest,
// else PRAGMA quick_check; a damaged file is refused with SQL_RC_DAMAGED; filecheck.h), and
// brings the tables of every bound package up to date with the package's schema. The
// directory is the value of the environment variable CVL_FINANCE_DIR, or the current
// directory when it is unset or empty. The journal is a write-ahead log synced in full at
// every commit; CONNECT RESET leaves the file in rollback-journal mode with its mark. The
// connection holds the database file exclusively until CONNECT RESET: a second process trying
// to connect waits up to five seconds, then fails with -911. One connection per process; the
// runtime is not thread-safe.
//
// Units of work: work begins with the first statement after a connect or commit and ends with
// COMMIT or ROLLBACK; CONNECT RESET commits it. A failed statement leaves no change behind.
//
// Interrupts: sqleisig_api installs a SIGINT handler (and ignores SIGXFSZ when it has its
// default action, so that a write past the file-size limit fails with SQL_RC_FILE_LIMIT). An
// interrupt (Ctrl-C) that comes while a statement runs or while the unit of work holds
// uncommitted changes cancels the running statement and makes it and every later statement
// fail with SQL_RC_INTERRUPTED, the unit of work rolled back, so a program importing records
// stops on its next store call with nothing half stored. CONNECT RESET then closes the
// database without committing and ends the process by SIGINT with its default action, as an
// interrupted program ends. An interrupt with nothing uncommitted and no statement running (an
// idle program), one before any connection, and a second interrupt take the default action at
// once.
//
// Cursors are held per section: OPEN starts the query inside the unit of work, FETCH steps it
// and copies the next row (+100 at the end, again on every later fetch), CLOSE ends it. A
// cursor yields the rows as they were at OPEN: before a statement that changes data, or a
// ROLLBACK, runs while cursors are open, each takes the rows it has still to give. FETCH or CLOSE of a
// cursor that is not open answers -501, OPEN of an open one -502. Cursors stay open across
// COMMIT and are closed by CONNECT RESET.
//
// Dates: the runtime gives SQL two functions, SQL_DATE(text) -> 'YYYY-MM-DD' (accepting
// M/D/YYYY, MM-DD-YYYY, M.D.YYYY, two-digit years, and YYYY-M-D; empty or blank text gives
// NULL; anything else fails with -181) and SQL_USA(date) -> 'MM/DD/YYYY', and CURRENT_TS(),
// the program clock's local time as 'YYYY-MM-DD-HH.MM.SS.ffffff'.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sqlca.h"

// Host-variable SQL types (an odd type is the nullable form, with a 16-bit indicator).
enum : uint16_t {
  SQL_TYP_CSTR = 460,  // NUL-terminated text; length = buffer size including the NUL
  SQL_TYP_NCSTR = 461,
  SQL_TYP_CHAR = 452,  // one fixed character; length 1
  SQL_TYP_SMALL = 500,  // 16-bit integer
  SQL_TYP_USMALL = 502,  // this runtime's own: a 16-bit unsigned integer (0..65535), for the
                         // record fields that hold numbers up to 65535
  SQL_TYP_INTEGER = 496,  // 32-bit integer
  SQL_TYP_FLOAT = 480,  // double
  SQL_TYP_BLOB_FILE = 916,  // BLOB through a file reference; length 267
  SQL_TYP_NBLOB_FILE = 917,
};

// Call kinds of sqlacall.
enum : uint16_t {
  SQLA_CLOSE = 20,
  SQLA_COMMIT = 21,
  SQLA_EXECUTE = 24,
  SQLA_FETCH = 25,
  SQLA_OPEN = 26,
  SQLA_PREPARE = 27,
  SQLA_ROLLBACK = 28,
  SQLA_CONNECT = 29,
};
// Sub-kinds of SQLA_CONNECT, passed in sqlacall's section argument.
enum : uint16_t {
  SQLA_CONNECT_RESET = 3,
  SQLA_CONNECT_TO = 4,
};

// Descriptor numbers of sqlaaloc / sqlasetda / sqlacall.
enum : uint16_t {
  SQLA_INPUT_DA = 2,
  SQLA_OUTPUT_DA = 3,
};

// File options of a file reference.
enum : uint32_t {
  SQL_FILE_READ = 2,  // input: the database reads the whole file named
  SQL_FILE_OVERWRITE = 16,  // output: the database creates or replaces the file named
};

#pragma pack(push, 1)
// A BLOB file reference (267 bytes): the file is named by name[0..name_length).
struct sqla_blob_file {
  uint32_t name_length;
  uint32_t data_length;  // output: bytes written
  uint32_t file_options;
  char name[255];
};
#pragma pack(pop)
static_assert(sizeof(sqla_blob_file) == 267);

// One host-variable descriptor entry.
struct sqla_setd_list {
  uint16_t sqltype;
  uint32_t sqllen;  // see the SQL types above
  void* sqldata;  // the host variable; must stay valid until sqlacall returns
  int16_t* sqlind;  // its null indicator (nullable types), else null
};

// The program identity every statement names: the package it was bound with and the
// consistency token tying the program to that package.
struct sqla_program_id {
  char creator[9];
  char package[9];
  char token[9];  // eight characters
};

// Runtime-information block handed to sqlastrt; id is "SQLARTIN".
struct sqla_runtime_info {
  char id[8];
};

// One section of a package: a cursor's query (OPEN/FETCH/CLOSE) or a statement (EXECUTE).
// A section with no text is unassigned and refused; a dynamic section takes its text at
// PREPARE from sqlastls.
struct sqla_section {
  uint16_t number;
  bool cursor;
  bool dynamic;
  const char* text;
};

// A package: its identity, its sections, and the schema (SQL run at every connect; it must
// be idempotent) that creates the tables its statements use. tables names the tables that
// hold the package's data: the schema runs only on a database that holds all of them or none
// (a new database); one that holds some and not others is damaged and CONNECT TO refuses it
// with SQL_RC_UNDEFINED_NAME, naming the missing tables. Tables the schema makes that are not
// named (work tables added by a later schema) are made wherever they are missing.
struct sqla_package {
  const char* creator;
  const char* name;
  const char* token;
  const char* schema;
  const sqla_section* sections;
  size_t section_count;
  const char* const* tables = nullptr;
  size_t table_count = 0;
};

extern "C" {

// Binds a package for the process (the package must outlive its use). Binding the same
// package again does nothing; another package of the same name replaces it. Returns 0, or
// SQL_RC_PACKAGE for a package without name or token.
int32_t sqlrt_bind_package(const sqla_package* package);

// Installs the interrupt handler of the database client (see Interrupts above). Sets
// sqlca->sqlcode to 0.
int32_t sqleisig_api(struct sqlca* ca);

// Starts a statement of program pid; the runtime fills *ca until sqlastop.
int32_t sqlastrt(const void* pid, const void* rtinfo, struct sqlca* ca);
// Allocates descriptor sqldaid (2 input, 3 output) for count entries.
int32_t sqlaaloc(uint16_t sqldaid, uint16_t count, uint16_t stmt_id, void* reserved);
// Sets entries first..first+count-1 of descriptor sqldaid.
int32_t sqlasetda(uint16_t sqldaid, uint16_t first, uint16_t count, const sqla_setd_list* list,
                  void* reserved);
// Hands over the text of the dynamic statement prepared next.
int32_t sqlastls(uint32_t length, const char* text, void* reserved);
// Runs the statement: call kind, section (or connect sub-kind), input and output descriptors
// used (2 / 3) or not (0).
int32_t sqlacall(uint16_t kind, uint16_t section, uint16_t input_da, uint16_t output_da,
                 void* reserved);
// Ends the statement.
int32_t sqlastop(void* reserved);

// The message of the failed statement whose sqlca is ca, in words, into buffer (size bytes,
// NUL included; cut to fit). It is the whole text of which sqlerrmc holds the first 69
// characters (a damaged database names every missing table). linewidth is not used (0).
// Returns the length written, -2 when ca reports no error, -4 for a missing buffer or sqlca.
int32_t sqlaintp(char* buffer, int16_t size, int16_t linewidth, const struct sqlca* ca);

}  // extern "C"
