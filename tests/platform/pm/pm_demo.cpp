// A small program on the window system: a standard frame with a menu bar, a pop-up menu on
// the right mouse button, a timer counting seconds and the last command shown in the client.
//
//   pm_demo                      opens a real window (needs a display); F3 or Exit ends it
//   pm_demo --headless DIR       runs a script on the headless desktop, checks the results
//                                and writes DIR/pm_demo_menu.png and DIR/pm_demo_popup.png
#include <cstdio>
#include <cstring>
#include <string>

#include "dosclock.h"
#include "dosprocess.h"
#include "dostest.h"
#include "gpi.h"
#include "pmresources.h"
#include "pmtest.h"
#include "pmwin.h"
#include "windraw.h"

namespace {

// Set in main before the frame is created, because the client's WM_CREATE runs inside
// WinCreateStdWindow and already starts timers with it.
HAB g_hab;
int g_ticks = 0;
int g_lastCommand = 0;
ULONG g_timer = 0;

// Menu bar and accelerator table share the number 256, which main passes to WinCreateStdWindow as
// the frame's resource id. Menu 401 belongs to no frame: ClientProc loads it on a right click. The
// command numbers here are the ones the headless script checks, so change both together.
void RegisterResources() {
  using platform::pm::Separator;
  using platform::pm::Submenu;
  platform::pm::RegisterMenu(
      256,
      {{Submenu("~Files", {{"~Accounts...", 110},
                           Submenu("~Import", {{"~QIF Format...", 121},
                                               {"~CSV Comma delimited Format...", 132}}),
                           Separator(),
                           {"E~xit\tF3", 258}}),
        Submenu("~Lists", {{"~Category/Transfers", 151}, {"C~lass", 152, MIS_TEXT, MIA_DISABLED}}),
        Submenu("~Help", {{"~About", 265}})}});
  // F3 gives the same command as the Exit item, so ClientProc needs only one way out.
  platform::pm::RegisterAccelTable(256, {{AF_VIRTUALKEY, VK_F3, 258}});
  platform::pm::RegisterMenu(401, {{{"~Add", 404},
                                    {"~Delete", 405},
                                    Separator(),
                                    {"~Font...", 402},
                                    Separator(),
                                    {"~Close", 406}}});
  platform::pm::RegisterString(0, "Window System Demo");
}

MRESULT ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE:
      // The first call names no window and serves to obtain an id; the second starts the
      // one-second timer under that id for this window, and WM_TIMER compares against it.
      g_timer = WinStartTimer(g_hab, NULLHANDLE, 0, 0);  // a free id from the system
      WinStartTimer(g_hab, hwnd, g_timer, 1000);
      return nullptr;
    case WM_TIMER:
      if (SHORT1FROMMP(mp1) == g_timer) {
        ++g_ticks;
        WinInvalidateRect(hwnd, nullptr, FALSE);
      }
      return nullptr;
    case WM_PAINT: {
      RECTL upd, all;
      HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &upd);
      // Switches the presentation space to RGB values. Without it the colours below would be taken
      // as indexes into a colour table.
      GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
      WinQueryWindowRect(hwnd, &all);
      WinFillRect(hps, &all, 0x42BF42);
      char line[80];
      std::snprintf(line, sizeof line, "Seconds: %d   Last command: %d", g_ticks, g_lastCommand);
      RECTL text = all;
      WinDrawText(hps, -1, line, &text, 0x000000, 0, DT_CENTER | DT_VCENTER);
      WinEndPaint(hps);
      return nullptr;
    }
    case WM_BUTTON2CLICK: {
      HWND menu = WinLoadMenu(hwnd, NULLHANDLE, 401);
      // The pointer position arrives as two 16-bit halves of mp1. The casts to SHORT keep the
      // sign, so 0xFFFF becomes -1 and not 65535. Item 404 is the one placed under the pointer.
      WinPopupMenu(
          hwnd, hwnd, menu, static_cast<SHORT>(SHORT1FROMMP(mp1)),
          static_cast<SHORT>(SHORT2FROMMP(mp1)), 404,
          PU_POSITIONONITEM | PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_KEYBOARD);
      return nullptr;
    }
    case WM_COMMAND:
      g_lastCommand = SHORT1FROMMP(mp1);
      DosBeep(2000, 100);  // heard where the machine has sound; recorded in tests
      // Posted, not sent, so this command is finished before the close is handled. The default
      // procedure answers WM_CLOSE with WM_QUIT, which ends the loop in main.
      if (g_lastCommand == 258) WinPostMsg(hwnd, WM_CLOSE, nullptr, nullptr);
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return nullptr;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

int Fail(const char* what) {
  std::fprintf(stderr, "pm_demo: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  namespace t = platform::pm::test;
  namespace d = platform::display;
  bool headless = argc >= 3 && std::strcmp(argv[1], "--headless") == 0;
  std::string outDir = headless ? argv[2] : "";
  if (headless) {
    // Desktop and clock are chosen before WinInitialize and before any timer starts, so the
    // seconds counted depend on the script and not on the speed of the machine.
    t::UseHeadless(800, 600);
    platform::clock::SetFixed(2024, 1, 2, 9, 0, 0);
  }
  RegisterResources();
  g_hab = WinInitialize(0);
  if (g_hab == NULLHANDLE) return 2;  // the reason is on standard error
  HMQ hmq = WinCreateMsgQueue(g_hab, 0);
  WinRegisterClass(g_hab, "Demo_Client", ClientProc, CS_SIZEREDRAW, 0);
  ULONG flags = 0xC43F;
  HWND client = NULLHANDLE;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "Demo_Client", "", 0,
                                  NULLHANDLE, 256, &client);
  if (frame == NULLHANDLE) return Fail("the frame could not be created");
  char title[61];
  WinLoadString(g_hab, NULLHANDLE, 0, sizeof title, title);
  WinSetWindowText(frame, title);

  // A failed check sets rc to 1 and the script goes on, so one run can report several failures.
  int rc = 0;
  if (headless) {
    SWP swp;
    WinQueryWindowPos(frame, &swp);
    // A point in the menu bar's own coordinates, mapped to the desktop because Click is given
    // desktop positions.
    POINTL bar{10, 5};
    WinMapWindowPoints(WinWindowFromID(frame, FID_MENU), HWND_DESKTOP, &bar, 1);
    t::PumpUntilIdle();
    t::Click(1, bar.x, bar.y);  // opens Files
    t::PumpUntilIdle();
    t::WritePicture(outDir + "/pm_demo_menu.png");
    t::Press(d::kKeyEscape);
    t::Press(d::kKeyEscape);
    POINTL mid{swp.cx / 2, swp.cy / 3};
    WinMapWindowPoints(frame, HWND_DESKTOP, &mid, 1);
    t::Click(2, mid.x, mid.y);  // the pop-up menu, "~Add" under the pointer
    t::PumpUntilIdle();
    t::WritePicture(outDir + "/pm_demo_popup.png");
    // The pop-up starts on "~Add" (404), so one step down reaches 405.
    t::Press(d::kKeyDown);
    t::Press(d::kKeyEnter);  // "~Delete"
    t::PumpUntilIdle();
    if (g_lastCommand != 405) rc = Fail("the pop-up menu's command did not arrive");
    // Exactly one command has run by now; a second beep would mean that the Files menu or the
    // Escapes had set one off.
    if (platform::dos::test::Beeps().size() != 1) rc = Fail("the command's beep is missing");
    // Pumped after each second because a timer keeps only one message waiting: a single step of
    // 3000 would count one tick, not three.
    for (int i = 0; i < 3; ++i) {
      platform::clock::Advance(1000);
      t::PumpUntilIdle();
    }
    if (g_ticks != 3) rc = Fail("the timer did not count three seconds");
    // Not pumped here: the main loop below takes the key and must end through command 258,
    // WM_CLOSE and WM_QUIT, as it does for a user.
    t::Press(d::kKeyF1 + 2);  // F3: Exit
  }
  QMSG qmsg;
  while (WinGetMsg(g_hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(g_hab, &qmsg);
  if (headless && g_lastCommand != 258) rc = Fail("F3 did not end the program");
  WinDestroyWindow(frame);
  WinDestroyMsgQueue(hmq);
  WinTerminate(g_hab);
  return rc;
}
