// The statement and cursor calls: values for statements, plain statements, reading results,
// and cursors, whole or streamed row by row.
#include "pgsession.h"
#include "pgsession_internal.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace pelmont {

using namespace session;

namespace {

Cursor g_all_accounts, g_holders, g_names_by_holder, g_account_types, g_register, g_categories;

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

bool IsCalendarDate(int y, int m, int d) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  int last = kDays[m - 1] + (m == 2 && IsLeap(y) ? 1 : 0);
  return d <= last;
}

// Reads a number from a fixed slice where blanks stand for leading zeros (" 5" is 5).
bool SliceNumber(std::string_view s, int* out) {
  int v = 0;
  bool digit = false;
  for (char c : s) {
    if (c == ' ' && !digit) continue;
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    digit = true;
  }
  *out = v;
  return digit;
}

std::string Iso(int y, int m, int d) {
  char buf[40];  // room for any int, though callers pass calendar values
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

}  // namespace

Params& Params::Int(long long v) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  values_.emplace_back(std::string(buf, res.ptr));
  return *this;
}

bool Params::Amount(double v) { return Decimal(v, 2); }

bool Params::Decimal(double v, int places) {
  if (!std::isfinite(v)) return false;
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, places);
  if (res.ec != std::errc()) return false;
  std::string s(buf, res.ptr);
  values_.emplace_back(std::move(s));
  return true;
}

Params& Params::DateText(std::string_view text) {
  if (text.empty()) return Null();
  values_.emplace_back(ToIsoDate(text));
  return *this;
}

std::vector<const char*> Params::Pointers() const {
  std::vector<const char*> p;
  p.reserve(values_.size());
  for (const auto& v : values_) p.push_back(v ? v->data() : nullptr);
  return p;
}

std::vector<int> Params::Lengths() const {
  std::vector<int> n;
  if (binary_.empty()) return n;
  for (const auto& v : values_) n.push_back(v ? static_cast<int>(v->size()) : 0);
  return n;
}

std::vector<int> Params::Formats() const {
  std::vector<int> f;
  if (binary_.empty()) return f;
  for (std::size_t i = 0; i < values_.size(); ++i) f.push_back(i < binary_.size() && binary_[i]);
  return f;
}

Result ExecPlain(const char* sql) {
  SettleStream();
  // The simple protocol: one message, as light for the server as the statement itself.
  if (!g_conn) return nullptr;
  if (PQsendQuery(g_conn, sql) != 1) {
    CheckConnection();
    return nullptr;
  }
  return Collect();
}

bool CommandOk(const PGresult* r) { return r && PQresultStatus(r) == PGRES_COMMAND_OK; }
bool TuplesOk(const PGresult* r) { return r && PQresultStatus(r) == PGRES_TUPLES_OK; }

bool HasRow(const PGresult* r) { return TuplesOk(r) && PQntuples(r) > 0; }

bool OneRow(const PGresult* r) { return TuplesOk(r) && PQntuples(r) == 1; }

bool RowsTouched(const PGresult* r) {
  if (!CommandOk(r)) return false;
  const char* n = PQcmdTuples(const_cast<PGresult*>(r));
  return n && *n && std::strcmp(n, "0") != 0;
}

std::string ErrorText(const PGresult* r) {
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  if (state && *state) {
    // The server's words: the class of failure and its one-line message, never the
    // statement that its full report quotes.
    return FailureWords(state, PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
  }
  // A failure of the client library's own (no state): out of memory, or a connection gone.
  const char* msg = r ? PQresultErrorMessage(r) : nullptr;
  if ((!msg || !*msg) && g_conn) msg = PQerrorMessage(g_conn);
  if ((!msg || !*msg) && !g_conn && !g_last_why.empty()) msg = g_last_why.c_str();
  if (!msg || !*msg) msg = g_conn ? "statement failed" : "not connected to the database";
  std::string s(msg);
  if (s.find("out of memory") != std::string::npos) return kNoMemory;
  for (char& c : s) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

const char* GetText(const PGresult* r, int row, int col) {
  if (!r || row < 0 || row >= PQntuples(r) || col < 0 || col >= PQnfields(r)) return "";
  return PQgetvalue(r, row, col);
}

long long GetInt(const PGresult* r, int row, int col) {
  const char* s = GetText(r, row, col);
  long long v = 0;
  std::from_chars(s, s + std::strlen(s), v);
  return v;
}

double GetAmount(const PGresult* r, int row, int col) {
  const char* s = GetText(r, row, col);
  double v = 0.0;
  std::from_chars(s, s + std::strlen(s), v);
  return v;
}

std::string ToIsoDate(std::string_view text) {
  int y = 0, m = 0, d = 0;
  if (text.size() == 10 && SliceNumber(text.substr(0, 2), &m) &&
      SliceNumber(text.substr(3, 2), &d) && SliceNumber(text.substr(6, 4), &y) &&
      IsCalendarDate(y, m, d)) {
    return Iso(y, m, d);
  }
  // Month, day and year as runs of digits with anything else between them.
  int parts[3] = {0, 0, 0};
  int digits[3] = {0, 0, 0};
  int count = 0;
  bool in_number = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (!in_number) {
        if (count == 3) return std::string(text);
        ++count;
        in_number = true;
      }
      if (++digits[count - 1] > 4) return std::string(text);
      parts[count - 1] = parts[count - 1] * 10 + (c - '0');
    } else {
      in_number = false;
    }
  }
  if (count == 3 && digits[2] == 4 && IsCalendarDate(parts[2], parts[0], parts[1])) {
    return Iso(parts[2], parts[0], parts[1]);
  }
  return std::string(text);
}

LONG OpenCursor(Cursor& cursor, const char* sql, const Params& params) {
  CloseCursor(cursor);
  Result r = Exec(sql, params);
  if (!TuplesOk(r.get())) return DB_NOT_FOUND;
  cursor.rows = std::move(r);
  return 0;
}

namespace {

// The streaming cursor whose statement the connection is still answering (none: null), and
// that connection: a connection made again after a loss carries none of its rows.
Cursor* g_stream = nullptr;
PGconn* g_stream_conn = nullptr;

enum class Got { kRow, kEnd, kFailed };

// Reads the results of the statement under way up to its end.
void FinishStatement() {
  for (;;) {
    if (!Await(true)) return;
    PGresult* more = PQgetResult(g_conn);
    if (!more) return;
    PQclear(more);
  }
}

// Takes the streaming statement's next row into `row`; kEnd after its last row, kFailed when
// the server ended it with an error or the connection failed (the connection is then given
// up as lost, as for any statement). After kEnd or kFailed the connection is free.
Got ReceiveRow(Result* row) {
  if (!g_conn || g_conn != g_stream_conn) return Got::kFailed;
  if (!Await(true)) return Got::kFailed;
  Result r(PQgetResult(g_conn));
  const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
  if (status == PGRES_SINGLE_TUPLE) {
    *row = std::move(r);
    return Got::kRow;
  }
  if (r) FinishStatement();
  CheckConnection();
  return status == PGRES_TUPLES_OK ? Got::kEnd : Got::kFailed;
}

// Ends the stream of cursor c: the connection is free, no row is to come.
void EndStream(Cursor& c, bool broken) {
  if (g_stream == &c) g_stream = nullptr;
  c.streaming = false;
  c.broken = broken;
  if (broken) c.rows.reset();
}

// Appends row `row` of `from` to `into` (made with from's columns when null); false when
// there is no memory for it.
bool KeepRow(Result* into, int* count, const PGresult* from, int row) {
  if (!*into) into->reset(PQcopyResult(from, PG_COPYRES_ATTRS));
  if (!*into) return false;
  for (int col = 0; col < PQnfields(from); ++col) {
    const bool null = PQgetisnull(from, row, col);
    char* value = null ? nullptr : PQgetvalue(from, row, col);
    if (!PQsetvalue(into->get(), *count, col, value, null ? -1 : PQgetlength(from, row, col))) {
      return false;
    }
  }
  ++*count;
  return true;
}

void TakeRestOfStream(Cursor& c);

}  // namespace

LONG OpenStreamingCursor(Cursor& cursor, const char* sql, const Params& params) {
  CloseCursor(cursor);
  SettleStream();
  // Within a unit the statement belongs to the unit's call (its savepoint, its failure).
  if (!g_conn || PQtransactionStatus(g_conn) != PQTRANS_IDLE) {
    return OpenCursor(cursor, sql, params);
  }
  const std::vector<const char*> values = params.Pointers();
  const std::vector<int> lengths = params.Lengths(), formats = params.Formats();
  if (PQsendQueryParams(g_conn, sql, params.Count(), nullptr, Data(values), Data(lengths),
                        Data(formats), 0) != 1) {
    CheckConnection();
    return DB_NOT_FOUND;
  }
  g_stream = &cursor;
  g_stream_conn = g_conn;
  cursor.streaming = true;
  if (PQsetSingleRowMode(g_conn) != 1) {  // not expected: the rows come whole instead
    Result whole = Collect();
    EndStream(cursor, false);
    if (!TuplesOk(whole.get())) return DB_NOT_FOUND;
    cursor.rows = std::move(whole);
    return 0;
  }
  // The first answer is awaited here, so that a statement the server refuses fails the open.
  Result first;
  switch (ReceiveRow(&first)) {
    case Got::kRow:
      cursor.rows = std::move(first);
      return 0;
    case Got::kEnd:
      EndStream(cursor, false);
      return 0;
    case Got::kFailed:
      break;
  }
  EndStream(cursor, false);
  return DB_NOT_FOUND;
}

int NextRow(Cursor& cursor) {
  if (cursor.rows && cursor.next < PQntuples(cursor.rows.get())) return cursor.next++;
  if (!cursor.streaming) return -1;
  Result row;
  switch (ReceiveRow(&row)) {
    case Got::kRow:
      cursor.rows = std::move(row);
      cursor.next = 1;
      return 0;
    case Got::kEnd:
      EndStream(cursor, false);
      cursor.rows.reset();
      return -1;
    case Got::kFailed:
      break;
  }
  EndStream(cursor, true);
  return -1;
}

void SettleStream() noexcept {
  if (!g_stream) return;
  Cursor& c = *g_stream;
  try {
    TakeRestOfStream(c);
  } catch (...) {  // no memory while waiting: the connection cannot go on mid-statement
    GiveUp("not enough memory");
    EndStream(c, true);
  }
}

namespace {

// SettleStream's work.
void TakeRestOfStream(Cursor& c) {
  // The rows not given yet: those held from c.next on, then the rest as they come.
  Result held;
  int count = 0;
  bool kept = true;
  if (c.rows) {
    for (int i = c.next; kept && i < PQntuples(c.rows.get()); ++i) {
      kept = KeepRow(&held, &count, c.rows.get(), i);
    }
  }
  Got got;
  for (;;) {
    Result row;
    got = ReceiveRow(&row);
    if (got != Got::kRow) break;
    if (kept) kept = KeepRow(&held, &count, row.get(), 0);
  }
  // Rows that could not all be kept count as rows that stopped short.
  const bool broken = got == Got::kFailed || !kept;
  EndStream(c, broken);
  if (!broken) {
    c.rows = std::move(held);
    c.next = 0;
  }
}

}  // namespace

void CloseCursor(Cursor& cursor) {
  if (g_stream == &cursor) {
    // The rows still to come are read and dropped: the connection is then free again.
    Result row;
    while (ReceiveRow(&row) == Got::kRow) row.reset();
    EndStream(cursor, false);
  }
  cursor.rows.reset();
  cursor.next = 0;
  cursor.streaming = false;
  cursor.broken = false;
}

void CloseAllCursors() {
  for (Cursor* c : {&g_all_accounts, &g_holders, &g_names_by_holder, &g_account_types,
                    &g_register, &g_categories}) {
    CloseCursor(*c);
  }
}

Cursor& AllAccountsCursor() { return g_all_accounts; }
Cursor& HolderCursor() { return g_holders; }
Cursor& NameByHolderCursor() { return g_names_by_holder; }
Cursor& AccountTypesCursor() { return g_account_types; }
Cursor& RegisterCursor() { return g_register; }
Cursor& CategoryCursor() { return g_categories; }

}  // namespace pelmont
