// The window list: the entries the program adds for its frames.
#include <algorithm>

#include "pmwin.h"
#include "winstate.h"

using namespace platform::pm::detail;

// The caller's structure is copied, and the last byte of the copied title is forced to zero so
// that a title filling the whole array still ends.
HSWITCH WinAddSwitchEntry(const SWCNTRL* pswctl) {
  State& s = S();
  if (pswctl == nullptr || !s.initialized) return NULLHANDLE;
  SwitchEntry e;
  e.handle = s.nextSwitch++;
  e.data = *pswctl;
  e.data.szSwtitle[sizeof e.data.szSwtitle - 1] = '\0';
  s.switchList.push_back(e);
  return e.handle;
}

// Returns 0 on success and 1 for an unknown handle, the reverse of the BOOL functions.
ULONG WinRemoveSwitchEntry(HSWITCH hsw) {
  auto& l = S().switchList;
  auto it = std::find_if(l.begin(), l.end(), [&](const SwitchEntry& e) { return e.handle == hsw; });
  if (it == l.end()) return 1;
  l.erase(it);
  return 0;
}
