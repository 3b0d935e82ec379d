// The connection to the server: its waits with their bounds, its loss and what is kept of it
// for the next connection, and the bounds themselves.
#include "pgsession.h"
#include "pgsession_internal.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace pelmont {

namespace session {

PGconn* g_conn = nullptr;
std::set<std::string> g_prepared;  // statements prepared on g_conn
std::string g_last_why;
bool g_awaiting_commit = false;

}  // namespace session

using namespace session;

namespace {

WaitBounds g_bounds = DefaultWaitBounds(nullptr);
std::optional<WaitBounds> g_chosen_bounds;

// The loss of the connection: why it was lost ("" while it is not), why a connection was
// given up last (the lost one, or one made again that failed in turn: g_last_why), why
// connecting again failed last, whether a COMMIT was waiting for its answer
// (g_awaiting_commit), and when to try again.
std::string g_lost_why;
std::string g_reconnect_why;
bool g_lost_in_commit = false;
Clock::time_point g_retry_at{};
ServerSession g_session;       // of the present connection
ServerSession g_lost_session;  // of the connection lost last, until it is ended

}  // namespace

namespace session {

// The connection's own message, on one line.
static std::string ConnectionMessage() {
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

static std::string Seconds(std::chrono::milliseconds ms) {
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
bool RetryDue() { return Clock::now() >= g_retry_at; }

}  // namespace session

SHORT sDBConnected = 0;

PGconn* Conn() { return g_conn; }

void SetConn(PGconn* conn) {
  g_conn = conn;
  g_session = ServerSession();
  if (conn) PQsetnonblocking(conn, 1);  // every wait is the store's own, with its bound
  ResetSession();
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

}  // namespace pelmont
