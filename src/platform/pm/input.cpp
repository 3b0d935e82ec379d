// Raw input from the display turned into messages.
//
// Mouse: the window under the pointer gets WM_MOUSEMOVE and the button messages in its own
// coordinates, unless a window holds the capture (WinSetCapture) or a button is down, in
// which case the window that took the DOWN keeps getting them (implicit capture), even
// outside its rectangle. A press and release in the same window without the pointer moving
// further than the click distance adds WM_BUTTONnCLICK after WM_BUTTONnUP; a second press
// soon after a click, near it and in the same window, comes as WM_BUTTONnDBLCLK instead of
// WM_BUTTONnDOWN (and its release brings no second CLICK). A press on another top-level
// window activates it first.
//
// Keyboard: WM_CHAR for both the press and the release (KC_KEYUP) goes to the focus window
// (or the active frame when no window has the focus). A press that matches an accelerator of
// the focus window's frame (or of the queue) becomes that frame's WM_COMMAND instead. F10,
// a lone Alt and Alt plus a menu-bar mnemonic start the frame's menu bar (not while the
// frame is minimized). The window keys then reach the frame: Alt+Space and Shift+Esc open its
// system menu, Alt+F4 closes, Alt+F5 restores, Alt+F7 moves, Alt+F8 sizes (with the arrow
// keys), Alt+F9 minimizes and Alt+F10 maximizes.
//
// A key stroke stays where its press went: its repeats and its release reach a window only
// while that window's top-level window is the one the press went to. A press that ends a
// message box, a dialog or a menu (Esc, Enter) is so used by it alone: the window that is
// active once it has gone gets neither the release nor the repeats of that key, and a key
// held down as a box opens does not reach the box with its release. A press taken by menu
// mode or a frame's keyboard move or size went to no window, and its release reaches none.
//
// Wheel: over a window that is, has or owns a vertical scroll bar (or inside such a window),
// each step of the wheel sends that scroll bar's owner the WM_VSCROLL SB_LINEUP (away from
// the user) or SB_LINEDOWN its arrow would send.
#include <cstdlib>
#include <functional>
#include <map>

#include "../dos/dosclock.h"
#include "../gpi/codepage850.h"
#include "../gpi/fontengine.h"
#include "controls/pmctl.h"
#include "dropdown.h"
#include "pmwin.h"
#include "winstate.h"

using namespace platform::pm::detail;
namespace display = platform::display;

namespace {

constexpr ULONG kDoubleClickTime = 500;
constexpr LONG kClickDistance = 4;

ULONG eventTime = 0;  // when the event being translated arrived

USHORT ShiftFlags(unsigned modifiers) {
  USHORT fs = 0;
  if (modifiers & display::kModShift) fs |= KC_SHIFT;
  if (modifiers & display::kModCtrl) fs |= KC_CTRL;
  if (modifiers & display::kModAlt) fs |= KC_ALT;
  return fs;
}

void Emit(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  S().input.push_back(QueueMessage(hwnd, msg, mp1, mp2, eventTime));
}

MPARAM LocalPoint(HWND hwnd) {
  Window* w = Find(hwnd);
  POINTL o = w != nullptr ? ScreenOrigin(w) : POINTL{0, 0};
  LONG x = S().mouse.x - o.x, y = S().mouse.y - o.y;
  return MPFROM2SHORT(static_cast<SHORT>(x), static_cast<SHORT>(y));
}

HWND UnderPointer() {
  State& s = S();
  HWND h = ChildAt(&s.desktop, s.mouse.x, s.mouse.y);
  return h;
}

// The window mouse input goes to right now, or 0.
HWND MouseTarget(int button) {
  State& s = S();
  if (Find(s.capture) != nullptr) return s.capture;
  for (int b = 1; b <= 3; ++b) {
    if (b != button && Find(s.mouse.downWindow[b]) != nullptr) return s.mouse.downWindow[b];
  }
  if (button > 0 && Find(s.mouse.downWindow[button]) != nullptr) return s.mouse.downWindow[button];
  return UnderPointer();
}

bool Inside(HWND hwnd, LONG sx, LONG sy) {
  Window* w = Find(hwnd);
  if (w == nullptr) return false;
  RECTL r = ScreenRect(w);
  return sx >= r.xLeft && sx < r.xRight && sy >= r.yBottom && sy < r.yTop;
}

ULONG DownMsg(int b) { return b == 1 ? WM_BUTTON1DOWN : b == 2 ? WM_BUTTON2DOWN : WM_BUTTON3DOWN; }
ULONG UpMsg(int b) { return b == 1 ? WM_BUTTON1UP : b == 2 ? WM_BUTTON2UP : WM_BUTTON3UP; }
ULONG DblMsg(int b) {
  return b == 1 ? WM_BUTTON1DBLCLK : b == 2 ? WM_BUTTON2DBLCLK : WM_BUTTON3DBLCLK;
}
ULONG ClickMsg(int b) {
  return b == 1 ? WM_BUTTON1CLICK : b == 2 ? WM_BUTTON2CLICK : WM_BUTTON3CLICK;
}

struct DropDownWatch {
  HWND hwnd = NULLHANDLE;
  std::function<void()> close;
};
DropDownWatch dropDown;

// A press outside the control whose part is dropped down closes that part.
void CloseDropDownOutside(HWND target) {
  if (dropDown.hwnd == NULLHANDLE) return;
  if (Find(dropDown.hwnd) == nullptr) {
    dropDown = DropDownWatch{};
    return;
  }
  if (target == dropDown.hwnd || WinIsChild(target, dropDown.hwnd)) return;
  DropDownWatch watch = std::move(dropDown);
  dropDown = DropDownWatch{};
  if (watch.close) watch.close();
}

bool afterDouble[4] = {};
bool loneKey = false;  // a shift key is down and nothing else was pressed since

// Each key that is down: the top-level window its press went to, NULLHANDLE when the press
// went to no window (menu mode, a frame's keyboard tracking).
std::map<int, HWND> pressedIn;

// Notes a key's first press as going to `top`; answers whether a repeat or release of the
// key may go to a window in `top` (always, for a key whose press was not seen). A release
// forgets the key.
bool KeyStaysIn(const display::RawEvent& ev, HWND top) {
  const bool up = ev.type == display::RawEventType::KeyUp;
  if (!up && !ev.repeat) {
    pressedIn[ev.key] = top;
    return true;
  }
  auto it = pressedIn.find(ev.key);
  if (it == pressedIn.end()) return true;
  const bool same = it->second != NULLHANDLE && it->second == top;
  if (up) pressedIn.erase(it);
  return same;
}

void MouseButton(const display::RawEvent& ev) {
  State& s = S();
  MouseState& m = s.mouse;
  int b = ev.button;
  if (b < 1 || b > 3) return;
  USHORT kc = ShiftFlags(ev.modifiers);
  if (ev.type == display::RawEventType::MouseDown) {
    m.buttons |= 1u << (b - 1);
    HWND target = MouseTarget(0);
    CloseDropDownOutside(target);
    if (target == NULLHANDLE || Find(target) == nullptr) return;
    Window* w = Find(target);
    if (!IsEnabledChain(w)) return;  // a disabled window (e.g. under a modal dialog) takes none
    Window* top = TopLevelOf(w);
    if (top != nullptr && top->hwnd != s.active && Find(s.capture) == nullptr &&
        top->className != WC_MENU) {
      WinSetActiveWindow(HWND_DESKTOP, top->hwnd);
      if (Find(target) == nullptr) return;
    }
    m.downWindow[b] = target;
    m.downPos[b] = POINTL{m.x, m.y};
    m.moved[b] = false;
    ULONG now = eventTime;
    bool dbl = m.dblArmed[b] && m.lastClickWindow[b] == target &&
               now - m.lastClickTime[b] <= kDoubleClickTime &&
               std::labs(m.x - m.lastClickPos[b].x) <= kClickDistance &&
               std::labs(m.y - m.lastClickPos[b].y) <= kClickDistance;
    m.dblArmed[b] = false;
    afterDouble[b] = dbl;
    Emit(target, dbl ? DblMsg(b) : DownMsg(b), LocalPoint(target), MPFROM2SHORT(0, kc));
    return;
  }
  // release
  m.buttons &= ~(1u << (b - 1));
  HWND downWin = m.downWindow[b];
  HWND target = Find(s.capture) != nullptr ? s.capture
                : Find(downWin) != nullptr ? downWin
                                           : UnderPointer();
  m.downWindow[b] = NULLHANDLE;
  if (target == NULLHANDLE) return;
  if (target != s.capture && !IsEnabledChain(Find(target))) return;
  Emit(target, UpMsg(b), LocalPoint(target), MPFROM2SHORT(0, kc));
  bool click = downWin == target && !m.moved[b] && !afterDouble[b] && Inside(target, m.x, m.y);
  afterDouble[b] = false;
  if (click) {
    Emit(target, ClickMsg(b), LocalPoint(target), MPFROM2SHORT(0, kc));
    m.dblArmed[b] = true;
    m.lastClickWindow[b] = target;
    m.lastClickTime[b] = eventTime;
    m.lastClickPos[b] = POINTL{m.x, m.y};
  }
}

// The character a key event carries: the first character of its text as a byte of code
// page 850 (the code page text is drawn in; '?' for a character it lacks), else the key's own
// character for printable keys.
USHORT KeyChar(const display::RawEvent& ev) {
  const std::string& t = ev.text;
  if (!t.empty()) {
    const auto decoded = platform::gpi::DecodeText(t.data(), t.size());
    int byte = decoded.empty() ? -1 : platform::gpi::UnicodeToCp850(decoded.front().code);
    return byte > 0 ? static_cast<USHORT>(byte) : '?';
  }
  if (ev.key >= 32 && ev.key < 127) {
    int c = ev.key;
    if ((ev.modifiers & display::kModShift) && c >= 'a' && c <= 'z') c -= 32;
    return static_cast<USHORT>(c);
  }
  return 0;
}

struct KeyInfo {
  USHORT vk = 0;
  USHORT ch = 0;
  bool hasChar = false;
};

KeyInfo Classify(const display::RawEvent& ev) {
  KeyInfo k;
  bool shift = ev.modifiers & display::kModShift;
  switch (ev.key) {
    case display::kKeyTab:
      if (shift) {
        k.vk = VK_BACKTAB;
      } else {
        k.vk = VK_TAB;
        k.ch = '\t';
        k.hasChar = true;
      }
      return k;
    case display::kKeyEnter:
      return KeyInfo{VK_NEWLINE, '\r', true};
    case display::kKeyPadEnter:
      return KeyInfo{VK_ENTER, '\r', true};
    case display::kKeyEscape:
      return KeyInfo{VK_ESC, 0x1B, true};
    case display::kKeyBackspace:
      return KeyInfo{VK_BACKSPACE, 0x08, true};
    case display::kKeyDelete:
      return KeyInfo{VK_DELETE, 0, false};
    case ' ':
      return KeyInfo{VK_SPACE, ' ', true};
    case display::kKeyLeft:
      return KeyInfo{VK_LEFT, 0, false};
    case display::kKeyRight:
      return KeyInfo{VK_RIGHT, 0, false};
    case display::kKeyUp:
      return KeyInfo{VK_UP, 0, false};
    case display::kKeyDown:
      return KeyInfo{VK_DOWN, 0, false};
    case display::kKeyHome:
      return KeyInfo{VK_HOME, 0, false};
    case display::kKeyEnd:
      return KeyInfo{VK_END, 0, false};
    case display::kKeyPageUp:
      return KeyInfo{VK_PAGEUP, 0, false};
    case display::kKeyPageDown:
      return KeyInfo{VK_PAGEDOWN, 0, false};
    case display::kKeyInsert:
      return KeyInfo{VK_INSERT, 0, false};
    case display::kKeyShift:
      return KeyInfo{VK_SHIFT, 0, false};
    case display::kKeyCtrl:
      return KeyInfo{VK_CTRL, 0, false};
    case display::kKeyAlt:
      return KeyInfo{VK_ALT, 0, false};
    case display::kKeyCapsLock:
      return KeyInfo{VK_CAPSLOCK, 0, false};
    default:
      break;
  }
  if (ev.key >= display::kKeyF1 && ev.key <= display::kKeyF12)
    return KeyInfo{static_cast<USHORT>(VK_F1 + (ev.key - display::kKeyF1)), 0, false};
  k.ch = KeyChar(ev);
  k.hasChar = k.ch != 0;
  return k;
}

bool IsShiftKey(int key) {
  return key == display::kKeyShift || key == display::kKeyCtrl || key == display::kKeyAlt;
}

void KeyEvent(const display::RawEvent& ev) {
  State& s = S();
  bool up = ev.type == display::RawEventType::KeyUp;
  KeyInfo k = Classify(ev);
  USHORT fs = ShiftFlags(ev.modifiers);
  if (k.vk != 0) fs |= KC_VIRTUALKEY;
  if (k.hasChar && !up) fs |= KC_CHAR;
  if (up) fs |= KC_KEYUP;
  if (ev.repeat) fs |= KC_PREVDOWN;
  if (IsShiftKey(ev.key)) {
    if (!up && !ev.repeat) loneKey = true;
    if (up && loneKey) fs |= KC_LONEKEY;
  } else if (!up) {
    loneKey = false;
  }

  if (FrameTrackKey(fs, k.vk)) {
    KeyStaysIn(ev, NULLHANDLE);
    return;
  }
  HWND target = Find(s.focus) != nullptr ? s.focus : s.active;
  Window* tw = Find(target);
  Window* frame = FrameOf(tw);
  if (MenuKey(frame != nullptr ? frame->hwnd : NULLHANDLE, fs, k.ch, k.vk)) {
    KeyStaysIn(ev, NULLHANDLE);
    return;
  }
  Window* top = tw != nullptr ? TopLevelOf(tw) : nullptr;
  if (!KeyStaysIn(ev, top != nullptr ? top->hwnd : NULLHANDLE)) return;
  if (tw == nullptr || !IsEnabledChain(tw)) return;
  // a minimized frame shows no menu bar to open
  bool minimized = frame != nullptr && frame->frame && frame->frame->minimized;
  if (!up && frame != nullptr) {
    // the frame's menu bar from the keyboard
    HWND bar = minimized ? NULLHANDLE : WinWindowFromID(frame->hwnd, FID_MENU);
    if (bar != NULLHANDLE) {
      if (k.vk == VK_F10 && !(fs & (KC_SHIFT | KC_CTRL | KC_ALT))) {
        if (StartBarFromKeyboard(frame->hwnd, 0)) return;
      } else if ((fs & KC_ALT) && !(fs & KC_CTRL) && k.ch != 0 && k.vk == 0) {
        if (StartBarFromKeyboard(frame->hwnd, static_cast<char>(k.ch))) return;
      }
    }
    QMSG cmd;
    if (TranslateAccel(tw, fs, k.ch, k.vk, &cmd)) {
      s.input.push_back(cmd);
      return;
    }
    if (FrameKey(frame, fs, k.ch, k.vk)) return;
  }
  if (up && k.vk == VK_ALT && (fs & KC_LONEKEY) && frame != nullptr && !minimized &&
      WinWindowFromID(frame->hwnd, FID_MENU) != NULLHANDLE) {
    if (StartBarFromKeyboard(frame->hwnd, 0)) return;
  }
  Emit(target, WM_CHAR, MPFROMSH2CH(fs, 1, 0), MPFROM2SHORT(k.ch, k.vk));
}

void MouseMove(const display::RawEvent& ev) {
  State& s = S();
  MouseState& m = s.mouse;
  for (int b = 1; b <= 3; ++b) {
    if (Find(m.downWindow[b]) != nullptr && (std::labs(m.x - m.downPos[b].x) > kClickDistance ||
                                             std::labs(m.y - m.downPos[b].y) > kClickDistance))
      m.moved[b] = true;
  }
  HWND target = MouseTarget(0);
  if (target == NULLHANDLE) return;
  if (Find(s.capture) == nullptr && !IsEnabledChain(Find(target))) return;
  Emit(target, WM_MOUSEMOVE, LocalPoint(target), MPFROM2SHORT(0, ShiftFlags(ev.modifiers)));
}

bool IsVerticalBar(const Window* w) {
  return w != nullptr && w->className == WC_SCROLLBAR && (w->style & SBS_VERT) &&
         (w->style & WS_VISIBLE) && WinIsWindowEnabled(w->hwnd);
}

// The vertical scroll bar that serves the window under the pointer: the window itself, a
// child of it or a window it owns, else the same for its parent, up to the top level.
HWND WheelScrollBar(HWND under) {
  for (Window* w = Find(under); w != nullptr && w->hwnd != HWND_DESKTOP; w = Find(w->parent)) {
    if (IsVerticalBar(w)) return w->hwnd;
    for (HWND c : w->children)
      if (IsVerticalBar(Find(c))) return c;
    for (HWND h : AllWindows()) {
      Window* o = Find(h);
      if (o != nullptr && o->owner == w->hwnd && IsVerticalBar(o)) return h;
    }
  }
  return NULLHANDLE;
}

void Wheel(const display::RawEvent& ev) {
  HWND under = UnderPointer();
  if (under == NULLHANDLE || !IsEnabledChain(Find(under)) || ev.wheel == 0) return;
  HWND bar = WheelScrollBar(under);
  Window* bw = Find(bar);
  if (bw == nullptr || Find(bw->owner) == nullptr) return;
  USHORT cmd = ev.wheel > 0 ? SB_LINEUP : SB_LINEDOWN;
  HWND owner = bw->owner;
  USHORT id = bw->id;
  auto pos = static_cast<USHORT>(LONGFROMMR(WinSendMsg(bar, SBM_QUERYPOS, nullptr, nullptr)));
  for (int step = 0; step < std::abs(ev.wheel); ++step)
    Emit(owner, WM_VSCROLL, MPFROMSHORT(id), MPFROM2SHORT(pos, cmd));
}

// The host window took a new size. The desktop's origin is its bottom-left corner, so every
// top-level window moves by the change in height to keep its distance from the top edge,
// where the user placed it; maximized frames fill the new desktop. Then the whole desktop
// is painted again, so nothing of the old layout stays.
void Resized(LONG cx, LONG cy) {
  State& s = S();
  LONG dy = cy - s.desktop.cy;
  s.desktop.cx = cx;
  s.desktop.cy = cy;
  std::vector<HWND> tops = s.desktop.children;
  for (HWND h : tops) {
    Window* w = Find(h);
    if (w == nullptr) continue;
    if (w->frame && (w->frame->maximized || w->frame->minimized)) {
      w->frame->restore.yBottom += dy;  // restored, it comes back as far from the top
      w->frame->restore.yTop += dy;
    }
    if (w->frame && w->frame->maximized)
      WinSetWindowPos(h, NULLHANDLE, 0, 0, cx, cy, SWP_MOVE | SWP_SIZE);
    else if (dy != 0 && !(w->frame && w->frame->minimized))
      WinSetWindowPos(h, NULLHANDLE, w->x, w->y + dy, 0, 0, SWP_MOVE);
  }
  ExposeScreenRect(RECTL{0, 0, cx, cy});
}

}  // namespace

namespace platform::pm::detail {

void ResetInput() {
  dropDown = DropDownWatch{};
  for (bool& a : afterDouble) a = false;
  loneKey = false;
  pressedIn.clear();
  eventTime = 0;
}

bool TranslateNextInput() {
  State& s = S();
  if (s.rawInput.empty()) return false;
  display::RawEvent ev = s.rawInput.front().event;
  eventTime = s.rawInput.front().time;
  s.rawInput.pop_front();
  switch (ev.type) {
    case display::RawEventType::MouseMove:
      s.mouse.x = ev.x;
      s.mouse.y = ev.y;
      if (!MenuMouse(ev)) MouseMove(ev);
      break;
    case display::RawEventType::MouseDown:
    case display::RawEventType::MouseUp:
      s.mouse.x = ev.x;
      s.mouse.y = ev.y;
      if (!MenuMouse(ev)) MouseButton(ev);
      break;
    case display::RawEventType::MouseWheel:
      s.mouse.x = ev.x;
      s.mouse.y = ev.y;
      if (!MenuTracking()) Wheel(ev);
      break;
    case display::RawEventType::KeyDown:
    case display::RawEventType::KeyUp:
      KeyEvent(ev);
      break;
    case display::RawEventType::Resize:
      Resized(ev.width, ev.height);
      break;
    case display::RawEventType::Expose:
      s.changed.Union(RECTL{0, 0, s.desktop.cx, s.desktop.cy});
      break;
    case display::RawEventType::Quit: {
      // the user closed the host window: close the active frame as its close button would
      HWND target = WinQueryActiveWindow(HWND_DESKTOP);
      if (target != NULLHANDLE)
        WinPostMsg(target, WM_CLOSE, nullptr, nullptr);
      else
        WinPostMsg(NULLHANDLE, WM_QUIT, nullptr, nullptr);
      break;
    }
    default:
      break;
  }
  return true;
}

}  // namespace platform::pm::detail

namespace platform::pm {

void WatchDropDown(HWND hwnd, std::function<void()> close) {
  dropDown = DropDownWatch{hwnd, std::move(close)};
}

void EndDropDown(HWND hwnd) {
  if (dropDown.hwnd == hwnd) dropDown = DropDownWatch{};
}

}  // namespace platform::pm
