// Combination boxes: a one-line text with a button, over a list box that drops down below
// it. CBS_DROPDOWNLIST shows the selected item only; CBS_DROPDOWN also lets the user type;
// CBS_SIMPLE keeps the list shown.
//
// The combination box itself takes the focus (its list never does). Its window text is the
// text it shows: choosing an item sets it. The height the program gives it includes the
// dropped list; while the list is closed the box occupies only the top line of that
// rectangle (so it covers nothing below), and dropping the list gives it that height again,
// less what would show an item only in part, on top of its siblings. LM_* messages go to the list; the owner gets WM_CONTROL with
// CBN_LBSELECT when the list's selection changes, CBN_EFCHANGE when the user types,
// CBN_SHOWLIST when the list drops and CBN_ENTER when an item is chosen with Enter or a
// double click.
#include <algorithm>

#include "controls.h"
#include "dropdown.h"
#include "listinternal.h"

namespace platform::pm::controls {

namespace {

constexpr USHORT kListId = 0x7FF1;

struct ComboState {
  HWND list = NULLHANDLE;
  LONG fullHeight = 0;  // height including the list
  bool dropped = false;
  bool adjusting = false;   // the box is changing its own size
  bool quietSelect = false; // the selection is changing by keys or the program
  bool replaceAll = true;   // the next typed character replaces the whole text
  USHORT closedBy = 0;      // virtual key (Enter or Esc) whose press closed the list
};

StateTable<ComboState>& Combos() {
  static StateTable<ComboState> table;
  return table;
}

LONG ClosedHeight() { return LineHeight() + 8; }
ULONG Kind(HWND hwnd) { return Style(hwnd) & (CBS_SIMPLE | CBS_DROPDOWN | CBS_DROPDOWNLIST); }
bool Simple(HWND hwnd) { return Kind(hwnd) == CBS_SIMPLE; }

void PlaceList(HWND hwnd, ComboState& c) {
  RECTL r;
  WinQueryWindowRect(hwnd, &r);
  LONG h = std::max<LONG>(0, r.yTop - ClosedHeight());
  WinSetWindowPos(c.list, NULLHANDLE, 0, 0, r.xRight, h, SWP_MOVE | SWP_SIZE);
}

// The height with the list shown: the line and, below it, a list of whole items within the
// height the program gave (no item is left half shown at the list's foot).
LONG DroppedHeight(const ComboState& c) {
  const LONG line = ClosedHeight();
  if (c.fullHeight <= line) return c.fullHeight;
  return line + WholeItemsHeight(c.list, c.fullHeight - line);
}

// Gives the box its closed or dropped height, keeping its top edge where it is.
void Resize(HWND hwnd, ComboState& c, bool dropped) {
  SWP swp;
  WinQueryWindowPos(hwnd, &swp);
  LONG top = swp.y + swp.cy;
  LONG want = dropped || Simple(hwnd) ? DroppedHeight(c) : std::min(ClosedHeight(), c.fullHeight);
  c.adjusting = true;
  ULONG fl = SWP_MOVE | SWP_SIZE | (dropped ? SWP_ZORDER : 0);
  WinSetWindowPos(hwnd, dropped ? HWND_TOP : NULLHANDLE, swp.x, top - want, swp.cx, want, fl);
  c.adjusting = false;
}

void ShowList(HWND hwnd, ComboState& c, bool show) {
  if (Simple(hwnd) || c.dropped == show) return;
  c.dropped = show;
  Resize(hwnd, c, show);
  PlaceList(hwnd, c);
  WinShowWindow(c.list, show);
  WinInvalidateRect(hwnd, nullptr, TRUE);
  if (show) {
    // a press anywhere outside the box closes the list, also where no focus moves
    platform::pm::WatchDropDown(hwnd, [hwnd] { WinSendMsg(hwnd, CBM_SHOWLIST, MPFROMSHORT(FALSE), nullptr); });
    Notify(hwnd, CBN_SHOWLIST);
  } else {
    platform::pm::EndDropDown(hwnd);
  }
}

LONG Selected(const ComboState& c) {
  return static_cast<SHORT>(
      SHORT1FROMMR(WinSendMsg(c.list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), nullptr)));
}

void ShowSelected(HWND hwnd, ComboState& c) {
  LONG sel = Selected(c);
  std::string text;
  if (sel >= 0) {
    LONG n = LONGFROMMR(WinSendMsg(c.list, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(sel), nullptr));
    text.assign(static_cast<size_t>(std::max<LONG>(n, 0)) + 1, '\0');
    LONG got = LONGFROMMR(WinSendMsg(c.list, LM_QUERYITEMTEXT,
                                     MPFROM2SHORT(sel, static_cast<USHORT>(text.size())),
                                     text.data()));
    text.resize(static_cast<size_t>(got));
  }
  WinSetWindowText(hwnd, text.c_str());
  c.replaceAll = true;
}

void Step(HWND, ComboState& c, LONG delta, bool toEnd) {
  LONG n = LONGFROMMR(WinSendMsg(c.list, LM_QUERYITEMCOUNT, nullptr, nullptr));
  if (n <= 0) return;
  LONG sel = Selected(c);
  LONG to = toEnd ? (delta < 0 ? 0 : n - 1) : sel < 0 ? 0 : std::clamp<LONG>(sel + delta, 0, n - 1);
  if (to == sel) return;
  c.quietSelect = true;
  WinSendMsg(c.list, LM_SELECTITEM, MPFROMSHORT(to), MPFROMSHORT(TRUE));
  c.quietSelect = false;
}

void Draw(HWND hwnd, ComboState&) {
  Paint p(hwnd);
  HPS hps = p.hps();
  RECTL r = p.rect();
  LONG h = ClosedHeight();
  RECTL line{r.xLeft, r.yTop - h, r.xRight, r.yTop};
  bool enabled = WinIsWindowEnabled(hwnd);
  bool focus = HasFocus(hwnd);
  bool list = Kind(hwnd) == CBS_DROPDOWNLIST;
  Fill(hps, line, enabled && !list ? kWindow : kFace);
  Bevel(hps, line, false);
  LONG bw = Simple(hwnd) ? 0 : h;
  RECTL text{line.xLeft + 3, line.yBottom + 2, line.xRight - bw - 2, line.yTop - 2};
  if (focus && list) Fill(hps, text, kSelection);
  Text(hps, text, WindowText(hwnd), !enabled ? kDisabledText : focus && list ? kSelectionText : kText,
       DT_LEFT | DT_VCENTER);
  if (bw > 0) {
    RECTL button{line.xRight - bw, line.yBottom, line.xRight, line.yTop};
    Fill(hps, button, kFace);
    Bevel(hps, button, true);
    LONG cx = (button.xLeft + button.xRight) / 2, cy = (button.yBottom + button.yTop) / 2;
    GpiSetColor(hps, enabled ? kText : kDisabledText);
    for (LONG i = 0; i <= 3; ++i) {
      POINTL a{cx - i, cy - 2 + i}, b{cx + i, cy - 2 + i};
      GpiMove(hps, &a);
      GpiLine(hps, &b);
    }
  }
  if (focus && !list) {
    std::string t = WindowText(hwnd);
    LONG x = text.xLeft + TextWidth(hps, t);
    if (x < text.xRight) Fill(hps, RECTL{x, text.yBottom + 1, x + 1, text.yTop - 1}, kText);
  }
}

bool Key(HWND hwnd, ComboState& c, USHORT fs, USHORT ch, USHORT vk) {
  if (fs & KC_VIRTUALKEY) {
    if ((vk == VK_DOWN && (fs & KC_ALT)) || vk == VK_F4) {
      ShowList(hwnd, c, !c.dropped);
      return true;
    }
    switch (vk) {
      case VK_UP: Step(hwnd, c, -1, false); return true;
      case VK_DOWN: Step(hwnd, c, 1, false); return true;
      case VK_PAGEUP: Step(hwnd, c, -8, false); return true;
      case VK_PAGEDOWN: Step(hwnd, c, 8, false); return true;
      case VK_HOME: if (Kind(hwnd) == CBS_DROPDOWNLIST) { Step(hwnd, c, -1, true); return true; } break;
      case VK_END: if (Kind(hwnd) == CBS_DROPDOWNLIST) { Step(hwnd, c, 1, true); return true; } break;
      case VK_BACKSPACE:
        if (Kind(hwnd) != CBS_DROPDOWNLIST) {
          std::string t = c.replaceAll ? std::string() : WindowText(hwnd);
          if (!t.empty()) t.pop_back();
          c.replaceAll = false;
          WinSetWindowText(hwnd, t.c_str());
          Notify(hwnd, CBN_EFCHANGE);
          return true;
        }
        break;
      default:
        break;
    }
  }
  if ((fs & KC_CHAR) && ch >= 0x20 && ch != 0x7F && !(fs & (KC_CTRL | KC_ALT))) {
    if (Kind(hwnd) == CBS_DROPDOWNLIST) {
      // the next item starting with the letter
      char want[2] = {static_cast<char>(ch), '\0'};
      LONG from = Selected(c);
      LONG hit = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(
          c.list, LM_SEARCHSTRING, MPFROM2SHORT(LSS_PREFIX, static_cast<USHORT>(from)), want)));
      if (hit >= 0 && hit != from) {
        c.quietSelect = true;
        WinSendMsg(c.list, LM_SELECTITEM, MPFROMSHORT(hit), MPFROMSHORT(TRUE));
        c.quietSelect = false;
      }
      return true;
    }
    std::string t = c.replaceAll ? std::string() : WindowText(hwnd);
    c.replaceAll = false;
    t.push_back(static_cast<char>(ch));
    WinSetWindowText(hwnd, t.c_str());
    Notify(hwnd, CBN_EFCHANGE);
    return true;
  }
  return false;
}

MRESULT CreateCombo(HWND hwnd, const CREATESTRUCT* cs) {
  ComboState* c = Combos().Create(hwnd);
  c->fullHeight = cs != nullptr ? cs->cy : 0;
  c->list = WinCreateWindow(hwnd, WC_LISTBOX, nullptr, kListOfCombo | (Simple(hwnd) ? WS_VISIBLE : 0), 0, 0, 0,
                            0, hwnd, HWND_TOP, kListId, nullptr, nullptr);
  return c->list != NULLHANDLE ? nullptr : MRFROMLONG(TRUE);
}

// The list messages go on to the list; a selection made this way is not the user's.
MRESULT ToList(HWND hwnd, ComboState& c, ULONG msg, MPARAM mp1, MPARAM mp2) {
  c.quietSelect = true;
  MRESULT r = WinSendMsg(c.list, msg, mp1, mp2);
  ComboState* again = Combos().Get(hwnd);
  if (again == nullptr) return r;
  again->quietSelect = false;
  if (msg == LM_DELETEALL && Kind(hwnd) == CBS_DROPDOWNLIST) WinSetWindowText(hwnd, "");
  return r;
}

MRESULT Sized(HWND hwnd, ComboState& c, MPARAM mp2) {
  if (!c.adjusting) {
    c.fullHeight = static_cast<SHORT>(SHORT2FROMMP(mp2));
    Resize(hwnd, c, c.dropped);
  }
  if (ComboState* again = Combos().Get(hwnd); again != nullptr) PlaceList(hwnd, *again);
  return nullptr;
}

MRESULT Click(HWND hwnd, MPARAM mp1) {
  if (!WinIsWindowEnabled(hwnd)) return MRFROMLONG(TRUE);
  if (!HasFocus(hwnd)) WinSetFocus(HWND_DESKTOP, hwnd);
  ComboState* c = Combos().Get(hwnd);
  if (c == nullptr) return MRFROMLONG(TRUE);
  RECTL r;
  WinQueryWindowRect(hwnd, &r);
  LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1)), y = static_cast<SHORT>(SHORT2FROMMP(mp1));
  bool onLine = y >= r.yTop - ClosedHeight();
  bool onButton = x >= r.xRight - ClosedHeight();
  if (onLine && (onButton || Kind(hwnd) == CBS_DROPDOWNLIST)) ShowList(hwnd, *c, !c->dropped);
  return MRFROMLONG(TRUE);
}

MRESULT KeyMsg(HWND hwnd, ComboState& combo, MPARAM mp1, MPARAM mp2) {
  ComboState* c = &combo;
  USHORT fs = SHORT1FROMMP(mp1), ch = SHORT1FROMMP(mp2), vk = SHORT2FROMMP(mp2);
  bool enter = ((fs & KC_VIRTUALKEY) && (vk == VK_NEWLINE || vk == VK_ENTER)) ||
               ((fs & KC_CHAR) && ch == '\r');
  bool esc = ((fs & KC_VIRTUALKEY) && vk == VK_ESC) || ((fs & KC_CHAR) && ch == 0x1B);
  if (fs & KC_KEYUP) {
    // The release of the key that closed the list belongs to that press: the owner
    // never saw the press, so it must not act on the release (an Esc that closes the
    // list is not an Esc for the window around it).
    const USHORT key = enter ? VK_ENTER : esc ? VK_ESC : 0;
    if (key != 0 && key == c->closedBy) {
      c->closedBy = 0;
      return MRFROMLONG(TRUE);
    }
    c->closedBy = 0;
  } else if (c->dropped && (enter || esc)) {
    ShowList(hwnd, *c, false);
    if ((c = Combos().Get(hwnd)) == nullptr) return MRFROMLONG(TRUE);
    c->closedBy = enter ? VK_ENTER : VK_ESC;
    if (enter) Notify(hwnd, CBN_ENTER);
    return MRFROMLONG(TRUE);
  }
  if (IsOwnerKey(mp1, mp2)) return ToOwner(hwnd, mp1, mp2);
  if (Key(hwnd, *c, fs, ch, vk)) return MRFROMLONG(TRUE);
  return ToOwner(hwnd, mp1, mp2);
}

MRESULT ListControl(HWND hwnd, ComboState& c, MPARAM mp1) {
  if (SHORT1FROMMP(mp1) != kListId) return nullptr;
  USHORT code = SHORT2FROMMP(mp1);
  if (code == LN_SELECT) {
    bool byPointer = !c.quietSelect;
    ShowSelected(hwnd, c);
    Notify(hwnd, CBN_LBSELECT);
    if (byPointer) {
      if (ComboState* again = Combos().Get(hwnd); again != nullptr) ShowList(hwnd, *again, false);
    }
  } else if (code == LN_ENTER) {
    ShowList(hwnd, c, false);
    Notify(hwnd, CBN_ENTER);
  }
  return nullptr;
}

// Destroy, paint, focus and enable: the window's own life.
MRESULT WindowMsg(HWND hwnd, ComboState& c, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_DESTROY:
      platform::pm::EndDropDown(hwnd);
      ForgetControl(Combos(), hwnd);
      break;
    case WM_PAINT:
      Draw(hwnd, c);
      break;
    case WM_SETFOCUS:
      if (!SHORT1FROMMP(mp2)) ShowList(hwnd, c, false);
      WinInvalidateRect(hwnd, nullptr, FALSE);
      break;
    default:  // WM_ENABLE
      if (!SHORT1FROMMP(mp1)) ShowList(hwnd, c, false);
      WinInvalidateRect(hwnd, nullptr, FALSE);
      break;
  }
  return nullptr;
}

}  // namespace

MRESULT ComboBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) return CreateCombo(hwnd, static_cast<PCREATESTRUCT>(mp2));
  ComboState* c = Combos().Get(hwnd);
  if (c == nullptr) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  if (msg >= LM_QUERYITEMCOUNT && msg <= LM_DELETEALL) return ToList(hwnd, *c, msg, mp1, mp2);
  switch (msg) {
    case WM_DESTROY:
    case WM_PAINT:
    case WM_SETFOCUS:
    case WM_ENABLE:
      return WindowMsg(hwnd, *c, msg, mp1, mp2);
    case WM_SIZE:
      return Sized(hwnd, *c, mp2);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
      return Click(hwnd, mp1);
    case WM_CHAR:
      return KeyMsg(hwnd, *c, mp1, mp2);
    case WM_CONTROL:
      return ListControl(hwnd, *c, mp1);
    case CBM_SHOWLIST:
      ShowList(hwnd, *c, SHORT1FROMMP(mp1) != 0);
      return MRFROMLONG(TRUE);
    case CBM_ISLISTSHOWING:
      return MRFROMLONG(c->dropped || Simple(hwnd) ? TRUE : FALSE);
    case CBM_HILITE:
      return MRFROMLONG(FALSE);
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace platform::pm::controls
