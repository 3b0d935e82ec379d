#include "pgsession.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>
#include <strings.h>

namespace pelmont {

namespace {

PGconn* g_conn = nullptr;
std::set<std::string> g_prepared;  // statements prepared on g_conn

// The unit of work: a savepoint named pelmont_mark exists (set after the unit's first call)
// and marks the present state (no change since it was set); the depth of nested Calls; a
// statement that may change data ran in the outermost Call.
bool g_mark_exists = false;
bool g_mark_current = false;
int g_depth = 0;
bool g_wrote = false;
// The next unit's transaction block is open already (its BEGIN went with the last COMMIT), and
// nothing has run in it yet (g_ready), or only reads (g_ready_read).
bool g_ready = false;
bool g_ready_read = false;
std::map<USHORT, PendingBalances> g_pending;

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


const char kSetMark[] = "SAVEPOINT pelmont_mark";
const char kMoveMark[] = "RELEASE SAVEPOINT pelmont_mark; SAVEPOINT pelmont_mark";
const char kBackToMark[] = "ROLLBACK TO SAVEPOINT pelmont_mark";

// Forgets the unit of work: after a commit, a rollback or a lost connection.
void ForgetUnit() {
  g_ready = false;
  g_ready_read = false;
  g_mark_exists = false;
  g_mark_current = false;
  g_pending.clear();
}

// Makes sure a savepoint marks the present state of the open unit.
bool SetMark() {
  if (g_mark_current) return true;
  if (!CommandOk(ExecPlain(g_mark_exists ? kMoveMark : kSetMark).get())) return false;
  g_mark_exists = true;
  g_mark_current = true;
  return true;
}

// True for a statement that may change data. Only plain SELECTs (no large-object or lock
// functions) count as reads.
bool MayWrite(const char* sql) {
  while (*sql == ' ' || *sql == '\n') ++sql;
  if (strncasecmp(sql, "SELECT", 6) != 0) return true;
  return std::strstr(sql, "lo_") != nullptr || std::strstr(sql, "pg_advisory") != nullptr;
}

}  // namespace

SHORT sDBConnected = 0;

PGconn* Conn() { return g_conn; }
void SetConn(PGconn* conn) { g_conn = conn; }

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
  for (const auto& v : values_) p.push_back(v ? v->c_str() : nullptr);
  return p;
}

namespace {

Result Run(const char* sql, const Params& params) {
  std::vector<const char*> values = params.Pointers();
  return Result(PQexecParams(g_conn, sql, params.Count(), nullptr,
                             values.empty() ? nullptr : values.data(), nullptr, nullptr, 0));
}

Result RunPrepared(const char* name, const char* sql, const Params& params) {
  if (!g_prepared.count(name)) {
    Result prepared(PQprepare(g_conn, name, sql, params.Count(), nullptr));
    if (!CommandOk(prepared.get())) return prepared;
    g_prepared.insert(name);
  }
  std::vector<const char*> values = params.Pointers();
  return Result(PQexecPrepared(g_conn, name, params.Count(),
                               values.empty() ? nullptr : values.data(), nullptr, nullptr, 0));
}

// Runs one statement as part of the present Call, or as a call of its own.
template <typename Send>
Result InCall(const char* sql, Send send) {
  if (!g_conn) return nullptr;
  const bool write = MayWrite(sql);
  if (g_depth > 0) {
    if (write) g_wrote = true;
    return send();
  }
  Call call(write ? Access::kWrite : Access::kRead);
  if (!call.Started()) return nullptr;
  if (write) g_wrote = true;
  Result r = send();
  if (CommandOk(r.get()) || TuplesOk(r.get())) call.Keep();
  return r;
}

}  // namespace

Result Exec(const char* sql, const Params& params) {
  return InCall(sql, [&] { return Run(sql, params); });
}

Result ExecPrepared(const char* name, const char* sql, const Params& params) {
  return InCall(sql, [&] { return RunPrepared(name, sql, params); });
}

void ForgetPrepared() { g_prepared.clear(); }

Result ExecPlain(const char* sql) {
  if (!g_conn) return nullptr;
  return Result(PQexec(g_conn, sql));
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
  const char* msg = r ? PQresultErrorMessage(r) : nullptr;
  if ((!msg || !*msg) && g_conn) msg = PQerrorMessage(g_conn);
  if (!msg || !*msg) msg = g_conn ? "statement failed" : "not connected to the database";
  std::string s(msg);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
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

struct Call::Saved {
  std::map<USHORT, PendingBalances> pending;
};


std::map<USHORT, PendingBalances>& Pending() { return g_pending; }

void NoteWrite() { g_wrote = true; }

bool UnitOpen() {
  return g_conn && PQtransactionStatus(g_conn) != PQTRANS_IDLE && !(g_ready && !g_ready_read);
}

std::string LostConnectionText() {
  if (!g_conn || PQstatus(g_conn) == CONNECTION_OK) return "";
  std::string why = PQerrorMessage(g_conn);
  for (char& c : why) {
    if (c == '\n' || c == '\t' || c == '\r') c = ' ';
  }
  while (!why.empty() && why.back() == ' ') why.pop_back();
  if (why.empty()) why = "no answer from the server";
  return "The connection to the database server was lost (" + why +
         "). The changes since the last commit were not stored.";
}

Call::Call(Access access) {
  if (g_depth++ > 0) {
    nested_ = true;
    started_ = g_conn != nullptr;
    return;
  }
  g_wrote = false;
  if (!g_conn || PQstatus(g_conn) != CONNECTION_OK) {
    ForgetUnit();
    return;
  }
  switch (PQtransactionStatus(g_conn)) {
    case PQTRANS_IDLE:
      ForgetUnit();
      if (access == Access::kRead) {
        started_ = true;
        return;
      }
      if (!CommandOk(ExecPlain("BEGIN").get())) return;
      began_ = true;
      own_block_ = access == Access::kOwnBlock;
      started_ = true;
      return;
    case PQTRANS_INTRANS:
      if (g_ready) {
        // Nothing of the unit to keep yet: a failure simply starts the block again.
        from_ready_ = true;
        g_ready_read = true;
        started_ = true;
        return;
      }
      saved_ = std::make_unique<Saved>(Saved{g_pending});
      in_unit_ = true;
      started_ = SetMark();
      return;
    case PQTRANS_INERROR:
      // A failed statement that nothing undid: go back to the last mark first.
      saved_ = std::make_unique<Saved>(Saved{g_pending});
      in_unit_ = true;
      started_ = g_mark_exists && CommandOk(ExecPlain(kBackToMark).get());
      if (started_) g_mark_current = true;
      return;
    default:
      return;
  }
}

bool Call::Keep() {
  if (nested_) return started_;
  if (!started_ || done_) return false;
  if (PQtransactionStatus(g_conn) == PQTRANS_INERROR) {
    Undo();
    return false;
  }
  done_ = true;
  if (from_ready_) {
    if (g_wrote) {
      g_ready = false;
      g_ready_read = false;
      g_mark_current = false;
    }
    return true;
  }
  if (began_ && own_block_) {
    Result r = ExecPlain("COMMIT");
    // A COMMIT of a failed block answers ROLLBACK with COMMAND_OK: check the state as well.
    const bool ok = CommandOk(r.get()) && std::strcmp(PQcmdStatus(r.get()), "ROLLBACK") != 0;
    ForgetUnit();
    return ok;
  }
  if (began_ || g_wrote) g_mark_current = false;  // the mark (if any) is now behind
  return true;
}

void Call::Undo() {
  done_ = true;
  if (from_ready_) {
    if (!g_wrote && PQtransactionStatus(g_conn) != PQTRANS_INERROR) return;
    if (PQstatus(g_conn) == CONNECTION_OK) ExecPlain("ROLLBACK");
    ForgetUnit();
    BeginAhead();
    return;
  }
  if (began_) {
    ExecPlain("ROLLBACK");
    ForgetUnit();
    return;
  }
  if (!in_unit_) return;
  const bool failed = PQtransactionStatus(g_conn) == PQTRANS_INERROR;
  if (!g_wrote && !failed) return;  // nothing to go back from
  if (PQstatus(g_conn) == CONNECTION_OK && CommandOk(ExecPlain(kBackToMark).get())) {
    g_mark_current = true;
    if (saved_) g_pending = std::move(saved_->pending);
  } else {
    // The unit cannot go on (the connection is gone): the server drops all of it.
    if (PQstatus(g_conn) == CONNECTION_OK) ExecPlain("ROLLBACK");
    ForgetUnit();
  }
}

Call::~Call() {
  --g_depth;
  if (nested_ || !started_ || done_) return;
  Undo();
}

void BeginAhead() {
  if (!g_conn || PQstatus(g_conn) != CONNECTION_OK ||
      PQtransactionStatus(g_conn) != PQTRANS_IDLE) {
    return;
  }
  ForgetUnit();
  g_ready = CommandOk(ExecPlain("BEGIN").get());
}

bool CommitUnit(bool begin_next) {
  if (!g_conn || PQstatus(g_conn) != CONNECTION_OK) {
    ForgetUnit();
    return false;
  }
  switch (PQtransactionStatus(g_conn)) {
    case PQTRANS_IDLE:
      ForgetUnit();
      if (begin_next) BeginAhead();
      return true;
    case PQTRANS_INTRANS: {
      if (g_ready && !g_ready_read) return true;  // nothing ran since the last commit
      // Other clients may read the server: every stored balance is exact once committed.
      if (!BringBalancesUpToDate()) break;
      // The next unit's transaction block opens with the commit (AND CHAIN): one statement
      // and one round trip for both.
      Result commit(ExecPlain(begin_next ? "COMMIT AND CHAIN" : "COMMIT"));
      // A COMMIT of a failed block answers ROLLBACK with COMMAND_OK: check the state as well.
      const bool ok =
          CommandOk(commit.get()) && std::strcmp(PQcmdStatus(commit.get()), "ROLLBACK") != 0;
      ForgetUnit();
      if (begin_next) {
        // A chained block is fresh even after a failed unit; a commit that failed with an
        // error leaves none (or a failed one, closed here).
        if (PQstatus(g_conn) == CONNECTION_OK && PQtransactionStatus(g_conn) == PQTRANS_INERROR)
          ExecPlain("ROLLBACK");
        g_ready = PQstatus(g_conn) == CONNECTION_OK &&
                  PQtransactionStatus(g_conn) == PQTRANS_INTRANS;
        if (!g_ready) BeginAhead();
      }
      return ok;
    }
    default:
      break;
  }
  // A unit that cannot be committed is undone as a whole.
  if (PQstatus(g_conn) == CONNECTION_OK) ExecPlain("ROLLBACK");
  ForgetUnit();
  if (begin_next) BeginAhead();
  return false;
}

LONG OpenCursor(Cursor& cursor, const char* sql, const Params& params) {
  cursor.rows.reset();
  cursor.next = 0;
  Result r = Exec(sql, params);
  if (!TuplesOk(r.get())) return DB_NOT_FOUND;
  cursor.rows = std::move(r);
  return 0;
}

int NextRow(Cursor& cursor) {
  if (!cursor.rows || cursor.next >= PQntuples(cursor.rows.get())) return -1;
  return cursor.next++;
}

void CloseCursor(Cursor& cursor) {
  cursor.rows.reset();
  cursor.next = 0;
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
