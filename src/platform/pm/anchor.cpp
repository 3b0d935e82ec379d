// The anchor block: WinInitialize opens the display (a real window, or the headless desktop
// the test interface chose) and sets up the desktop; WinTerminate destroys every window and
// closes it again.
#include <exception>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "../display/sdldisplay.h"
#include "../dos/dosprocess.h"
#include "pmwin.h"
#include "winstate.h"

using namespace platform::pm::detail;

namespace {

constexpr HAB kHab = 0x00010001;
constexpr ULONG kPresentIntervalMs = 16;  // a picture at most every 16 ms: about 60 a second

HeadlessChoice& Choice() { return HeadlessRequest(); }

// A real window needs a display server. Without one SDL would quietly pick an off-screen
// driver and the program would run where nobody can see or end it.
bool HostDisplayAvailable(std::string* why) {
  const char* choice = std::getenv("CVL_DISPLAY");
  if (choice != nullptr && std::strcmp(choice, "headless") == 0) return true;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0')) return true;
  *why =
      "No display could be opened: neither DISPLAY nor WAYLAND_DISPLAY is set. Start the "
      "program inside a graphical session.";
  return false;
}

}  // namespace

namespace platform::pm {

BOOL DisplayAvailable(PSZ pszWhy, ULONG cbWhy) {
  if (Choice().use) return TRUE;
  const char* choice = std::getenv("CVL_DISPLAY");
  if (choice != nullptr && std::strcmp(choice, "headless") == 0) return TRUE;
  std::string why;
  if (HostDisplayAvailable(&why) && platform::display::ProbeSdlDisplay(&why)) return TRUE;
  if (pszWhy != nullptr && cbWhy > 0) std::snprintf(pszWhy, cbWhy, "%s", why.c_str());
  return FALSE;
}

}  // namespace platform::pm

namespace platform::pm::detail {

HeadlessChoice& HeadlessRequest() {
  static HeadlessChoice c;
  return c;
}

}  // namespace platform::pm::detail

void RegisterBuiltinClasses();  // builtins.cpp

namespace platform::pm::detail {
void StartEndWaker(platform::display::Display* display);  // endsignals.cpp
void StopEndWaker();
}  // namespace platform::pm::detail

HAB WinInitialize(ULONG) {
  State& s = S();
  if (s.initialized) return s.hab;
  std::string error;
  LONG cx = Choice().cx, cy = Choice().cy;
  auto backend =
      Choice().use ? platform::display::Backend::Headless : platform::display::Backend::Auto;
  if (!Choice().use && !HostDisplayAvailable(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return NULLHANDLE;
  }
  // The desktop's picture is the display's largest allocation: without memory for it there
  // is no window system, said in words.
  try {
    s.display = platform::display::OpenDisplay(backend, cx, cy, &error);
  } catch (const std::exception&) {
    s.display.reset();
    error = "There is not enough memory to start the window system.";
  }
  if (!s.display) {
    std::fprintf(
        stderr, "%s\n",
        error.empty() ? "No display could be opened for the window system." : error.c_str());
    return NULLHANDLE;
  }
  ResetMenus();
  ResetInput();
  s.headless = dynamic_cast<platform::display::HeadlessDisplay*>(s.display.get());
  if (s.headless == nullptr) StartEndWaker(s.display.get());
  // About 60 pictures a second reach a real display; the headless one records every present.
  s.presentInterval = s.headless != nullptr ? 0 : kPresentIntervalMs;
  auto& surface = s.display->Desktop();
  s.desktop = Window{};
  s.desktop.hwnd = HWND_DESKTOP;
  s.desktop.className = WC_DESKTOP;
  s.desktop.proc = DesktopProc;
  s.desktop.style = WS_VISIBLE | WS_CLIPCHILDREN;
  s.desktop.cx = surface.Width();
  s.desktop.cy = surface.Height();
  s.desktop.words.assign(8, 0);
  s.object = Window{};
  s.object.hwnd = HWND_OBJECT;
  s.object.words.assign(8, 0);
  s.hab = kHab;
  s.initialized = true;
  InitPainting();
  RegisterBuiltinClasses();
  platform::dos::SetSleepHook([] { PresentChanges(); });
  StartSound();
  s.desktop.invalid = platform::gpi::Region(RECTL{0, 0, s.desktop.cx, s.desktop.cy});
  return s.hab;
}

BOOL WinTerminate(HAB hab) {
  State& s = S();
  if (!s.initialized || hab != s.hab) return FALSE;
  for (int round = 0; round < 4; ++round) {
    std::vector<HWND> tops = s.desktop.children;
    for (HWND h : tops) WinDestroyWindow(h);
    std::vector<HWND> objs = s.object.children;
    for (HWND h : objs) WinDestroyWindow(h);
  }
  platform::dos::SetSleepHook(nullptr);
  StopSound();
  ShutdownPainting();
  PresentChanges();
  ResetMenus();
  ResetInput();
  auto idle = std::move(s.idleHook);
  StopEndWaker();
  s.display.reset();
  s.~State();
  new (&s) State();
  s.idleHook = std::move(idle);
  return TRUE;
}

