// Menu mode: while a menu is open, all mouse and keyboard input goes to the menus: a press
// outside them closes them all; choosing an item closes them and posts WM_COMMAND (or
// WM_SYSCOMMAND / WM_HELP for such items) to the window the menu reports to: the frame for
// its menu bar (which passes it to the client), the owner given to WinPopupMenu for a pop-up.
#include <algorithm>
#include <string>

#include "../dos/dosclock.h"
#include "menuinternal.h"
#include "pmwin.h"

using namespace platform::pm::detail;
using namespace platform::pm::detail::menus;
namespace display = platform::display;

namespace {

struct Track {
  bool active = false;
  HWND bar = NULLHANDLE;     // the menu bar taking part, 0 for a lone pop-up
  std::vector<HWND> open;    // open pop-ups, outermost first
  HWND notify = NULLHANDLE;  // receives the command
  HWND root = NULLHANDLE;    // lone pop-up given to WinPopupMenu
  bool pulling = false;      // the bar shows its pull-downs: moving along it opens the next
  ULONG started = 0;         // when menu mode began (ms)
};

constexpr ULONG kCascadeDelay = 300;  // ms the pointer rests on a cascade item before it opens
constexpr ULONG kCascadeTimer = 0x7FFE;
constexpr ULONG kDoubleClickTime = 500;

Track& T() {
  static Track t;
  return t;
}

void Select(HWND h, int index) {
  MenuData* m = Data(h);
  if (m == nullptr || m->selected == index) return;
  m->selected = index;
  Repaint(h);
}

void HidePopup(HWND h) {
  MenuData* m = Data(h);
  if (m != nullptr) m->selected = -1;
  WinShowWindow(h, FALSE);
}

// Closes the open pop-ups from position `level` on.
void CloseFrom(size_t level) {
  Track& t = T();
  while (t.open.size() > level) {
    HidePopup(t.open.back());
    t.open.pop_back();
  }
}

void ClearMouseDowns() {
  for (auto& d : S().mouse.downWindow) d = NULLHANDLE;
}

void Begin(HWND bar, HWND notify, HWND root) {
  Track& t = T();
  t = Track{};
  t.active = true;
  t.bar = bar;
  t.notify = notify;
  t.root = root;
  t.started = platform::clock::MillisecondCounter();
  ClearMouseDowns();
}

// Opens the submenu of item `index` of menu h (a bar or an open pop-up).
void OpenSubmenu(HWND h, int index) {
  Track& t = T();
  MenuData* m = Data(h);
  Window* w = Find(h);
  if (m == nullptr || w == nullptr || index < 0 || index >= static_cast<int>(m->items.size()))
    return;
  MenuItem& it = m->items[index];
  if (!(it.style & MIS_SUBMENU) || Find(it.submenu) == nullptr || (it.attr & MIA_DISABLED)) return;
  // close whatever is open below h
  auto pos = std::find(t.open.begin(), t.open.end(), h);
  CloseFrom(pos == t.open.end() ? 0 : static_cast<size_t>(pos - t.open.begin()) + 1);
  HWND sub = it.submenu;
  WinSendMsg(t.notify, WM_INITMENU, MPFROMSHORT(it.id), MPFROMHWND(sub));
  LayoutPopup(sub);
  Window* sw = Find(sub);
  if (sw == nullptr) return;
  RECTL ir = it.rect;
  POINTL o = ScreenOrigin(w);
  LONG x, y;
  if (m->bar) {
    x = o.x + ir.xLeft;
    y = o.y + ir.yBottom - sw->cy;
  } else {
    x = o.x + w->cx - 4;
    y = o.y + ir.yTop - sw->cy + 2;
    // near the desktop's right edge the cascade opens to the left of its parent
    if (x + sw->cx > S().desktop.cx) x = o.x - sw->cx + 4;
  }
  if (m->bar) t.pulling = true;
  State& s = S();
  x = std::clamp<LONG>(x, 0, std::max<LONG>(0, s.desktop.cx - sw->cx));
  y = std::clamp<LONG>(y, 0, std::max<LONG>(0, s.desktop.cy - sw->cy));
  MenuData* sd = Data(sub);
  if (sd != nullptr) sd->selected = -1;
  WinSetWindowPos(sub, HWND_TOP, x, y, sw->cx, sw->cy, SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW);
  t.open.push_back(sub);
}

int FirstSelectable(const MenuData& m) {
  for (size_t i = 0; i < m.items.size(); ++i)
    if (Selectable(m.items[i])) return static_cast<int>(i);
  return -1;
}

void Choose(HWND h, int index, bool byMouse) {
  MenuData* m = Data(h);
  if (m == nullptr || index < 0 || index >= static_cast<int>(m->items.size())) return;
  MenuItem it = m->items[index];
  if (!Selectable(it) || (it.attr & MIA_DISABLED)) return;
  if (it.style & MIS_SUBMENU) {
    OpenSubmenu(h, index);
    if (!byMouse && !T().open.empty()) {
      MenuData* sd = Data(T().open.back());
      if (sd != nullptr) Select(T().open.back(), FirstSelectable(*sd));
    }
    return;
  }
  HWND notify = T().notify;
  EndMenuMode();
  ULONG msg = (it.style & MIS_SYSCOMMAND) ? WM_SYSCOMMAND
              : (it.style & MIS_HELP)     ? WM_HELP
                                          : WM_COMMAND;
  WinPostMsg(notify, msg, MPFROMSHORT(it.id), MPFROM2SHORT(CMDSRC_MENU, byMouse ? TRUE : FALSE));
}

int ItemAt(HWND h, LONG sx, LONG sy) {
  Window* w = Find(h);
  MenuData* m = Data(h);
  if (w == nullptr || m == nullptr || !IsShown(w)) return -2;
  RECTL r = ScreenRect(w);
  if (sx < r.xLeft || sx >= r.xRight || sy < r.yBottom || sy >= r.yTop) return -2;
  POINTL o = ScreenOrigin(w);
  for (size_t i = 0; i < m->items.size(); ++i) {
    const RECTL& ir = m->items[i].rect;
    if (sx - o.x >= ir.xLeft && sx - o.x < ir.xRight && sy - o.y >= ir.yBottom &&
        sy - o.y < ir.yTop)
      return static_cast<int>(i);
  }
  return -1;  // inside the menu, on no item
}

int Step(const MenuData& m, int from, int dir) {
  int n = static_cast<int>(m.items.size());
  if (n == 0) return -1;
  int i = from;
  for (int k = 0; k < n; ++k) {
    i = (i + dir + n) % n;
    if (i < 0) i = 0;
    if (Selectable(m.items[i])) return i;
  }
  return from;
}

int ByMnemonic(const MenuData& m, char c) {
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (size_t i = 0; i < m.items.size(); ++i)
    if (Selectable(m.items[i]) && Mnemonic(m.items[i].text) == c) return static_cast<int>(i);
  return -1;
}

}  // namespace

namespace platform::pm::detail {

bool MenuTracking() { return T().active; }

void ResetMenus() { T() = Track{}; }

void EndMenuMode() {
  Track& t = T();
  if (!t.active) return;
  CloseFrom(0);
  if (t.bar != NULLHANDLE) Select(t.bar, -1);
  if (t.root != NULLHANDLE) HidePopup(t.root);
  HWND notify = t.notify;
  t = Track{};
  ClearMouseDowns();
  WinSendMsg(notify, WM_MENUEND, nullptr, nullptr);
}

bool StartBarFromKeyboard(HWND frame, char mnemonic) {
  HWND bar = WinWindowFromID(frame, FID_MENU);
  MenuData* m = Data(bar);
  if (m == nullptr || m->items.empty()) return false;
  int index = 0;
  if (mnemonic != 0) {
    index = ByMnemonic(*m, mnemonic);
    if (index < 0) return false;
  } else {
    index = FirstSelectable(*m);
  }
  EndMenuMode();
  Window* bw = Find(bar);
  Begin(bar, bw != nullptr ? bw->owner : frame, NULLHANDLE);
  LayoutBar(bar);
  Select(bar, index);
  if (mnemonic != 0) Choose(bar, index, false);
  return true;
}

namespace {

// A press on a menu bar starts menu mode.
bool StartFromPointer(const display::RawEvent& ev) {
  State& s = S();
  if (ev.type != display::RawEventType::MouseDown || ev.button != 1) return false;
  HWND h = ChildAt(&s.desktop, ev.x, ev.y);
  MenuData* m = Data(h);
  Window* w = Find(h);
  if (m == nullptr || !m->bar || !IsEnabledChain(w)) return false;
  Window* top = TopLevelOf(w);
  if (top != nullptr && top->hwnd != s.active) WinSetActiveWindow(HWND_DESKTOP, top->hwnd);
  LayoutBar(h);
  int index = ItemAt(h, ev.x, ev.y);
  if (index < 0) return true;
  Begin(h, w->owner, NULLHANDLE);
  Select(h, index);
  Choose(h, index, true);
  return true;
}

// Which open menu is under the pointer: deepest pop-up first, then the bar. Sets *index to
// the item there (-1 on no item); NULLHANDLE when the pointer is outside every menu.
HWND MenuUnder(const Track& t, const display::RawEvent& ev, int* index) {
  HWND over = NULLHANDLE;
  *index = -2;
  for (auto it = t.open.rbegin(); it != t.open.rend() && *index == -2; ++it) {
    *index = ItemAt(*it, ev.x, ev.y);
    if (*index != -2) over = *it;
  }
  if (*index == -2 && t.root != NULLHANDLE &&
      std::find(t.open.begin(), t.open.end(), t.root) == t.open.end()) {
    *index = ItemAt(t.root, ev.x, ev.y);
    if (*index != -2) over = t.root;
  }
  if (*index == -2 && t.bar != NULLHANDLE) {
    *index = ItemAt(t.bar, ev.x, ev.y);
    if (*index != -2) over = t.bar;
  }
  return over;
}

// A press outside closes every menu and is used up; a second press on the system-menu
// button that opened the system menu is a double click there, which closes the window.
void PressOutside(const Track& t, const display::RawEvent& ev) {
  HWND frame = t.root != NULLHANDLE && Find(t.root) != nullptr && Find(t.root)->id == FID_SYSMENU
                   ? Find(t.root)->owner
                   : NULLHANDLE;
  bool closeFrame = frame != NULLHANDLE && ev.button == 1 &&
                    platform::clock::MillisecondCounter() - t.started <= kDoubleClickTime &&
                    OnSystemMenuButton(frame, ev.x, ev.y);
  EndMenuMode();
  if (closeFrame)
    WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_OTHER, TRUE));
}

// The pointer moving onto an item of an open pop-up menu.
void MoveInPopup(Track& t, HWND over, const MenuData& m, int index, const display::RawEvent& ev) {
  Select(over, index);
  // moving onto an item closes deeper menus that belong to other items
  auto pos = std::find(t.open.begin(), t.open.end(), over);
  size_t level = pos != t.open.end() ? static_cast<size_t>(pos - t.open.begin()) + 1 : 0;
  const MenuItem& it = m.items[index];
  bool subOpen = pos != t.open.end() && t.open.size() > level && t.open[level] == it.submenu;
  if (pos != t.open.end() && t.open.size() > level && !subOpen) CloseFrom(level);
  // a cascade opens at once under a dragging pointer, after a rest otherwise
  if ((it.style & MIS_SUBMENU) && !subOpen && !(it.attr & MIA_DISABLED)) {
    if (ev.buttons & 1)
      OpenSubmenu(over, index);
    else
      WinStartTimer(S().hab, over, kCascadeTimer, kCascadeDelay);
  }
}

void MoveOver(Track& t, HWND over, const MenuData& m, int index, const display::RawEvent& ev) {
  if (index < 0 || !Selectable(m.items[index])) return;
  if (over != t.bar) {
    MoveInPopup(t, over, m, index, ev);
    return;
  }
  // along a bar that shows its pull-downs, every item is visited: one with a pull-down
  // opens it, one without (a command on the bar) is only highlighted
  if (m.selected != index && t.pulling) {
    Select(over, index);
    CloseFrom(0);
    OpenSubmenu(over, index);
  }
}

void PressOn(const Track& t, HWND over, const MenuData& m, int index) {
  if (over == t.bar && index >= 0) {
    if (m.selected == index && !t.open.empty()) {
      EndMenuMode();
    } else {
      Select(over, index);
      CloseFrom(0);
      Choose(over, index, true);
    }
  } else if (index >= 0) {
    Select(over, index);
  }
}

}  // namespace

bool MenuMouse(const display::RawEvent& ev) {
  Track& t = T();
  if (!t.active) return StartFromPointer(ev);
  bool down = ev.type == display::RawEventType::MouseDown;
  bool up = ev.type == display::RawEventType::MouseUp;
  int index = -2;
  HWND over = MenuUnder(t, ev, &index);
  if (over == NULLHANDLE) {
    if (down) PressOutside(t, ev);
    return true;
  }
  MenuData* m = Data(over);
  if (m == nullptr) return true;
  if (ev.type == display::RawEventType::MouseMove) {
    MoveOver(t, over, *m, index, ev);
  } else if (down) {
    PressOn(t, over, *m, index);
  } else if (up && over != t.bar && index >= 0) {
    Select(over, index);
    Choose(over, index, true);
  }
  return true;
}

// Whether h, an open menu, was opened from an item of another pop-up menu (a cascade), rather
// than from the menu bar or as the pop-up menu itself.
bool IsCascade(const Track& t, HWND h) {
  auto pos = std::find(t.open.begin(), t.open.end(), h);
  if (pos == t.open.end()) return false;
  const HWND parent = pos != t.open.begin() ? *(pos - 1) : t.root;
  return parent != NULLHANDLE && parent != t.bar && parent != h;
}

bool MenuKey(HWND, ULONG fs, USHORT ch, USHORT vk) {
  Track& t = T();
  if (!t.active) return false;
  if (fs & KC_KEYUP) {
    if (vk == VK_ALT && (fs & KC_LONEKEY)) EndMenuMode();
    return true;
  }
  HWND deep = !t.open.empty() ? t.open.back() : t.root != NULLHANDLE ? t.root : t.bar;
  MenuData* m = Data(deep);
  if (m == nullptr) {
    EndMenuMode();
    return true;
  }
  bool deepIsBar = deep == t.bar;
  switch (vk) {
    case VK_ESC:
      if (!t.open.empty()) {
        CloseFrom(t.open.size() - 1);
        if (t.open.empty()) t.pulling = false;
        if (t.open.empty() && t.bar == NULLHANDLE) EndMenuMode();
      } else {
        EndMenuMode();
      }
      return true;
    case VK_F10:
      EndMenuMode();
      return true;
    case VK_UP:
    case VK_DOWN:
      if (deepIsBar) {
        if (vk == VK_DOWN) Choose(deep, m->selected, false);
      } else {
        Select(deep, Step(*m, m->selected < 0 ? (vk == VK_DOWN ? -1 : 0) : m->selected,
                          vk == VK_DOWN ? 1 : -1));
      }
      return true;
    case VK_RIGHT:
      if (!deepIsBar && m->selected >= 0 && (m->items[m->selected].style & MIS_SUBMENU)) {
        Choose(deep, m->selected, false);
        return true;
      }
      if (!deepIsBar && m->selected < 0 && IsCascade(t, deep)) {
        // A cascade the pointer opened, nothing in it chosen yet: Right goes into it.
        Select(deep, FirstSelectable(*m));
        return true;
      }
      [[fallthrough]];
    case VK_LEFT: {
      if (!deepIsBar && vk == VK_LEFT && t.open.size() > 1) {
        CloseFrom(t.open.size() - 1);
        return true;
      }
      MenuData* bm = Data(t.bar);
      if (bm == nullptr) return true;
      // along a bar that shows its pull-downs the next one opens; a command on the bar
      // (no pull-down) is only highlighted, and the one after it opens again
      int next = Step(*bm, bm->selected, vk == VK_RIGHT ? 1 : -1);
      CloseFrom(0);
      Select(t.bar, next);
      if (t.pulling && next >= 0 && (bm->items[next].style & MIS_SUBMENU)) Choose(t.bar, next, false);
      return true;
    }
    case VK_NEWLINE:
    case VK_ENTER:
      Choose(deep, m->selected, false);
      return true;
    default:
      break;
  }
  if (ch != 0 && !(fs & KC_CTRL)) {
    int index = ByMnemonic(*m, static_cast<char>(ch));
    if (index >= 0) {
      Select(deep, index);
      Choose(deep, index, false);
    }
  }
  return true;
}

}  // namespace platform::pm::detail

namespace platform::pm::detail::menus {

void CascadeTimer(HWND h) {
  WinStopTimer(S().hab, h, kCascadeTimer);
  Track& t = T();
  auto pos = std::find(t.open.begin(), t.open.end(), h);
  MenuData* m = Data(h);
  if (!t.active || pos == t.open.end() || m == nullptr || m->selected < 0) return;
  const MenuItem& it = m->items[m->selected];
  size_t level = static_cast<size_t>(pos - t.open.begin()) + 1;
  if (!(it.style & MIS_SUBMENU) || (t.open.size() > level && t.open[level] == it.submenu)) return;
  OpenSubmenu(h, m->selected);
}

void MenuDestroyed(HWND h) {
  Track& t = T();
  if (t.active &&
      (t.bar == h || t.root == h || std::find(t.open.begin(), t.open.end(), h) != t.open.end()))
    EndMenuMode();
}

}  // namespace platform::pm::detail::menus

BOOL WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG idItem,
                  ULONG fs) {
  Window* parent = Find(hwndParent);
  Window* mw = Find(hwndMenu);
  if (parent == nullptr || mw == nullptr || !mw->menu || mw->menu->bar) return FALSE;
  if (hwndOwner != NULLHANDLE && Find(hwndOwner) == nullptr) return FALSE;
  EndMenuMode();
  State& s = S();
  POINTL p{x, y};
  WinMapWindowPoints(hwndParent, HWND_DESKTOP, &p, 1);
  WinSetParent(hwndMenu, HWND_DESKTOP, FALSE);
  mw = Find(hwndMenu);
  mw->owner = hwndOwner;
  LayoutPopup(hwndMenu);
  MenuData& m = *mw->menu;
  int sel = -1;
  for (size_t i = 0; i < m.items.size(); ++i)
    if (static_cast<LONG>(m.items[i].id) == idItem && Selectable(m.items[i]))
      sel = static_cast<int>(i);
  LONG mx = p.x, my = p.y;
  if ((fs & PU_POSITIONONITEM) && sel >= 0) {
    const RECTL& ir = m.items[sel].rect;
    mx = p.x - ir.xLeft - 8;
    my = p.y - (ir.yBottom + ir.yTop) / 2;
  } else {
    my = p.y - mw->cy;
  }
  if (fs & PU_HCONSTRAIN) mx = std::clamp<LONG>(mx, 0, std::max<LONG>(0, s.desktop.cx - mw->cx));
  if (fs & PU_VCONSTRAIN) my = std::clamp<LONG>(my, 0, std::max<LONG>(0, s.desktop.cy - mw->cy));
  m.selected = sel;
  WinSendMsg(hwndOwner, WM_INITMENU, MPFROMSHORT(mw->id), MPFROMHWND(hwndMenu));
  Begin(NULLHANDLE, hwndOwner, hwndMenu);
  T().open.push_back(hwndMenu);
  WinSetWindowPos(hwndMenu, HWND_TOP, mx, my, mw->cx, mw->cy,
                  SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW);
  return TRUE;
}
