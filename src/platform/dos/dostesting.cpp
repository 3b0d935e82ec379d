// The control-program layer's test interface (dostest.h): a watcher that records beeps and
// programs and fails writes on request. Linked only into tests.
#include <mutex>

#include "dostest.h"
#include "doswatch.h"

namespace platform::dos::test {

namespace {

struct Recorder final : DosWatcher {
  std::mutex lock;
  bool recordOnly = false;
  std::vector<Beep> beeps;
  std::vector<std::vector<std::string>> programs;
  ULONG failAfter = 0;  // the write that fails first, counted down; 0: none fails
  int failErrno = 0;

  void Beeped(ULONG frequency, ULONG duration) override {
    std::lock_guard<std::mutex> g(lock);
    beeps.push_back({frequency, duration});
  }
  bool Starting(const std::vector<std::string>& argv) override {
    std::lock_guard<std::mutex> g(lock);
    if (recordOnly) programs.push_back(argv);
    return recordOnly;
  }
  int WriteError() override {
    std::lock_guard<std::mutex> g(lock);
    if (failAfter == 0) return 0;
    if (failAfter > 1) {
      --failAfter;
      return 0;
    }
    return failErrno;  // from here on every write fails, until it is turned off
  }
};

// The recorder, installed as the layer's watcher on first use.
Recorder& R() {
  static Recorder recorder;
  [[maybe_unused]] static const bool installed = (SetDosWatcher(&recorder), true);
  return recorder;
}

// Installed before main: a test that only reads the records finds every beep.
[[maybe_unused]] const bool g_installed = (R(), true);

}  // namespace

void RecordProgramsOnly(bool on) {
  std::lock_guard<std::mutex> g(R().lock);
  R().recordOnly = on;
}

std::vector<Beep> Beeps() {
  std::lock_guard<std::mutex> g(R().lock);
  return R().beeps;
}

std::vector<std::vector<std::string>> StartedPrograms() {
  std::lock_guard<std::mutex> g(R().lock);
  return R().programs;
}

void ClearRecords() {
  std::lock_guard<std::mutex> g(R().lock);
  R().beeps.clear();
  R().programs.clear();
}

void FailWritesAfter(ULONG writes, int error) {
  std::lock_guard<std::mutex> g(R().lock);
  R().failAfter = writes;
  R().failErrno = error;
}

}  // namespace platform::dos::test
