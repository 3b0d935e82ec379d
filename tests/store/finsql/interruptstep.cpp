/*
 * Counts SQLite steps while a target is set, raising SIGINT just before the step that matches.
 */
#include "interruptstep.h"

#include <signal.h>
#include <sqlite3.h>

long g_interrupt_at = 0;
long g_steps = 0;

extern "C" int __real_sqlite3_step(sqlite3_stmt* stmt);
extern "C" int __wrap_sqlite3_step(sqlite3_stmt* stmt) {
  if (g_interrupt_at > 0 && ++g_steps == g_interrupt_at) raise(SIGINT);
  return __real_sqlite3_step(stmt);
}
