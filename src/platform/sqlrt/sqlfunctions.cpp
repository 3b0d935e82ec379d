/*
 * Converts date texts between the forms people type and the stored 'YYYY-MM-DD', and exposes this
 * to SQL as callbacks on an SQLite connection. SQL_DATE and SQL_USA both rest on ParseDate, which
 * splits the text into three digit runs, decides their order from the width of the first, and
 * checks them against the calendar. NULL passes through both as NULL, and a text that is no date
 * becomes an SQL error starting with SQL0181. The callbacks keep no state between calls, and
 * RegisterSqlFunctions must run on a connection before its statements can use them.
 */
#include "sqlfunctions.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstring>

#include "dosclock.h"

namespace sqlrt {
namespace {

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// month must already be 1 to 12, since it indexes the table; callers test it earlier in the same
// short-circuit condition.
int DaysIn(int month, int year) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Splits "a<sep>b<sep>c" into three digit runs; the separators must be the same character.
bool SplitThree(std::string_view t, std::string_view parts[3]) {
  size_t pos = 0;
  char sep = 0;
  for (int i = 0; i < 3; ++i) {
    while (pos < t.size() && t[pos] == ' ') ++pos;  // "%2d/%2d/%4d" pads with blanks
    size_t start = pos;
    while (pos < t.size() && t[pos] >= '0' && t[pos] <= '9') ++pos;
    // At most four digits per run also keeps Number far from overflowing an int.
    if (pos == start || pos - start > 4) return false;
    parts[i] = t.substr(start, pos - start);
    if (i < 2) {
      if (pos >= t.size()) return false;
      char c = t[pos];
      // Blanks are skipped only before a number, so "1/ 2/2024" splits but "1 /2/2024" stops here.
      if (c != '/' && c != '-' && c != '.') return false;
      if (sep != 0 && c != sep) return false;
      sep = c;
      ++pos;
    }
  }
  // Anything left after the third number, such as a time, makes the whole text invalid.
  return pos == t.size();
}

int Number(std::string_view digits) {
  int v = 0;
  for (char c : digits) v = v * 10 + (c - '0');
  return v;
}

void SqlDate(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const char* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  std::string_view t = text ? std::string_view(text) : std::string_view();
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  // Blank text counts as no date and gives NULL, whereas SqlUsa reports an error for it.
  if (t.empty()) {
    sqlite3_result_null(ctx);
    return;
  }
  auto iso = ParseDate(t);
  if (!iso) {
    std::string msg = "SQL0181 invalid date text '" + std::string(t.substr(0, 20)) + "'";
    sqlite3_result_error(ctx, msg.c_str(), -1);
    return;
  }
  // SQLITE_TRANSIENT makes SQLite take its own copy, because iso is destroyed on return.
  sqlite3_result_text(ctx, iso->c_str(), static_cast<int>(iso->size()), SQLITE_TRANSIENT);
}

// True when t is a valid date written exactly 'YYYY-MM-DD', the form the store keeps.
bool IsStoredDate(std::string_view t) {
  // The length test comes first so that the fixed positions below are within the text.
  if (t.size() != 10 || t[4] != '-' || t[7] != '-') return false;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (t[i] < '0' || t[i] > '9') return false;
  }
  const int year = Number(t.substr(0, 4)), month = Number(t.substr(5, 2));
  const int day = Number(t.substr(8, 2));
  return year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= DaysIn(month, year);
}

void SqlUsa(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const char* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  std::string_view t = text ? std::string_view(text, size_t(sqlite3_value_bytes(argv[0])))
                            : std::string_view();
  // Run for every register row read: a date in the stored form is rearranged as it stands,
  // any other form goes through the full parse first.
  std::optional<std::string> iso;
  if (!IsStoredDate(t)) {
    iso = ParseDate(t);
    if (!iso) {
      sqlite3_result_error(ctx, "SQL0181 stored date is not a date", -1);
      return;
    }
    // t now points into iso, which is declared outside this block so that it outlives the use
    // below.
    t = *iso;
  }
  // 'YYYY-MM-DD' to 'MM/DD/YYYY'.
  const char out[10] = {t[5], t[6], '/', t[8], t[9], '/', t[0], t[1], t[2], t[3]};
  // out has no terminating NUL, so its length is passed explicitly.
  sqlite3_result_text(ctx, out, 10, SQLITE_TRANSIENT);
}

void CurrentTs(sqlite3_context* ctx, int, sqlite3_value**) {
  DATETIME dt{};
  DosGetDateTime(&dt);
  char out[64];
  // The clock counts hundredths, so they are scaled to six digits: 37 becomes 370000.
  std::snprintf(out, sizeof out, "%04u-%02u-%02u-%02u.%02u.%02u.%06u", unsigned(dt.year),
                unsigned(dt.month), unsigned(dt.day), unsigned(dt.hours), unsigned(dt.minutes),
                unsigned(dt.seconds), unsigned(dt.hundredths) * 10000u);
  sqlite3_result_text(ctx, out, -1, SQLITE_TRANSIENT);
}

}  // namespace

std::optional<std::string> ParseDate(std::string_view text) {
  std::string_view t = text;
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  std::string_view p[3];
  if (!SplitThree(t, p)) return std::nullopt;
  int year, month, day;
  // The width of the first run picks the order: "2024-3-5" is year first, "3-5-2024" month first,
  // and a three-digit first run fails in the else branch.
  if (p[0].size() == 4) {  // YYYY-M-D
    if (p[1].size() > 2 || p[2].size() > 2) return std::nullopt;
    year = Number(p[0]);
    month = Number(p[1]);
    day = Number(p[2]);
  } else {  // M/D/Y
    if (p[0].size() > 2 || p[1].size() > 2) return std::nullopt;
    if (p[2].size() != 4 && p[2].size() != 2) return std::nullopt;
    month = Number(p[0]);
    day = Number(p[1]);
    year = Number(p[2]);
    if (p[2].size() == 2) year += year >= 80 ? 1900 : 2000;
  }
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysIn(month, year)) {
    return std::nullopt;
  }
  char out[32];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d", year, month, day);
  // The year is 1 to 9999 here, so the padded text is exactly 10 characters: 3/5/24 gives
  // 2024-03-05.
  return std::string(out, 10);
}

int RegisterSqlFunctions(sqlite3* db) {
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  int rc = sqlite3_create_function(db, "SQL_DATE", 1, flags, nullptr, SqlDate, nullptr, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_create_function(db, "SQL_USA", 1, flags, nullptr, SqlUsa, nullptr, nullptr);
  }
  if (rc == SQLITE_OK) {
    // Registered without SQLITE_DETERMINISTIC because its result changes with the clock, so SQLite
    // must not treat calls as interchangeable.
    rc = sqlite3_create_function(db, "CURRENT_TS", 0, SQLITE_UTF8, nullptr, CurrentTs, nullptr,
                                 nullptr);
  }
  return rc;
}

}  // namespace sqlrt
