/*
 * Sleeps, beeps and starts child programs. Both ways of starting one, DosExecPgm and StartProgram,
 * go through Spawn, which offers the program to the installed watcher before the system sees it. A
 * process id of 0 means the watcher took it, and the waiting code relies on that. Children nobody
 * waits for are handed to ReapLater.
 */
#include "dosprocess.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "dosclock.h"
#include "doserror.h"
#include "doswatch.h"

extern char** environ;

namespace {

// Starts argv; *pid receives the child's id.
APIRET Spawn(const std::vector<std::string>& argv, pid_t* pid) {
  if (argv.empty() || argv[0].empty()) return ERROR_INVALID_PARAMETER;
  platform::dos::DosWatcher* watcher = platform::dos::InstalledDosWatcher();
  if (watcher != nullptr && watcher->Starting(argv)) {
    *pid = 0;
    return NO_ERROR;
  }
  std::vector<char*> args;
  // The pointers refer to argv's own strings, so argv must stay unchanged until the spawn returns.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // posix_spawnp returns the error number itself, so rc is mapped and not errno.
  int rc = posix_spawnp(pid, args[0], nullptr, nullptr, args.data(), environ);
  if (rc != 0) return DosErrorFromErrno(rc);
  return NO_ERROR;
}

// Waits for the child in the background so it never stays a zombie.
void ReapLater(pid_t pid) {
  // waitpid treats 0 and -1 as groups of children, and would take the exit status of a child
  // someone else waits for.
  if (pid <= 0) return;
  std::thread([pid] {
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace

// Built on first use, so a hook can be set even during static initialization.
static std::function<void()>& SleepHook() {
  static std::function<void()> hook;
  return hook;
}

APIRET DosSleep(ULONG msec) {
  if (SleepHook()) SleepHook()();
  if (platform::clock::IsFixed()) {
    platform::clock::Advance(msec);
    return NO_ERROR;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(msec));
  return NO_ERROR;
}

static std::function<void(ULONG, ULONG)>& BeepHook() {
  static std::function<void(ULONG, ULONG)> hook;
  return hook;
}

APIRET DosBeep(ULONG frequency, ULONG duration) {
  if (frequency < 37 || frequency > 32767) return ERROR_INVALID_PARAMETER;
  if (platform::dos::DosWatcher* watcher = platform::dos::InstalledDosWatcher())
    watcher->Beeped(frequency, duration);
  if (BeepHook()) BeepHook()(frequency, duration);
  return NO_ERROR;
}

APIRET DosExecPgm(PCHAR pObjname, LONG cbObjname, ULONG execFlag, PCSZ pArgs, PCSZ,
                  PRESULTCODES pRes, PCSZ pszName) {
  if (pszName == nullptr || *pszName == '\0') return ERROR_INVALID_PARAMETER;
  std::vector<std::string> argv{pszName};
  if (pArgs != nullptr) {
    // The block "edit\0a b\0\0" yields the arguments "a" and "b". Its own program name is skipped,
    // as argv[0] is pszName. A block without arguments still needs the second NUL, where the loop
    // stops.
    const char* rest = pArgs + std::strlen(pArgs) + 1;  // after the program name
    std::string word;
    for (const char* p = rest; *p != '\0'; ++p) {
      if (*p == ' ' || *p == '\t') {
        if (!word.empty()) argv.push_back(word);
        word.clear();
      } else {
        word += *p;
      }
    }
    if (!word.empty()) argv.push_back(word);
  }
  pid_t pid = 0;
  APIRET rc = Spawn(argv, &pid);
  if (rc != NO_ERROR) {
    if (pObjname != nullptr && cbObjname > 0) {
      // Cut to cbObjname - 1 characters to leave room for the NUL.
      size_t n = std::min<size_t>(std::strlen(pszName), static_cast<size_t>(cbObjname - 1));
      std::memcpy(pObjname, pszName, n);
      pObjname[n] = '\0';
    }
    return rc;
  }
  // A program the watcher took has pid 0 and skips the wait; the code below then reports 0 and 0,
  // which reads as a normal end with exit code 0.
  if (execFlag == EXEC_SYNC && pid > 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (pRes != nullptr) {
      // A child that exits with 3 gives 0 and 3; one killed by a signal gives 1 and 0.
      pRes->codeTerminate = WIFEXITED(status) ? 0 : 1;
      pRes->codeResult = WIFEXITED(status) ? static_cast<ULONG>(WEXITSTATUS(status)) : 0;
    }
    return NO_ERROR;
  }
  if (pRes != nullptr) {
    pRes->codeTerminate = static_cast<ULONG>(pid);
    pRes->codeResult = 0;
  }
  ReapLater(pid);
  return NO_ERROR;
}

namespace platform::dos {

void SetSleepHook(std::function<void()> hook) { SleepHook() = std::move(hook); }
void SetBeepHook(std::function<void(ULONG, ULONG)> hook) { BeepHook() = std::move(hook); }

APIRET StartProgram(const std::vector<std::string>& argv) {
  pid_t pid = 0;
  APIRET rc = Spawn(argv, &pid);
  if (rc == NO_ERROR) ReapLater(pid);
  return rc;
}

}  // namespace platform::dos
