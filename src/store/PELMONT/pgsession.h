// The PostgreSQL store's module state and the way it talks to the server.
//
// One connection per process, set by DBConnectFinance. Every value goes to the server as a
// bound parameter (never spliced into the statement text), numbers are written and read in
// the C locale, dates go in as ISO text and come back in the connection's 'SQL, MDY' style
// (MM/DD/YYYY), and texts travel in the connection's single-byte client encoding so that any
// byte string that fits its column comes back unchanged.
//
// Calls are made one at a time from one thread; nothing here is re-entrant.
#pragma once

#include <libpq-fe.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store.h"
#include "texthelpers.h"  // CopyText

namespace pelmont {

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
// A result released on every path.
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// The one connection, or null when none is held.
PGconn* Conn();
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

  int Count() const { return static_cast<int>(values_.size()); }
  std::vector<const char*> Pointers() const;

 private:
  std::vector<std::optional<std::string>> values_;
};

// Runs one statement with its values. Returns the result, or null when the connection is
// missing or out of memory.
Result Exec(const char* sql, const Params& params = Params());
// Runs a statement the store sends often: prepared once per connection under `name` (the
// server then plans it once), executed with the values each time.
Result ExecPrepared(const char* name, const char* sql, const Params& params);
// Forgets the statements prepared on the previous connection.
void ForgetPrepared();
// Runs a statement without values (transaction control, session settings).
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

// Makes the calls of one store function a single unit: BEGIN (or a savepoint when a
// transaction block is already open), and on destruction a rollback unless Commit() succeeded.
class Atomic {
 public:
  Atomic();
  ~Atomic();
  Atomic(const Atomic&) = delete;
  Atomic& operator=(const Atomic&) = delete;

  bool Started() const { return started_; }
  bool Commit();

 private:
  bool started_ = false;
  bool savepoint_ = false;
  bool done_ = false;
};

// Rows held by an open cursor: the complete row set, read at open, and the next row to give.
struct Cursor {
  Result rows;
  int next = 0;
};

// Opens a cursor on a query: 0 with the rows held, 100 with nothing held.
LONG OpenCursor(Cursor& cursor, const char* sql, const Params& params = Params());
// The index of the next row and advances, or -1 at the end (or when nothing is held).
int NextRow(Cursor& cursor);
void CloseCursor(Cursor& cursor);
// Releases every cursor's rows (at disconnect).
void CloseAllCursors();

// The store's cursors.
Cursor& AllAccountsCursor();
Cursor& HolderCursor();
Cursor& NameByHolderCursor();
Cursor& AccountTypesCursor();
Cursor& RegisterCursor();  // shared by the register and the transfer-accounts cursors
Cursor& CategoryCursor();

// Set by DBConnectFinance, cleared by DBDisconnect.
extern SHORT sDBConnected;

}  // namespace pelmont
