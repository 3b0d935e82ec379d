// The unit of work: the calls that make it up (Call), what each sends ahead of its first
// statement in the same round trip through libpq's pipeline mode, its savepoint, its commit,
// and the blocks of their own that some reads need.
#include "pgsession.h"
#include "pgsession_internal.h"

#include <strings.h>

#include <map>

namespace pelmont {

using namespace session;

namespace {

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

Call::Call(Access access) {
  SettleStream();  // a streaming cursor's rows first: the connection then takes statements
  if (g_depth == 0 && ConnectionLost() && !g_unit_lost && RetryDue()) {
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

}  // namespace pelmont
