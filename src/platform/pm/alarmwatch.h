// The one place where something outside the window system may watch the alarms WinAlarm
// sounds. The programs install no watcher; the tests' record of alarms (pmtest.h) is one.
#pragma once

#include "pmtypes.h"

namespace platform::pm {

class AlarmWatcher {
 public:
  // An accepted WinAlarm (WA_WARNING, WA_NOTE, WA_ERROR), before its tone.
  virtual void Alarmed(ULONG type) = 0;

 protected:
  ~AlarmWatcher() = default;
};

// Installs the watcher (nullptr: none). It must outlive its installation.
void SetAlarmWatcher(AlarmWatcher* watcher);

}  // namespace platform::pm
