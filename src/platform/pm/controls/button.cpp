// Push buttons, check boxes and radio buttons.
//
// A push button posts WM_COMMAND (id, CMDSRC_PUSHBUTTON) to its owner when clicked or when
// Space is pressed on it; a check box or radio button sends WM_CONTROL (id, BN_CLICKED), and
// the automatic kinds change their own check state first (an automatic radio button checks
// itself and unchecks the other radio buttons of its group). The caption keeps its "~"; the
// letter after it is drawn underlined. A button takes the focus on a press of button 1
// unless it has BS_NOPOINTERFOCUS.
#include <cstdlib>

#include "controls.h"

namespace platform::pm::controls {

namespace {

struct ButtonState {
  USHORT check = 0;      // 0, 1 or 2 (indeterminate)
  bool hilite = false;   // drawn pressed
  // Separate from hilite, which goes off while the held pointer is outside the button and comes
  // back when it returns.
  bool tracking = false; // button 1 went down on it and is still down
};

StateTable<ButtonState>& Buttons() {
  static StateTable<ButtonState> table;
  return table;
}

ULONG Kind(HWND hwnd) { return Style(hwnd) & BS_PRIMARYSTYLES; }

// An unchanged state returns early, so it causes no repaint.
void SetCheck(HWND hwnd, USHORT check) {
  ButtonState* b = Buttons().Get(hwnd);
  if (b == nullptr || b->check == check) return;
  b->check = check;
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

// What a click does: the automatic kinds change state, then the owner hears of it.
void Clicked(HWND hwnd, bool pointer) {
  // The state is looked up afresh and may be absent; a disabled button ignores clicks from
  // pointer, keyboard and BM_CLICK alike.
  ButtonState* b = Buttons().Get(hwnd);
  if (b == nullptr || !WinIsWindowEnabled(hwnd)) return;
  switch (Kind(hwnd)) {
    case BS_PUSHBUTTON: {
      HWND owner = WinQueryWindow(hwnd, QW_OWNER);
      // Posted rather than sent, so the owner acts on the command after this handler has returned.
      if (owner != NULLHANDLE)
        WinPostMsg(owner, WM_COMMAND, MPFROMSHORT(ControlId(hwnd)),
                   MPFROM2SHORT(CMDSRC_PUSHBUTTON, pointer ? TRUE : FALSE));
      return;
    }
    case BS_AUTOCHECKBOX:
      // Any nonzero state goes to 0, so an indeterminate box set by BM_SETCHECK is unchecked by
      // the next click.
      SetCheck(hwnd, b->check ? 0 : 1);
      break;
    case BS_AUTO3STATE:
      // Cycles 0, 1, 2 and back to 0: from 2, (2 + 1) % 3 is 0.
      SetCheck(hwnd, static_cast<USHORT>((b->check + 1) % 3));
      break;
    case BS_AUTORADIOBUTTON:
      // The others are cleared before this one is set, and all of it precedes the notice, so an
      // owner that queries the group on BN_CLICKED finds the new choice. Clicking a button that is
      // already checked still notifies.
      for (HWND other : GroupOf(hwnd))
        if (other != hwnd && IsRadioButton(other)) SetCheck(other, 0);
      SetCheck(hwnd, 1);
      break;
    default:
      break;
  }
  // The owner runs inside this call and may destroy the button, so b must not be used after it.
  Notify(hwnd, BN_CLICKED);
}

void DrawPush(HPS hps, RECTL r, const std::string& text, bool pressed, bool isDefault,
              bool focus, bool enabled) {
  Fill(hps, r, kFace);
  RECTL face = r;
  // The default frame takes the outermost pel on each side, and the bevel, caption and focus frame
  // then work from the smaller face.
  if (isDefault) {
    Frame(hps, face, kText);
    face = RECTL{face.xLeft + 1, face.yBottom + 1, face.xRight - 1, face.yTop - 1};
  }
  Bevel(hps, face, !pressed);
  RECTL cap = face;
  // The caption moves one pel right and down; y grows upward, so down means subtracting.
  if (pressed) {
    cap.xLeft += 1;
    cap.xRight += 1;
    cap.yBottom -= 1;
    cap.yTop -= 1;
  }
  Text(hps, cap, text, enabled ? kText : kDisabledText, DT_CENTER | DT_VCENTER | DT_MNEMONIC);
  if (focus) FocusFrame(hps, RECTL{face.xLeft + 3, face.yBottom + 3, face.xRight - 3, face.yTop - 3});
}

void DrawCheck(HPS hps, RECTL r, const std::string& text, ULONG kind, USHORT check, bool focus,
               bool enabled) {
  Fill(hps, r, kFace);
  // The box is at most 13 pels and shrinks with a lower window. In a height of 20 it stays 13 and
  // y0 lies (20 - 13) / 2 = 3 above the bottom.
  LONG size = std::min<LONG>(13, r.yTop - r.yBottom);
  LONG y0 = r.yBottom + (r.yTop - r.yBottom - size) / 2;
  RECTL box{r.xLeft + 1, y0, r.xLeft + 1 + size, y0 + size};
  bool radio = kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
  if (radio) {
    GpiSetColor(hps, kWindow);
    POINTL a{box.xLeft, box.yBottom}, b{box.xRight - 1, box.yTop - 1};
    GpiMove(hps, &a);
    // Corner rounding as large as the box itself turns it into a circle. The far corner is
    // inclusive, hence the -1 in b.
    GpiBox(hps, DRO_FILL, &b, size, size);
    GpiSetColor(hps, kShadow);
    GpiBox(hps, DRO_OUTLINE, &b, size, size);
    if (check) {
      GpiSetColor(hps, kText);
      // The dot is inset three pels on each side: in a 13-pel box it runs from offset 3 to 9,
      // which is 7 pels and matches the rounding of size - 6.
      POINTL c{box.xLeft + 3, box.yBottom + 3}, d{box.xRight - 4, box.yTop - 4};
      GpiMove(hps, &c);
      GpiBox(hps, DRO_FILL, &d, size - 6, size - 6);
    }
  } else {
    Fill(hps, box, enabled ? kWindow : kFace);
    Bevel(hps, box, false);
    if (check == 1) {
      GpiSetColor(hps, kText);
      // Two passes one pel apart make the tick thicker. In a 13-pel box the first goes from (2,6)
      // down to (5,3) and up to (10,10).
      for (int t = 0; t < 2; ++t) {
        POINTL a{box.xLeft + 2 + t, box.yBottom + 6}, b{box.xLeft + 5 + t, box.yBottom + 3},
            c{box.xRight - 3 + t, box.yTop - 3};
        GpiMove(hps, &a);
        GpiLine(hps, &b);
        GpiLine(hps, &c);
      }
    } else if (check == 2) {
      Fill(hps, RECTL{box.xLeft + 3, box.yBottom + 3, box.xRight - 3, box.yTop - 3}, kShadow);
    }
  }
  RECTL cap{box.xRight + 4, r.yBottom, r.xRight, r.yTop};
  Text(hps, cap, text, enabled ? kText : kDisabledText, DT_LEFT | DT_VCENTER | DT_MNEMONIC);
  if (focus) {
    LONG w = TextWidth(hps, text);
    // The frame follows the caption's width but stops at the window's right edge when the text is
    // longer.
    FocusFrame(hps, RECTL{cap.xLeft - 2, cap.yBottom + 1, std::min(cap.xLeft + w + 2, r.xRight),
                          cap.yTop - 1});
  }
}

// Coordinates are read as signed because a captured pointer can be left of or below the window:
// 0xFFFF must count as -1, not 65535. The right and top edges are outside.
bool InsideWindow(HWND hwnd, MPARAM mp1) {
  RECTL r;
  WinQueryWindowRect(hwnd, &r);
  LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1)), y = static_cast<SHORT>(SHORT2FROMMP(mp1));
  return x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop;
}

void PaintButton(HWND hwnd, const ButtonState* b) {
  // Constructed before the null test so that WM_PAINT still gets its begin and end paint calls
  // when there is no state.
  Paint p(hwnd);
  if (b == nullptr) return;
  ULONG kind = Kind(hwnd);
  bool enabled = WinIsWindowEnabled(hwnd);
  if (kind == BS_PUSHBUTTON)
    DrawPush(p.hps(), p.rect(), WindowText(hwnd), b->hilite, Style(hwnd) & BS_DEFAULT,
             HasFocus(hwnd), enabled);
  else
    DrawCheck(p.hps(), p.rect(), WindowText(hwnd), kind, b->check, HasFocus(hwnd), enabled);
}

MRESULT ButtonDown(HWND hwnd, const ButtonState* b) {
  if (b == nullptr || !WinIsWindowEnabled(hwnd)) return MRFROMLONG(TRUE);
  if (!(Style(hwnd) & BS_NOPOINTERFOCUS)) WinSetFocus(HWND_DESKTOP, hwnd);
  // Taking the focus may have run code that destroyed the button.
  ButtonState* again = Buttons().Get(hwnd);
  // From here on only the freshly fetched pointer is used; b may be stale.
  if (again == nullptr) return MRFROMLONG(TRUE);
  again->tracking = true;
  again->hilite = true;
  // With the capture, moves and the release arrive here even when the pointer has left the button,
  // which TrackMsg relies on to end the press.
  WinSetCapture(HWND_DESKTOP, hwnd);
  WinInvalidateRect(hwnd, nullptr, FALSE);
  return MRFROMLONG(TRUE);
}

// The pointer moving with the button held, and the button let go.
MRESULT TrackMsg(HWND hwnd, ButtonState* b, ULONG msg, MPARAM mp1) {
  if (b == nullptr || !b->tracking) return MRFROMLONG(TRUE);
  if (msg == WM_MOUSEMOVE) {
    bool in = InsideWindow(hwnd, mp1);
    // Repaints only when the pointer crosses the edge, not on every move.
    if (in != b->hilite) {
      b->hilite = in;
      WinInvalidateRect(hwnd, nullptr, FALSE);
    }
  } else {
    // Tracking, highlight and capture are all given up before Clicked, since the owner may destroy
    // the button or open another window there. A release outside ends the press without a click.
    b->tracking = false;
    b->hilite = false;
    if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    WinInvalidateRect(hwnd, nullptr, FALSE);
    if (InsideWindow(hwnd, mp1)) Clicked(hwnd, true);
  }
  return MRFROMLONG(TRUE);
}

MRESULT KeyMsg(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  // Takes key releases too, so Space below acts on the press only.
  if (IsOwnerKey(mp1, mp2)) return ToOwner(hwnd, mp1, mp2);
  USHORT fs = SHORT1FROMMP(mp1);
  USHORT ch = SHORT1FROMMP(mp2), vk = SHORT2FROMMP(mp2);
  // Space may come as a virtual key or as a character, and either form counts once per message.
  bool space = ((fs & KC_VIRTUALKEY) && vk == VK_SPACE) || ((fs & KC_CHAR) && ch == ' ');
  if (space && !(fs & (KC_CTRL | KC_ALT))) {
    Clicked(hwnd, false);
    return MRFROMLONG(TRUE);
  }
  return ToOwner(hwnd, mp1, mp2);
}

// The index counts radio buttons only: in a group of a check box and two radio buttons with the
// last one checked, the result is 1. With none checked it is -1 as a 16-bit value.
MRESULT QueryCheckIndex(HWND hwnd) {
  SHORT index = 0;
  for (HWND other : GroupOf(hwnd)) {
    if (!IsRadioButton(other)) continue;
    if (WinSendMsg(other, BM_QUERYCHECK, nullptr, nullptr) != nullptr) return MRFROMSHORT(index);
    ++index;
  }
  return MRFROMSHORT(static_cast<USHORT>(-1));
}

// Changes this button's style bit only; a previous default button must be told separately.
MRESULT SetDefault(HWND hwnd, bool on) {
  ULONG style = Style(hwnd);
  ULONG want = on ? (style | BS_DEFAULT) : (style & ~BS_DEFAULT);
  if (want != style) {
    WinSetWindowULong(hwnd, QWL_STYLE, want);
    WinInvalidateRect(hwnd, nullptr, FALSE);
  }
  return MRFROMLONG(TRUE);
}

// The BM_ messages: click, check, highlight and default.
MRESULT ButtonMsg(HWND hwnd, ButtonState* b, ULONG msg, MPARAM mp1) {
  switch (msg) {
    case BM_CLICK:
      Clicked(hwnd, false);
      return nullptr;
    case BM_QUERYCHECK:
      return MRFROMSHORT(b != nullptr ? b->check : 0);
    case BM_SETCHECK: {
      USHORT old = b != nullptr ? b->check : 0;
      // Values above 2 are cut to 2, and the state from before the change is what gets returned.
      SetCheck(hwnd, static_cast<USHORT>(std::min<ULONG>(SHORT1FROMMP(mp1), 2)));
      return MRFROMSHORT(old);
    }
    case BM_QUERYCHECKINDEX:
      return QueryCheckIndex(hwnd);
    case BM_QUERYHILITE:
      return MRFROMLONG(b != nullptr && b->hilite ? TRUE : FALSE);
    case BM_SETHILITE:
      if (b != nullptr) {
        // Changes the look only; tracking stays as it is, so no click follows from it.
        b->hilite = SHORT1FROMMP(mp1) != 0;
        WinInvalidateRect(hwnd, nullptr, FALSE);
      }
      return MRFROMLONG(TRUE);
    default:  // BM_SETDEFAULT
      return SetDefault(hwnd, SHORT1FROMMP(mp1) != 0);
  }
}

}  // namespace

MRESULT ButtonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Null until WM_CREATE has made the state, so the handlers below accept a null pointer.
  ButtonState* b = Buttons().Get(hwnd);
  switch (msg) {
    case WM_CREATE:
      Buttons().Create(hwnd);
      return nullptr;
    case WM_DESTROY:
      ForgetControl(Buttons(), hwnd);
      return nullptr;
    case WM_PAINT:
      PaintButton(hwnd, b);
      return nullptr;
    case WM_BUTTON1DOWN:
    // The second press of a fast pair arrives as a double click; treating it as a press lets both
    // clicks count.
    case WM_BUTTON1DBLCLK:
      return ButtonDown(hwnd, b);
    case WM_MOUSEMOVE:
    case WM_BUTTON1UP:
      return TrackMsg(hwnd, b, msg, mp1);
    case WM_CHAR:
      return KeyMsg(hwnd, mp1, mp2);
    case WM_SETFOCUS:
    case WM_ENABLE:
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return nullptr;
    case BM_CLICK:
    case BM_QUERYCHECK:
    case BM_SETCHECK:
    case BM_QUERYCHECKINDEX:
    case BM_QUERYHILITE:
    case BM_SETHILITE:
    case BM_SETDEFAULT:
      return ButtonMsg(hwnd, b, msg, mp1);
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace platform::pm::controls
