// Accelerator tables: key presses that become commands of the focus window's frame.
#include <cctype>

#include "../dos/dosclock.h"
#include "pmresources.h"
#include "pmwin.h"
#include "winstate.h"

using namespace platform::pm::detail;

namespace {

// Tests one table entry against a key press. AF_VIRTUALKEY is looked at before AF_CHAR and needs
// exactly the entry's shift keys; an entry with neither flag matches nothing.
bool Matches(const ACCEL& a, USHORT fs, USHORT ch, USHORT vk) {
  USHORT shifts = fs & (KC_SHIFT | KC_CTRL | KC_ALT);
  USHORT want = 0;
  if (a.fs & AF_SHIFT) want |= KC_SHIFT;
  if (a.fs & AF_CONTROL) want |= KC_CTRL;
  if (a.fs & AF_ALT) want |= KC_ALT;
  if (a.fs & AF_VIRTUALKEY) return vk != 0 && a.key == vk && shifts == want;
  if (a.fs & AF_CHAR) {
    if (ch == 0) return false;
    // the character already carries Shift; Ctrl and Alt must match
    if ((shifts & (KC_CTRL | KC_ALT)) != (want & (KC_CTRL | KC_ALT))) return false;
    // With Ctrl or Alt wanted, case is ignored, so an entry for Ctrl+'S' also takes 's'; without
    // them 'S' and 's' are different keys.
    if (want & (KC_CTRL | KC_ALT)) return std::tolower(a.key) == std::tolower(ch);
    return a.key == ch;
  }
  return false;
}

}  // namespace

namespace platform::pm::detail {

// Fills *out and returns true only on a match. Releases are refused first, so a key does not give
// its command a second time on the way up.
bool TranslateAccel(Window* target, ULONG fs, USHORT ch, USHORT vk, QMSG* out) {
  State& s = S();
  if (fs & KC_KEYUP) return false;
  Window* frame = FrameOf(target);
  HACCEL table = frame != nullptr && frame->frame ? frame->frame->accel : NULLHANDLE;
  const std::vector<ACCEL>* accels = nullptr;
  auto it = s.accelTables.find(table);
  if (it != s.accelTables.end()) accels = &it->second;
  // The queue's table stands in only when the frame's handle finds no table. A frame table that
  // exists but has no matching entry, even an empty one, ends the search.
  if (accels == nullptr) {
    it = s.accelTables.find(s.queueAccel);
    if (it != s.accelTables.end()) accels = &it->second;
  }
  if (accels == nullptr) return false;
  // The first match wins, so the order of entries matters when two take the same key.
  for (const ACCEL& a : *accels) {
    if (!Matches(a, static_cast<USHORT>(fs), ch, vk)) continue;
    QMSG q{};
    q.hwnd = frame != nullptr ? frame->hwnd : target->hwnd;
    // AF_SYSCOMMAND outranks AF_HELP when an entry has both.
    q.msg = (a.fs & AF_SYSCOMMAND) ? WM_SYSCOMMAND : (a.fs & AF_HELP) ? WM_HELP : WM_COMMAND;
    q.mp1 = MPFROMSHORT(a.cmd);
    q.mp2 = MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE);
    q.time = platform::clock::MillisecondCounter();
    q.ptl = POINTL{s.mouse.x, s.mouse.y};
    *out = q;
    return true;
  }
  return false;
}

}  // namespace platform::pm::detail

HACCEL WinCreateAccelTable(HAB, const ACCEL* paccel, ULONG count) {
  State& s = S();
  if (!s.initialized || (paccel == nullptr && count > 0)) return NULLHANDLE;
  HACCEL h = s.nextAccel++;
  // The entries are copied, so the caller may free its array afterwards.
  s.accelTables[h] = std::vector<ACCEL>(paccel, paccel + count);
  return h;
}

// Each load makes a separate table with its own handle, to be destroyed on its own.
HACCEL WinLoadAccelTable(HAB hab, HMODULE, ULONG idAccelTable) {
  const std::vector<ACCEL>* t = platform::pm::FindAccelTable(idAccelTable);
  if (t == nullptr) return NULLHANDLE;
  return WinCreateAccelTable(hab, t->data(), static_cast<ULONG>(t->size()));
}

BOOL WinDestroyAccelTable(HACCEL haccel) {
  State& s = S();
  if (s.accelTables.erase(haccel) == 0) return FALSE;
  // The queue and the frames hold bare handles, so both are cleared of the one just erased.
  if (s.queueAccel == haccel) s.queueAccel = NULLHANDLE;
  for (HWND h : AllWindows()) {
    Window* w = Find(h);
    if (w != nullptr && w->frame && w->frame->accel == haccel) w->frame->accel = NULLHANDLE;
  }
  return TRUE;
}

BOOL WinSetAccelTable(HAB, HACCEL haccel, HWND hwndFrame) {
  State& s = S();
  // NULLHANDLE passes this check because it is how a caller removes a table.
  if (haccel != NULLHANDLE && s.accelTables.count(haccel) == 0) return FALSE;
  if (hwndFrame == NULLHANDLE) {
    s.queueAccel = haccel;
    return TRUE;
  }
  Window* w = Find(hwndFrame);
  if (w == nullptr || !w->frame) return FALSE;
  w->frame->accel = haccel;
  return TRUE;
}

// NULLHANDLE can mean no table set, an unknown window or a window that is no frame.
HACCEL WinQueryAccelTable(HAB, HWND hwndFrame) {
  State& s = S();
  if (hwndFrame == NULLHANDLE) return s.queueAccel;
  Window* w = Find(hwndFrame);
  return w != nullptr && w->frame ? w->frame->accel : NULLHANDLE;
}
