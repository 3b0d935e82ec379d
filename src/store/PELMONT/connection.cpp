// Connection, unit of work and the connected flag of the PostgreSQL store.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pgsession.h"
#include "schema.h"
#include "store.h"

using namespace pelmont;

namespace {

// Server notices (such as a warning about a COMMIT outside a transaction) are not for the
// user; the store reports through its results.
void IgnoreNotice(void*, const char*) {}

// The longest application_name the server keeps (NAMEDATALEN - 1).
constexpr std::size_t kServerNameLength = 63;

// What DBConnectFinance was asked to connect to, for connecting again after a loss: the
// connection keywords the store sets itself, and the host and port the first connection
// reached, so that a new connection goes to the same server.
struct Target {
  std::vector<std::string> keywords, values;
} g_target;

void ReleaseConnection() {
  CloseAllCursors();
  if (Conn()) PQfinish(Conn());
  SetConn(nullptr);
  ForgetLoss();
  sDBConnected = 0;
}

// The name each connection gives the server (application_name): the store, the process and
// the machine, so that a session holding the store can be told to be an earlier connection
// of this program whose client is gone.
std::string SessionName(long pid) {
  char host[256] = "";
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  std::string name = "PELMONT " + std::to_string(pid) + "@" + host;
  if (name.size() > kServerNameLength) name.resize(kServerNameLength);  // as the server cuts it
  return name;
}

// True when the session named `name` is a connection of this program on this machine whose
// process is this one (the store holds no other connection while it connects) or has ended.
bool EarlierConnectionOfOurs(const std::string& name) {
  const std::string prefix = "PELMONT ";
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
  if (pid <= 0 || SessionName(pid) != name) return false;  // another machine, or no pid
  if (pid == static_cast<long>(::getpid())) return true;
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Why the store's lock was not had in time: another program works on the database, or the
// server still keeps the session of an earlier connection of this program (a network that
// went away leaves it waiting for a client that is gone, until the server notices).
std::string HolderText() {
  Result holders = ExecPlain(
      "SELECT a.application_name FROM pg_catalog.pg_locks l "
      "JOIN pg_catalog.pg_stat_activity a ON a.pid = l.pid "
      "WHERE l.locktype = 'advisory' AND l.objid = 4421970 AND l.granted");
  const int rows = TuplesOk(holders.get()) ? PQntuples(holders.get()) : 0;
  bool ours = rows > 0;
  for (int row = 0; row < rows; ++row) {
    ours = ours && EarlierConnectionOfOurs(GetText(holders.get(), row, 0));
  }
  return ours ? "The database FINANCE is still held by an earlier connection of this program; "
                "try again in a minute."
              : "The database FINANCE is in use by another program.";
}

// One program at a time works on the database, as with the other stores: two would number
// their records from the same highest number. The lock is the session's and goes with the
// connection; creating the tables on a first connection happens under it too. Another holder
// is waited for a few seconds.
// Connecting again after a loss first ends the lost connection's session should the server
// still keep it (a network gone leaves it waiting for a client that will not come back): it
// holds the lock, and the server would keep it for hours.
bool HoldStore(std::string* error) {
  Result wait = ExecPlain("SET lock_timeout = '5s'");
  const ServerSession& lost = LostSession();
  if (lost.pid != 0) {
    Params p;
    p.Int(lost.pid).Str(lost.started);
    Result ended = Exec(
        "SELECT pg_terminate_backend(pid) FROM pg_catalog.pg_stat_activity "
        "WHERE pid = $1::integer AND backend_start::text = $2",
        p);
  }
  // The store's own key; the session's start tells it apart from a later one of the same pid.
  Result lock = ExecPlain(
      "SELECT pg_advisory_lock(4421970), (SELECT backend_start::text "
      "FROM pg_catalog.pg_stat_activity WHERE pid = pg_backend_pid())");
  const bool held = TuplesOk(lock.get());
  if (held) {
    SetServerSession({PQbackendPID(Conn()), GetText(lock.get(), 0, 1)});
  } else {
    // The lock was not had in time: its own timeout, or the statement's when that is shorter.
    const char* state = lock ? PQresultErrorField(lock.get(), PG_DIAG_SQLSTATE) : nullptr;
    const bool waited = state && (std::strcmp(state, "55P03") == 0 || std::strcmp(state, "57014") == 0);
    *error = waited ? HolderText() : ErrorText(lock.get());
  }
  ExecPlain("SET lock_timeout = 0");
  return held;
}

// Brings the running balances of every marked account up to date in a call of its own. A
// failure leaves the marks for the next read of balances.
void SettleMarkedBalances() {
  Call call;
  if (call.Started() && BringBalancesUpToDate()) call.Keep();
}

// Connects to g_target and sets the session up: the date style, the server's own limit on a
// statement (as long as the store waits for an answer), the store's lock and the schema.
// False with the reason in *error; no connection is then held.
bool OpenSession(std::string* error) {
  const WaitBounds& bounds = Bounds();
  const std::string connect = std::to_string(bounds.connect_seconds);
  // Data the server does not acknowledge ends the connection after the answer bound, in
  // libpq's own waits (connecting) as well as in the store's.
  const std::string user_timeout = std::to_string(bounds.answer.count());
  std::vector<const char*> keywords, values;
  for (std::size_t i = 0; i < g_target.keywords.size(); ++i) {
    keywords.push_back(g_target.keywords[i].c_str());
    values.push_back(g_target.values[i].c_str());
  }
  keywords.push_back("connect_timeout");
  values.push_back(connect.c_str());
  keywords.push_back("tcp_user_timeout");
  values.push_back(user_timeout.c_str());
  keywords.push_back(nullptr);
  values.push_back(nullptr);

  PGconn* conn = PQconnectdbParams(keywords.data(), values.data(), 0);
  if (!conn || PQstatus(conn) != CONNECTION_OK) {
    std::string msg = conn ? PQerrorMessage(conn) : "out of memory";
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == '\r')) msg.pop_back();
    if (msg.empty()) msg = "could not connect to the database FINANCE";
    *error = msg;
    if (conn) PQfinish(conn);
    return false;
  }
  PQsetNoticeProcessor(conn, IgnoreNotice, nullptr);
  SetConn(conn);

  Params session;
  session.Str(std::to_string(bounds.answer.count()));
  Result settings = Exec(
      "SELECT set_config('DateStyle', 'SQL, MDY', false), "
      "set_config('statement_timeout', $1, false)",
      session);
  if (!TuplesOk(settings.get())) {
    *error = ErrorText(settings.get());
  } else if (!HoldStore(error)) {
    // another program works on the database, or the lock could not be asked for
  } else if (EnsureSchema(error)) {
    SettleMarkedBalances();  // marks left by a program that ended without disconnecting
    return true;
  }
  if (Conn()) PQfinish(Conn());
  SetConn(nullptr);
  return false;
}

// DBConnectFinance's work (see there), with the reason of a failure in pszErrorMsg.
LONG Connect(PSZ pszHost, PSZ pszErrorMsg, std::size_t error_size) {
  ReadWaitBounds();
  g_target = Target();
  auto add = [](const char* keyword, std::string value) {
    g_target.keywords.emplace_back(keyword);
    g_target.values.push_back(std::move(value));
  };
  add("dbname", "FINANCE");
  const std::string host = pszHost ? pszHost : "";
  if (!host.empty()) add("host", host);
  const char* pguser = std::getenv("PGUSER");
  if (!pguser || !*pguser) add("user", "postgres");
  add("client_encoding", "LATIN1");
  add("application_name", SessionName(static_cast<long>(::getpid())));

  std::string error;
  if (!OpenSession(&error)) {
    CopyText(pszErrorMsg, error_size, error);
    return DB_NOT_FOUND;
  }
  // A new connection goes to the server this one reached.
  const char* reached_host = PQhost(Conn());
  const char* reached_port = PQport(Conn());
  if (reached_host && *reached_host && host.empty()) add("host", reached_host);
  if (reached_port && *reached_port) add("port", reached_port);
  sDBConnected = 1;
  return 0;
}

}  // namespace

namespace pelmont {

// The rows that open cursors hold stay readable; nothing else of the lost session is kept.
bool Reconnect() {
  // The calls that set the new session up do not connect again themselves when it fails.
  static bool connecting = false;
  if (connecting) return false;
  connecting = true;
  std::string error;
  bool made = false;
  try {
    made = OpenSession(&error);
  } catch (...) {
    connecting = false;
    throw;
  }
  connecting = false;
  if (!made) {
    ReconnectFailed(error);
    return false;
  }
  ForgetLoss();
  return true;
}

}  // namespace pelmont

extern "C" {

LONG DBStart(void) { return 0; }

LONG DBMakeFinance(PSZ) { return 0; }

LONG DBRollback(void) { return 0; }

// 1 while the store is connected; 0 before DBConnectFinance, after DBDisconnect, and while
// the connection to the server is lost (until a call connects again).
SHORT isDBConnected(void) { return sDBConnected && Conn() != nullptr ? 1 : 0; }

// Connects to the database FINANCE on pszHost ("" = libpq's default: PGHOST or the local
// socket) as libpq's default user (PGUSER), or as postgres when none is set. A password comes
// only through libpq's own means (PGPASSWORD, the password file). Each connection reads
// and writes texts as single-byte LATIN1, so every byte 1..255 passes unchanged, and sets the
// date style to 'SQL, MDY', so dates come back as MM/DD/YYYY whatever the server's setting.
// No wait for the server lasts longer than the bounds of pgbounds.h: connecting 10 seconds
// (PGCONNECT_TIMEOUT when set), an answer 30 seconds (PGCONNECT_TIMEOUT when longer).
LONG DBConnectFinance(PSZ pszHost, PSZ pszErrorMsg) {
  const std::size_t kErrorSize = 256;
  if (pszErrorMsg) pszErrorMsg[0] = '\0';
  ReleaseConnection();
  const LONG rc = Guarded([&] { return Connect(pszHost, pszErrorMsg, kErrorSize); }, pszErrorMsg,
                          pszErrorMsg ? kErrorSize : 0);
  if (rc != 0) ReleaseConnection();
  return rc;
}

// Commits the open unit of work (as the embedded-SQL edition's CONNECT RESET does), then
// ends the connection. 100 when the unit could not be committed; the connection ends all the
// same.
LONG DBDisconnect(void) {
  return Guarded([&]() -> LONG {
    LONG rc = 0;
    if (sDBConnected && !CommitUnit()) rc = DB_NOT_FOUND;
    // Stored balances are left exact for whoever reads the database next.
    if (sDBConnected && rc == 0 && Conn()) SettleMarkedBalances();
    ReleaseConnection();
    return rc;
  });
}

// Ends the unit of work: the changes since the last commit become durable together, with
// the marks of the running balances they left stale. When the commit fails (a lost server, a
// balance the columns cannot hold) the whole unit is undone and the result is 100. No
// transaction stays open after it: the next unit begins with its first change.
LONG DBCommit(void) {
  return Guarded([&]() -> LONG {
    return CommitUnit() ? 0 : DB_NOT_FOUND;
  });
}

}  // extern "C"
