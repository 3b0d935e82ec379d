#include "doswatch.h"

#include <atomic>

namespace platform::dos {

namespace {
std::atomic<DosWatcher*> g_watcher{nullptr};  // read by any thread that beeps or writes
}  // namespace

void SetDosWatcher(DosWatcher* watcher) { g_watcher.store(watcher); }

DosWatcher* InstalledDosWatcher() { return g_watcher.load(); }

}  // namespace platform::dos
