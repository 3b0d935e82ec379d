// Entry fields: one line of text, with a selection and a cursor, scrolled to keep the cursor
// in view, aligned by ES_LEFT / ES_CENTER / ES_RIGHT. Typing stops at the text limit: the
// one the control data (ENTRYFDATA) gives at creation, or 32 characters, until
// EM_SETTEXTLIMIT sets another.
//
// The owner gets WM_CONTROL with EN_SETFOCUS and EN_KILLFOCUS at once when the focus comes
// and goes (whether the user or the program moves it), EN_CHANGE after each change the user
// makes, and EN_OVERFLOW when a typed character does not fit. The text is the window text. A
// text the program sets (at creation, WinSetWindowText, WinSetDlgItemText) is never cut:
// when it is longer than the limit, the limit grows to fit it. Only EM_SETTEXTLIMIT with a
// lower limit cuts the text the field holds.
#include <algorithm>

#include "../../dos/dosclock.h"

#include "controls.h"

namespace platform::pm::controls {

namespace {

struct FieldState {
  size_t limit = ENTRYFIELD_DEFAULT_LIMIT;
  size_t anchor = 0;  // the selection runs from anchor to cursor
  size_t cursor = 0;
  size_t first = 0;   // first character shown
  bool changed = false;
  bool readOnly = false;
  bool insert = true;
  bool selecting = false;  // button 1 is down and drags the selection
  ULONG doubleClickAt = 0; // when the last double click selected the text (0: none pending)
  std::string seen;        // the text as the field last saw it
};

StateTable<FieldState>& Fields() {
  static StateTable<FieldState> table;
  return table;
}

std::string& Clipboard() {
  static std::string clip;
  return clip;
}

constexpr LONG kMargin = 3;

// Catches up with a text the program set: the limit grows to hold it, and the caret goes to
// its end, where Backspace takes it away character by character.
std::string Sync(HWND hwnd, FieldState& f) {
  std::string text = WindowText(hwnd);
  f.limit = std::max(f.limit, text.size());
  if (text != f.seen) {
    f.seen = text;
    f.changed = true;
    f.anchor = f.cursor = text.size();
  }
  f.anchor = std::min(f.anchor, text.size());
  f.cursor = std::min(f.cursor, text.size());
  f.first = std::min(f.first, text.size());
  return text;
}

std::string Shown(HWND hwnd, const std::string& text) {
  return (Style(hwnd) & ES_UNREADABLE) ? std::string(text.size(), '*') : text;
}

RECTL TextArea(HWND hwnd) {
  RECTL r;
  WinQueryWindowRect(hwnd, &r);
  return RECTL{r.xLeft + kMargin, r.yBottom + 2, r.xRight - kMargin, r.yTop - 2};
}

// Moves `first` so that the cursor is in view.
void ScrollToCursor(HWND hwnd, FieldState& f, const std::string& text) {
  MeasureSpace space(hwnd);
  HPS hps = space.hps();
  if (hps == NULLHANDLE) return;
  std::string shown = Shown(hwnd, text);
  RECTL area = TextArea(hwnd);
  LONG width = std::max<LONG>(1, area.xRight - area.xLeft);
  if (f.cursor < f.first) f.first = f.cursor;
  while (f.first < f.cursor &&
         TextWidth(hps, shown.substr(f.first, f.cursor - f.first)) > width)
    ++f.first;
  // nothing hidden to the left when everything fits
  if (TextWidth(hps, shown) <= width) f.first = 0;
}

// Left edge of the drawn text in window coordinates.
LONG TextOrigin(HWND hwnd, HPS hps, const FieldState& f, const std::string& shown) {
  RECTL area = TextArea(hwnd);
  LONG width = area.xRight - area.xLeft;
  LONG total = TextWidth(hps, shown.substr(f.first));
  ULONG align = Style(hwnd) & (ES_CENTER | ES_RIGHT);
  if (f.first == 0 && total <= width) {
    if (align == ES_RIGHT) return area.xRight - total;
    if (align == ES_CENTER) return area.xLeft + (width - total) / 2;
  }
  return area.xLeft;
}

size_t PositionAt(HWND hwnd, FieldState& f, const std::string& text, LONG x) {
  MeasureSpace space(hwnd);
  HPS hps = space.hps();
  if (hps == NULLHANDLE) return text.size();
  std::string shown = Shown(hwnd, text);
  LONG origin = TextOrigin(hwnd, hps, f, shown);
  size_t best = f.first;
  for (size_t i = f.first; i <= shown.size(); ++i) {
    LONG w = origin + TextWidth(hps, shown.substr(f.first, i - f.first));
    LONG next = i < shown.size() ? origin + TextWidth(hps, shown.substr(f.first, i + 1 - f.first))
                                 : w;
    best = i;
    if (x < (w + next) / 2 || i == shown.size()) break;
  }
  return best;
}

void SetText(HWND hwnd, FieldState& f, const std::string& text, bool notify) {
  WinSetWindowText(hwnd, text.c_str());
  f.seen = text;
  f.changed = true;
  ScrollToCursor(hwnd, f, text);
  WinInvalidateRect(hwnd, nullptr, FALSE);
  if (notify) Notify(hwnd, EN_CHANGE);
}

// Replaces the selection with `insert`; false (and EN_OVERFLOW) when it would not fit.
bool ReplaceSelection(HWND hwnd, FieldState& f, std::string text, const std::string& insert,
                      bool notify) {
  size_t a = std::min(f.anchor, f.cursor), b = std::max(f.anchor, f.cursor);
  if (!f.insert && a == b && insert.size() == 1 && b < text.size()) b = a + 1;  // overtype
  if (text.size() - (b - a) + insert.size() > f.limit) {
    Notify(hwnd, EN_OVERFLOW);
    return false;
  }
  text.replace(a, b - a, insert);
  f.anchor = f.cursor = a + insert.size();
  SetText(hwnd, f, text, notify);
  return true;
}

void DrawField(HWND hwnd, FieldState& f) {
  std::string text = Sync(hwnd, f);
  controls::Paint p(hwnd);
  HPS hps = p.hps();
  RECTL r = p.rect();
  bool enabled = WinIsWindowEnabled(hwnd);
  Fill(hps, r, enabled && !f.readOnly ? kWindow : kFace);
  Bevel(hps, r, false);
  if (Style(hwnd) & ES_MARGIN)
    Frame(hps, RECTL{r.xLeft + 1, r.yBottom + 1, r.xRight - 1, r.yTop - 1}, kDarkShadow);
  std::string shown = Shown(hwnd, text);
  RECTL area = TextArea(hwnd);
  LONG x = TextOrigin(hwnd, hps, f, shown);
  std::string visible = shown.substr(f.first);
  RECTL tr{x, area.yBottom, area.xRight, area.yTop};
  Text(hps, tr, visible, enabled ? kText : kDisabledText, DT_LEFT | DT_VCENTER);
  bool focus = HasFocus(hwnd);
  size_t a = std::min(f.anchor, f.cursor), b = std::max(f.anchor, f.cursor);
  if (focus && a != b) {
    size_t s0 = std::max(a, f.first);
    if (b > s0) {
      LONG left = x + TextWidth(hps, shown.substr(f.first, s0 - f.first));
      LONG right = x + TextWidth(hps, shown.substr(f.first, b - f.first));
      RECTL sel{left, area.yBottom, std::min(right, area.xRight), area.yTop};
      Fill(hps, sel, kSelection);
      RECTL st{left, area.yBottom, area.xRight, area.yTop};
      Text(hps, st, shown.substr(s0, b - s0), kSelectionText, DT_LEFT | DT_VCENTER);
    }
  }
  if (focus && f.cursor >= f.first) {
    LONG cx = x + TextWidth(hps, shown.substr(f.first, f.cursor - f.first));
    if (cx < area.xRight) Fill(hps, RECTL{cx, area.yBottom + 1, cx + 1, area.yTop - 1}, kText);
  }
}

bool Key(HWND hwnd, FieldState& f, USHORT fs, USHORT ch, USHORT vk) {
  std::string text = Sync(hwnd, f);
  bool shift = fs & KC_SHIFT;
  auto move = [&](size_t to) {
    f.cursor = to;
    if (!shift) f.anchor = to;
    ScrollToCursor(hwnd, f, text);
    WinInvalidateRect(hwnd, nullptr, FALSE);
    return true;
  };
  if ((fs & KC_CTRL) && !(fs & KC_ALT) && (ch == 'a' || ch == 'A') && !(fs & KC_VIRTUALKEY)) {
    // Ctrl+A selects the whole text.
    f.cursor = text.size();
    f.anchor = 0;
    ScrollToCursor(hwnd, f, text);
    WinInvalidateRect(hwnd, nullptr, FALSE);
    return true;
  }
  if (fs & KC_VIRTUALKEY) {
    switch (vk) {
      case VK_LEFT:
        if (!shift && f.anchor != f.cursor) return move(std::min(f.anchor, f.cursor));
        return move(f.cursor > 0 ? f.cursor - 1 : 0);
      case VK_RIGHT:
        if (!shift && f.anchor != f.cursor) return move(std::max(f.anchor, f.cursor));
        return move(std::min(f.cursor + 1, text.size()));
      case VK_HOME:
        return move(0);
      case VK_END:
        return move(text.size());
      case VK_INSERT:
        f.insert = !f.insert;
        return true;
      case VK_BACKSPACE:
        if (f.readOnly) return true;
        if (f.anchor == f.cursor) {
          if (f.cursor == 0) return true;
          f.anchor = f.cursor - 1;
        }
        ReplaceSelection(hwnd, f, text, "", true);
        return true;
      case VK_DELETE:
        if (f.readOnly) return true;
        if (f.anchor == f.cursor) {
          if (f.cursor >= text.size()) return true;
          f.anchor = f.cursor + 1;
        }
        ReplaceSelection(hwnd, f, text, "", true);
        return true;
      default:
        break;
    }
  }
  if ((fs & KC_CHAR) && !(fs & (KC_CTRL | KC_ALT)) && ch >= 0x20 && ch != 0x7F) {
    if (f.readOnly) return true;
    ReplaceSelection(hwnd, f, text, std::string(1, static_cast<char>(ch)), true);
    return true;
  }
  return false;
}

void CreateField(HWND hwnd, const ENTRYFDATA* data) {
  FieldState* f = Fields().Create(hwnd);
  f->readOnly = Style(hwnd) & ES_READONLY;
  if (data != nullptr && data->cb >= sizeof(USHORT) * 2 && data->cchEditLimit != 0)
    f->limit = data->cchEditLimit;
  std::string text = Sync(hwnd, *f);
  if (data != nullptr && data->cb >= sizeof(ENTRYFDATA)) {
    f->anchor = std::min<size_t>(data->ichMinSel, text.size());
    f->cursor = std::min<size_t>(data->ichMaxSel, text.size());
  }
  f->changed = false;
}

// Destroy, paint, focus and enable: the window's own life.
MRESULT WindowMsg(HWND hwnd, FieldState& f, ULONG msg, MPARAM mp2) {
  switch (msg) {
    case WM_DESTROY:
      ForgetControl(Fields(), hwnd);
      break;
    case WM_PAINT:
      DrawField(hwnd, f);
      break;
    case WM_SETFOCUS: {
      bool gaining = SHORT1FROMMP(mp2) != 0;
      WinInvalidateRect(hwnd, nullptr, FALSE);
      Notify(hwnd, gaining ? EN_SETFOCUS : EN_KILLFOCUS);
      break;
    }
    default:  // WM_ENABLE
      WinInvalidateRect(hwnd, nullptr, FALSE);
      break;
  }
  return nullptr;
}

MRESULT Click(HWND hwnd, ULONG msg, MPARAM mp1) {
  if (!WinIsWindowEnabled(hwnd)) return MRFROMLONG(TRUE);
  if (!HasFocus(hwnd)) WinSetFocus(HWND_DESKTOP, hwnd);
  // Taking the focus may have run code that destroyed the field.
  FieldState* f = Fields().Get(hwnd);
  if (f == nullptr) return MRFROMLONG(TRUE);
  std::string text = Sync(hwnd, *f);
  // A double click, and a third click soon after it (a triple click), select the text.
  const ULONG now = platform::clock::MillisecondCounter();
  const bool triple =
      msg == WM_BUTTON1DOWN && f->doubleClickAt != 0 &&
      now - f->doubleClickAt <= ULONG(WinQuerySysValue(HWND_DESKTOP, SV_DBLCLKTIME));
  f->doubleClickAt = msg == WM_BUTTON1DBLCLK ? std::max<ULONG>(now, 1) : 0;
  if (msg == WM_BUTTON1DBLCLK || triple) {
    f->anchor = 0;
    f->cursor = text.size();
  } else {
    f->anchor = f->cursor = PositionAt(hwnd, *f, text, static_cast<SHORT>(SHORT1FROMMP(mp1)));
    f->selecting = true;
    WinSetCapture(HWND_DESKTOP, hwnd);
  }
  WinInvalidateRect(hwnd, nullptr, FALSE);
  return MRFROMLONG(TRUE);
}

// Moving with the button held, and letting it go, while selecting.
MRESULT DragMsg(HWND hwnd, FieldState& f, ULONG msg, MPARAM mp1) {
  if (!f.selecting) return MRFROMLONG(TRUE);
  if (msg == WM_MOUSEMOVE) {
    std::string text = Sync(hwnd, f);
    f.cursor = PositionAt(hwnd, f, text, static_cast<SHORT>(SHORT1FROMMP(mp1)));
    ScrollToCursor(hwnd, f, text);
    WinInvalidateRect(hwnd, nullptr, FALSE);
  } else {
    f.selecting = false;
    if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  }
  return MRFROMLONG(TRUE);
}

MRESULT KeyMsg(HWND hwnd, FieldState& f, MPARAM mp1, MPARAM mp2) {
  if (IsOwnerKey(mp1, mp2)) return ToOwner(hwnd, mp1, mp2);
  if (Key(hwnd, f, SHORT1FROMMP(mp1), SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)))
    return MRFROMLONG(TRUE);
  return ToOwner(hwnd, mp1, mp2);
}

MRESULT SetTextLimit(HWND hwnd, FieldState& f, USHORT limit) {
  std::string text = Sync(hwnd, f);
  f.limit = limit;
  if (text.size() > f.limit) WinSetWindowText(hwnd, text.substr(0, f.limit).c_str());
  Sync(hwnd, f);
  WinInvalidateRect(hwnd, nullptr, FALSE);
  return MRFROMLONG(TRUE);
}

// The selection, the first character shown and the changed flag.
MRESULT SelectionMsg(HWND hwnd, FieldState& f, ULONG msg, MPARAM mp1) {
  std::string text = Sync(hwnd, f);
  switch (msg) {
    case EM_QUERYSEL:
      return MRFROM2SHORT(std::min(f.anchor, f.cursor), std::max(f.anchor, f.cursor));
    case EM_SETSEL: {
      size_t a = SHORT1FROMMP(mp1), b = SHORT2FROMMP(mp1);
      f.anchor = std::min(a, text.size());
      f.cursor = std::min(b, text.size());
      ScrollToCursor(hwnd, f, text);
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMLONG(TRUE);
    }
    case EM_QUERYCHANGED: {
      bool was = f.changed;
      f.changed = false;
      return MRFROMLONG(was ? TRUE : FALSE);
    }
    default:  // EM_SETFIRSTCHAR
      f.first = std::min<size_t>(SHORT1FROMMP(mp1), text.size());
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMLONG(TRUE);
  }
}

MRESULT ClipboardMsg(HWND hwnd, FieldState& f, ULONG msg) {
  std::string text = Sync(hwnd, f);
  if (msg == EM_PASTE) {
    if (f.readOnly) return MRFROMLONG(FALSE);
    return MRFROMLONG(ReplaceSelection(hwnd, f, text, Clipboard(), true) ? TRUE : FALSE);
  }
  size_t a = std::min(f.anchor, f.cursor), b = std::max(f.anchor, f.cursor);
  if (msg != EM_CLEAR && b > a) Clipboard() = text.substr(a, b - a);
  if (msg != EM_COPY && b > a && !f.readOnly) ReplaceSelection(hwnd, f, text, "", true);
  return MRFROMLONG(TRUE);
}

// Read-only and insert modes; each setter answers the mode before.
MRESULT ModeMsg(HWND hwnd, FieldState& f, ULONG msg, MPARAM mp1) {
  bool was = false;
  switch (msg) {
    case EM_QUERYREADONLY:
      return MRFROMLONG(f.readOnly ? TRUE : FALSE);
    case EM_SETREADONLY:
      was = f.readOnly;
      f.readOnly = SHORT1FROMMP(mp1) != 0;
      WinInvalidateRect(hwnd, nullptr, FALSE);
      break;
    default:  // EM_SETINSERTMODE
      was = f.insert;
      f.insert = SHORT1FROMMP(mp1) != 0;
      break;
  }
  return MRFROMLONG(was ? TRUE : FALSE);
}

}  // namespace

MRESULT EntryFieldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) {
    CreateField(hwnd, static_cast<const ENTRYFDATA*>(mp1));
    return nullptr;
  }
  FieldState* f = Fields().Get(hwnd);
  if (f == nullptr) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_DESTROY:
    case WM_PAINT:
    case WM_SETFOCUS:
    case WM_ENABLE:
      return WindowMsg(hwnd, *f, msg, mp2);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
      return Click(hwnd, msg, mp1);
    case WM_MOUSEMOVE:
    case WM_BUTTON1UP:
      return DragMsg(hwnd, *f, msg, mp1);
    case WM_CHAR:
      return KeyMsg(hwnd, *f, mp1, mp2);
    case EM_SETTEXTLIMIT:
      return SetTextLimit(hwnd, *f, SHORT1FROMMP(mp1));
    case EM_QUERYTEXTLIMIT:
      return MRFROMLONG(f->limit);
    case EM_QUERYSEL:
    case EM_SETSEL:
    case EM_QUERYCHANGED:
    case EM_SETFIRSTCHAR:
      return SelectionMsg(hwnd, *f, msg, mp1);
    case EM_COPY:
    case EM_CUT:
    case EM_CLEAR:
    case EM_PASTE:
      return ClipboardMsg(hwnd, *f, msg);
    case EM_QUERYFIRSTCHAR:
      return MRFROMSHORT(f->first);
    case EM_QUERYREADONLY:
    case EM_SETREADONLY:
    case EM_SETINSERTMODE:
      return ModeMsg(hwnd, *f, msg, mp1);
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace platform::pm::controls
