// List boxes: a list of texts, each with a handle the program may attach, one or (with
// LS_MULTIPLESEL) several selected, scrolled by their own vertical scroll bar.
//
// The owner gets WM_CONTROL with LN_SELECT when the selection changes (by the user or by
// LM_SELECTITEM), LN_ENTER on a double click or Enter, LN_SETFOCUS / LN_KILLFOCUS and
// LN_SCROLL. Indexes are signed 16-bit as the messages carry them; LIT_* values mark "none",
// "end" and errors.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

#include "controls.h"
#include "listinternal.h"

namespace platform::pm::controls {

namespace {

// Keeps the items of a list box in a vector and does its own drawing, scrolling, selecting and
// searching. ListBoxProc finds the ListState by window and passes each group of messages to a
// handler. Changes that affect the view end in Changed, which brings the scroll positions back
// into range and requests a repaint; Draw later paints from the state alone. User input goes
// through SelectByUser and program requests through SelectItem, both of which rely on Select and
// notify the owner when something changed.
struct Item {
  std::string text;
  uintptr_t handle = 0;
  bool selected = false;
};

// After UpdateScroll, top lies between 0 and the first row of the last full page. DeleteItem keeps
// the cursor on an existing item, or at 0 when the list is empty.
struct ListState {
  std::vector<Item> items;
  LONG top = 0;     // first item shown
  LONG cursor = 0;  // item with the keyboard cursor
  LONG itemHeight = 0;  // set by LM_SETITEMHEIGHT, else the font's line
  LONG fontHeight = 0;
  HWND scroll = NULLHANDLE;
  HWND hscroll = NULLHANDLE;  // LS_HORZSCROLL: scrolls lines wider than the list
  LONG xOffset = 0;           // pels of every line scrolled out at the left
  LONG widest = -1;           // width of the widest line, -1 when it must be measured again
  // Set while UpdateScroll talks to the bars. VertScroll and HorzScroll ignore messages meanwhile;
  // otherwise a bar's reply could start another update.
  bool updatingScroll = false;
};

StateTable<ListState>& Lists() {
  static StateTable<ListState> table;
  return table;
}

constexpr USHORT kScrollId = 0x7FF0;
constexpr USHORT kHorzScrollId = 0x7FF2;
constexpr LONG kHorzLine = 8;  // pels one arrow of the horizontal bar scrolls

bool Multiple(HWND hwnd) { return Style(hwnd) & LS_MULTIPLESEL; }
LONG Count(const ListState& l) { return static_cast<LONG>(l.items.size()); }
// Used as a divisor, so it must not be 0: LM_SETITEMHEIGHT stores at least 1, and the font's line
// gets 2 pels added.
LONG Height(const ListState& l) { return l.itemHeight > 0 ? l.itemHeight : l.fontHeight + 2; }

// The window less a 2-pel edge and the bars that exist. With a 16-pel vertical bar and no
// horizontal one, a 200 by 100 list leaves x 2 to 182 and y 2 to 98, counted from the bottom.
RECTL ItemArea(HWND hwnd, const ListState& l) {
  RECTL r;
  WinQueryWindowRect(hwnd, &r);
  LONG sb = l.scroll != NULLHANDLE ? WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL) : 0;
  LONG hb = l.hscroll != NULLHANDLE ? WinQuerySysValue(HWND_DESKTOP, SV_CYHSCROLL) : 0;
  return RECTL{r.xLeft + 2, r.yBottom + 2 + hb, r.xRight - 2 - sb, r.yTop - 2};
}

// How far the lines can scroll to the left: the widest line beyond the item area.
LONG HorzRange(HWND hwnd, ListState& l) {
  // Measuring every text is costly, so it is put off until the range is needed and the result kept
  // until an item is deleted or its text is replaced.
  if (l.widest < 0) {
    MeasureSpace m(hwnd);
    l.widest = 0;
    for (const Item& it : l.items) l.widest = std::max(l.widest, TextWidth(m.hps(), it.text));
  }
  RECTL a = ItemArea(hwnd, l);
  // The 4 pels are a 2-pel margin on each side of the text. A widest line of 300 in an area of 180
  // gives a range of 124; lines that fit give 0.
  return std::max<LONG>(0, l.widest + 4 - (a.xRight - a.xLeft));
}

LONG VisibleRows(HWND hwnd, const ListState& l) {
  RECTL a = ItemArea(hwnd, l);
  // Only whole rows count: 96 pels at 20 each make 4. The minimum of 1 keeps paging moving in a
  // very low list.
  return std::max<LONG>(1, (a.yTop - a.yBottom) / Height(l));
}

void UpdateScroll(HWND hwnd, ListState& l) {
  if (l.scroll == NULLHANDLE) return;
  LONG rows = VisibleRows(hwnd, l);
  LONG last = std::max<LONG>(0, Count(l) - rows);
  // The last full page: 10 items in 4 rows allow a top of up to 6. Callers may store an unchecked
  // top and rely on this clamp, as LM_SETTOPINDEX and VertScroll do.
  l.top = std::clamp<LONG>(l.top, 0, last);
  l.updatingScroll = true;
  WinSendMsg(l.scroll, SBM_SETSCROLLBAR, MPFROMLONG(l.top), MPFROM2LONG(0, last));
  WinSendMsg(l.scroll, SBM_SETTHUMBSIZE, MPFROM2LONG(rows, Count(l)), nullptr);
  WinEnableWindow(l.scroll, last > 0);
  if (l.hscroll != NULLHANDLE) {
    LONG range = HorzRange(hwnd, l);
    // The range shrinks when the list gets wider or a long line goes, so the old offset may lie
    // beyond it.
    l.xOffset = std::clamp<LONG>(l.xOffset, 0, range);
    RECTL a = ItemArea(hwnd, l);
    WinSendMsg(l.hscroll, SBM_SETSCROLLBAR, MPFROMLONG(l.xOffset), MPFROM2LONG(0, range));
    // The thumb shows the visible width against the whole: 180 of 124 + 180 = 304 in the example
    // of HorzRange.
    WinSendMsg(l.hscroll, SBM_SETTHUMBSIZE, MPFROM2LONG(a.xRight - a.xLeft, range + a.xRight - a.xLeft),
               nullptr);
    WinEnableWindow(l.hscroll, range > 0);
  }
  l.updatingScroll = false;
}

void PlaceScroll(HWND hwnd, ListState& l) {
  if (l.scroll == NULLHANDLE) return;
  RECTL r;
  WinQueryWindowRect(hwnd, &r);
  LONG w = WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);
  LONG hb = l.hscroll != NULLHANDLE ? WinQuerySysValue(HWND_DESKTOP, SV_CYHSCROLL) : 0;
  // The vertical bar starts above the horizontal one, which in turn stops short of it, so they
  // don't overlap in the corner. Heights and widths are held at 0 or more for tiny windows.
  WinSetWindowPos(l.scroll, NULLHANDLE, r.xRight - 1 - w, 1 + hb, w,
                  std::max<LONG>(0, r.yTop - 2 - hb), SWP_MOVE | SWP_SIZE);
  if (l.hscroll != NULLHANDLE)
    WinSetWindowPos(l.hscroll, NULLHANDLE, 1, 1, std::max<LONG>(0, r.xRight - 2 - w), hb,
                    SWP_MOVE | SWP_SIZE);
  // A new size changes the number of rows and the line width that fits, so the ranges must follow.
  UpdateScroll(hwnd, l);
}

void Changed(HWND hwnd, ListState& l) {
  UpdateScroll(hwnd, l);
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

void MakeVisible(HWND hwnd, ListState& l, LONG index) {
  LONG rows = VisibleRows(hwnd, l);
  // Scrolls no further than needed. With 4 rows and top 0, index 5 moves top to 2 and appears in
  // the last row.
  if (index < l.top) l.top = index;
  if (index >= l.top + rows) l.top = index - rows + 1;
  Changed(hwnd, l);
}

// Selects (or deselects) one item; in a single-selection list selecting clears the others.
// Answers whether anything changed.
bool Select(HWND hwnd, ListState& l, LONG index, bool on) {
  bool changed = false;
  // Tested before the range check, which would reject it as negative. It clears the whole
  // selection, whatever the value of on.
  if (index == LIT_NONE) {
    for (auto& it : l.items) {
      changed |= it.selected;
      it.selected = false;
    }
  } else {
    if (index < 0 || index >= Count(l)) return false;
    if (on && !Multiple(hwnd)) {
      for (LONG i = 0; i < Count(l); ++i) {
        if (i != index && l.items[i].selected) {
          l.items[i].selected = false;
          changed = true;
        }
      }
    }
    // Compared before the assignment below. An item already in the wanted state reports no change,
    // and the callers then send no LN_SELECT.
    changed |= l.items[index].selected != on;
    l.items[index].selected = on;
    // Deselecting leaves the cursor alone; SelectByUser therefore moves it itself.
    if (on) l.cursor = index;
  }
  if (changed) WinInvalidateRect(hwnd, nullptr, FALSE);
  return changed;
}

LONG IndexAt(HWND hwnd, const ListState& l, LONG y) {
  RECTL a = ItemArea(hwnd, l);
  if (y >= a.yTop || y < a.yBottom) return LIT_NONE;
  // y grows upwards, so rows are counted down from the top edge, which itself lies outside. With
  // yTop 98 and rows of 20, y 97 to 78 is row 0 and 77 starts row 1.
  LONG row = (a.yTop - 1 - y) / Height(l);
  LONG index = l.top + row;
  return index < Count(l) ? index : LIT_NONE;
}

void Draw(HWND hwnd, ListState& l) {
  Paint p(hwnd);
  HPS hps = p.hps();
  RECTL r = p.rect();
  bool enabled = WinIsWindowEnabled(hwnd);
  Fill(hps, r, kWindow);
  RECTL a = ItemArea(hwnd, l);
  LONG h = Height(l);
  bool focus = HasFocus(hwnd) || (Style(hwnd) & kListOfCombo);
  for (LONG i = l.top, row = 0; i < Count(l); ++i, ++row) {
    RECTL ir{a.xLeft, a.yTop - (row + 1) * h, a.xRight, a.yTop - row * h};
    // Stops at the first row wholly below the area. A row partly below it is cut at the edge by
    // the next line.
    if (ir.yTop <= a.yBottom) break;
    ir.yBottom = std::max(ir.yBottom, a.yBottom);
    const Item& it = l.items[i];
    if (it.selected) Fill(hps, ir, kSelection);
    // The shift applies to the text alone; the selection bar behind it keeps the full width of the
    // area.
    RECTL tr{ir.xLeft + 2 - l.xOffset, ir.yBottom, ir.xRight, ir.yTop};
    Text(hps, tr, it.text, it.selected ? kSelectionText : enabled ? kText : kDisabledText,
         DT_LEFT | DT_VCENTER);
    if (focus && i == l.cursor && HasFocus(hwnd)) FocusFrame(hps, ir);
  }
  // the edge goes on last: a line scrolled to the left must not cover it
  RECTL left{r.xLeft, r.yBottom, a.xLeft, r.yTop};
  Fill(hps, left, kWindow);
  Bevel(hps, r, false);
}

LONG Insert(HWND hwnd, ListState& l, SHORT where, const char* text) {
  Item item;
  item.text = text != nullptr ? text : "";
  LONG index;
  // The sort codes and LIT_END are negative too, so they are handled before other negative
  // positions are refused.
  if (where == LIT_SORTASCENDING || where == LIT_SORTDESCENDING) {
    bool asc = where == LIT_SORTASCENDING;
    // Finds the first item that belongs after the new one, ignoring case. Equal texts keep their
    // order of arrival: "b" put into "a", "B", "c" lands at index 2. This expects the items to be
    // sorted the same way already.
    auto it = std::find_if(l.items.begin(), l.items.end(), [&](const Item& o) {
      int c = strcasecmp(item.text.c_str(), o.text.c_str());
      return asc ? c < 0 : c > 0;
    });
    index = static_cast<LONG>(it - l.items.begin());
  } else if (where == LIT_END || where >= Count(l)) {
    // A position at or past the end appends.
    index = Count(l);
  } else if (where < 0) {
    return LIT_ERROR;
  } else {
    index = where;
  }
  // At most 32767 items, so that both the count and the highest index, 32766, fit a signed 16-bit
  // value.
  if (Count(l) >= 0x7FFF) return LIT_MEMERROR;
  // Adding a line can only widen the list, so a known width is updated from this one text. An
  // unknown one stays -1 for HorzRange to measure.
  if (l.hscroll != NULLHANDLE && l.widest >= 0)
    l.widest = std::max(l.widest, TextWidth(MeasureSpace(hwnd).hps(), item.text));
  // The text is moved out of item here, so its width has to be taken before.
  l.items.insert(l.items.begin() + index, std::move(item));
  Changed(hwnd, l);
  return index;
}

void SelectByUser(HWND hwnd, ListState& l, LONG index, bool toggle) {
  if (index < 0 || index >= Count(l)) return;
  bool on = toggle ? !l.items[index].selected : true;
  // In a multiple selection a click may switch an item off, and the cursor should still go there.
  l.cursor = index;
  bool changed = Select(hwnd, l, index, on);
  MakeVisible(hwnd, l, index);
  // Comes last, because the owner may query or change the list while handling it and must find the
  // state complete.
  if (changed) Notify(hwnd, LN_SELECT);
}

bool Key(HWND hwnd, ListState& l, USHORT fs, USHORT ch, USHORT vk) {
  LONG n = Count(l);
  LONG rows = VisibleRows(hwnd, l);
  // Answers true even for an empty list, so a movement key counts as used. With multiple selection
  // it moves just the cursor; otherwise the item it reaches is also selected.
  auto go = [&](LONG to) {
    if (n == 0) return true;
    to = std::clamp<LONG>(to, 0, n - 1);
    if (Multiple(hwnd)) {
      l.cursor = to;
      MakeVisible(hwnd, l, to);
    } else {
      SelectByUser(hwnd, l, to, false);
    }
    return true;
  };
  if (fs & KC_VIRTUALKEY) {
    switch (vk) {
      case VK_UP:
        return go(l.cursor - 1);
      case VK_DOWN:
        return go(l.cursor + 1);
      case VK_HOME:
        return go(0);
      case VK_END:
        return go(n - 1);
      case VK_PAGEUP:
        return go(l.cursor - rows);
      case VK_PAGEDOWN:
        return go(l.cursor + rows);
      case VK_SPACE:
        // Space toggles in a multiple selection; in a single one it selects, and pressing it again
        // changes nothing.
        if (n > 0) SelectByUser(hwnd, l, l.cursor, Multiple(hwnd));
        return true;
      case VK_NEWLINE:
      case VK_ENTER:
        Notify(hwnd, LN_ENTER);
        return true;
      default:
        break;
    }
  }
  // Catches a blank that arrives as a plain character, and has the same effect as VK_SPACE above.
  if ((fs & KC_CHAR) && ch == ' ' && n > 0) {
    SelectByUser(hwnd, l, l.cursor, Multiple(hwnd));
    return true;
  }
  if ((fs & KC_CHAR) && ch == '\r') {
    Notify(hwnd, LN_ENTER);
    return true;
  }
  if ((fs & KC_CHAR) && ch > ' ' && !(fs & (KC_CTRL | KC_ALT))) {
    // first item after the cursor starting with the letter
    for (LONG k = 1; k <= n; ++k) {
      LONG i = (l.cursor + k) % n;
      if (!l.items[i].text.empty() &&
          std::tolower(static_cast<unsigned char>(l.items[i].text[0])) == std::tolower(ch))
        return go(i);
    }
    // A character that matches nothing is still used up here and doesn't go to the owner.
    return true;
  }
  return false;
}

// Where a scroll command (SB_*) from `bar` takes a position: a line or a page back or on,
// or where the bar's thumb is; kNoScroll for a command that moves nothing.
constexpr LONG kNoScroll = -0x7FFFFFFF;
// The result isn't limited to the valid range: a line up from 0 gives -1. So -1 couldn't serve as
// the "no movement" mark, and callers must clamp.
LONG Scrolled(USHORT cmd, LONG now, LONG line, LONG page, HWND bar) {
  switch (cmd) {
    case SB_LINEUP: return now - line;  // also SB_LINELEFT
    case SB_LINEDOWN: return now + line;
    case SB_PAGEUP: return now - page;
    case SB_PAGEDOWN: return now + page;
    case SB_SLIDERTRACK:
    // Asks the bar itself for the thumb position, which is not limited to 16 bits as a half of the
    // message parameter would be.
    case SB_SLIDERPOSITION: return LONGFROMMR(WinSendMsg(bar, SBM_QUERYPOS, nullptr, nullptr));
    default: return kNoScroll;
  }
}

}  // namespace

// Rounds a height down so that no row is cut. For a room of 100, a frame of 4 and rows of 20 it
// answers 4 + 4 * 20 = 84.
LONG WholeItemsHeight(HWND list, LONG room) {
  const ListState* l = Lists().Get(list);
  if (l == nullptr) return room;
  RECTL r;
  WinQueryWindowRect(list, &r);
  const RECTL a = ItemArea(list, *l);
  // Everything that isn't item area: the edges and, if there is one, the horizontal bar.
  const LONG frame = (r.yTop - r.yBottom) - (a.yTop - a.yBottom);
  const LONG h = Height(*l);
  // Too low for even one row, so the room is returned unchanged.
  if (room < frame + h) return room;
  return frame + (room - frame) / h * h;
}

namespace {

void CreateList(HWND hwnd) {
  ListState* l = Lists().Create(hwnd);
  l->fontHeight = LineHeightOf(hwnd);
  // Created with no size; PlaceScroll positions the bars on WM_SIZE. The list is named as their
  // owner, and so receives their scroll messages.
  l->scroll = WinCreateWindow(hwnd, WC_SCROLLBAR, nullptr, WS_VISIBLE | SBS_VERT, 0, 0, 0, 0,
                              hwnd, HWND_TOP, kScrollId, nullptr, nullptr);
  // Without the style hscroll stays NULLHANDLE, which the layout and scroll functions test for.
  if (Style(hwnd) & LS_HORZSCROLL)
    l->hscroll = WinCreateWindow(hwnd, WC_SCROLLBAR, nullptr, WS_VISIBLE | SBS_HORZ, 0, 0, 0, 0,
                                 hwnd, HWND_TOP, kHorzScrollId, nullptr, nullptr);
}

// Destroy, size, paint, focus and enable: the window's own life.
MRESULT WindowMsg(HWND hwnd, ListState& l, ULONG msg, MPARAM mp2) {
  switch (msg) {
    case WM_DESTROY:
      ForgetControl(Lists(), hwnd);
      break;
    case WM_SIZE:
      // Read again before PlaceScroll, whose row count depends on it.
      l.fontHeight = LineHeightOf(hwnd);
      PlaceScroll(hwnd, l);
      break;
    case WM_PAINT:
      Draw(hwnd, l);
      break;
    case WM_SETFOCUS:
      WinInvalidateRect(hwnd, nullptr, FALSE);
      Notify(hwnd, SHORT1FROMMP(mp2) ? LN_SETFOCUS : LN_KILLFOCUS);
      break;
    default:  // WM_ENABLE
      WinInvalidateRect(hwnd, nullptr, FALSE);
      break;
  }
  return nullptr;
}

MRESULT VertScroll(HWND hwnd, ListState& l, MPARAM mp2) {
  if (l.updatingScroll) return nullptr;
  // A page is the number of whole rows in view. Changed puts the result into range before anything
  // is drawn.
  LONG top = Scrolled(SHORT2FROMMP(mp2), l.top, 1, VisibleRows(hwnd, l), l.scroll);
  if (top == kNoScroll) return nullptr;
  if (top != l.top) {
    l.top = top;
    Changed(hwnd, l);
    Notify(hwnd, LN_SCROLL);
  }
  return nullptr;
}

MRESULT HorzScroll(HWND hwnd, ListState& l, MPARAM mp2) {
  if (l.updatingScroll || l.hscroll == NULLHANDLE) return nullptr;
  RECTL a = ItemArea(hwnd, l);
  LONG x = Scrolled(SHORT2FROMMP(mp2), l.xOffset, kHorzLine, a.xRight - a.xLeft, l.hscroll);
  if (x == kNoScroll) return nullptr;
  // Clamped before the comparison, so an arrow pressed at either end causes no repaint.
  x = std::clamp<LONG>(x, 0, HorzRange(hwnd, l));
  if (x != l.xOffset) {
    l.xOffset = x;
    Changed(hwnd, l);
  }
  return nullptr;
}

MRESULT Click(HWND hwnd, ULONG msg, MPARAM mp1) {
  if (!WinIsWindowEnabled(hwnd)) return MRFROMLONG(TRUE);
  // The list of a combo box doesn't take the focus when clicked.
  if (!(Style(hwnd) & kListOfCombo) && !HasFocus(hwnd)) WinSetFocus(HWND_DESKTOP, hwnd);
  // Taking the focus may have run code that destroyed the list.
  ListState* l = Lists().Get(hwnd);
  if (l == nullptr) return MRFROMLONG(TRUE);
  // The cast keeps a y below the window negative, so that IndexAt answers LIT_NONE.
  LONG index = IndexAt(hwnd, *l, static_cast<SHORT>(SHORT2FROMMP(mp1)));
  if (index == LIT_NONE) return MRFROMLONG(TRUE);
  if (msg == WM_BUTTON1DBLCLK) {
    // The first click of the pair has already acted on the item. In a multiple selection it may
    // have switched it off, and then the item is selected again so that LN_ENTER finds it chosen.
    if (!l->items[index].selected) SelectByUser(hwnd, *l, index, false);
    Notify(hwnd, LN_ENTER);
  } else {
    SelectByUser(hwnd, *l, index, Multiple(hwnd));
  }
  return MRFROMLONG(TRUE);
}

MRESULT KeyMsg(HWND hwnd, ListState& l, MPARAM mp1, MPARAM mp2) {
  USHORT fs = SHORT1FROMMP(mp1);
  USHORT vk = SHORT2FROMMP(mp2), ch = SHORT1FROMMP(mp2);
  // Enter pressed without Ctrl is kept even when IsOwnerKey claims it, so that the owner hears
  // LN_ENTER. Releasing the key doesn't count.
  bool enter = !(fs & KC_KEYUP) && !(fs & KC_CTRL) &&
               (((fs & KC_VIRTUALKEY) && (vk == VK_NEWLINE || vk == VK_ENTER)) ||
                ((fs & KC_CHAR) && ch == '\r'));
  if (!enter && IsOwnerKey(mp1, mp2)) return ToOwner(hwnd, mp1, mp2);
  if (Key(hwnd, l, fs, ch, vk)) return MRFROMLONG(TRUE);
  // Keys the list has no use for go on to the owner.
  return ToOwner(hwnd, mp1, mp2);
}

bool ValidIndex(const ListState& l, SHORT index) { return index >= 0 && index < Count(l); }

MRESULT DeleteItem(HWND hwnd, ListState& l, SHORT index) {
  // An index that doesn't exist removes nothing; the answer is the number of items left either
  // way.
  if (!ValidIndex(l, index)) return MRFROMLONG(Count(l));
  l.items.erase(l.items.begin() + index);
  // The deleted line may have been the widest, which can't be told without measuring again.
  l.widest = -1;
  // Keeps the cursor on the same item: from 5 it moves to 4 when item 2 goes. If the cursor's own
  // item was the last, the clamp below moves it to the new last one, or to 0 in an empty list.
  if (l.cursor > index) --l.cursor;
  l.cursor = std::clamp<LONG>(l.cursor, 0, std::max<LONG>(0, Count(l) - 1));
  Changed(hwnd, l);
  return MRFROMLONG(Count(l));
}

MRESULT SelectItem(HWND hwnd, ListState& l, SHORT index, bool on) {
  if (index != LIT_NONE && !ValidIndex(l, index)) return MRFROMLONG(FALSE);
  if (Select(hwnd, l, index, on)) {
    if (index != LIT_NONE && on) MakeVisible(hwnd, l, index);
    // Sent for a program's request too, but not when the item already had the wanted state. The
    // answer is TRUE in both cases.
    Notify(hwnd, LN_SELECT);
  }
  return MRFROMLONG(TRUE);
}

MRESULT QuerySelection(const ListState& l, SHORT after) {
  // Continues after the given item, so feeding each answer back in walks through a multiple
  // selection, as Accept in the file dialog does.
  LONG from = after == LIT_FIRST ? 0 : after + 1;
  for (LONG i = std::max<LONG>(from, 0); i < Count(l); ++i)
    if (l.items[i].selected) return MRFROMLONG(i);
  return MRFROMLONG(static_cast<ULONG>(LIT_NONE));
}

MRESULT QueryItemText(const ListState& l, SHORT index, LONG cch, char* buffer) {
  if (buffer == nullptr || cch <= 0) return MRFROMLONG(0);
  // Written before the index is checked, so a bad index leaves the caller an empty string rather
  // than old contents.
  buffer[0] = '\0';
  if (!ValidIndex(l, index)) return MRFROMLONG(0);
  const std::string& t = l.items[index].text;
  // cch includes the terminator: "Bold" with 4 gives "Bol", and the answer is 3.
  size_t n = std::min<size_t>(t.size(), static_cast<size_t>(cch - 1));
  std::memcpy(buffer, t.data(), n);
  buffer[n] = '\0';
  return MRFROMLONG(n);
}

MRESULT SetItemText(HWND hwnd, ListState& l, SHORT index, const char* text) {
  if (!ValidIndex(l, index) || text == nullptr) return MRFROMLONG(FALSE);
  l.items[index].text = text;
  // The old text may have been the widest line and the new one shorter.
  l.widest = -1;
  Changed(hwnd, l);
  return MRFROMLONG(TRUE);
}

std::string Lowered(std::string s) {
  // tolower is undefined for negative values other than EOF, and char may be signed, hence the
  // step through unsigned char.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

MRESULT SearchString(const ListState& l, USHORT flags, SHORT start, const char* want) {
  if (want == nullptr) return MRFROMLONG(static_cast<ULONG>(LIT_ERROR));
  std::string w = want;
  LONG n = Count(l);
  for (LONG k = 0; k < n; ++k) {
    // From LIT_FIRST the order is 0, 1, 2 and so on. Otherwise it begins after start and wraps,
    // with start itself last: from 2 in a list of 4 it tries 3, 0, 1, 2.
    LONG i = start == LIT_FIRST ? k : (start + 1 + k) % n;
    std::string a = l.items[i].text, b = w;
    if (!(flags & LSS_CASESENSITIVE)) {
      a = Lowered(std::move(a));
      b = Lowered(std::move(b));
    }
    // LSS_SUBSTRING takes precedence over LSS_PREFIX; with neither, the whole text must match. A
    // text shorter than the prefix simply doesn't match.
    bool hit = (flags & LSS_SUBSTRING)  ? a.find(b) != std::string::npos
               : (flags & LSS_PREFIX) ? a.compare(0, b.size(), b) == 0
                                      : a == b;
    if (hit) return MRFROMLONG(i);
  }
  return MRFROMLONG(static_cast<ULONG>(LIT_NONE));
}

// Messages that change the items, their selection or the view of them.
MRESULT ChangeMsg(HWND hwnd, ListState& l, ULONG msg, MPARAM mp1, MPARAM mp2) {
  SHORT index = static_cast<SHORT>(SHORT1FROMMP(mp1));
  // Cases that return at once do their own update or alter nothing visible, such as an item's
  // handle. Those that break share the Changed call at the end.
  switch (msg) {
    case LM_INSERTITEM:
      return MRFROMLONG(static_cast<ULONG>(Insert(hwnd, l, index, static_cast<const char*>(mp2))));
    case LM_DELETEITEM:
      return DeleteItem(hwnd, l, index);
    case LM_DELETEALL:
      l.items.clear();
      l.widest = -1;
      // Both positions refer to items that are gone.
      l.top = l.cursor = 0;
      break;
    case LM_SELECTITEM:
      return SelectItem(hwnd, l, index, SHORT1FROMMP(mp2) != 0);
    case LM_SETITEMTEXT:
      return SetItemText(hwnd, l, index, static_cast<const char*>(mp2));
    case LM_SETITEMHANDLE:
      if (!ValidIndex(l, index)) return MRFROMLONG(FALSE);
      l.items[index].handle = reinterpret_cast<uintptr_t>(mp2);
      return MRFROMLONG(TRUE);
    case LM_SETTOPINDEX:
      // Stored unchecked, since Changed brings it into range.
      l.top = index;
      break;
    default:  // LM_SETITEMHEIGHT
      l.itemHeight = std::max<LONG>(1, SHORT1FROMMP(mp1));
      break;
  }
  Changed(hwnd, l);
  return MRFROMLONG(TRUE);
}

// Messages that only read the items.
MRESULT QueryMsg(const ListState& l, ULONG msg, MPARAM mp1, MPARAM mp2) {
  SHORT index = static_cast<SHORT>(SHORT1FROMMP(mp1));
  switch (msg) {
    case LM_QUERYITEMCOUNT:
      return MRFROMLONG(Count(l));
    case LM_QUERYSELECTION:
      return QuerySelection(l, index);
    case LM_QUERYITEMTEXTLENGTH:
      if (!ValidIndex(l, index)) return MRFROMLONG(static_cast<ULONG>(LIT_ERROR));
      return MRFROMLONG(l.items[index].text.size());
    case LM_QUERYITEMTEXT:
      return QueryItemText(l, index, SHORT2FROMMP(mp1), static_cast<char*>(mp2));
    case LM_QUERYITEMHANDLE:
      // A bad index gives the same answer as an item with no handle attached.
      if (!ValidIndex(l, index)) return nullptr;
      return reinterpret_cast<MRESULT>(l.items[index].handle);
    case LM_SEARCHSTRING:
      return SearchString(l, SHORT1FROMMP(mp1), static_cast<SHORT>(SHORT2FROMMP(mp1)),
                          static_cast<const char*>(mp2));
    default:  // LM_QUERYTOPINDEX
      return MRFROMLONG(Count(l) == 0 ? static_cast<ULONG>(LIT_NONE) : l.top);
  }
}

}  // namespace

MRESULT ListBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) {
    CreateList(hwnd);
    return nullptr;
  }
  ListState* l = Lists().Get(hwnd);
  // A window without state, before WM_CREATE or once it has been dropped, gets the default
  // handling.
  if (l == nullptr) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_DESTROY:
    case WM_SIZE:
    case WM_PAINT:
    case WM_SETFOCUS:
    case WM_ENABLE:
      return WindowMsg(hwnd, *l, msg, mp2);
    case WM_VSCROLL:
      return VertScroll(hwnd, *l, mp2);
    case WM_HSCROLL:
      return HorzScroll(hwnd, *l, mp2);
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
      // Click gets the window rather than the state, because it has to look the state up again
      // after setting the focus.
      return Click(hwnd, msg, mp1);
    case WM_CHAR:
      return KeyMsg(hwnd, *l, mp1, mp2);
    case LM_INSERTITEM:
    case LM_DELETEITEM:
    case LM_DELETEALL:
    case LM_SELECTITEM:
    case LM_SETITEMTEXT:
    case LM_SETITEMHANDLE:
    case LM_SETTOPINDEX:
    case LM_SETITEMHEIGHT:
      return ChangeMsg(hwnd, *l, msg, mp1, mp2);
    case LM_QUERYITEMCOUNT:
    case LM_QUERYSELECTION:
    case LM_QUERYITEMTEXTLENGTH:
    case LM_QUERYITEMTEXT:
    case LM_QUERYITEMHANDLE:
    case LM_SEARCHSTRING:
    case LM_QUERYTOPINDEX:
      return QueryMsg(*l, msg, mp1, mp2);
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace platform::pm::controls
