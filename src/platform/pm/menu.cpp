// Menus: the menu bar of a frame and pop-up menus (also the bar's submenus), built from the
// program's menu resources, drawn by the layer and operated with the mouse and the keyboard.
//
// While a menu is open ("menu mode") all mouse and keyboard input goes to the menus: a press
// outside them closes them all; choosing an item closes them and posts WM_COMMAND (or
// WM_SYSCOMMAND / WM_HELP for such items) to the window the menu reports to: the frame for
// its menu bar (which passes it to the client), the owner given to WinPopupMenu for a pop-up.
#include <algorithm>
#include <cctype>
#include <string>

#include "../gpi/presentation.h"
#include "../gpi/windraw.h"
#include "pmresources.h"
#include "pmwin.h"
#include "winstate.h"

using namespace platform::pm::detail;
namespace display = platform::display;

namespace {

constexpr LONG kItemHeight = 20;
constexpr LONG kSeparatorHeight = 8;
// Padding on both sides of a bar label, and also the whole width of a separator placed on a bar.
constexpr LONG kBarPad = 8;
constexpr LONG kFace = 0xC0C0C0;
constexpr LONG kHilite = 0x000080;

// State of the one menu mode that can run at a time. Bar and root exclude each other: a mode begun
// from a bar has no root, and one begun by WinPopupMenu has no bar and starts with its root as
// open[0].
struct Track {
  bool active = false;
  HWND bar = NULLHANDLE;     // the menu bar taking part, 0 for a lone pop-up
  std::vector<HWND> open;    // open pop-ups, outermost first
  HWND notify = NULLHANDLE;  // receives the command
  HWND root = NULLHANDLE;    // lone pop-up given to WinPopupMenu
};

Track& T() {
  static Track t;
  return t;
}

// Looks the window up on each call, so a handle that is no longer known gives null just as a
// window without menu data does. Callers test for null instead of checking the window kind first.
MenuData* Data(HWND h) {
  Window* w = Find(h);
  return w != nullptr && w->menu ? w->menu.get() : nullptr;
}

// Without a tab, find gives npos and substr keeps the whole text. The "~" stays in, because the
// drawing needs it for DT_MNEMONIC; widths are measured through WithoutTilde.
std::string Label(const std::string& text) {
  std::string left = text.substr(0, text.find('\t'));
  return left;
}
std::string AccelText(const std::string& text) {
  auto tab = text.find('\t');
  return tab == std::string::npos ? std::string() : text.substr(tab + 1);
}
std::string WithoutTilde(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != '~') out += c;
  return out;
}
// "E~xit" gives 'x'. A text without "~", or with it as the last character, gives 0. The cast to
// unsigned char is needed because tolower is undefined for negative char values.
char Mnemonic(const std::string& text) {
  auto p = text.find('~');
  if (p == std::string::npos || p + 1 >= text.size()) return 0;
  return static_cast<char>(std::tolower(static_cast<unsigned char>(text[p + 1])));
}

LONG TextWidth(const std::string& s) {
  // One memory presentation space is created on the first call and kept for all later
  // measurements.
  static HPS measure = platform::gpi::CreateMemoryPS(1, 1);
  if (s.empty()) return 0;
  POINTL pts[TXTBOX_COUNT];
  // If the text box query fails, the width is estimated at 7 pels a character, so a layout still
  // gets a usable size.
  if (!GpiQueryTextBox(measure, static_cast<LONG>(s.size()), s.c_str(), TXTBOX_COUNT, pts))
    return static_cast<LONG>(s.size()) * 7;
  // The concatenation point is where following text would start, so its x is the full advance of
  // the string.
  return pts[TXTBOX_CONCAT].x;
}

// Disabled items count as selectable: they can be highlighted, and Choose is what refuses to act
// on them.
bool Selectable(const MenuItem& it) { return !(it.style & MIS_SEPARATOR); }

// Places the items of a pop-up (top to bottom) and sizes it.
void LayoutPopup(HWND h) {
  Window* w = Find(h);
  if (w == nullptr || !w->menu) return;
  MenuData& m = *w->menu;
  LONG left = 0, right = 0, height = 0;
  for (auto& it : m.items) {
    if (it.style & MIS_SEPARATOR) {
      height += kSeparatorHeight;
      continue;
    }
    height += kItemHeight;
    left = std::max(left, TextWidth(WithoutTilde(Label(it.text))));
    right = std::max(right, TextWidth(AccelText(it.text)));
  }
  // The width is a 20 pel margin for the check mark, the widest label, a 24 pel gap plus the
  // widest accelerator text if there is one, and 24 pels for the submenu arrow. Labels up to 50
  // and accelerators up to 30 give 20 + 50 + 54 + 24 = 148; without accelerators it is 94.
  LONG width = 20 + left + (right > 0 ? 24 + right : 0) + 24;
  height += 4;
  // y grows upwards, so the first item gets the highest rectangle and y moves down from there. One
  // item and one separator make a height of 20 + 8 + 4 = 32: the item lies at 10 to 30 and the
  // separator at 2 to 10, leaving 2 pels at each end.
  LONG y = height - 2;
  for (auto& it : m.items) {
    LONG ih = (it.style & MIS_SEPARATOR) ? kSeparatorHeight : kItemHeight;
    it.rect = RECTL{2, y - ih, width - 2, y};
    y -= ih;
  }
  // Only the size fields are set here; the callers that show the pop-up pass them on to
  // WinSetWindowPos.
  w->cx = width;
  w->cy = height;
}

// Places the items of a bar from the left.
void LayoutBar(HWND h) {
  Window* w = Find(h);
  if (w == nullptr || !w->menu) return;
  LONG x = 2;
  for (auto& it : w->menu->items) {
    // A label 30 pels wide takes 30 + 16 = 46, so as the first item it covers x from 2 to 48 and
    // the next one starts at 48.
    LONG width = (it.style & MIS_SEPARATOR) ? kBarPad
                                            : TextWidth(WithoutTilde(Label(it.text))) + 2 * kBarPad;
    it.rect = RECTL{x, 1, x + width, w->cy - 1};
    x += width;
  }
}

void Repaint(HWND h) { WinInvalidateRect(h, nullptr, FALSE); }

// An index of -1 removes the highlight. Choosing the current index again returns early, which
// spares a repaint for every pointer move within one item.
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
  // Closes from the innermost outwards, so the list stays a valid chain of parent and submenu at
  // each step.
  while (t.open.size() > level) {
    HidePopup(t.open.back());
    t.open.pop_back();
  }
}

// Forgets the window recorded for each mouse button. This runs on entering and on leaving menu
// mode, so no record from one side is carried over to the other.
void ClearMouseDowns() {
  for (auto& d : S().mouse.downWindow) d = NULLHANDLE;
}

// Overwrites the state without hiding anything, so an earlier menu mode must already have ended.
// WinPopupMenu and StartBarFromKeyboard call EndMenuMode first, and MenuMouse comes here only when
// no mode is active.
void Begin(HWND bar, HWND notify, HWND root) {
  Track& t = T();
  t = Track{};
  t.active = true;
  t.bar = bar;
  t.notify = notify;
  t.root = root;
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
  // A bar is not in the open list, so for it everything closes. For a pop-up, it and its ancestors
  // stay: with A, B, C open and h being A, the level is 1 and C, then B, are closed.
  CloseFrom(pos == t.open.end() ? 0 : static_cast<size_t>(pos - t.open.begin()) + 1);
  HWND sub = it.submenu;
  // Sent before the layout, so that changes the receiver makes to the submenu's items are included
  // in the size and position computed below.
  WinSendMsg(t.notify, WM_INITMENU, MPFROMSHORT(it.id), MPFROMHWND(sub));
  LayoutPopup(sub);
  Window* sw = Find(sub);
  if (sw == nullptr) return;
  RECTL ir = it.rect;
  POINTL o = ScreenOrigin(w);
  LONG x, y;
  if (m->bar) {
    // Under a bar, the top edge of the pop-up meets the bottom edge of the bar item.
    x = o.x + ir.xLeft;
    y = o.y + ir.yBottom - sw->cy;
  } else {
    // A cascade overlaps its parent by 4 pels. The extra 2 make up for the top margin of
    // LayoutPopup, so the first item lines up with the item it was opened from.
    x = o.x + w->cx - 4;
    y = o.y + ir.yTop - sw->cy + 2;
  }
  State& s = S();
  // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow. A
  // pop-up larger than the desktop is therefore placed at 0.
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

// Carries out an item: a submenu is opened and menu mode goes on, while a command ends it.
// Separators and disabled items do nothing and leave the menus open.
void Choose(HWND h, int index, bool byMouse) {
  MenuData* m = Data(h);
  if (m == nullptr || index < 0 || index >= static_cast<int>(m->items.size())) return;
  // A copy, because EndMenuMode sends a message whose receiver may change the menu before the
  // item's style and id are used below.
  MenuItem it = m->items[index];
  if (!Selectable(it) || (it.attr & MIA_DISABLED)) return;
  if (it.style & MIS_SUBMENU) {
    OpenSubmenu(h, index);
    // From the keyboard the new submenu starts with its first item highlighted, so arrows and
    // Enter work at once; with the mouse the highlight waits for the pointer.
    if (!byMouse && !T().open.empty()) {
      MenuData* sd = Data(T().open.back());
      if (sd != nullptr) Select(T().open.back(), FirstSelectable(*sd));
    }
    return;
  }
  // Must be read before EndMenuMode clears the tracking state. The command is posted after that
  // call, so the receiver gets WM_MENUEND before it handles the command.
  HWND notify = T().notify;
  EndMenuMode();
  ULONG msg = (it.style & MIS_SYSCOMMAND) ? WM_SYSCOMMAND
              : (it.style & MIS_HELP)     ? WM_HELP
                                          : WM_COMMAND;
  WinPostMsg(notify, msg, MPFROMSHORT(it.id), MPFROM2SHORT(CMDSRC_MENU, byMouse ? TRUE : FALSE));
}

// Takes screen coordinates. The result -2 means outside the menu or not shown, and -1 means inside
// but on no item; MenuMouse relies on the difference to tell a press outside from one on a border.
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

// Moves to the next selectable item in direction dir, wrapping at both ends and trying each
// position at most once. With 5 items, from 4 going down gives (4 + 1 + 5) % 5 = 0. If nothing is
// selectable, the starting index comes back.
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

void PaintMenu(HWND h) {
  Window* w = Find(h);
  RECTL upd;
  HPS hps = WinBeginPaint(h, NULLHANDLE, &upd);
  if (hps == NULLHANDLE || w == nullptr || !w->menu) {
    // A paint that was begun has to be ended even when there is no menu data to draw.
    if (hps != NULLHANDLE) WinEndPaint(hps);
    return;
  }
  MenuData& m = *w->menu;
  // The bar is laid out again at each paint, which is how a text changed by MM_SETITEMTEXT gets
  // its new item widths; that message lays out only pop-ups.
  if (m.bar) LayoutBar(h);
  // Switches the space to RGB colour mode, so the 0xRRGGBB values below are taken as colours and
  // not as table indexes.
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  RECTL all{0, 0, w->cx, w->cy};
  WinFillRect(hps, &all, kFace);
  if (!m.bar) {
    GpiSetColor(hps, 0x000000);
    POINTL a{0, 0}, b{w->cx - 1, w->cy - 1};
    GpiMove(hps, &a);
    GpiBox(hps, DRO_OUTLINE, &b, 0, 0);
  }
  for (size_t i = 0; i < m.items.size(); ++i) {
    const MenuItem& it = m.items[i];
    RECTL r = it.rect;
    if (it.style & MIS_SEPARATOR) {
      if (m.bar) continue;
      LONG y = (r.yBottom + r.yTop) / 2;
      // For a separator from 2 to 10, y is 6: the dark line fills row 6 and the light line row 5,
      // just beneath it.
      RECTL dark{r.xLeft + 2, y, r.xRight - 2, y + 1}, light{r.xLeft + 2, y - 1, r.xRight - 2, y};
      WinFillRect(hps, &dark, 0x808080);
      WinFillRect(hps, &light, 0xFFFFFF);
      continue;
    }
    bool sel = static_cast<int>(i) == m.selected;
    if (sel) WinFillRect(hps, &r, kHilite);
    // Disabled wins over selected, so a highlighted disabled item keeps its grey text.
    LONG fore = (it.attr & MIA_DISABLED) ? 0x808080 : sel ? 0xFFFFFF : 0x000000;
    std::string label = Label(it.text);
    RECTL tr = r;
    if (m.bar) {
      WinDrawText(hps, -1, label.c_str(), &tr, fore, kFace, DT_CENTER | DT_VCENTER | DT_MNEMONIC);
      continue;
    }
    tr.xLeft += 20;
    WinDrawText(hps, -1, label.c_str(), &tr, fore, kFace, DT_LEFT | DT_VCENTER | DT_MNEMONIC);
    std::string acc = AccelText(it.text);
    if (!acc.empty()) {
      RECTL ar = r;
      ar.xRight -= 20;
      WinDrawText(hps, -1, acc.c_str(), &ar, fore, kFace, DT_RIGHT | DT_VCENTER);
    }
    if (it.attr & MIA_CHECKED) {
      RECTL mark{r.xLeft + 6, (r.yBottom + r.yTop) / 2 - 3, r.xLeft + 12,
                 (r.yBottom + r.yTop) / 2 + 3};
      WinFillRect(hps, &mark, fore);
    }
    if (it.style & MIS_SUBMENU) {
      GpiSetColor(hps, fore);
      LONG cy = (r.yBottom + r.yTop) / 2, x = r.xRight - 12;
      // Draws a solid arrow pointing right from four vertical lines: the first reaches 3 pels
      // above and below the middle, the last is a single point.
      for (LONG k = 0; k < 4; ++k) {
        POINTL a{x + k, cy - (3 - k)}, b{x + k, cy + (3 - k)};
        GpiMove(hps, &a);
        GpiLine(hps, &b);
      }
    }
  }
  WinEndPaint(hps);
}

// Finds the item with `id` in h or (when deep) in its submenus.
bool FindItem(HWND h, USHORT id, bool deep, HWND* owner, int* index) {
  MenuData* m = Data(h);
  if (m == nullptr) return false;
  for (size_t i = 0; i < m->items.size(); ++i) {
    if (m->items[i].id == id && !(m->items[i].style & MIS_SEPARATOR)) {
      *owner = h;
      *index = static_cast<int>(i);
      return true;
    }
  }
  if (!deep) return false;
  for (auto& it : m->items)
    if (it.submenu != NULLHANDLE && FindItem(it.submenu, id, true, owner, index)) return true;
  return false;
}

}  // namespace

namespace platform::pm::detail {

// Calls itself for submenus. These are children of the desktop and not of this window, so they can
// extend beyond the frame, but they are owned by the menu that holds their item.
HWND BuildMenu(const platform::pm::MenuTemplate& tmpl, HWND parent, HWND owner, bool bar) {
  HWND h = WinCreateWindow(parent, WC_MENU, nullptr, bar ? MS_ACTIONBAR : 0, 0, 0, 0, 0, owner,
                           HWND_TOP, 0, nullptr, nullptr);
  Window* w = Find(h);
  if (w == nullptr) return NULLHANDLE;
  w->menu = std::make_unique<MenuData>();
  w->menu->bar = bar;
  w->menu->defaultId = tmpl.defaultItem;
  for (const auto& t : tmpl.items) {
    MenuItem it;
    it.id = t.id;
    it.text = t.text != nullptr ? t.text : "";
    it.style = t.style;
    it.attr = t.attr;
    // An entry with neither text nor submenu becomes a separator even if the resource does not
    // mark it as one.
    if (t.text == nullptr && !(t.style & MIS_SUBMENU)) it.style |= MIS_SEPARATOR;
    if (t.style & MIS_SUBMENU) {
      platform::pm::MenuTemplate sub;
      sub.items = t.submenu;
      it.submenu = BuildMenu(sub, HWND_DESKTOP, h, false);
    }
    // Building a submenu creates further windows, so the window is looked up afresh instead of
    // relying on the earlier pointer.
    Window* again = Find(h);
    if (again == nullptr) return NULLHANDLE;
    again->menu->items.push_back(std::move(it));
  }
  // A bar gets its item rectangles later, from WM_SIZE or painting, since they depend on the
  // height it is given.
  if (!bar) LayoutPopup(h);
  return h;
}

bool MenuTracking() { return T().active; }

// Drops the state without hiding menus or sending WM_MENUEND, unlike EndMenuMode.
void ResetMenus() { T() = Track{}; }

void EndMenuMode() {
  Track& t = T();
  if (!t.active) return;
  CloseFrom(0);
  if (t.bar != NULLHANDLE) Select(t.bar, -1);
  if (t.root != NULLHANDLE) HidePopup(t.root);
  // The receiver is saved and the state cleared before WM_MENUEND goes out. A handler that opens
  // another menu then finds no mode active, and the mode it starts is not wiped on return.
  HWND notify = t.notify;
  t = Track{};
  ClearMouseDowns();
  WinSendMsg(notify, WM_MENUEND, nullptr, nullptr);
}

// With a letter, the matching bar item is highlighted and carried out; with 0, the first item is
// only highlighted. A letter that matches nothing returns false before any state is touched.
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
  // Needed before Choose, because OpenSubmenu places the pull-down by the item's rectangle.
  LayoutBar(bar);
  Select(bar, index);
  if (mnemonic != 0) Choose(bar, index, false);
  return true;
}

// Returns true when the menus have used the event. With no menu mode active, only a button 1 press
// on an enabled menu bar is used.
bool MenuMouse(const display::RawEvent& ev) {
  State& s = S();
  Track& t = T();
  bool down = ev.type == display::RawEventType::MouseDown;
  bool up = ev.type == display::RawEventType::MouseUp;
  if (!t.active) {
    // a press on a menu bar starts menu mode
    if (!down || ev.button != 1) return false;
    HWND h = ChildAt(&s.desktop, ev.x, ev.y);
    MenuData* m = Data(h);
    Window* w = Find(h);
    if (m == nullptr || !m->bar || !IsEnabledChain(w)) return false;
    Window* top = TopLevelOf(w);
    if (top != nullptr && top->hwnd != s.active) WinSetActiveWindow(HWND_DESKTOP, top->hwnd);
    LayoutBar(h);
    int index = ItemAt(h, ev.x, ev.y);
    // A press on the empty part of the bar is used up, but starts no menu mode.
    if (index < 0) return true;
    // Must come before Choose, which takes the receiver of the command or of WM_INITMENU from the
    // tracking state.
    Begin(h, w->owner, NULLHANDLE);
    Select(h, index);
    Choose(h, index, true);
    return true;
  }
  // which open menu is under the pointer: deepest pop-up first, then the bar
  HWND over = NULLHANDLE;
  int index = -2;
  // Pop-ups can overlap, so the innermost one containing the pointer wins. An index of -1 also
  // stops the search, since the pointer is then on that menu's border.
  for (auto it = t.open.rbegin(); it != t.open.rend() && index == -2; ++it) {
    index = ItemAt(*it, ev.x, ev.y);
    if (index != -2) over = *it;
  }
  if (index == -2 && t.root != NULLHANDLE &&
      std::find(t.open.begin(), t.open.end(), t.root) == t.open.end()) {
    index = ItemAt(t.root, ev.x, ev.y);
    if (index != -2) over = t.root;
  }
  if (index == -2 && t.bar != NULLHANDLE) {
    index = ItemAt(t.bar, ev.x, ev.y);
    if (index != -2) over = t.bar;
  }
  if (over == NULLHANDLE) {
    if (down) EndMenuMode();  // a press outside closes every menu and is used up
    return true;
  }
  MenuData* m = Data(over);
  if (m == nullptr) return true;
  bool overBar = over == t.bar;
  if (ev.type == display::RawEventType::MouseMove) {
    if (index >= 0 && Selectable(m->items[index])) {
      if (overBar) {
        if (m->selected != index && !t.open.empty()) {
          Select(over, index);
          CloseFrom(0);
          OpenSubmenu(over, index);
        }
      } else {
        Select(over, index);
        // moving onto an item closes deeper menus that belong to other items
        auto pos = std::find(t.open.begin(), t.open.end(), over);
        if (pos != t.open.end()) {
          size_t level = static_cast<size_t>(pos - t.open.begin()) + 1;
          // open[level] is the pop-up directly below this one. With A, B, C open and the pointer
          // in A, B and C stay while it is on the item that owns B, and both close on another
          // item.
          if (t.open.size() > level && m->items[index].submenu != t.open[level]) CloseFrom(level);
        }
      }
    }
    return true;
  }
  if (down) {
    if (overBar && index >= 0) {
      // A second press on the bar item whose pull-down is showing closes the menus again.
      if (m->selected == index && !t.open.empty()) {
        EndMenuMode();
      } else {
        Select(over, index);
        CloseFrom(0);
        Choose(over, index, true);
      }
    } else if (index >= 0) {
      // In a pop-up a press only highlights; the item is carried out on release, so the pointer
      // can still be dragged to another one.
      Select(over, index);
    }
    return true;
  }
  // Releases over the bar are ignored, so a click on a bar item leaves its pull-down open.
  if (up && !overBar && index >= 0) {
    Select(over, index);
    Choose(over, index, true);
  }
  return true;
}

bool MenuKey(HWND, ULONG fs, USHORT ch, USHORT vk) {
  Track& t = T();
  if (!t.active) return false;
  if (fs & KC_KEYUP) {
    // Only an Alt pressed and released on its own ends the mode; other key releases are swallowed
    // without effect.
    if (vk == VK_ALT && (fs & KC_LONEKEY)) EndMenuMode();
    return true;
  }
  // Keys act on the innermost open menu, and on the bar itself when no pull-down is showing.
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
        // Escape goes back one level. Closing the last pull-down leaves the bar highlighted, but a
        // lone pop-up has nothing to go back to, so the mode ends.
        CloseFrom(t.open.size() - 1);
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
        // With nothing selected, Down starts at -1 and reaches item 0 first, while Up starts at 0
        // and wraps to the last item: with 5 items, (0 - 1 + 5) % 5 = 4.
        Select(deep, Step(*m, m->selected < 0 ? (vk == VK_DOWN ? -1 : 0) : m->selected,
                          vk == VK_DOWN ? 1 : -1));
      }
      return true;
    case VK_RIGHT:
      if (!deepIsBar && m->selected >= 0 && (m->items[m->selected].style & MIS_SUBMENU)) {
        Choose(deep, m->selected, false);
        return true;
      }
      [[fallthrough]];
    case VK_LEFT: {
      // In a nested pop-up, Left closes just that one. In the first pull-down it goes on to the
      // bar's previous item.
      if (!deepIsBar && vk == VK_LEFT && t.open.size() > 1) {
        CloseFrom(t.open.size() - 1);
        return true;
      }
      MenuData* bm = Data(t.bar);
      if (bm == nullptr) return true;
      bool wasOpen = !t.open.empty();
      int next = Step(*bm, bm->selected, vk == VK_RIGHT ? 1 : -1);
      CloseFrom(0);
      Select(t.bar, next);
      if (wasOpen) Choose(t.bar, next, false);
      return true;
    }
    case VK_NEWLINE:
    case VK_ENTER:
      Choose(deep, m->selected, false);
      return true;
    default:
      break;
  }
  // A plain letter works as a mnemonic inside menus; combinations with Ctrl are swallowed unused.
  if (ch != 0 && !(fs & KC_CTRL)) {
    int index = ByMnemonic(*m, static_cast<char>(ch));
    if (index >= 0) {
      Select(deep, index);
      Choose(deep, index, false);
    }
  }
  return true;
}

MRESULT MenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT:
      PaintMenu(hwnd);
      return nullptr;
    case WM_SIZE: {
      MenuData* m = Data(hwnd);
      if (m != nullptr && m->bar) LayoutBar(hwnd);
      return nullptr;
    }
    case WM_DESTROY: {
      Track& t = T();
      // Ends the mode while the window's menu data can still be found, so no destroyed handle
      // stays in the tracking state.
      if (t.active && (t.bar == hwnd || t.root == hwnd ||
                       std::find(t.open.begin(), t.open.end(), hwnd) != t.open.end()))
        EndMenuMode();
      MenuData* m = Data(hwnd);
      if (m != nullptr) {
        // Submenus are children of the desktop, so they are destroyed explicitly. Their handles
        // are collected first, so the item list is not being walked while windows go away.
        std::vector<HWND> subs;
        for (auto& it : m->items)
          if (it.submenu != NULLHANDLE) subs.push_back(it.submenu);
        for (HWND sub : subs) WinDestroyWindow(sub);
      }
      return nullptr;
    }
    case MM_QUERYITEMCOUNT: {
      MenuData* m = Data(hwnd);
      return MRFROMSHORT(m != nullptr ? m->items.size() : 0);
    }
    case MM_ITEMIDFROMPOSITION: {
      MenuData* m = Data(hwnd);
      SHORT pos = static_cast<SHORT>(SHORT1FROMMP(mp1));
      if (m == nullptr || pos < 0 || pos >= static_cast<SHORT>(m->items.size()))
        return MRFROMSHORT(static_cast<USHORT>(MIT_ERROR));
      return MRFROMSHORT(m->items[pos].id);
    }
    case MM_ITEMPOSITIONFROMID:
    case MM_ISITEMVALID: {
      HWND owner;
      int index;
      bool found = FindItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0, &owner, &index);
      if (msg == MM_ISITEMVALID) {
        if (!found) return MRFROMLONG(FALSE);
        MenuData* m = Data(owner);
        return MRFROMLONG(!(m->items[index].attr & MIA_DISABLED));
      }
      // A position only has meaning within the menu asked, so an id found in a submenu still gives
      // MIT_NONE here.
      return MRFROMSHORT(found && owner == hwnd ? index : static_cast<USHORT>(MIT_NONE));
    }
    case MM_QUERYITEMATTR:
    case MM_SETITEMATTR: {
      HWND owner;
      int index;
      if (!FindItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0, &owner, &index))
        return MRFROMLONG(FALSE);
      MenuItem& it = Data(owner)->items[index];
      if (msg == MM_QUERYITEMATTR) return MRFROMSHORT(it.attr & SHORT1FROMMP(mp2));
      USHORT mask = SHORT1FROMMP(mp2), data = SHORT2FROMMP(mp2);
      // Replaces only the bits in mask: attributes 0110 with mask 0010 and data 0000 become 0100.
      // Data bits outside the mask are ignored.
      it.attr = (it.attr & ~mask) | (data & mask);
      Repaint(owner);
      return MRFROMLONG(TRUE);
    }
    case MM_SETITEMTEXT:
    case MM_QUERYITEMTEXT:
    case MM_QUERYITEMTEXTLENGTH: {
      HWND owner;
      int index;
      if (!FindItem(hwnd, SHORT1FROMMP(mp1), true, &owner, &index)) return MRFROMLONG(0);
      MenuItem& it = Data(owner)->items[index];
      if (msg == MM_SETITEMTEXT) {
        it.text = mp2 != nullptr ? static_cast<const char*>(mp2) : "";
        if (!Data(owner)->bar) LayoutPopup(owner);
        Repaint(owner);
        return MRFROMLONG(TRUE);
      }
      if (msg == MM_QUERYITEMTEXTLENGTH) return MRFROMLONG(it.text.size());
      LONG max = static_cast<SHORT>(SHORT2FROMMP(mp1));
      char* buf = static_cast<char*>(mp2);
      if (buf == nullptr || max <= 0) return MRFROMLONG(0);
      // The buffer size includes the terminating zero: a size of 5 copies at most 4 characters and
      // returns 4. The check for max <= 0 above keeps max - 1 from turning into a huge unsigned
      // count.
      size_t n = std::min<size_t>(it.text.size(), static_cast<size_t>(max - 1));
      it.text.copy(buf, n);
      buf[n] = '\0';
      return MRFROMLONG(n);
    }
    case MM_QUERYDEFAULTITEMID: {
      MenuData* m = Data(hwnd);
      return MRFROMSHORT(m != nullptr ? m->defaultId : 0);
    }
    case MM_SETDEFAULTITEMID: {
      MenuData* m = Data(hwnd);
      if (m == nullptr) return MRFROMLONG(FALSE);
      m->defaultId = SHORT1FROMMP(mp1);
      return MRFROMLONG(TRUE);
    }
    case MM_QUERYSELITEMID: {
      MenuData* m = Data(hwnd);
      if (m == nullptr || m->selected < 0) return MRFROMSHORT(static_cast<USHORT>(MIT_NONE));
      return MRFROMSHORT(m->items[m->selected].id);
    }
    case MM_ENDMENUMODE:
      EndMenuMode();
      return nullptr;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace platform::pm::detail

HWND WinLoadMenu(HWND hwndFrame, HMODULE, ULONG idMenu) {
  const platform::pm::MenuTemplate* t = platform::pm::FindMenu(idMenu);
  Window* parent = Find(hwndFrame);
  if (t == nullptr || parent == nullptr) return NULLHANDLE;
  // The first menu loaded for a frame becomes its bar under FID_MENU. When the frame already has
  // one, or the parent is not a frame, the menu becomes a pop-up with its resource id and is not
  // shown here.
  bool asBar = parent->frame != nullptr && WinWindowFromID(hwndFrame, FID_MENU) == NULLHANDLE;
  HWND h = BuildMenu(*t, hwndFrame, hwndFrame, asBar);
  if (h == NULLHANDLE) return NULLHANDLE;
  WinSetWindowUShort(h, QWS_ID, asBar ? FID_MENU : idMenu);
  if (asBar) {
    WinShowWindow(h, TRUE);
    FrameLayout(parent);
  }
  return h;
}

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
  // Looked up again after the change of parent, before its fields are written.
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
    // Puts the point 8 pels inside the item's left edge and at its middle height. For an item from
    // 10 to 30 and p.y = 200, my is 200 - 20 = 180.
    mx = p.x - ir.xLeft - 8;
    my = p.y - (ir.yBottom + ir.yTop) / 2;
  } else {
    // y grows upwards, so subtracting the height puts the top edge of the menu at the given point.
    my = p.y - mw->cy;
  }
  if (fs & PU_HCONSTRAIN) mx = std::clamp<LONG>(mx, 0, std::max<LONG>(0, s.desktop.cx - mw->cx));
  if (fs & PU_VCONSTRAIN) my = std::clamp<LONG>(my, 0, std::max<LONG>(0, s.desktop.cy - mw->cy));
  m.selected = sel;
  WinSendMsg(hwndOwner, WM_INITMENU, MPFROMSHORT(mw->id), MPFROMHWND(hwndMenu));
  Begin(NULLHANDLE, hwndOwner, hwndMenu);
  // The root also goes into the open list, so hit tests, keys and closing treat it like any other
  // pop-up.
  T().open.push_back(hwndMenu);
  WinSetWindowPos(hwndMenu, HWND_TOP, mx, my, mw->cx, mw->cy,
                  SWP_MOVE | SWP_SIZE | SWP_ZORDER | SWP_SHOW);
  return TRUE;
}
