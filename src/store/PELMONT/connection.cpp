// Connection, unit of work and the connected flag of the PostgreSQL store.
#include <cstdlib>
#include <string>

#include "pgsession.h"
#include "schema.h"
#include "store.h"

using namespace pelmont;

namespace {

// Server notices (such as a warning about a COMMIT outside a transaction) are not for the
// user; the store reports through its results.
void IgnoreNotice(void*, const char*) {}

void ReleaseConnection() {
  CloseAllCursors();
  if (Conn()) PQfinish(Conn());
  SetConn(nullptr);
  ResetSession();
  sDBConnected = 0;
}

// One program at a time works on the database, as with the other stores: two would number
// their records from the same highest number. The lock is the session's and goes with the
// connection; creating the tables on a first connection happens under it too. Another holder
// is waited for a few seconds.
bool HoldStore(std::string* error) {
  Result wait = ExecPlain("SET lock_timeout = '5s'");
  Result lock = ExecPlain("SELECT pg_advisory_lock(4421970)");  // the store's own key
  const bool held = TuplesOk(lock.get());
  if (!held) {
    const std::string why = ErrorText(lock.get());
    *error = why.find("lock timeout") != std::string::npos
                 ? "The database FINANCE is in use by another program."
                 : why;
  }
  ExecPlain("SET lock_timeout = 0");
  return held;
}

}  // namespace

extern "C" {

LONG DBStart(void) { return 0; }

LONG DBMakeFinance(PSZ) { return 0; }

LONG DBRollback(void) { return 0; }

SHORT isDBConnected(void) { return sDBConnected; }

// Connects to the database FINANCE on pszHost ("" = libpq's default: PGHOST or the local
// socket) as libpq's default user (PGUSER), or as postgres when none is set. A password comes
// only through libpq's own means (PGPASSWORD, the password file). Each connection reads
// and writes texts as single-byte LATIN1, so every byte 1..255 passes unchanged, and sets the
// date style to 'SQL, MDY', so dates come back as MM/DD/YYYY whatever the server's setting.
LONG DBConnectFinance(PSZ pszHost, PSZ pszErrorMsg) {
  const std::size_t kErrorSize = 256;
  if (pszErrorMsg) pszErrorMsg[0] = '\0';
  ReleaseConnection();

  std::string host = pszHost ? pszHost : "";
  const char* pguser = std::getenv("PGUSER");
  bool default_user = pguser && *pguser;

  const char* keywords[7];
  const char* values[7];
  int n = 0;
  keywords[n] = "dbname";
  values[n++] = "FINANCE";
  if (!host.empty()) {
    keywords[n] = "host";
    values[n++] = host.c_str();
  }
  if (!default_user) {
    keywords[n] = "user";
    values[n++] = "postgres";
  }
  keywords[n] = "client_encoding";
  values[n++] = "LATIN1";
  // A server that accepts the connection and never answers must not hang the program:
  // 10 seconds unless the user's PGCONNECT_TIMEOUT says otherwise.
  const char* timeout = std::getenv("PGCONNECT_TIMEOUT");
  if (!timeout || !*timeout) {
    keywords[n] = "connect_timeout";
    values[n++] = "10";
  }
  keywords[n] = nullptr;
  values[n] = nullptr;

  PGconn* conn = PQconnectdbParams(keywords, values, 0);
  if (!conn || PQstatus(conn) != CONNECTION_OK) {
    std::string msg = conn ? PQerrorMessage(conn) : "out of memory";
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == '\r')) msg.pop_back();
    if (msg.empty()) msg = "could not connect to the database FINANCE";
    CopyText(pszErrorMsg, kErrorSize, msg);
    if (conn) PQfinish(conn);
    return DB_NOT_FOUND;
  }
  PQsetNoticeProcessor(conn, IgnoreNotice, nullptr);
  SetConn(conn);

  std::string error;
  Result style = ExecPlain("SET DateStyle TO 'SQL, MDY'");
  if (!CommandOk(style.get())) {
    error = ErrorText(style.get());
  } else if (!HoldStore(&error)) {
    // another program works on the database, or the lock could not be asked for
  } else if (EnsureSchema(&error)) {
    sDBConnected = 1;
    return 0;
  }
  CopyText(pszErrorMsg, kErrorSize, error);
  ReleaseConnection();
  return DB_NOT_FOUND;
}

// Commits the open unit of work (as the embedded-SQL edition's CONNECT RESET does), then
// ends the connection. 100 when the unit could not be committed; the connection ends all the
// same.
LONG DBDisconnect(void) {
  LONG rc = 0;
  if (Conn() && !CommitUnit()) rc = DB_NOT_FOUND;
  ReleaseConnection();
  return rc;
}

// Ends the unit of work: the changes since the last commit become durable together, with
// every running balance brought up to date first. When the commit fails (a lost server, a
// balance the columns cannot hold) the whole unit is undone and the result is 100. No
// transaction stays open after it: the next unit begins with its first change.
LONG DBCommit(void) {
  return CommitUnit() ? 0 : DB_NOT_FOUND;
}

}  // extern "C"
