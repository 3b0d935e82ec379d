// The menu model: menu windows built from the program's menu resources (a frame's menu bar,
// pop-up menus and the submenus of their items), the items' texts and attributes, and the
// MM_* messages that read and change them.
#include <algorithm>
#include <cctype>
#include <string>

#include "menuinternal.h"
#include "pmresources.h"
#include "pmwin.h"

using namespace platform::pm::detail;
using namespace platform::pm::detail::menus;

namespace {

// Finds the item with `id` in h or (when deep) in its submenus.
bool FindItem(HWND h, USHORT id, bool deep, HWND* owner, int* index) {
  MenuData* m = Data(h);
  if (m == nullptr) return false;
  // This menu's own items are all tried before any submenu is entered, so an id used at both
  // levels resolves to the one nearest the top. Separators are passed over even when their id
  // matches.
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

namespace platform::pm::detail::menus {

// Answers null for an unknown window and also for a menu window whose MenuData BuildMenu has not
// attached yet, so message handlers test the result before using it.
MenuData* Data(HWND h) {
  Window* w = Find(h);
  return w != nullptr && w->menu ? w->menu.get() : nullptr;
}

// Without a tab, find gives npos and substr returns the whole text; "~Open\tCtrl+O" gives "~Open",
// with the tilde kept for drawing.
std::string Label(const std::string& text) { return text.substr(0, text.find('\t')); }

// The part after the first tab: "~Open\tCtrl+O" gives "Ctrl+O", and a text without a tab gives an
// empty string.
std::string AccelText(const std::string& text) {
  auto tab = text.find('\t');
  return tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

// Used for measuring, where the mnemonic marker must not add to the width: "E~xit" is measured as
// "Exit".
std::string WithoutTilde(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != '~') out += c;
  return out;
}

// The character after the first tilde in lower case, so "E~xit" gives 'x'; 0 when there is no
// tilde or nothing follows it. The cast to unsigned char matters because tolower is undefined for
// negative values.
char Mnemonic(const std::string& text) {
  auto p = text.find('~');
  if (p == std::string::npos || p + 1 >= text.size()) return 0;
  return static_cast<char>(std::tolower(static_cast<unsigned char>(text[p + 1])));
}

// Disabled items count as selectable too; only separators are excluded.
bool Selectable(const MenuItem& it) { return !(it.style & MIS_SEPARATOR); }

}  // namespace platform::pm::detail::menus

namespace platform::pm::detail {

HWND BuildMenu(const platform::pm::MenuTemplate& tmpl, HWND parent, HWND owner, bool bar) {
  HWND h = WinCreateWindow(parent, WC_MENU, nullptr, bar ? MS_ACTIONBAR : 0, 0, 0, 0, 0, owner,
                           HWND_TOP, 0, nullptr, nullptr);
  Window* w = Find(h);
  if (w == nullptr) return NULLHANDLE;
  // Attached only after the window exists, so messages sent during creation find no menu data.
  w->menu = std::make_unique<MenuData>();
  w->menu->bar = bar;
  w->menu->defaultId = tmpl.defaultItem;
  for (const auto& t : tmpl.items) {
    MenuItem it;
    it.id = t.id;
    it.text = t.text != nullptr ? t.text : "";
    it.style = t.style;
    it.attr = t.attr;
    // A template entry with neither text nor submenu becomes a separator even if its style does
    // not say so.
    if (t.text == nullptr && !(t.style & MIS_SUBMENU)) it.style |= MIS_SEPARATOR;
    if (t.style & MIS_SUBMENU) {
      platform::pm::MenuTemplate sub;
      sub.items = t.submenu;
      // Each submenu is a child of the desktop with this menu as owner, so it is not clipped to
      // this menu's area; the recursion builds deeper levels the same way.
      it.submenu = BuildMenu(sub, HWND_DESKTOP, h, false);
    }
    // The recursive call creates windows, so the window is looked up afresh rather than through
    // the earlier pointer.
    Window* again = Find(h);
    if (again == nullptr) return NULLHANDLE;
    again->menu->items.push_back(std::move(it));
  }
  // A pop-up takes its size from its items, so it is laid out once they are all in. A bar depends
  // on the width it is given and is placed on WM_SIZE and when painted.
  if (!bar) LayoutPopup(h);
  return h;
}

namespace {

void DestroySubmenus(HWND hwnd) {
  MenuDestroyed(hwnd);
  MenuData* m = Data(hwnd);
  if (m == nullptr) return;
  // The handles are copied first so that no loop over the items is running while windows are
  // destroyed. Each submenu's own WM_DESTROY then takes down the level below it.
  std::vector<HWND> subs;
  for (auto& it : m->items)
    if (it.submenu != NULLHANDLE) subs.push_back(it.submenu);
  for (HWND sub : subs) WinDestroyWindow(sub);
}

MRESULT ItemIdFromPosition(HWND hwnd, SHORT pos) {
  MenuData* m = Data(hwnd);
  // Positions count from 0 and include separators. MIT_ERROR is -1, so the caller receives 0xFFFF.
  if (m == nullptr || pos < 0 || pos >= static_cast<SHORT>(m->items.size()))
    return MRFROMSHORT(static_cast<USHORT>(MIT_ERROR));
  return MRFROMSHORT(m->items[pos].id);
}

// MM_ITEMPOSITIONFROMID and MM_ISITEMVALID.
MRESULT ItemLookup(HWND hwnd, ULONG msg, MPARAM mp1) {
  HWND owner;
  int index;
  bool found = FindItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0, &owner, &index);
  if (msg == MM_ISITEMVALID) {
    if (!found) return MRFROMLONG(FALSE);
    MenuData* m = Data(owner);
    // Valid means present and not disabled.
    return MRFROMLONG(!(m->items[index].attr & MIA_DISABLED));
  }
  // An index is only meaningful within its own menu, so an item found in a submenu answers
  // MIT_NONE here.
  return MRFROMSHORT(found && owner == hwnd ? index : static_cast<USHORT>(MIT_NONE));
}

// MM_QUERYITEMATTR and MM_SETITEMATTR.
MRESULT ItemAttr(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  HWND owner;
  int index;
  if (!FindItem(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1) != 0, &owner, &index))
    return MRFROMLONG(FALSE);
  MenuItem& it = Data(owner)->items[index];
  if (msg == MM_QUERYITEMATTR) return MRFROMSHORT(it.attr & SHORT1FROMMP(mp2));
  USHORT mask = SHORT1FROMMP(mp2), data = SHORT2FROMMP(mp2);
  // Only bits in the mask change: attributes 0x2000 with mask 0x4000 and data 0x4000 become
  // 0x6000, while mask 0x2000 with data 0 clears the check mark.
  it.attr = (it.attr & ~mask) | (data & mask);
  Repaint(owner);
  return MRFROMLONG(TRUE);
}

MRESULT CopyItemText(const MenuItem& it, LONG max, char* buf) {
  if (buf == nullptr || max <= 0) return MRFROMLONG(0);
  // The limit includes the NUL: with max 5, an eight-character text yields four characters and the
  // answer 4.
  size_t n = std::min<size_t>(it.text.size(), static_cast<size_t>(max - 1));
  it.text.copy(buf, n);
  buf[n] = '\0';
  return MRFROMLONG(n);
}

// MM_SETITEMTEXT, MM_QUERYITEMTEXT and MM_QUERYITEMTEXTLENGTH.
MRESULT ItemText(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  HWND owner;
  int index;
  // Submenus are always searched, because the upper half of mp1 holds the buffer size for
  // MM_QUERYITEMTEXT, not a search flag.
  if (!FindItem(hwnd, SHORT1FROMMP(mp1), true, &owner, &index)) return MRFROMLONG(0);
  MenuItem& it = Data(owner)->items[index];
  if (msg == MM_SETITEMTEXT) {
    it.text = mp2 != nullptr ? static_cast<const char*>(mp2) : "";
    // The new text may change a pop-up's width; a bar is placed again in PaintMenu.
    if (!Data(owner)->bar) LayoutPopup(owner);
    Repaint(owner);
    return MRFROMLONG(TRUE);
  }
  if (msg == MM_QUERYITEMTEXTLENGTH) return MRFROMLONG(it.text.size());
  // The size is read as signed, so 0x8000 and above turns negative and copies nothing.
  return CopyItemText(it, static_cast<SHORT>(SHORT2FROMMP(mp1)), static_cast<char*>(mp2));
}

// The menu's own values: item count, default item and selected item.
MRESULT MenuValue(HWND hwnd, ULONG msg, MPARAM mp1) {
  MenuData* m = Data(hwnd);
  switch (msg) {
    case MM_QUERYITEMCOUNT:
      return MRFROMSHORT(m != nullptr ? m->items.size() : 0);
    case MM_QUERYDEFAULTITEMID:
      return MRFROMSHORT(m != nullptr ? m->defaultId : 0);
    case MM_SETDEFAULTITEMID:
      if (m == nullptr) return MRFROMLONG(FALSE);
      m->defaultId = SHORT1FROMMP(mp1);
      return MRFROMLONG(TRUE);
    default:  // MM_QUERYSELITEMID
      // A negative index means that no item is selected.
      if (m == nullptr || m->selected < 0) return MRFROMSHORT(static_cast<USHORT>(MIT_NONE));
      return MRFROMSHORT(m->items[m->selected].id);
  }
}

}  // namespace

MRESULT MenuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT:
      PaintMenu(hwnd);
      return nullptr;
    case WM_TIMER:
      CascadeTimer(hwnd);
      return nullptr;
    case WM_SIZE: {
      MenuData* m = Data(hwnd);
      // Only a bar follows its window's size; a pop-up's size already comes from its items.
      if (m != nullptr && m->bar) LayoutBar(hwnd);
      return nullptr;
    }
    case WM_DESTROY:
      DestroySubmenus(hwnd);
      return nullptr;
    case MM_ITEMIDFROMPOSITION:
      return ItemIdFromPosition(hwnd, static_cast<SHORT>(SHORT1FROMMP(mp1)));
    case MM_ITEMPOSITIONFROMID:
    case MM_ISITEMVALID:
      return ItemLookup(hwnd, msg, mp1);
    case MM_QUERYITEMATTR:
    case MM_SETITEMATTR:
      return ItemAttr(hwnd, msg, mp1, mp2);
    case MM_SETITEMTEXT:
    case MM_QUERYITEMTEXT:
    case MM_QUERYITEMTEXTLENGTH:
      return ItemText(hwnd, msg, mp1, mp2);
    case MM_QUERYITEMCOUNT:
    case MM_QUERYDEFAULTITEMID:
    case MM_SETDEFAULTITEMID:
    case MM_QUERYSELITEMID:
      return MenuValue(hwnd, msg, mp1);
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
  // The first menu loaded into a frame becomes its bar; later ones, or those for a window that is
  // no frame, are built as pop-ups and left hidden.
  bool asBar = parent->frame != nullptr && WinWindowFromID(hwndFrame, FID_MENU) == NULLHANDLE;
  HWND h = BuildMenu(*t, hwndFrame, hwndFrame, asBar);
  if (h == NULLHANDLE) return NULLHANDLE;
  // The bar must carry FID_MENU, as the test above looks for that id on the next load.
  WinSetWindowUShort(h, QWS_ID, asBar ? FID_MENU : idMenu);
  if (asBar) {
    WinShowWindow(h, TRUE);
    FrameLayout(parent);
  }
  return h;
}
