// The SQL codes of the embedded-SQL store in words, for the texts that report them: the store's
// own ("Opppss... DB/2 Error -438: a rule of the database refused the row (SQL code -438)") and
// the application's boxes. Both read the same table, so a code says the same everywhere.
#pragma once

#include "os2types.h"

// The codes the store answers beyond those of its runtime: an insert that would need a number
// the store or the record field cannot hold is refused with one of these, never numbered like
// another record or cut.
enum : LONG {
  SQL_RC_ACCOUNTS_FULL = -3591,  // account numbers (USHORT Record_Number): 65,535
  SQL_RC_CATEGORIES_FULL = -3592,  // category numbers (16-bit in the interface): 32,767
  SQL_RC_ENTRIES_FULL = -3593,  // register-entry numbers (32-bit): 2,147,483,647
  SQL_RC_DATE_FULL = -3594,  // entries of one account on one date (USHORT Trans_Num): 65,535
};

// Codes of the runtime that the application tells apart in its texts (the runtime's whole list
// is in sqlca.h). A failure inside a unit of work undoes the statement and the whole unit: the
// store keeps what the last commit left, and the next connect opens it.
enum : LONG {
  SQL_CODE_NO_MEMORY = -930,  // "not enough memory" (SQLITE_NOMEM, an allocation refused)
  SQL_CODE_DISK_FULL = -968,  // "the disk is full" (ENOSPC, SQLITE_FULL)
  SQL_CODE_FILE_TOO_LARGE = -969,  // "the file has reached the largest size allowed" (EFBIG:
                                   // the file-size limit, ulimit -f; SIGXFSZ is ignored)
  SQL_CODE_DAMAGED = -1034,  // "the database file is damaged" (refused at connect, the words
                             // of the connect text name the file)
};

// The words for an SQL code, lower case and without a full stop; nullptr for a code the store
// does not answer (0, +100 and unknown codes).
const char* SqlCodeWords(LONG code);
