// How long the PostgreSQL store waits for its server.
//
// A server that stops answering (a frozen server, a network gone) must not hang the program:
// no wait for an answer lasts longer than the answer bound without the server taking or
// giving a byte; then the statement is given up, the connection counts as lost and is closed,
// and the next call that needs the server connects again.
#pragma once

#include <chrono>

namespace pelmont {

struct WaitBounds {
  // The longest wait for the server to take a statement or to answer it.
  std::chrono::milliseconds answer;
  // libpq's connect_timeout: the longest wait for a connection, in whole seconds.
  int connect_seconds;
  // After an attempt to connect again that failed, calls fail at once for this long instead
  // of each waiting for a server that is still away.
  std::chrono::milliseconds retry_pause;
};

// The bounds that PGCONNECT_TIMEOUT gives: answers 30 seconds, or the timeout when it is
// longer; connecting 10 seconds, or the timeout when one is set; a pause of 5 seconds.
// A timeout that is no positive number of seconds counts as none (libpq's 0, waiting for
// ever, included).
WaitBounds DefaultWaitBounds(const char* pgconnect_timeout);

// The bounds in force: the defaults read from the environment when the store connected, or
// those the caller chose with SetWaitBounds.
const WaitBounds& Bounds();

// A caller of the library may choose its own bounds instead of those PGCONNECT_TIMEOUT gives
// (a program that must notice a lost server within a second or two): they replace the
// defaults until cleared again with nullptr, which returns to the defaults. Either ends a
// retry pause under way, so the next call tries the server at once.
void SetWaitBounds(const WaitBounds* bounds);

}  // namespace pelmont
