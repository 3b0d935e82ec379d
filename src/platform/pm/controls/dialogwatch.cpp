/*
 * Keeps one unowned pointer to the watcher; it is null until one is set.
 */
#include "dialogwatch.h"

namespace platform::pm::controls {

namespace {
DialogWatcher* g_watcher = nullptr;
}  // namespace

void SetDialogWatcher(DialogWatcher* watcher) { g_watcher = watcher; }

DialogWatcher* InstalledDialogWatcher() { return g_watcher; }

}  // namespace platform::pm::controls
