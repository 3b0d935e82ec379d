// Scroll bars (vertical with SBS_VERT, else horizontal): two arrows, a track and a thumb.
//
// The scroll bar does not move itself on a click: it sends WM_VSCROLL (or WM_HSCROLL) with
// (position, SB_*) to its owner, which sets the new position with SBM_SETPOS. While the
// thumb is dragged the owner gets SB_SLIDERTRACK with the position under the pointer, then
// SB_SLIDERPOSITION when it is released; every pointer operation ends with SB_ENDSCROLL.
// Holding an arrow or the track repeats its command (after 400 ms, then every 80 ms) while
// the pointer stays on the part pressed. Positions and ranges are signed 32-bit; the
// position always stays within the range.
#include <algorithm>

#include "controls.h"

namespace platform::pm::controls {

namespace {

// Draws a scroll bar and turns presses, drags, timer ticks and keys into commands for its owner.
// ScrollBarProc looks up the window's BarState and hands it to one handler for each kind of
// message. Painting and hit testing both take their geometry from Measure, so what is drawn is
// what can be pressed. The pressed part is set by ButtonDown and cleared by ButtonUp, and in
// between it steers the repeat timer and the drag. Tell sends the commands, and the owner's answer
// comes back as SBM_SETPOS through SetPos.
enum class Part { kNone, kLineUp, kLineDown, kPageUp, kPageDown, kThumb };

// The id must fit in 16 bits, because WM_TIMER compares it with the low half of mp1.
constexpr ULONG kRepeatTimer = 0x7FF2;
constexpr ULONG kRepeatDelay = 400;
constexpr ULONG kRepeatRate = 80;

struct BarState {
  // With last not above first there is nothing to scroll: no thumb is drawn and presses on the
  // track do nothing.
  LONG first = 0, last = 0, pos = 0;
  LONG visible = 0, total = 0;  // thumb size: visible of total (0: a square thumb)
  Part pressed = Part::kNone;
  LONG dragOffset = 0;  // pointer distance from the thumb's start when the drag began
  LONG dragPos = 0;     // position shown while dragging
  LONG pointer = 0;     // where the pointer is along the bar while a part is held
};

// The thumb and kNone give 0, which Repeat takes as the sign to stop its timer.
USHORT CommandOf(Part part) {
  switch (part) {
    case Part::kLineUp: return SB_LINEUP;
    case Part::kLineDown: return SB_LINEDOWN;
    case Part::kPageUp: return SB_PAGEUP;
    case Part::kPageDown: return SB_PAGEDOWN;
    default: return 0;
  }
}

StateTable<BarState>& Bars() {
  static StateTable<BarState> table;
  return table;
}

bool Vertical(HWND hwnd) { return Style(hwnd) & SBS_VERT; }

// Geometry along the bar: 0 is the top (vertical) or left (horizontal) end.
struct Geometry {
  LONG length = 0, thickness = 0, arrow = 0, trackStart = 0, trackEnd = 0;
  LONG thumbStart = 0, thumbLength = 0;
};

// Lays the bar out for position pos. A bar 200 long and 16 thick has arrows of 16 and a track of
// 168; with 25 of 100 visible the thumb is 42 long, leaving 126 of room. At position 25 in the
// range 0 to 75 the thumb starts at 16 + 126 * 25 / 75 = 58.
Geometry Measure(HWND hwnd, const BarState& b, LONG pos) {
  RECTL r;
  WinQueryWindowRect(hwnd, &r);
  Geometry g;
  bool v = Vertical(hwnd);
  g.length = v ? r.yTop : r.xRight;
  g.thickness = v ? r.xRight : r.yTop;
  // On a short bar each arrow gets at most half the length, so the two never overlap.
  g.arrow = std::min(g.thickness, g.length / 2);
  g.trackStart = g.arrow;
  g.trackEnd = g.length - g.arrow;
  LONG track = std::max<LONG>(0, g.trackEnd - g.trackStart);
  if (b.total > 0 && b.visible > 0 && b.visible < b.total)
    g.thumbLength = static_cast<LONG>(static_cast<long long>(track) * b.visible / b.total);
  else if (b.total > 0 && b.visible >= b.total)
    g.thumbLength = track;
  else
    g.thumbLength = g.thickness;
  // The thumb is at least 8 long so that it can be grabbed. On a track shorter than 8 the lower
  // bound shrinks with it, since std::clamp needs its bounds in order.
  g.thumbLength = std::clamp<LONG>(g.thumbLength, std::min<LONG>(8, track), track);
  LONG span = b.last - b.first;
  LONG room = track - g.thumbLength;
  g.thumbStart = g.trackStart;
  if (span > 0 && room > 0)
    g.thumbStart += static_cast<LONG>(static_cast<long long>(room) * (pos - b.first) / span);
  return g;
}

LONG Along(HWND hwnd, MPARAM mp1) {
  // The coordinates are read as signed, because with the capture set the pointer can lie left of
  // or below the window.
  LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1)), y = static_cast<SHORT>(SHORT2FROMMP(mp1));
  if (!Vertical(hwnd)) return x;
  RECTL r;
  WinQueryWindowRect(hwnd, &r);
  // Window y grows upwards, but the distance is counted from the top: in a bar 100 high, y 99
  // gives 0 and y 0 gives 99.
  return r.yTop - 1 - y;
}

// A rectangle in window coordinates from a span along the bar.
RECTL Span(HWND hwnd, const Geometry& g, LONG from, LONG to) {
  // Turns the span over for the same reason as Along: 0 to 16 on a bar 100 high becomes y 84 to
  // 100.
  if (Vertical(hwnd)) return RECTL{0, g.length - to, g.thickness, g.length - from};
  return RECTL{from, 0, to, g.thickness};
}

// The reverse of the thumb placement in Measure, rounded to the nearest position. With 126 of room
// and the range 0 to 75, an offset of 43 gives (43 * 75 + 63) / 126 = 26. Offsets past either end
// of the track count as that end.
LONG PosFromThumb(const BarState& b, const Geometry& g, LONG thumbStart) {
  LONG room = (g.trackEnd - g.trackStart) - g.thumbLength;
  if (room <= 0 || b.last <= b.first) return b.first;
  LONG off = std::clamp<LONG>(thumbStart - g.trackStart, 0, room);
  return b.first + static_cast<LONG>((static_cast<long long>(off) * (b.last - b.first) + room / 2) /
                                     room);
}

// The message is sent, so the owner acts before this returns: it may set a new position or destroy
// the bar. After a call, callers must look the state up again before using it.
void Tell(HWND hwnd, USHORT cmd, LONG pos) {
  HWND owner = WinQueryWindow(hwnd, QW_OWNER);
  if (owner == NULLHANDLE) return;
  // Only the two drag commands carry a wide position, and only when it is not negative; otherwise
  // the low 16 bits are sent beside the command.
  const bool thumb = cmd == SB_SLIDERTRACK || cmd == SB_SLIDERPOSITION;
  WinSendMsg(owner, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MPFROMSHORT(ControlId(hwnd)),
             thumb && pos >= 0 ? MPFROMSCROLLPOS(pos, cmd)
                               : MPFROM2SHORT(static_cast<USHORT>(pos), cmd));
}

void Arrow(HPS hps, RECTL r, bool vertical, bool towardsStart, bool enabled) {
  LONG cx = (r.xLeft + r.xRight) / 2, cy = (r.yBottom + r.yTop) / 2;
  // The triangle is drawn as s + 1 lines that widen from a single point at the tip. A 16 by 16
  // arrow box gives s = 4, so the base reaches 4 to either side of the centre.
  LONG s = std::max<LONG>(2, std::min(r.xRight - r.xLeft, r.yTop - r.yBottom) / 4);
  GpiSetColor(hps, enabled ? kText : kDisabledText);
  for (LONG i = 0; i <= s; ++i) {
    POINTL a, b;
    if (vertical) {
      LONG y = towardsStart ? cy + s / 2 - i : cy - s / 2 + i;
      a = POINTL{cx - i, y};
      b = POINTL{cx + i, y};
    } else {
      LONG x = towardsStart ? cx - s / 2 + i : cx + s / 2 - i;
      a = POINTL{x, cy - i};
      b = POINTL{x, cy + i};
    }
    GpiMove(hps, &a);
    GpiLine(hps, &b);
  }
}

void Draw(HWND hwnd, BarState& b) {
  Paint p(hwnd);
  HPS hps = p.hps();
  bool v = Vertical(hwnd);
  bool enabled = WinIsWindowEnabled(hwnd) && b.last > b.first;
  // During a drag the thumb follows dragPos, because pos stays as it was until the owner sets it.
  LONG shown = b.pressed == Part::kThumb ? b.dragPos : b.pos;
  Geometry g = Measure(hwnd, b, shown);
  Fill(hps, p.rect(), 0xE0E0E0);
  RECTL up = Span(hwnd, g, 0, g.arrow), down = Span(hwnd, g, g.trackEnd, g.length);
  Fill(hps, up, kFace);
  Bevel(hps, up, b.pressed != Part::kLineUp);
  Arrow(hps, up, v, true, enabled);
  Fill(hps, down, kFace);
  Bevel(hps, down, b.pressed != Part::kLineDown);
  Arrow(hps, down, v, false, enabled);
  if (enabled) {
    RECTL thumb = Span(hwnd, g, g.thumbStart, g.thumbStart + g.thumbLength);
    Fill(hps, thumb, kFace);
    Bevel(hps, thumb, true);
  }
}

Part HitTest(HWND hwnd, const BarState& b, LONG along) {
  Geometry g = Measure(hwnd, b, b.pos);
  // The arrows are tested before the range, so they still answer when there is nothing to scroll.
  if (along < g.arrow) return Part::kLineUp;
  if (along >= g.trackEnd) return Part::kLineDown;
  if (b.last <= b.first) return Part::kNone;
  if (along < g.thumbStart) return Part::kPageUp;
  if (along >= g.thumbStart + g.thumbLength) return Part::kPageDown;
  return Part::kThumb;
}

// Unpacks two numbers from one message parameter. With the mark set, the first is the low 32 bits
// and the second a signed 31-bit number above them; without it both are signed 16-bit halves. A
// second value of -1 arrives as 0x7FFFFFFF, and copying bit 30 into bit 31 makes it 0xFFFFFFFF,
// which is -1 again.
void Decode(MPARAM mp, LONG* a, LONG* b) {
  auto raw = static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(mp));
  if (raw & MP2LONG_MARK) {
    *a = static_cast<LONG>(static_cast<ULONG>(raw & 0xFFFFFFFFull));
    ULONG hi = static_cast<ULONG>((raw >> 32) & 0x7FFFFFFFull);
    if (hi & 0x40000000u) hi |= 0x80000000u;  // the 31-bit value's sign
    *b = static_cast<LONG>(hi);
  } else {
    *a = static_cast<SHORT>(SHORT1FROMMP(mp));
    *b = static_cast<SHORT>(SHORT2FROMMP(mp));
  }
}

void SetPos(HWND hwnd, BarState& b, LONG pos) {
  // The bounds are put in order first, since a range may have been set with last below first.
  LONG lo = std::min(b.first, b.last), hi = std::max(b.first, b.last);
  pos = std::clamp(pos, lo, hi);
  if (pos != b.pos) {
    b.pos = pos;
    WinInvalidateRect(hwnd, nullptr, FALSE);
  }
}

MRESULT ButtonDown(HWND hwnd, BarState& b, MPARAM mp1) {
  if (!WinIsWindowEnabled(hwnd)) return MRFROMLONG(TRUE);
  LONG along = Along(hwnd, mp1);
  Part part = HitTest(hwnd, b, along);
  if (part == Part::kNone) return MRFROMLONG(TRUE);
  b.pressed = part;
  // The capture brings the release here even when the pointer has left the bar; without it the
  // part could stay pressed.
  WinSetCapture(HWND_DESKTOP, hwnd);
  WinInvalidateRect(hwnd, nullptr, FALSE);
  // Repeat tests this point on each tick, and MouseMove keeps it up to date.
  b.pointer = along;
  if (part == Part::kThumb) {
    Geometry g = Measure(hwnd, b, b.pos);
    // Remembers where the thumb was grabbed, so it does not jump to the pointer: a press at 70 on
    // a thumb starting at 58 keeps 12.
    b.dragOffset = along - g.thumbStart;
    b.dragPos = b.pos;
  } else {
    // The timer is started before the owner is told, because the bar may no longer exist
    // afterwards.
    WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer, kRepeatDelay);
    Tell(hwnd, CommandOf(part), b.pos);
  }
  return MRFROMLONG(TRUE);
}

MRESULT Repeat(HWND hwnd, BarState& b) {
  USHORT cmd = CommandOf(b.pressed);
  if (cmd == 0) {
    WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer);
    return nullptr;
  }
  // Starting the same timer again replaces the long first delay with the shorter repeat interval.
  WinStartTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer, kRepeatRate);
  // paging stops once the thumb reaches the pointer
  if (HitTest(hwnd, b, b.pointer) == b.pressed) Tell(hwnd, cmd, b.pos);
  return nullptr;
}

MRESULT MouseMove(HWND hwnd, BarState& b, MPARAM mp1) {
  b.pointer = Along(hwnd, mp1);
  if (b.pressed == Part::kThumb) {
    // Measuring with pos rather than dragPos does no harm here: PosFromThumb uses only the track
    // and the thumb's length, and neither depends on the position.
    Geometry g = Measure(hwnd, b, b.pos);
    LONG pos = PosFromThumb(b, g, Along(hwnd, mp1) - b.dragOffset);
    // The owner hears of a drag only when the position changes, not at each pointer movement.
    if (pos != b.dragPos) {
      b.dragPos = pos;
      WinInvalidateRect(hwnd, nullptr, FALSE);
      Tell(hwnd, SB_SLIDERTRACK, pos);
    }
  }
  return MRFROMLONG(TRUE);
}

MRESULT ButtonUp(HWND hwnd, BarState& b) {
  if (b.pressed == Part::kNone) return MRFROMLONG(TRUE);
  Part part = b.pressed;
  // Cleared before the capture is released and the owner is told, so that messages arriving
  // meanwhile find the bar idle.
  b.pressed = Part::kNone;
  WinStopTimer(WinQueryAnchorBlock(hwnd), hwnd, kRepeatTimer);
  if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
  WinInvalidateRect(hwnd, nullptr, FALSE);
  // The drag has not changed pos. Unless the owner answers with SBM_SETPOS, the thumb is drawn
  // back where it was.
  if (part == Part::kThumb) Tell(hwnd, SB_SLIDERPOSITION, b.dragPos);
  // The owner may have destroyed the bar while it was told.
  if (BarState* again = Bars().Get(hwnd); again != nullptr) Tell(hwnd, SB_ENDSCROLL, again->pos);
  return MRFROMLONG(TRUE);
}

MRESULT KeyMsg(HWND hwnd, BarState& b, MPARAM mp1, MPARAM mp2) {
  if (IsOwnerKey(mp1, mp2)) return ToOwner(hwnd, mp1, mp2);
  USHORT fs = SHORT1FROMMP(mp1), vk = SHORT2FROMMP(mp2);
  if (fs & KC_VIRTUALKEY) {
    bool v = Vertical(hwnd);
    USHORT cmd = 0;
    // Only the arrow keys along the bar scroll it; the two across it go on to the owner.
    if (vk == (v ? VK_UP : VK_LEFT)) cmd = SB_LINEUP;
    if (vk == (v ? VK_DOWN : VK_RIGHT)) cmd = SB_LINEDOWN;
    if (vk == VK_PAGEUP) cmd = SB_PAGEUP;
    if (vk == VK_PAGEDOWN) cmd = SB_PAGEDOWN;
    if (cmd != 0) {
      Tell(hwnd, cmd, b.pos);
      // The state is fetched again because the owner may have destroyed the bar, and so that
      // SB_ENDSCROLL carries the position the owner has just set.
      if (BarState* again = Bars().Get(hwnd); again != nullptr)
        Tell(hwnd, SB_ENDSCROLL, again->pos);
      return MRFROMLONG(TRUE);
    }
  }
  return ToOwner(hwnd, mp1, mp2);
}

// The range, the position and the thumb's size set by the owner.
MRESULT SetMsg(HWND hwnd, BarState& b, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case SBM_SETSCROLLBAR: {
      LONG first, last;
      Decode(mp2, &first, &last);
      b.first = first;
      b.last = last;
      b.pos = first;
      SetPos(hwnd, b, static_cast<LONG>(LONGFROMMP(mp1)));
      // SetPos repaints only when the position changes, but a new range can move the thumb or hide
      // it with the position unchanged.
      WinInvalidateRect(hwnd, nullptr, FALSE);
      break;
    }
    case SBM_SETPOS:
      SetPos(hwnd, b, static_cast<LONG>(LONGFROMMP(mp1)));
      break;
    default: {  // SBM_SETTHUMBSIZE
      LONG visible, total;
      Decode(mp1, &visible, &total);
      // Negative sizes become 0, which Measure takes as no proportion given and answers with a
      // square thumb.
      b.visible = std::max<LONG>(0, visible);
      b.total = std::max<LONG>(0, total);
      WinInvalidateRect(hwnd, nullptr, FALSE);
      break;
    }
  }
  return MRFROMLONG(TRUE);
}

MRESULT QueryMsg(const BarState& b, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case SBM_QUERYPOS:
      return MRFROMLONG(static_cast<ULONG>(b.pos));
    case SBM_QUERYRANGE:
      // This answer holds just the low 16 bits of each end; SBM_QUERYRANGE32 writes them in full
      // through its two pointers, either of which may be null.
      return MRFROM2SHORT(static_cast<USHORT>(b.first), static_cast<USHORT>(b.last));
    default:  // SBM_QUERYRANGE32
      if (mp1 != nullptr) *static_cast<LONG*>(mp1) = b.first;
      if (mp2 != nullptr) *static_cast<LONG*>(mp2) = b.last;
      return MRFROMLONG(TRUE);
  }
}

}  // namespace

MRESULT ScrollBarProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_CREATE) {
    Bars().Create(hwnd);
    return nullptr;
  }
  BarState* b = Bars().Get(hwnd);
  // Messages that come before WM_CREATE has made the state, or after it is gone, get the default
  // handling.
  if (b == nullptr) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_DESTROY:
      ForgetControl(Bars(), hwnd);
      return nullptr;
    case WM_PAINT:
      Draw(hwnd, *b);
      return nullptr;
    case WM_ENABLE:
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return nullptr;
    case WM_BUTTON1DOWN:
    // The second press of a quick pair arrives as a double click, so it must count as a press or
    // fast clicking would lose every other step.
    case WM_BUTTON1DBLCLK:
      return ButtonDown(hwnd, *b, mp1);
    case WM_TIMER:
      if (SHORT1FROMMP(mp1) != kRepeatTimer) return WinDefWindowProc(hwnd, msg, mp1, mp2);
      return Repeat(hwnd, *b);
    case WM_MOUSEMOVE:
      return MouseMove(hwnd, *b, mp1);
    case WM_BUTTON1UP:
      return ButtonUp(hwnd, *b);
    case WM_CHAR:
      return KeyMsg(hwnd, *b, mp1, mp2);
    case SBM_SETSCROLLBAR:
    case SBM_SETPOS:
    case SBM_SETTHUMBSIZE:
      return SetMsg(hwnd, *b, msg, mp1, mp2);
    case SBM_QUERYPOS:
    case SBM_QUERYRANGE:
    case SBM_QUERYRANGE32:
      return QueryMsg(*b, msg, mp1, mp2);
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace platform::pm::controls
