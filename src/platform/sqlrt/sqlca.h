// The SQL communication area and the SQL codes the embedded-SQL runtime reports.
//
// Every statement fills the caller's sqlca: sqlcode is its result (0 success, +100 no row /
// end of cursor / an UPDATE or DELETE that touched nothing, negative an error, another
// positive value a warning); sqlerrmc carries a short text naming the cause of an error.
#pragma once

#include <cstdint>

#pragma pack(push, 4)
struct sqlca {
  char sqlcaid[8];  // "SQLCA   "
  int32_t sqlcabc;  // size of this record
  int32_t sqlcode;  // result of the last statement
  int16_t sqlerrml;  // length of sqlerrmc
  char sqlerrmc[70];  // cause of an error, NUL-terminated
  char sqlerrp[8];  // "SQLRT   "
  int32_t sqlerrd[6];  // [2]: rows inserted, updated or deleted; rows fetched so far
  char sqlwarn[11];  // [0] 'W' when any warning is set; [1] 'W' a string was truncated
  char sqlstate[5];  // not used: blanks
};
#pragma pack(pop)

// SQL codes reported by the runtime.
enum : int32_t {
  SQL_RC_OK = 0,
  SQL_RC_NOT_FOUND = 100,  // no row, end of cursor, UPDATE/DELETE touched nothing
  SQL_RC_SYNTAX = -104,  // statement text the database cannot run
  SQL_RC_UNDEFINED_NAME = -204,  // a table the database should hold is missing (damaged)
  SQL_RC_DATETIME = -181,  // a date text that is not a valid date
  SQL_RC_INCOMPATIBLE = -303,  // value cannot be assigned to the host variable's type
  SQL_RC_OVERFLOW = -304,  // value out of range of the host variable
  SQL_RC_NULL_NO_IND = -305,  // NULL into a host variable without indicator
  SQL_RC_NOT_NULL = -407,  // NULL into a column that takes none
  SQL_RC_BAD_NUMBER = -420,  // text that is not a number
  SQL_RC_RAISED = -438,  // the database refused the change (a rule of its own)
  SQL_RC_FILE = -452,  // file reference: the file cannot be read or written
  SQL_RC_CURSOR_NOT_OPEN = -501,
  SQL_RC_CURSOR_OPEN = -502,
  SQL_RC_NOT_CURSOR = -514,  // OPEN/FETCH/CLOSE of a section that is not a cursor
  SQL_RC_NO_STATEMENT = -518,  // a section the package does not hold
  SQL_RC_CHECK = -545,  // a check rule of a table refused the row
  SQL_RC_DUPLICATE = -803,  // duplicate key
  SQL_RC_DESCRIPTOR = -804,  // host-variable descriptors do not fit the statement
  SQL_RC_PACKAGE = -805,  // package not bound
  SQL_RC_MORE_ROWS = -811,  // single-row select found more than one row
  SQL_RC_TOKEN = -818,  // program and package consistency tokens differ
  SQL_RC_SYSTEM = -901,  // database error without a more precise code
  SQL_RC_IO = -902,  // the database file could not be read or written
  SQL_RC_LOCKED = -911,  // the database is locked by another process
  SQL_RC_INTERRUPTED = -952,  // the program was interrupted (Ctrl-C): the unit of work is undone
  SQL_RC_ROLLED_BACK = -911,  // the unit of work was rolled back after an error
  SQL_RC_NO_MEMORY = -930,  // not enough memory to run the statement
  SQL_RC_FULL = -968,  // the file system is full (ENOSPC, SQLITE_FULL): the statement and
                       // its unit of work are undone
  SQL_RC_FILE_LIMIT = -969,  // a file reached the largest size allowed (the file-size limit,
                             // EFBIG under ulimit -f): the statement and its unit are undone
  SQL_RC_DB_EXISTS = -1005,  // CREATE DATABASE of a database that exists
  SQL_RC_NOT_CONNECTED = -1024,
  SQL_RC_NO_DIRECTORY = -1031,  // the database directory does not exist
  SQL_RC_DAMAGED = -1034,  // the database file is damaged: refused at CONNECT TO before anything
                           // is written (see filecheck.h), or a damaged page met later
  SQL_RC_BAD_PATH = -1052,  // CREATE DATABASE: the directory named is not usable
};
