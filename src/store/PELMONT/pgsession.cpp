#include "pgsession.h"

#include "pgwords.h"

#include <poll.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace pelmont {

namespace {

using Clock = std::chrono::steady_clock;

PGconn* g_conn = nullptr;
std::set<std::string> g_prepared;  // statements prepared on g_conn

WaitBounds g_bounds = DefaultWaitBounds(nullptr);
std::optional<WaitBounds> g_chosen_bounds;

// The loss of the connection: why it was lost ("" while it is not), why a connection was
// given up last (the lost one, or one made again that failed in turn), why connecting again
// failed last, whether a COMMIT was waiting for its answer, and when to try again.
std::string g_lost_why;
std::string g_last_why;
std::string g_reconnect_why;
bool g_awaiting_commit = false;
bool g_lost_in_commit = false;
Clock::time_point g_retry_at{};
ServerSession g_session;       // of the present connection
ServerSession g_lost_session;  // of the connection lost last, until it is ended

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
// A unit that held the work of earlier calls was given up before its commit (the connection
// was lost, or its savepoint could not be used): every call is refused until the next commit
// has answered failure for it.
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

// Forgets the unit of work: after a commit, a rollback or a lost connection. The entries
// remembered as last inserted (Pending) outlive a commit; `undone` forgets them too, for a
// unit rolled back or lost, whose inserts may be among them.
void ForgetUnit(bool undone = true) {
  g_mark_exists = false;
  g_mark_current = false;
  if (undone) g_pending.clear();
}

// True for a statement that may change data. Only queries (SELECT, or WITH without a changing
// part) that call no lock function and no large-object function but lo_get count as reads.
bool MayWrite(const char* sql) {
  while (*sql == ' ' || *sql == '\n') ++sql;
  if (strncasecmp(sql, "SELECT", 6) != 0 && strncasecmp(sql, "WITH", 4) != 0) return true;
  for (const char* word : {"INSERT", "UPDATE", "DELETE", "pg_advisory"}) {
    if (strcasestr(sql, word) != nullptr) return true;
  }
  for (const char* p = sql; (p = strcasestr(p, "lo_")) != nullptr; p += 3) {
    if (strncasecmp(p, "lo_get(", 7) != 0) return true;
  }
  return false;
}

// The connection's own message, on one line.
std::string ConnectionMessage() {
  std::string why = g_conn ? PQerrorMessage(g_conn) : "";
  for (char& c : why) {
    if (c == '\n' || c == '\t' || c == '\r') c = ' ';
  }
  while (!why.empty() && why.back() == ' ') why.pop_back();
  return why;
}

// Gives the connection up as lost: closes it (a server that stopped answering is not waited
// for again) and keeps the reason. The server's session is remembered, so that connecting
// again can end it should the server still keep it. No cancel request is sent: libpq's
// PQcancel connects anew and then waits for the server to close, both without a bound, which
// is what a frozen server or a network gone would not do; the closed connection, the
// server's own statement_timeout and the end of the session on connecting again stop what
// the server may still run.
void GiveUp(std::string_view why) noexcept {
  if (!g_conn) return;
  try {
    g_last_why = why.empty() ? "the connection broke" : why;
    if (g_lost_why.empty()) g_lost_why = g_last_why;
  } catch (...) {  // no memory for the reason: the loss is still told, without it
    g_last_why.clear();
  }
  if (!g_lost_in_commit) g_lost_in_commit = g_awaiting_commit;
  if (g_session.pid != 0) g_lost_session = g_session;
  g_session = ServerSession();
  PGconn* conn = g_conn;
  g_conn = nullptr;
  g_prepared.clear();
  PQfinish(conn);  // non-blocking: a server that takes nothing more is not waited for
}

// Gives the connection up when libpq found it broken.
void CheckConnection() {
  if (g_conn && PQstatus(g_conn) != CONNECTION_OK) GiveUp(ConnectionMessage());
}

std::string Seconds(std::chrono::milliseconds ms) {
  char buf[32];
  if (ms.count() == 1000) {
    std::snprintf(buf, sizeof buf, "1 second");
  } else if (ms.count() % 1000 == 0) {
    std::snprintf(buf, sizeof buf, "%lld seconds", static_cast<long long>(ms.count() / 1000));
  } else {
    std::snprintf(buf, sizeof buf, "%.1f seconds", static_cast<double>(ms.count()) / 1000);
  }
  return buf;
}

// Waits until what is queued for the server is sent and, with `result`, until a result can be
// read without blocking. No wait lasts longer than the answer bound without the server taking
// or giving anything; then, or when the connection breaks, the connection is given up and the
// answer is false.
bool Await(bool result) {
  if (!g_conn) return false;
  const std::chrono::milliseconds bound = Bounds().answer;
  Clock::time_point deadline = Clock::now() + bound;
  for (;;) {
    const int flushed = PQflush(g_conn);  // 0 all sent, 1 more to send, -1 failed
    if (flushed < 0) {
      GiveUp(ConnectionMessage());
      return false;
    }
    if (flushed == 0 && (!result || !PQisBusy(g_conn))) return true;
    const Clock::duration left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) {
      GiveUp("no answer from the server within " + Seconds(bound));
      return false;
    }
    pollfd p{PQsocket(g_conn), static_cast<short>(POLLIN | (flushed == 1 ? POLLOUT : 0)), 0};
    const int ready =
        ::poll(&p, 1, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) {
      GiveUp(std::string("waiting for the server failed: ") + std::strerror(errno));
      return false;
    }
    if (ready == 0) continue;  // the deadline is checked above
    if ((p.revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL)) != 0 && !PQconsumeInput(g_conn)) {
      GiveUp(ConnectionMessage());
      return false;
    }
    deadline = Clock::now() + bound;  // the server took or gave something
  }
}

// The first result of the statement sent, once all of its results are in (null when the
// connection failed).
Result Collect() {
  Result first;
  for (;;) {
    if (!Await(true)) return nullptr;
    PGresult* r = PQgetResult(g_conn);
    if (!r) break;
    if (!first) {
      first.reset(r);
    } else {
      PQclear(r);
    }
  }
  CheckConnection();
  return first;
}

template <typename T>
const T* Data(const std::vector<T>& v) {
  return v.empty() ? nullptr : v.data();
}

}  // namespace

SHORT sDBConnected = 0;

PGconn* Conn() { return g_conn; }

void SetConn(PGconn* conn) {
  g_conn = conn;
  g_session = ServerSession();
  if (conn) PQsetnonblocking(conn, 1);  // every wait is the store's own, with its bound
  ResetSession();
}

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

namespace {

Result Run(const char* sql, const Params& params, Rows rows) {
  if (!g_conn) return nullptr;
  const std::vector<const char*> values = params.Pointers();
  const std::vector<int> lengths = params.Lengths(), formats = params.Formats();
  if (PQsendQueryParams(g_conn, sql, params.Count(), nullptr, Data(values), Data(lengths),
                        Data(formats), rows == Rows::kBinary) != 1) {
    CheckConnection();
    return nullptr;
  }
  return Collect();
}

Result RunPrepared(const char* name, const char* sql, const Params& params, Rows rows) {
  if (!g_conn) return nullptr;
  const std::vector<const char*> values = params.Pointers();
  const std::vector<int> lengths = params.Lengths(), formats = params.Formats();
  // Noted before it is sent (the note is what may fail for memory) and taken back when the
  // server refuses it, so the note and the server never disagree.
  if (g_prepared.insert(name).second) {
    if (PQsendPrepare(g_conn, name, sql, params.Count(), nullptr) != 1) {
      g_prepared.erase(name);
      CheckConnection();
      return nullptr;
    }
    Result prepared = Collect();
    if (!CommandOk(prepared.get())) {
      g_prepared.erase(name);
      return prepared;
    }
  }
  if (PQsendQueryPrepared(g_conn, name, params.Count(), Data(values), Data(lengths),
                          Data(formats), rows == Rows::kBinary) != 1) {
    CheckConnection();
    return nullptr;
  }
  return Collect();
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
  if (!Await(true)) return nullptr;
  Result r(PQgetResult(g_conn));
  if (!r) return r;
  for (;;) {  // up to the end of its results
    if (!Await(true)) return nullptr;
    PGresult* more = PQgetResult(g_conn);
    if (!more) break;
    PQclear(more);
  }
  return r;
}

// Runs the statements `ahead` (without values) and then `sql` (prepared under `name` when it
// is not null) in one round trip, through libpq's pipeline mode. ok[i] tells how ahead[i]
// went. Answers the result of `sql`, or the error of its preparation.
Result RunPipelined(const char* const ahead[], bool ok[], int n, const char* name,
                    const char* sql, const Params& params, Rows rows) {
  for (int i = 0; i < n; ++i) ok[i] = false;
  if (!g_conn) return nullptr;
  // Everything that allocates comes before the pipeline: nothing may fail for memory while
  // statements are queued in it. A statement to prepare is noted first (see RunPrepared).
  const std::vector<const char*> values = params.Pointers();
  const std::vector<int> lengths = params.Lengths(), formats = params.Formats();
  const bool prepare = name && g_prepared.insert(name).second;
  if (PQenterPipelineMode(g_conn) != 1) {
    if (prepare) g_prepared.erase(name);
    return nullptr;
  }
  const char* const* v = Data(values);
  const int binary = rows == Rows::kBinary;
  int queued = 0;
  bool sent = true;
  for (int i = 0; i < n && sent; ++i) {
    sent = PQsendQueryParams(g_conn, ahead[i], 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    queued += sent;
  }
  if (sent && prepare) {
    sent = PQsendPrepare(g_conn, name, sql, params.Count(), nullptr) == 1;
    queued += sent;
    if (!sent) g_prepared.erase(name);
  }
  if (sent) {
    sent = (name ? PQsendQueryPrepared(g_conn, name, params.Count(), v, Data(lengths),
                                       Data(formats), binary)
                 : PQsendQueryParams(g_conn, sql, params.Count(), nullptr, v, Data(lengths),
                                     Data(formats), binary)) == 1;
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
        if (!CommandOk(r.get())) {
          g_prepared.erase(name);
          statement = std::move(r);  // the statement itself is skipped: say why
        }
      } else if (!statement) {
        statement = std::move(r);
      }
    }
    if (Await(true)) PQclear(PQgetResult(g_conn));  // PGRES_PIPELINE_SYNC
  }
  if (g_conn) {
    PQexitPipelineMode(g_conn);
    CheckConnection();
  }
  return sent && g_conn ? std::move(statement) : nullptr;
}

// Sends `sql` with what the present Call sends ahead of it, in one round trip.
Result Send(const char* name, const char* sql, const Params& params, Rows rows) {
  const char* ahead[2];
  const int n = AheadOf(sql, ahead);
  if (n == 0) return name ? RunPrepared(name, sql, params, rows) : Run(sql, params, rows);
  bool ok[2];
  Result r = RunPipelined(ahead, ok, n, name, sql, params, rows);
  AheadDone(ahead, ok, n);
  return r;
}

// Runs one statement as part of the present Call, or as a call of its own.
Result InCall(const char* name, const char* sql, const Params& params, Rows rows) {
  const bool write = MayWrite(sql);
  if (g_depth > 0) {
    if (!g_conn) return nullptr;
    if (write) g_wrote = true;
    return Send(name, sql, params, rows);
  }
  Call call;  // connects again first when the connection was lost
  if (!call.Started()) return nullptr;
  if (write) g_wrote = true;
  Result r = Send(name, sql, params, rows);
  if (CommandOk(r.get()) || TuplesOk(r.get())) call.Keep();
  return r;
}

}  // namespace

Result Exec(const char* sql, const Params& params, Rows rows) {
  return InCall(nullptr, sql, params, rows);
}

Result ExecPrepared(const char* name, const char* sql, const Params& params) {
  return InCall(name, sql, params, Rows::kText);
}

void ResetSession() {
  g_prepared.clear();
  g_ahead = Ahead::kNothing;
  g_began = false;
  g_unit_lost = false;
  ForgetUnit();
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

struct Call::Saved {
  std::map<USHORT, PendingBalances> pending;
};


std::map<USHORT, PendingBalances>& Pending() { return g_pending; }

namespace {
Ahead g_ahead_outside = Ahead::kNothing;  // what the Call sends ahead, kept during an own block
}  // namespace

bool BeginOwnBlock(bool* failed) {
  if (!g_conn || PQtransactionStatus(g_conn) != PQTRANS_IDLE) {
    *failed = !g_conn;
    return false;
  }
  if (!CommandOk(ExecPlain("BEGIN").get())) {
    *failed = true;
    return false;
  }
  // The block's statements need nothing sent ahead of them; the Call's own first change
  // still begins its unit after the block.
  g_ahead_outside = g_ahead;
  g_ahead = Ahead::kNothing;
  return true;
}

bool EndOwnBlock(bool commit) {
  g_ahead = g_ahead_outside;
  g_ahead_outside = Ahead::kNothing;
  if (!g_conn) return false;
  Result r = ExecPlain(commit ? "COMMIT" : "ROLLBACK");
  // A COMMIT of a failed block answers ROLLBACK with COMMAND_OK: check the state as well.
  return commit && CommandOk(r.get()) && std::strcmp(PQcmdStatus(r.get()), "ROLLBACK") != 0;
}

std::string LostConnectionText() {
  std::string why;
  if (g_conn) {
    if (PQstatus(g_conn) == CONNECTION_OK) return "";
    why = ConnectionMessage();
  } else {
    if (!sDBConnected) return "";
    why = g_lost_why;
  }
  if (why.empty()) why = "no answer from the server";
  std::string text = "The connection to the database server was lost (" + why + ")";
  if (!g_conn && !g_reconnect_why.empty()) {
    text += "; connecting again failed (" + g_reconnect_why + ")";
  }
  return text + (g_lost_in_commit
                     ? ". Whether the changes since the last commit were stored is not known."
                     : ". The changes since the last commit were not stored.");
}

WaitBounds DefaultWaitBounds(const char* pgconnect_timeout) {
  long timeout = 0;
  if (pgconnect_timeout && *pgconnect_timeout) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(pgconnect_timeout, &end, 10);
    if (errno == 0 && end && *end == '\0' && v > 0 && v <= 24L * 3600) timeout = v;
  }
  using std::chrono::milliseconds;
  using std::chrono::seconds;
  WaitBounds b;
  b.answer = std::max<milliseconds>(seconds(30), seconds(timeout));
  b.connect_seconds = timeout > 0 ? static_cast<int>(timeout) : 10;
  b.retry_pause = seconds(5);
  return b;
}

const WaitBounds& Bounds() { return g_chosen_bounds ? *g_chosen_bounds : g_bounds; }

void SetWaitBounds(const WaitBounds* bounds) {
  if (bounds) {
    g_chosen_bounds = *bounds;
  } else {
    g_chosen_bounds.reset();
  }
  g_retry_at = Clock::time_point();
}

void ReadWaitBounds() { g_bounds = DefaultWaitBounds(std::getenv("PGCONNECT_TIMEOUT")); }

bool ConnectionLost() { return sDBConnected && !g_conn; }

void SetServerSession(ServerSession session) { g_session = std::move(session); }

const ServerSession& LostSession() { return g_lost_session; }

void ForgetLoss() {
  g_lost_why.clear();
  g_last_why.clear();
  g_reconnect_why.clear();
  g_lost_in_commit = false;
  g_retry_at = Clock::time_point();
  g_lost_session = ServerSession();
}

namespace {
std::string g_refusal;
}  // namespace

const std::string& LastRefusal() { return g_refusal; }

void SetLastRefusal(std::string words) { g_refusal = std::move(words); }

void RecoverFromNoMemory() {
  if (!g_conn) return;
  // A connection in the middle of a statement, or of a pipeline, cannot take the next one.
  if (PQpipelineStatus(g_conn) != PQ_PIPELINE_OFF || PQisBusy(g_conn) ||
      PQtransactionStatus(g_conn) == PQTRANS_ACTIVE) {
    GiveUp("not enough memory");
  }
}

void ReconnectFailed(const std::string& why) {
  g_reconnect_why = why.empty() ? "the server did not take the connection" : why;
  g_retry_at = Clock::now() + Bounds().retry_pause;
}

Call::Call(Access access) {
  SettleStream();  // a streaming cursor's rows first: the connection then takes statements
  if (g_depth == 0 && ConnectionLost() && !g_unit_lost && Clock::now() >= g_retry_at) {
    Reconnect();  // a new call outside any unit: the store connects again
  }
  if (g_depth++ > 0) {
    nested_ = true;
    started_ = g_conn != nullptr;
    return;
  }
  g_wrote = false;
  g_began = false;
  g_ahead = Ahead::kNothing;
  // A unit lost with its connection (or given up) is reported by the next commit first.
  if (g_unit_lost) return;
  if (!g_conn || PQstatus(g_conn) != CONNECTION_OK) {
    ForgetUnit();
    return;
  }
  switch (PQtransactionStatus(g_conn)) {
    case PQTRANS_IDLE:
      // No unit is open: the call's first change begins one (or its block of its own begins
      // with its first statement), in the same round trip.
      ForgetUnit(false);
      own_block_ = access == Access::kOwnBlock;
      g_ahead = own_block_ ? Ahead::kBegin : Ahead::kBeginAtFirstChange;
      started_ = true;
      return;
    case PQTRANS_INTRANS:
      SaveState();
      in_unit_ = true;
      if (!g_mark_current) g_ahead = Ahead::kMark;
      started_ = true;
      return;
    case PQTRANS_INERROR:
      // A failed statement that nothing undid: go back to the last mark first.
      SaveState();
      in_unit_ = true;
      started_ = g_mark_exists && CommandOk(ExecPlain(kBackToMark).get());
      if (started_) g_mark_current = true;
      return;
    default:
      return;
  }
}

void Call::SaveState() {
  try {
    saved_ = std::make_unique<Saved>(Saved{g_pending});
  } catch (...) {
    // No memory: the call does not start (the destructor will not run) and changes nothing.
    --g_depth;
    throw;
  }
}

bool Call::Keep() {
  if (nested_) return started_;
  if (!started_ || done_) return false;
  if (!g_conn || PQtransactionStatus(g_conn) == PQTRANS_INERROR) {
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
    ForgetUnit(!ok);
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
  if (!g_conn) {
    // The connection was lost during the call: the server drops the unit. When earlier calls
    // had their work in it, that work is lost as well, and the next commit says so.
    if (in_unit_) g_unit_lost = true;
    ForgetUnit();
    return;
  }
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

namespace {

// Commits the open unit, if any (see CommitUnit).
bool CommitOpenUnit() {
  if (!g_conn || PQstatus(g_conn) != CONNECTION_OK) {
    ForgetUnit();
    return false;
  }
  switch (PQtransactionStatus(g_conn)) {
    case PQTRANS_IDLE:
      ForgetUnit(false);
      return true;
    case PQTRANS_INTRANS: {
      // Stale balances stay marked (REGISTER_DIRTY, written with the changes that made them
      // stale) for the next read to settle: a commit rewrites no register.
      g_awaiting_commit = true;
      Result commit(ExecPlain("COMMIT"));
      g_awaiting_commit = false;
      // A COMMIT of a failed block answers ROLLBACK with COMMAND_OK: check the state as well.
      const bool ok =
          CommandOk(commit.get()) && std::strcmp(PQcmdStatus(commit.get()), "ROLLBACK") != 0;
      ForgetUnit(!ok);
      return ok;
    }
    default:
      break;
  }
  // A unit that cannot be committed is undone as a whole.
  if (PQstatus(g_conn) == CONNECTION_OK) ExecPlain("ROLLBACK");
  ForgetUnit();
  return false;
}

}  // namespace

bool CommitUnit() {
  SettleStream();
  const bool lost = g_unit_lost;
  g_unit_lost = false;
  bool ok = false;
  try {
    ok = CommitOpenUnit();
  } catch (...) {
    // No memory while balances were brought up to date: the unit is undone as a whole, as
    // for any commit that fails.
    RecoverFromNoMemory();
    if (g_conn && PQtransactionStatus(g_conn) != PQTRANS_IDLE) ExecPlain("ROLLBACK");
    ForgetUnit();
  }
  // This answer reports the unit, whatever happened to it (also when the connection was lost
  // while the commit brought balances up to date): the calls after it start afresh.
  g_unit_lost = false;
  return ok && !lost;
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
