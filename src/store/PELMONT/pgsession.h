// The PostgreSQL store's module state and the way it talks to the server.
//
// One connection per process, set by DBConnectFinance. Every value goes to the server as a
// bound parameter (never spliced into the statement text), numbers are written and read in
// the C locale, dates go in as ISO text and come back in the connection's 'SQL, MDY' style
// (MM/DD/YYYY), and texts travel in the connection's single-byte client encoding so that any
// byte string that fits its column comes back unchanged.
//
// Calls are made one at a time from one thread; nothing here is re-entrant.
//
// Every wait for the server is bounded (pgbounds.h): statements are sent and answered through
// libpq's asynchronous calls on a non-blocking connection, each wait a poll() with a deadline.
// A server that gives no answer in time, or a connection that breaks, is given up: the
// connection is closed and counts as lost, the calls that needed it fail, and the next call
// that starts outside a unit of work connects again (Reconnect). A unit that was under way
// when its connection was lost is lost as a whole; every call is refused until DBCommit has
// reported it, so a new connection never carries on with half of a unit.
#pragma once

#include <libpq-fe.h>

#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pgbounds.h"
#include "pgwords.h"
#include "store.h"
#include "texthelpers.h"  // CopyText

namespace pelmont {

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
// A result released on every path.
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// The one connection, or null when none is held (before connecting, after DBDisconnect, and
// from the loss of a connection until the store connects again).
PGconn* Conn();
// Takes a new connection (made non-blocking) and forgets the state of the previous one.
void SetConn(PGconn* conn);

// The values of one statement, in $1, $2, ... order. A value is text or SQL NULL.
class Params {
 public:
  // A text field of the caller's record, read up to its NUL or its width, whichever comes
  // first (a field that lost its NUL is never read past its end).
  template <std::size_t N>
  Params& Text(const CHAR (&field)[N]) {
    values_.emplace_back(std::string(field, strnlen(field, N)));
    return *this;
  }
  // The same, with trailing blanks cut (keys compared with CHAR columns).
  template <std::size_t N>
  Params& Key(const CHAR (&field)[N]) {
    std::string s(field, strnlen(field, N));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    values_.emplace_back(std::move(s));
    return *this;
  }
  Params& Str(std::string_view s) {
    values_.emplace_back(std::string(s));
    return *this;
  }
  Params& Int(long long v);
  // An amount rounded to the cent ("12.35"); false (and nothing added) for NaN or infinity.
  bool Amount(double v);
  // A number with `places` decimals (AmortInterest: 4); false for NaN or infinity.
  bool Decimal(double v, int places);
  // A date text of the application (see ToIsoDate); an empty text is NULL.
  template <std::size_t N>
  Params& Date(const CHAR (&field)[N]) {
    return DateText(std::string_view(field, strnlen(field, N)));
  }
  Params& DateText(std::string_view text);
  Params& Null() {
    values_.emplace_back(std::nullopt);
    return *this;
  }
  // Bytes sent as they are (binary format), for a bytea parameter.
  Params& Bytes(std::string bytes) {
    values_.emplace_back(std::move(bytes));
    binary_.resize(values_.size(), false);
    binary_.back() = true;
    return *this;
  }

  int Count() const { return static_cast<int>(values_.size()); }
  std::vector<const char*> Pointers() const;
  // Lengths and formats of the values for libpq; both empty while every value is text.
  std::vector<int> Lengths() const;
  std::vector<int> Formats() const;

 private:
  std::vector<std::optional<std::string>> values_;
  std::vector<bool> binary_;  // per value; shorter than values_ when the rest are text
};

// How a statement's rows come back: as text, or binary (a bytea value as its bytes).
enum class Rows { kText, kBinary };

// Runs one statement with its values. Returns the result, or null when the connection is
// missing or out of memory.
Result Exec(const char* sql, const Params& params = Params(), Rows rows = Rows::kText);
// Runs a statement the store sends often: prepared once per connection under `name` (the
// server then plans it once), executed with the values each time.
Result ExecPrepared(const char* name, const char* sql, const Params& params);
// Forgets the state of the previous connection: its prepared statements and unit of work.
void ResetSession();
// Runs a statement without values (transaction control, session settings), outside any Call.
Result ExecPlain(const char* sql);

// True when the result is a completed command (INSERT, UPDATE, ...).
bool CommandOk(const PGresult* r);
// True when the result holds rows (possibly none) of a query.
bool TuplesOk(const PGresult* r);
// True when the result of a query holds at least one row.
bool HasRow(const PGresult* r);
// True when the result of a query holds exactly one row.
bool OneRow(const PGresult* r);
// True when a completed command changed at least one row.
bool RowsTouched(const PGresult* r);
// The server's message for a failed statement (or the connection's, when there is no result).
std::string ErrorText(const PGresult* r);

// Values of a result row. A NULL or missing value reads as 0 / "".
long long GetInt(const PGresult* r, int row, int col);
double GetAmount(const PGresult* r, int row, int col);
const char* GetText(const PGresult* r, int row, int col);


// A date text of the application as ISO YYYY-MM-DD. Ten-character texts carry month, day and
// year at fixed positions (MM-DD-YYYY, MM/DD/YYYY, " M/ D/YYYY", MM-DD/YYYY); shorter ones are
// month, day and four-digit year separated by any non-digits ("1/5/2024", "1-1-1990").
// Texts that are no calendar date are passed on unchanged for the server to judge.
std::string ToIsoDate(std::string_view text);

// Units of work. A unit runs from its first change to DBCommit (DBDisconnect commits too), in
// one transaction, so that everything since the last commit is kept or lost as one: a killed
// program or a lost server loses the whole unit, never part of it. No transaction is open
// while the program waits between units: a unit's BEGIN goes to the server in the same round
// trip as its first changing statement (libpq's pipeline mode), and reads outside a unit run
// by themselves.
// Each store call stays atomic inside the unit: a savepoint, sent in the same round trip as
// the call's first statement, marks the state before the call, and a call that fails goes
// back to it, so only its own work is undone and the unit stays usable.
enum class Access {
  kUnit,      // a statement that changes data begins the unit (when none is open)
  kOwnBlock,  // needs a transaction block even to read (the schema at connect): outside a
              // unit, a block of its own from its first statement, ended with the call
};

// Makes one store call atomic within the unit of work (see Access). Calls nest: only the
// outermost one sets the mark and undoes; inner ones join it. Every statement sent through
// Exec or ExecPrepared outside a Call is a call of its own.
// An outermost Call that starts while the connection is lost connects again first, unless a
// unit was lost with the connection: then every Call is refused (not Started) until
// CommitUnit has reported that unit.
class Call {
 public:
  explicit Call(Access access = Access::kUnit);
  // Undoes the call's work (and the store's own state of the unit) unless Keep() succeeded.
  ~Call();
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  bool Started() const { return started_; }
  // Keeps the call's work in the unit (a block of its own is committed). False, with the
  // work undone, when that fails.
  bool Keep();

 private:
  void Undo();
  // Keeps the store's own state of the unit for Undo; throws, with the call not begun, when
  // there is no memory for it.
  void SaveState();

  bool nested_ = false;
  bool started_ = false;
  bool own_block_ = false;  // a block of its own, when it needs one
  bool in_unit_ = false;    // joined a unit that was open already
  bool done_ = false;
  struct Saved;
  std::unique_ptr<Saved> saved_;
};

// Ends the open unit of work: commits it (with the marks of the balances it left stale; see
// PendingBalances), one round trip: the unit's BEGIN went with its first change. False when
// anything failed; the unit is then undone as a whole (nothing of it is stored). Also false,
// with no unit open, when the last unit was given up before its commit, and while the
// connection is lost.
bool CommitUnit();
// A text naming a lost connection to the server and why it was lost, or "" while the
// connection is good (or none was made).
std::string LostConnectionText();

// ---- the connection's life (connection.cpp connects; this file loses) ----

// The connection was lost and not yet made again.
bool ConnectionLost();
// The server's session of the present connection: its process and start time, so that the
// session can be ended from a new connection when the old one is lost while the server keeps
// it (a network gone: the server still holds the store's lock and the lost unit).
struct ServerSession {
  int pid = 0;
  std::string started;
};
void SetServerSession(ServerSession session);
// The session of the connection lost last (pid 0: none), until the loss is forgotten.
const ServerSession& LostSession();
// Forgets a loss: the store connected again, or disconnected.
void ForgetLoss();
// Takes the wait bounds from PGCONNECT_TIMEOUT (at DBConnectFinance).
void ReadWaitBounds();
// Records a failed attempt to connect again: `why` is told with the loss, and calls fail at
// once for the retry pause.
void ReconnectFailed(const std::string& why);
// Connects again after a loss, as DBConnectFinance connected (connection.cpp). False when the
// server cannot be reached or refuses; the store stays without a connection.
bool Reconnect();

// Running balances. An entry inserted before later ones, deleted, or given a new amount
// leaves the stored balances of the entries after it stale: rather than rewriting them at
// once (a file of older entries imported into a full register would rewrite the register
// once per entry), the statement that makes them stale marks the account in REGISTER_DIRTY,
// in the same transaction, with the earliest date whose balances may be stale and with bounds
// that every true balance of the account lies within. BringBalancesUpToDate recomputes the
// marked accounts in one pass each; every read of balances does it first, and so do connect
// and disconnect, so a mark left by a killed program or a lost connection is settled by the
// next one. A mark whose bounds leave the columns' range is settled at once by the call that
// widened it, so a balance the columns cannot hold is refused then, never left for a read.
//
// The store also remembers, per account, the entry it inserted last with its exact balance
// (kept across commits: the store's lock keeps other programs out; forgotten when a unit is
// undone and on connecting), so that entries arriving in date order in front of later ones
// are placed without a pass in between.
struct PendingBalances {
  ULONG last_entry = 0;     // the entry inserted last into the account (0: none)
  double last_balance = 0;  // its exact balance
};
std::map<USHORT, PendingBalances>& Pending();
// Recomputes the running balances of every marked account and clears their marks. Inside a
// unit this is part of it; outside one it runs in a transaction of its own, committed at
// once. False when a statement failed; the marks not settled stay.
bool BringBalancesUpToDate();
// Runs `work` so that no transaction block stays open after a call that only reads: inside an
// open unit as part of it; otherwise in a block of its own (BEGIN first, COMMIT after, ROLLBACK
// when `work` fails). Only for the store's own upkeep, from inside a Call.
template <typename Work>
bool InUnitOrOwnBlock(Work&& work);
// The two halves of InUnitOrOwnBlock: BeginOwnBlock answers false when a unit is open (the
// work then joins it) or the block could not begin (*failed set); EndOwnBlock commits or
// rolls back the block.
bool BeginOwnBlock(bool* failed);
bool EndOwnBlock(bool commit);

template <typename Work>
bool InUnitOrOwnBlock(Work&& work) {
  bool failed = false;
  if (!BeginOwnBlock(&failed)) return !failed && work();
  bool ok = false;
  try {
    ok = work();
  } catch (...) {  // no memory: the block is rolled back, never left open
    EndOwnBlock(false);
    throw;
  }
  return EndOwnBlock(ok) && ok;
}

// Rows held by an open cursor and the next row to give. A cursor opened whole holds its
// complete row set, read at open. A streaming cursor takes its rows as the server sends them
// (libpq's single-row mode): `rows` holds the row taken last, and the connection stays busy
// with the cursor's statement until its last row is taken or the cursor is closed. Any other
// statement sent meanwhile first takes the rows still to come into memory (one compact
// result), and the cursor goes on from there with the same rows in the same order.
struct Cursor {
  Result rows;
  int next = 0;
  bool streaming = false;  // rows are still to come from the server
  bool broken = false;     // the rows stopped short (the connection was lost): no more rows
};

// Opens a cursor on a query: 0 with the rows held, 100 with nothing held.
LONG OpenCursor(Cursor& cursor, const char* sql, const Params& params = Params());
// Opens a streaming cursor on a query (a read), outside any Call: 0 once the server answered
// the statement with its first row (or with no rows), 100 when it refused it or the
// connection failed. Inside a unit of work the cursor is opened whole, as part of the unit.
LONG OpenStreamingCursor(Cursor& cursor, const char* sql, const Params& params);
// The index of the next row in cursor.rows and advances, or -1 at the end, when nothing is
// held, and when a streaming cursor's rows stopped short (cursor.broken says which).
int NextRow(Cursor& cursor);
void CloseCursor(Cursor& cursor);
// Takes the rows a streaming cursor still has to come into memory, so that the connection
// can carry another statement (every Call, ExecPlain and CommitUnit does this first).
void SettleStream() noexcept;
// Releases every cursor's rows (at disconnect).
void CloseAllCursors();

// The store's cursors.
Cursor& AllAccountsCursor();
Cursor& HolderCursor();
Cursor& NameByHolderCursor();
Cursor& AccountTypesCursor();
Cursor& RegisterCursor();  // shared by the register and the transfer-accounts cursors
Cursor& CategoryCursor();

// ---- refusals in words ----

// The reason, in words, why the last insert of an account or a category was refused ("" when
// it was stored): those functions have no text buffer of their own in the interface, so the
// words are kept here for whoever reports the refusal.
const std::string& LastRefusal();
void SetLastRefusal(std::string words);

// ---- running out of memory ----

// After an allocation failed part-way through a store call (the Calls it opened have undone
// their work as they unwound): a connection left in the middle of a statement cannot be used
// again and is given up as lost, so the next call starts on a clean one.
void RecoverFromNoMemory();

// Runs the body of a store function. An allocation that fails anywhere in it ends the call
// with 100 and, when the function has a text buffer for its failure, kNoMemory in it; the
// store stays consistent (see RecoverFromNoMemory). No exception leaves it.
template <typename Body>
LONG Guarded(Body&& body, PSZ error = nullptr, std::size_t error_size = 0) noexcept {
  try {
    return body();
  } catch (...) {  // std::bad_alloc, or std::length_error of a text that cannot grow
    RecoverFromNoMemory();
    if (error && error_size > 0) CopyText(error, error_size, kNoMemory);
    return DB_NOT_FOUND;
  }
}

// Set by DBConnectFinance, cleared by DBDisconnect. A lost connection leaves it set: the store
// is still open and connects again when it is next used.
extern SHORT sDBConnected;

}  // namespace pelmont
