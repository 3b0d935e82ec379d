// The SQL functions the runtime adds to every connection: date texts in and out, and the
// current timestamp from the program's clock.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

namespace sqlrt {

// A date text as the application writes it, turned into 'YYYY-MM-DD': month, day and year
// separated by '/', '-' or '.' (one or two digits for month and day; four digits for the
// year, or two: 80-99 give 19xx, 00-79 20xx), or year first as YYYY-M-D. Blanks around the
// text and before each number are ignored. Nothing for a text that is no date of the calendar.
std::optional<std::string> ParseDate(std::string_view text);

// Registers SQL_DATE, SQL_USA and CURRENT_TS on the connection. Returns an SQLite result.
int RegisterSqlFunctions(sqlite3* db);

}  // namespace sqlrt
