// Sleeping, beeping and starting other programs.
//
// DosSleep waits on the program's clock: when a test has fixed the clock (dosclock.h) it
// moves the clock forward instead of waiting. DosBeep is recorded for tests (dostest.h) and
// does not hold the caller up. Programs are started from an argument vector with
// posix_spawnp, never through a shell, so no character of an argument has a meaning to a
// shell; children started asynchronously are reaped when they end.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "os2types.h"

APIRET DosSleep(ULONG msec);
// Frequency 37..32767 Hz, duration in ms; other frequencies are refused.
APIRET DosBeep(ULONG frequency, ULONG duration);

// DosExecPgm modes
#define EXEC_SYNC 0
#define EXEC_ASYNC 1
#define EXEC_ASYNCRESULT 2

typedef struct _RESULTCODES {
  ULONG codeTerminate;  // EXEC_SYNC: 0 normal end, 1 killed; otherwise the child's process id
  ULONG codeResult;     // EXEC_SYNC: the exit code
} RESULTCODES, *PRESULTCODES;

// Starts pszName with the arguments of pArgs, the operating system's argument block: the
// program name, a NUL, the arguments separated by blanks, two NULs. The arguments are split
// at blanks (no quoting: a file name with a blank cannot be passed this way; use
// StartProgram). pEnv is ignored (the child gets this program's environment). On failure the
// program name is copied into pObjname (cbObjname bytes at most).
APIRET DosExecPgm(PCHAR pObjname, LONG cbObjname, ULONG execFlag, PCSZ pArgs, PCSZ pEnv,
                  PRESULTCODES pRes, PCSZ pszName);

namespace platform::dos {

// Called at the start of every DosSleep (before the clock moves or the thread waits); the
// window system uses it to show what was drawn so far. An empty hook removes it.
void SetSleepHook(std::function<void()> hook);
// Called by every accepted DosBeep after the watcher, if any (doswatch.h); the window system
// plays the tone where a sound device exists. An empty hook removes it.
void SetBeepHook(std::function<void(ULONG frequency, ULONG duration)> hook);

// Starts argv[0] (looked up in PATH) with the arguments argv[1..], without waiting. Answers 0
// or the result code of the failure (ERROR_FILE_NOT_FOUND when there is no such program).
APIRET StartProgram(const std::vector<std::string>& argv);

}  // namespace platform::dos
