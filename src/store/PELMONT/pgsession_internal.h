// What the session's three parts share inside the store: the connection with its waits and
// its loss (pgconnection.cpp), the unit of work with its pipeline (pgunit.cpp), and the
// statement and cursor calls (pgstatement.cpp). Nothing here leaves the store.
#pragma once

#include <chrono>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pgsession.h"

namespace pelmont::session {

using Clock = std::chrono::steady_clock;

extern PGconn* g_conn;
extern std::set<std::string> g_prepared;  // statements prepared on g_conn

// Why a connection was given up last ("" while none was), for a failure with no words of its own.
extern std::string g_last_why;
// A COMMIT is waiting for its answer: a loss now leaves the unit's fate unknown.
extern bool g_awaiting_commit;

// True once the pause after a failed reconnect has passed.
bool RetryDue();

// Gives the connection up as lost, keeping the reason.
void GiveUp(std::string_view why) noexcept;
// Gives the connection up when libpq found it broken.
void CheckConnection();
// Waits, within the answer bound, until what is queued is sent and (with `result`) a result
// can be read without blocking; false when the connection was given up.
bool Await(bool result);
// The first result of the statement sent, once all of its results are in (null when the
// connection failed).
Result Collect();

template <typename T>
const T* Data(const std::vector<T>& v) {
  return v.empty() ? nullptr : v.data();
}

}  // namespace pelmont::session
