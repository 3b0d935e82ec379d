/*
 * Runs from timer ticks on an object window whose procedure depends on which environment variable
 * is set. StartScreenshotHook fills the static HookState before the timer starts, because both
 * procedures read their path from it. In the one-shot mode the ticks open the dialog, wait for it,
 * write the picture and close the client.
 */
#include "screenshothook.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "globals.h"
#include "pmdlg.h"
#include "pmtest.h"

namespace {

constexpr ULONG kTimer = 1;
constexpr ULONG kTick = 250;  // ms
// Gives up on tick 201, about 50 seconds after the start (201 x 250 ms).
constexpr int kMaxTicks = 200;

struct HookState {
  std::string path;
  HWND client = NULLHANDLE;
  int tick = 0;
};
HookState& State() {
  static HookState s;
  return s;
}

// Looks only at the active window; with none, the title stays empty and the comparison fails.
HWND AboutDialog() {
  HWND hwnd = WinQueryActiveWindow(HWND_DESKTOP);
  CHAR title[16] = "";
  if (hwnd != NULLHANDLE) WinQueryWindowText(hwnd, sizeof title, title);
  return std::strcmp(title, "About") == 0 ? hwnd : NULLHANDLE;
}

void Finish(HWND hwnd) {
  WinStopTimer(hab, hwnd, kTimer);
  WinPostMsg(State().client, WM_CLOSE, MPVOID, MPVOID);
}

// CVL_SCREENSHOT_EVERY: the desktop written at every tick, through a temporary file that is
// renamed, so a reader never sees half a picture.
MRESULT EveryTickProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_TIMER) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  const std::string& path = State().path;
  const std::string temp = path + ".part";
  std::string error;
  if (platform::pm::test::WritePicture(temp, &error))
    std::rename(temp.c_str(), path.c_str());
  else
    std::fprintf(stderr, "CVL_SCREENSHOT_EVERY: %s\n", error.c_str());
  return 0;
}

MRESULT HookWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_TIMER) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  HookState& s = State();
  ++s.tick;
  if (s.tick == 1) {
    // Posted, so this tick returns at once instead of staying inside the modal dialog, whose own
    // message loop dispatches the later ticks.
    WinPostMsg(s.client, WM_COMMAND, MPFROMSHORT(265), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    return 0;
  }
  HWND dialog = AboutDialog();
  // Waiting for tick 3 leaves the dialog about two ticks (500 ms) after the command to draw
  // itself.
  if (dialog != NULLHANDLE && s.tick >= 3) {
    std::string error;
    if (!platform::pm::test::WritePicture(s.path, &error))
      std::fprintf(stderr, "CVL_SCREENSHOT: %s\n", error.c_str());
    // Sent rather than posted, so the dialog has handled its button before Finish posts WM_CLOSE
    // to the client.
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
  // Tested first, so it wins when both variables are set; an empty value counts as unset.
  if (const char* every = std::getenv("CVL_SCREENSHOT_EVERY"); every != nullptr && *every != '\0') {
    State().path = every;
    State().client = hwndClient;
    if (!WinRegisterClass(hab, "Screenshot_Every", EveryTickProc, 0, 0)) return;
    HWND hwnd = WinCreateWindow(HWND_OBJECT, "Screenshot_Every", "", 0, 0, 0, 0, 0, NULLHANDLE,
                                HWND_TOP, 0, nullptr, nullptr);
    if (hwnd != NULLHANDLE) WinStartTimer(hab, hwnd, kTimer, kTick);
    return;
  }
  const char* path = std::getenv("CVL_SCREENSHOT");
  if (path == nullptr || *path == '\0') return;
  HookState& s = State();
  s.path = path;
  s.client = hwndClient;
  s.tick = 0;
  if (!WinRegisterClass(hab, "Screenshot_Hook", HookWndProc, 0, 0)) return;
  HWND hwnd = WinCreateWindow(HWND_OBJECT, "Screenshot_Hook", "", 0, 0, 0, 0, 0, NULLHANDLE,
                              HWND_TOP, 0, nullptr, nullptr);
  if (hwnd != NULLHANDLE) WinStartTimer(hab, hwnd, kTimer, kTick);
}
