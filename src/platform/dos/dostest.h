// The control-program layer's test interface: beeps and started programs are recorded
// instead of being heard or run, and file writes can be made to fail.
//
// Only tests use this header.
#pragma once

#include <string>
#include <vector>

#include "os2types.h"

namespace platform::dos::test {

struct Beep {
  ULONG frequency;
  ULONG duration;
  bool operator==(const Beep&) const = default;
};

// From now on programs are recorded and not started (tests); false starts them again.
void RecordProgramsOnly(bool on);
std::vector<Beep> Beeps();
std::vector<std::vector<std::string>> StartedPrograms();
void ClearRecords();

// From the writes-th DosWrite from now on, every DosWrite fails as the system would with
// errno `error` (ENOSPC: a full disk), having written nothing; 0 writes turns it off.
void FailWritesAfter(ULONG writes, int error);

}  // namespace platform::dos::test
