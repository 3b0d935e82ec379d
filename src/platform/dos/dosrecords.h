// What the control-program layer keeps for its test interface (dostest.h, built apart in
// dostesting.cpp): the beeps sounded, the programs recorded instead of started, and the
// writes made to fail. Internal to the layer.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "dostest.h"

namespace platform::dos::detail {

struct ProcessRecords {
  std::mutex lock;
  bool recordOnly = false;
  std::vector<test::Beep> beeps;
  std::vector<std::vector<std::string>> programs;
};
ProcessRecords& ProcessRecord();  // dosprocess.cpp

// From the writes-th DosWrite from now on, every DosWrite fails with errno `error`; 0 writes
// turns it off (dosfile.cpp).
void FailWritesFrom(ULONG writes, int error);

}  // namespace platform::dos::detail
