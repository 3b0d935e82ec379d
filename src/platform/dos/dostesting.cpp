// The control-program layer's test interface (dostest.h), linked only into tests.
#include "dosrecords.h"
#include "dostest.h"

namespace platform::dos::test {

using detail::ProcessRecord;

void RecordProgramsOnly(bool on) {
  std::lock_guard<std::mutex> g(ProcessRecord().lock);
  ProcessRecord().recordOnly = on;
}

std::vector<Beep> Beeps() {
  std::lock_guard<std::mutex> g(ProcessRecord().lock);
  return ProcessRecord().beeps;
}

std::vector<std::vector<std::string>> StartedPrograms() {
  std::lock_guard<std::mutex> g(ProcessRecord().lock);
  return ProcessRecord().programs;
}

void ClearRecords() {
  std::lock_guard<std::mutex> g(ProcessRecord().lock);
  ProcessRecord().beeps.clear();
  ProcessRecord().programs.clear();
}

void FailWritesAfter(ULONG writes, int error) { detail::FailWritesFrom(writes, error); }

}  // namespace platform::dos::test
