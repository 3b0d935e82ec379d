// Moving values between host variables and SQLite statements, by host-variable SQL type.
#pragma once

#include <cstdint>
#include <string>

#include "sqlrt.h"

struct sqlite3_stmt;
struct sqlite3_value;

namespace sqlrt {

// Sets the cause of the statement's failure: its first 69 characters in ca.sqlerrmc, the whole
// text for sqlaintp (runtime.cpp).
void SetMessage(sqlca& ca, const std::string& text);

// Binds host variable hv as parameter index (from 1) of stmt. Returns an SQL code: 0, or
// -804 for an unknown type or missing data, -452 for a file reference whose file cannot be
// read (only a regular file is read), or -901 when SQLite refuses the value.
int32_t BindInput(sqlite3_stmt* stmt, int index, const sqla_setd_list& hv, sqlca& ca);

// Copies value v, result column col (from 0, for messages), into host variable hv. Texts are
// cut to the buffer (sqlwarn[1] = 'W', the indicator then holds the full length); NULL sets
// the indicator to -1 and empties a text, or fails with -305 without an indicator; a number
// outside a 16- or 32-bit variable fails with -304. Returns an SQL code.
int32_t StoreOutput(sqlite3_value* v, int col, const sqla_setd_list& hv, sqlca& ca);

}  // namespace sqlrt
