// The window system's internal state: the window table, classes, the queue and the display.
//
// Internal to src/platform/pm. Everything lives in one State owned by the thread that
// called WinInitialize; handles index its tables, so a stale handle finds nothing.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../display/display.h"
#include "../gpi/region.h"
#include "pmdefs.h"
#include "pmresources.h"

namespace platform::pm::detail {

struct MenuItem {
  USHORT id = 0;
  std::string text;  // with its "~" and "\t"
  ULONG style = 0;   // MIS_*
  ULONG attr = 0;    // MIA_*
  HWND submenu = NULLHANDLE;
  RECTL rect{};  // where the item is drawn, in the menu's coordinates
};

struct MenuData {
  std::vector<MenuItem> items;
  int selected = -1;     // index of the highlighted item, -1 none
  USHORT defaultId = 0;  // item selected first when the menu opens from the keyboard
  bool bar = false;      // MS_ACTIONBAR
};

struct FrameData {
  ULONG flags = 0;  // FCF_* it was created with
  HACCEL accel = NULLHANDLE;
  bool maximized = false;
  bool minimized = false;
  RECTL restore{};     // position before maximizing/minimizing (x, y, x+cx, y+cy in parent)
  int pressed = 0;     // frame part pressed with the mouse (FramePart), 0 none
  POINTL dragStart{};  // pointer (desktop) at the start of a move/size drag
  RECTL dragRect{};    // frame rectangle at the start of a drag
  HWND sysMenu = NULLHANDLE;  // the system menu, built on first use, destroyed with the frame
  int keyTrack = 0;           // SC_MOVE or SC_SIZE while the arrow keys move or size it
  RECTL keyStart{};           // the frame rectangle when that began (Esc goes back to it)
};

struct Window {
  HWND hwnd = NULLHANDLE;
  HWND parent = NULLHANDLE;
  HWND owner = NULLHANDLE;
  std::vector<HWND> children;  // z-order: front() is the topmost child
  std::string className;
  PFNWP proc = nullptr;
  ULONG classStyle = 0;
  ULONG style = 0;
  LONG x = 0, y = 0, cx = 0, cy = 0;
  USHORT id = 0;
  std::string text;
  std::vector<unsigned char> words;  // window words (at least 8 bytes)
  gpi::Region invalid;               // in window coordinates
  bool destroying = false;
  std::unique_ptr<FrameData> frame;
  std::unique_ptr<MenuData> menu;
};

struct ClassInfo {
  PFNWP proc = nullptr;
  ULONG style = 0;
  ULONG cbWindowData = 0;
};

struct Timer {
  HWND hwnd = NULLHANDLE;
  ULONG id = 0;
  ULONG interval = 0;
  ULONG last = 0;  // counter value when it last fired or was started; a timer that is due
                   // gives one WM_TIMER however late it is taken
};

struct MouseState {
  LONG x = 0, y = 0;        // desktop coordinates of the pointer
  unsigned buttons = 0;     // bit b-1 for button b held
  HWND downWindow[4] = {};  // window that took the last DOWN of each button
  POINTL downPos[4] = {};   // desktop position of that DOWN
  bool moved[4] = {};       // the pointer left the click distance since that DOWN
  ULONG lastClickTime[4] = {};
  HWND lastClickWindow[4] = {};
  POINTL lastClickPos[4] = {};
  bool dblArmed[4] = {};  // a CLICK happened: a DOWN soon after becomes DBLCLK
};

struct TimedEvent {
  display::RawEvent event;
  ULONG time = 0;
};

struct SwitchEntry {
  HSWITCH handle = 0;
  SWCNTRL data{};
};

struct State {
  bool initialized = false;
  HAB hab = 0;
  HMQ hmq = 0;

  std::unique_ptr<display::Display> display;
  display::HeadlessDisplay* headless = nullptr;  // when the display is headless
  gpi::Region changed;                           // desktop area drawn since the last present
  // A program that keeps drawing sends the display a picture at most once in this many ms
  // (0: every time); one that waits for input shows what it drew at once.
  ULONG presentInterval = 0;
  ULONG lastPresent = 0;      // counter value of the last picture sent
  bool presentedOnce = false;
  bool busy = false;          // messages have been taken since the queue last ran dry
  ULONG busySince = 0;        // counter value when that began

  Window desktop;
  Window object;
  std::vector<std::unique_ptr<Window>> slots;  // index = low 16 bits of the handle
  std::vector<USHORT> generations;
  std::vector<size_t> freeSlots;

  std::map<std::string, ClassInfo> classes;

  std::deque<QMSG> posted;
  std::deque<TimedEvent> rawInput;  // raw input with the counter value it arrived at
  std::deque<QMSG> input;           // input already turned into messages, not yet taken

  std::vector<Timer> timers;
  ULONG nextSystemTimer = TID_USERMAX + 1;

  HWND focus = NULLHANDLE;
  HWND active = NULLHANDLE;
  HWND capture = NULLHANDLE;
  HWND keyTracking = NULLHANDLE;  // the frame that the arrow keys move or size (Alt+F7, Alt+F8)
  MouseState mouse;

  std::map<HACCEL, std::vector<ACCEL>> accelTables;
  HACCEL nextAccel = 0x100;
  HACCEL queueAccel = NULLHANDLE;
  std::vector<SwitchEntry> switchList;
  HSWITCH nextSwitch = 1;
  int shellPositions = 0;  // frames placed by FCF_SHELLPOSITION so far

  std::function<bool()> idleHook;  // tests: called when the queue is empty
};

State& S();

// The back-end the next WinInitialize opens: the headless desktop of cx x cy pels when `use`
// is set (the test interface sets it), a real window otherwise (anchor.cpp).
struct HeadlessChoice {
  bool use = false;
  LONG cx = 1024, cy = 768;
};
HeadlessChoice& HeadlessRequest();

// Forgets that SIGTERM or SIGHUP asked the program to end (endsignals.cpp).
void ForgetEndRequest();

// ---- window table (wintable.cpp) ----
Window* Find(HWND hwnd);                    // null for 0, stale or unknown handles
HWND NewHandle(std::unique_ptr<Window> w);  // stores w and gives it its handle
void FreeHandle(HWND hwnd);
// Every live window in the table (not the desktop or object roots).
std::vector<HWND> AllWindows();

// ---- geometry (window.cpp) ----
// The window's lower-left corner in desktop coordinates.
POINTL ScreenOrigin(const Window* w);
RECTL ScreenRect(const Window* w);
// Visible and shown, with all its ancestors up to the desktop.
bool IsShown(const Window* w);
// The window's visible area in desktop coordinates: its rectangle within every ancestor,
// minus the siblings above it and above each ancestor; its own children are removed too
// when clipChildren.
gpi::Region VisibleRegion(const Window* w, bool clipChildren);
// Marks the desktop area `rect` as needing repaint in every window that shows there.
void ExposeScreenRect(const RECTL& rect);
void Invalidate(Window* w, const gpi::Region& area, bool includeChildren);
Window* TopLevelOf(Window* w);  // the ancestor whose parent is the desktop (or w itself)
Window* FrameOf(Window* w);     // nearest ancestor-or-self that is a frame
bool IsEnabledChain(const Window* w);
HWND ChildAt(Window* parent, LONG sx, LONG sy);  // deepest shown window at desktop (sx, sy)

// ---- queue (queue.cpp) ----
// A queue message with the pointer's desktop position and the given time.
QMSG QueueMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, ULONG time);
void DropMessagesFor(HWND hwnd);
// Sends the display what was drawn since the last picture.
void PresentChanges();
// The same while the program is busy drawing: only when the last picture went out at least
// presentInterval ago. True when nothing is left unshown.
bool PresentIfDue();

// ---- input (input.cpp) ----
// Turns the next raw event into messages on S().input; false when there was none.
bool TranslateNextInput();
void ResetInput();  // forgets keyboard and click state (WinTerminate)

// ---- painting (paint.cpp) ----
void InitPainting();
void ShutdownPainting();
void ReleasePsOf(HWND hwnd);

// ---- frames (frame.cpp) ----
MRESULT FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void FrameLayout(Window* frame);
LONG TitleBarHeight();
LONG MenuBarHeight();
// Whether desktop point (sx, sy) is on the frame's system-menu button.
bool OnSystemMenuButton(HWND frame, LONG sx, LONG sy);
// The window keys of a frame (system menu, close, restore, move, size, minimize, maximize)
// and the arrow keys while a frame is moved or sized from the keyboard: true when taken.
bool FrameKey(Window* frame, ULONG fs, USHORT ch, USHORT vk);
bool FrameTrackKey(ULONG fs, USHORT vk);

// ---- menus (menumodel.cpp, menumode.cpp) ----
MRESULT MenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
HWND BuildMenu(const MenuTemplate& tmpl, HWND parent, HWND owner, bool bar);
bool MenuTracking();
// Input while a menu is open or the bar is active: true when the menu took it.
bool MenuMouse(const display::RawEvent& ev);
bool MenuKey(HWND focusFrame, ULONG fs, USHORT ch, USHORT vk);
void EndMenuMode();
void ResetMenus();  // forgets menu mode without touching windows (WinTerminate)
// The rows a menu bar needs at `width` pels (its items wrap rather than being cut off).
int MenuBarRows(HWND bar, LONG width);
// Opens the frame's menu bar from the keyboard (F10 / Alt); mnemonic 0 = first item.
bool StartBarFromKeyboard(HWND frame, char mnemonic);

// ---- accelerators (accel.cpp) ----
// A WM_COMMAND / WM_SYSCOMMAND / WM_HELP for a key press, or false.
bool TranslateAccel(Window* target, ULONG fs, USHORT ch, USHORT vk, QMSG* out);

// ---- sound (sound.cpp) ----
void StartSound();  // real sessions only; silent when no device opens
void StopSound();
void AlarmTone(ULONG type);

// ---- the desktop ----
MRESULT DesktopProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace platform::pm::detail
