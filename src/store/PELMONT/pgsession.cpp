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

// The unit of work: a savepoint named pelmont_mark exists (set inside the unit) and marks the
// present state (no change since it was set); the depth of nested Calls; a statement that may
// change data ran in the outermost Call.
bool g_mark_exists = false;
bool g_mark_current = false;
int g_depth = 0;
bool g_wrote = false;
// What the outermost Call sends ahead of its first statement, in the same round trip: nothing,
// BEGIN with the first statement that may change data, BEGIN with its first statement (a block
// of its own), or the savepoint.
enum class Ahead { kNothing, kBeginAtFirstChange, kBegin, kMark };
Ahead g_ahead = Ahead::kNothing;
bool g_began = false;  // the outermost Call opened the transaction block
// A unit was given up before its commit (its savepoint could not be used): the next commit
// answers failure unless a new unit began since.
bool g_unit_lost = false;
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


const char kBeginBlock[] = "BEGIN";
const char kSetMark[] = "SAVEPOINT pelmont_mark";
const char kDropMark[] = "RELEASE SAVEPOINT pelmont_mark";
const char kBackToMark[] = "ROLLBACK TO SAVEPOINT pelmont_mark";

// Forgets the unit of work: after a commit, a rollback or a lost connection.
void ForgetUnit() {
  g_mark_exists = false;
  g_mark_current = false;
  g_pending.clear();
}

// True for a statement that may change data. Only queries (SELECT, or WITH without a changing
// part) that call no large-object or lock function count as reads.
bool MayWrite(const char* sql) {
  while (*sql == ' ' || *sql == '\n') ++sql;
  if (strncasecmp(sql, "SELECT", 6) != 0 && strncasecmp(sql, "WITH", 4) != 0) return true;
  for (const char* word : {"INSERT", "UPDATE", "DELETE", "lo_", "pg_advisory"}) {
    if (strcasestr(sql, word) != nullptr) return true;
  }
  return false;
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

// The statements the present Call sends ahead of `sql` (at most two), or none. `sql` null:
// work that is no statement (large objects), which needs a block even to read.
int AheadOf(const char* sql, const char* ahead[2]) {
  switch (g_ahead) {
    case Ahead::kNothing:
      return 0;
    case Ahead::kBeginAtFirstChange:
      if (sql && !MayWrite(sql)) return 0;
      [[fallthrough]];
    case Ahead::kBegin:
      ahead[0] = kBeginBlock;
      return 1;
    case Ahead::kMark:
      if (!g_mark_exists) {
        ahead[0] = kSetMark;
        return 1;
      }
      ahead[0] = kDropMark;
      ahead[1] = kSetMark;
      return 2;
  }
  return 0;
}

// Takes note of how the statements sent ahead went; nothing more goes ahead in this Call.
void AheadDone(const char* const ahead[], const bool ok[], int n) {
  for (int i = 0; i < n; ++i) {
    if (ahead[i] == kBeginBlock) {
      g_began = ok[i];
      if (ok[i]) g_unit_lost = false;  // what was lost is behind a new unit now
    } else if (ahead[i] == kDropMark) {
      if (ok[i]) g_mark_exists = false;
    } else if (ok[i]) {
      g_mark_exists = true;
      g_mark_current = true;
    } else {
      g_mark_current = false;
    }
  }
  g_ahead = Ahead::kNothing;
}

// Collects the result of one statement of a pipeline (null when the connection failed).
Result NextPipelineResult() {
  Result r(PQgetResult(g_conn));
  if (r) {
    while (PGresult* more = PQgetResult(g_conn)) PQclear(more);  // up to the end of its results
  }
  return r;
}

// Runs the statements `ahead` (without values) and then `sql` (prepared under `name` when it
// is not null) in one round trip, through libpq's pipeline mode. ok[i] tells how ahead[i]
// went. Answers the result of `sql`, or the error of its preparation.
Result RunPipelined(const char* const ahead[], bool ok[], int n, const char* name,
                    const char* sql, const Params& params) {
  for (int i = 0; i < n; ++i) ok[i] = false;
  if (PQenterPipelineMode(g_conn) != 1) return nullptr;
  const bool prepare = name && !g_prepared.count(name);
  std::vector<const char*> values = params.Pointers();
  const char* const* v = values.empty() ? nullptr : values.data();
  int queued = 0;
  bool sent = true;
  for (int i = 0; i < n && sent; ++i) {
    sent = PQsendQueryParams(g_conn, ahead[i], 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    queued += sent;
  }
  if (sent && prepare) {
    sent = PQsendPrepare(g_conn, name, sql, params.Count(), nullptr) == 1;
    queued += sent;
  }
  if (sent) {
    sent = (name ? PQsendQueryPrepared(g_conn, name, params.Count(), v, nullptr, nullptr, 0)
                 : PQsendQueryParams(g_conn, sql, params.Count(), nullptr, v, nullptr, nullptr,
                                     0)) == 1;
    queued += sent;
  }
  Result statement;
  if (PQpipelineSync(g_conn) == 1) {
    for (int q = 0; q < queued; ++q) {
      Result r = NextPipelineResult();
      if (!r) break;  // the connection failed: no more results come
      if (q < n) {
        ok[q] = CommandOk(r.get());
      } else if (prepare && q == n) {
        if (CommandOk(r.get())) {
          g_prepared.insert(name);
        } else {
          statement = std::move(r);  // the statement itself is skipped: say why
        }
      } else if (!statement) {
        statement = std::move(r);
      }
    }
    Result sync(PQgetResult(g_conn));  // PGRES_PIPELINE_SYNC
  }
  PQexitPipelineMode(g_conn);
  return sent ? std::move(statement) : nullptr;
}

// Sends `sql` with what the present Call sends ahead of it, in one round trip.
Result Send(const char* name, const char* sql, const Params& params) {
  const char* ahead[2];
  const int n = AheadOf(sql, ahead);
  if (n == 0) return name ? RunPrepared(name, sql, params) : Run(sql, params);
  bool ok[2];
  Result r = RunPipelined(ahead, ok, n, name, sql, params);
  AheadDone(ahead, ok, n);
  return r;
}

// Runs one statement as part of the present Call, or as a call of its own.
Result InCall(const char* name, const char* sql, const Params& params) {
  if (!g_conn) return nullptr;
  const bool write = MayWrite(sql);
  if (g_depth > 0) {
    if (write) g_wrote = true;
    return Send(name, sql, params);
  }
  Call call;
  if (!call.Started()) return nullptr;
  if (write) g_wrote = true;
  Result r = Send(name, sql, params);
  if (CommandOk(r.get()) || TuplesOk(r.get())) call.Keep();
  return r;
}

}  // namespace

Result Exec(const char* sql, const Params& params) { return InCall(nullptr, sql, params); }

Result ExecPrepared(const char* name, const char* sql, const Params& params) {
  return InCall(name, sql, params);
}

void ResetSession() {
  g_prepared.clear();
  g_ahead = Ahead::kNothing;
  g_began = false;
  g_unit_lost = false;
  ForgetUnit();
}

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

bool BeforeLargeObjects(bool writes) {
  if (!g_conn || g_depth == 0) return false;
  if (writes) g_wrote = true;
  const char* ahead[2];
  const int n = AheadOf(nullptr, ahead);
  bool ok[2] = {false, false};
  for (int i = 0; i < n; ++i) ok[i] = CommandOk(ExecPlain(ahead[i]).get());
  AheadDone(ahead, ok, n);
  return PQtransactionStatus(g_conn) == PQTRANS_INTRANS && (n == 0 || ok[n - 1]);
}

Call::Call(Access access) {
  if (g_depth++ > 0) {
    nested_ = true;
    started_ = g_conn != nullptr;
    return;
  }
  g_wrote = false;
  g_began = false;
  g_ahead = Ahead::kNothing;
  if (!g_conn || PQstatus(g_conn) != CONNECTION_OK) {
    ForgetUnit();
    return;
  }
  switch (PQtransactionStatus(g_conn)) {
    case PQTRANS_IDLE:
      // No unit is open: the call's first change begins one (or its block of its own begins
      // with its first statement), in the same round trip.
      ForgetUnit();
      own_block_ = access == Access::kOwnBlock;
      g_ahead = own_block_ ? Ahead::kBegin : Ahead::kBeginAtFirstChange;
      started_ = true;
      return;
    case PQTRANS_INTRANS:
      saved_ = std::make_unique<Saved>(Saved{g_pending});
      in_unit_ = true;
      if (!g_mark_current) g_ahead = Ahead::kMark;
      started_ = true;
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
  const bool began = g_began;
  g_ahead = Ahead::kNothing;
  g_began = false;
  if (own_block_) {
    if (!began) return true;  // nothing was sent that needed the block
    Result r = ExecPlain("COMMIT");
    // A COMMIT of a failed block answers ROLLBACK with COMMAND_OK: check the state as well.
    const bool ok = CommandOk(r.get()) && std::strcmp(PQcmdStatus(r.get()), "ROLLBACK") != 0;
    ForgetUnit();
    return ok;
  }
  if (began || g_wrote) g_mark_current = false;  // the mark (if any) is now behind
  return true;
}

void Call::Undo() {
  done_ = true;
  const bool began = g_began;
  g_ahead = Ahead::kNothing;
  g_began = false;
  if (began) {
    // The unit held nothing but this call's work.
    if (PQstatus(g_conn) == CONNECTION_OK) ExecPlain("ROLLBACK");
    ForgetUnit();
    return;
  }
  if (!in_unit_) return;
  const bool failed = PQtransactionStatus(g_conn) == PQTRANS_INERROR;
  if (!g_wrote && !failed) return;  // nothing to go back from
  if (PQstatus(g_conn) == CONNECTION_OK && g_mark_current &&
      CommandOk(ExecPlain(kBackToMark).get())) {
    if (saved_) g_pending = std::move(saved_->pending);
    return;
  }
  // The unit cannot go on (the connection is gone, or no mark holds the state before the
  // call): the server drops all of it, and the next commit says so.
  if (PQstatus(g_conn) == CONNECTION_OK) ExecPlain("ROLLBACK");
  ForgetUnit();
  g_unit_lost = true;
}

Call::~Call() {
  --g_depth;
  if (nested_ || !started_ || done_) return;
  Undo();
}

bool CommitUnit() {
  const bool lost = g_unit_lost;
  g_unit_lost = false;
  if (!g_conn || PQstatus(g_conn) != CONNECTION_OK) {
    ForgetUnit();
    return false;
  }
  switch (PQtransactionStatus(g_conn)) {
    case PQTRANS_IDLE:
      ForgetUnit();
      return !lost;
    case PQTRANS_INTRANS: {
      // Other clients may read the server: every stored balance is exact once committed.
      if (!BringBalancesUpToDate()) break;
      Result commit(ExecPlain("COMMIT"));
      // A COMMIT of a failed block answers ROLLBACK with COMMAND_OK: check the state as well.
      const bool ok =
          CommandOk(commit.get()) && std::strcmp(PQcmdStatus(commit.get()), "ROLLBACK") != 0;
      ForgetUnit();
      return ok && !lost;
    }
    default:
      break;
  }
  // A unit that cannot be committed is undone as a whole.
  if (PQstatus(g_conn) == CONNECTION_OK) ExecPlain("ROLLBACK");
  ForgetUnit();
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
