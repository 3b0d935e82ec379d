// The one place where something outside the control-program layer may watch the calls that
// reach beyond the process: beeps, programs started and file writes. A watcher may take a
// program instead of starting it and make a write fail as the system would. The programs
// install no watcher; the tests' records and failing writes (dostest.h) are one.
#pragma once

#include <string>
#include <vector>

#include "os2types.h"

namespace platform::dos {

class DosWatcher {
 public:
  // An accepted DosBeep, before it sounds. Called on the thread that beeps.
  virtual void Beeped(ULONG frequency, ULONG duration) = 0;
  // A program about to be started (DosExecPgm, StartProgram): true takes it, and it is not
  // started (the call succeeds as if it had been).
  virtual bool Starting(const std::vector<std::string>& argv) = 0;
  // Before each DosWrite: an errno the write fails with, having written nothing, or 0.
  virtual int WriteError() = 0;

 protected:
  ~DosWatcher() = default;
};

// Installs the watcher (nullptr: none). It must outlive its installation.
void SetDosWatcher(DosWatcher* watcher);
// The watcher installed, or nullptr.
DosWatcher* InstalledDosWatcher();

}  // namespace platform::dos
