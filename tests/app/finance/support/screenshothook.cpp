/*
 * Takes pictures from the timer messages of a hidden window living inside the program.
 * StartScreenshotHook fills the one shared HookState and then starts the timer, so HookWndProc
 * finds the paths and the client window ready on its first tick. From there each tick either polls
 * for the trigger file or moves a small sequence on: open the dialog, write the picture, close the
 * dialog, end the program.
 */
#include "screenshothook.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "globals.h"
#include "pmdlg.h"
#include "pmtest.h"

namespace finance {

namespace {

constexpr ULONG kTimer = 1;
constexpr ULONG kTick = 250;  // ms
// At 250 ms a tick, the wait for the dialog is given up at tick 201, after about 50 seconds.
constexpr int kMaxTicks = 200;

struct HookState {
  std::string path;
  std::string trigger;  // CVL_SCREENSHOT_TRIGGER, or empty
  HWND client = NULLHANDLE;
  int tick = 0;
};
HookState& State() {
  static HookState s;
  return s;
}

HWND AboutDialog() {
  HWND hwnd = WinQueryActiveWindow(HWND_DESKTOP);
  // The title stays empty when no window is active, so the comparison fails and no dialog is
  // reported.
  CHAR title[16] = "";
  if (hwnd != NULLHANDLE) WinQueryWindowText(hwnd, sizeof title, title);
  return std::strcmp(title, "About") == 0 ? hwnd : NULLHANDLE;
}

void Finish(HWND hwnd) {
  // Stopping the timer first keeps further ticks from repeating the ending.
  WinStopTimer(hab, hwnd, kTimer);
  WinPostMsg(State().client, WM_CLOSE, MPVOID, MPVOID);
}

// Trigger mode: writes the picture when the trigger file exists, then removes the file.
void CheckTrigger(const HookState& s) {
  std::FILE* f = std::fopen(s.trigger.c_str(), "rb");
  if (f == nullptr) return;
  char buf[1024] = "";
  const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  std::string target(buf, n);
  while (!target.empty() && (target.back() == '\n' || target.back() == '\r' || target.back() == ' '))
    target.pop_back();
  // A trigger file that is empty or holds only blanks and line ends selects the default path.
  if (target.empty()) target = s.path;
  std::string error;
  if (!platform::pm::test::WritePicture(target, &error))
    std::fprintf(stderr, "CVL_SCREENSHOT: %s\n", error.c_str());
  // Removed only after the write attempt, even a failed one, so its disappearance tells a waiting
  // test that the attempt is over.
  std::remove(s.trigger.c_str());
}

MRESULT HookWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_TIMER) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  HookState& s = State();
  if (!s.trigger.empty()) {
    CheckTrigger(s);
    return 0;
  }
  ++s.tick;
  if (s.tick == 1) {
    WinPostMsg(s.client, WM_COMMAND, MPFROMSHORT(265), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    return 0;
  }
  HWND dialog = AboutDialog();
  // A dialog already up at tick 2 still waits for tick 3, about 500 ms after the command was
  // posted.
  if (dialog != NULLHANDLE && s.tick >= 3) {
    std::string error;
    if (!platform::pm::test::WritePicture(s.path, &error))
      std::fprintf(stderr, "CVL_SCREENSHOT: %s\n", error.c_str());
    // Sent, not posted, so the dialog has handled its button before Finish queues the close of the
    // client.
    WinSendMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE));
    Finish(hwnd);
  } else if (s.tick > kMaxTicks) {
    std::fprintf(stderr, "CVL_SCREENSHOT: the About dialog did not appear\n");
    Finish(hwnd);
  }
  return 0;
}

}  // namespace

void StartScreenshotHook(HWND hwndClient) {
  const char* path = std::getenv("CVL_SCREENSHOT");
  if (path == nullptr || *path == '\0') return;
  HookState& s = State();
  s.path = path;
  const char* trigger = std::getenv("CVL_SCREENSHOT_TRIGGER");
  s.trigger = trigger != nullptr ? trigger : "";
  s.client = hwndClient;
  s.tick = 0;
  if (!WinRegisterClass(hab, "Screenshot_Hook", HookWndProc, 0, 0)) return;
  // A child of HWND_OBJECT is never displayed, so the hook does not appear in its own pictures.
  HWND hwnd = WinCreateWindow(HWND_OBJECT, "Screenshot_Hook", "", 0, 0, 0, 0, 0, NULLHANDLE,
                              HWND_TOP, 0, nullptr, nullptr);
  if (hwnd != NULLHANDLE) WinStartTimer(hab, hwnd, kTimer, s.trigger.empty() ? kTick : 50);
}

}  // namespace finance
