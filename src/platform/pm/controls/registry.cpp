// Registration of the control classes, and the walks over sibling controls.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "controls.h"

// Registers the control classes and answers questions about sibling controls: their order, their
// group and their kind. A positive screen width serves as the test that the window system runs,
// and a failed registration does not keep the later ones from being tried. Children prefers an
// order recorded with SetChildOrder over the z-order, and GroupOf cuts its list at the WS_GROUP
// styles.
BOOL RegisterControlClasses(HAB hab) {
  using namespace platform::pm::controls;
  if (WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) <= 0) return FALSE;  // not running
  BOOL ok = TRUE;
  ok &= WinRegisterClass(hab, WC_STATIC, StaticProc, 0, 8);
  ok &= WinRegisterClass(hab, WC_BUTTON, ButtonProc, 0, 8);
  ok &= WinRegisterClass(hab, WC_ENTRYFIELD, EntryFieldProc, 0, 8);
  ok &= WinRegisterClass(hab, WC_LISTBOX, ListBoxProc, 0, 8);
  ok &= WinRegisterClass(hab, WC_COMBOBOX, ComboBoxProc, 0, 8);
  ok &= WinRegisterClass(hab, WC_SCROLLBAR, ScrollBarProc, 0, 8);
  return ok;
}

namespace platform::pm::controls {

namespace {
std::unordered_map<HWND, std::vector<HWND>>& Orders() {
  static std::unordered_map<HWND, std::vector<HWND>> orders;
  return orders;
}
}  // namespace

void SetChildOrder(HWND parent, std::vector<HWND> order) { Orders()[parent] = std::move(order); }
void ForgetChildOrder(HWND parent) { Orders().erase(parent); }

// With A, B, C recorded, B since gone and D added, the answer is A, C, D: a recorded handle counts
// only while this window is still its parent.
std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> out;
  auto it = Orders().find(parent);
  if (it != Orders().end()) {
    // the recorded order first, then any child added since, bottom of the z-order first
    for (HWND h : it->second)
      if (WinQueryWindow(h, QW_PARENT) == parent) out.push_back(h);
    for (HWND h = WinQueryWindow(parent, QW_BOTTOM); h != NULLHANDLE; h = WinQueryWindow(h, QW_PREV))
      if (std::find(out.begin(), out.end(), h) == out.end()) out.push_back(h);
    return out;
  }
  for (HWND h = WinQueryWindow(parent, QW_BOTTOM); h != NULLHANDLE; h = WinQueryWindow(h, QW_PREV))
    out.push_back(h);
  return out;
}

std::vector<HWND> GroupOf(HWND hwnd) {
  std::vector<HWND> all = Children(WinQueryWindow(hwnd, QW_PARENT));
  size_t at = 0;
  while (at < all.size() && all[at] != hwnd) ++at;
  // A window missing from its parent's list forms a group of its own.
  if (at == all.size()) return {hwnd};
  size_t start = at;
  while (start > 0 && !(Style(all[start]) & WS_GROUP)) --start;
  // The search starts after hwnd, so its own WS_GROUP does not end its group. In A (WS_GROUP), B,
  // C, D (WS_GROUP), asking for C gives A, B, C.
  size_t end = at + 1;
  while (end < all.size() && !(Style(all[end]) & WS_GROUP)) ++end;
  return std::vector<HWND>(all.begin() + static_cast<long>(start),
                           all.begin() + static_cast<long>(end));
}

bool IsClass(HWND hwnd, PCSZ cls) {
  char name[32] = {};
  WinQueryClassName(hwnd, sizeof name, name);
  return std::strcmp(name, cls) == 0;
}

bool IsPushButton(HWND hwnd) {
  // The kind shares the style word with other flags, so it is masked out before comparing, and it
  // means a button kind only for the button class.
  return IsClass(hwnd, WC_BUTTON) && (Style(hwnd) & BS_PRIMARYSTYLES) == BS_PUSHBUTTON;
}

bool IsRadioButton(HWND hwnd) {
  ULONG kind = Style(hwnd) & BS_PRIMARYSTYLES;
  return IsClass(hwnd, WC_BUTTON) && (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON);
}

}  // namespace platform::pm::controls
