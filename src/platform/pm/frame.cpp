// Frame windows: border, title bar, system menu button, minimize and maximize buttons drawn
// by the frame itself; the menu bar (FID_MENU) and the client (FID_CLIENT) are children laid
// out inside. Commands that reach the frame (from its menu, its accelerators or posted to it)
// go on to the client.
#include <algorithm>

#include <string>

#include "../gpi/windraw.h"
#include "look.h"
#include "pmresources.h"
#include "pmwin.h"
#include "winstate.h"

using namespace platform::pm::detail;

namespace {

constexpr LONG kTitleHeight = 22;
constexpr LONG kMenuHeight = 22;

// One set of values serves three uses: the result of HitTest, the part remembered in
// FrameData::pressed and the glyph passed to DrawButton. kNone stays 0 because Paint uses 0 for
// "nothing pressed".
enum FramePart { kNone = 0, kSysMenu, kTitle, kMinButton, kMaxButton, kBorder, kClientArea };
// The picture of a minimize or maximize button whose click restores the frame.
constexpr int kRestoreGlyph = 100;

using platform::pm::BorderWidth;
using platform::pm::kFace;
constexpr LONG kActiveTitle = platform::pm::kHilite;
constexpr LONG kInactiveTitle = platform::pm::kBevelDark;

// Rectangles are in the frame's own coordinates, with the origin at the bottom left and y growing
// upwards. A part the frame lacks keeps its empty rectangle, which In never hits and DrawButton
// skips.
struct Layout {
  RECTL title{}, sysmenu{}, minButton{}, maxButton{}, menu{}, client{};
  LONG border = 0;
};

// Works from the outside in: border, title row, menu bar, and the client gets what remains.
// Painting, hit testing and child placement each call it afresh, so a change of geometry made here
// reaches all of them.
Layout Compute(const Window* w) {
  Layout l;
  ULONG flags = w->frame ? w->frame->flags : 0;
  l.border = BorderWidth(flags);
  LONG left = l.border, right = w->cx - l.border, top = w->cy - l.border, bottom = l.border;
  if (flags & FCF_TITLEBAR) {
    l.title = RECTL{left, top - kTitleHeight, right, top};
    if (flags & FCF_SYSMENU) {
      l.sysmenu = RECTL{left, top - kTitleHeight, left + kTitleHeight, top};
      l.title.xLeft += kTitleHeight;
    }
    // Buttons are taken from the right end and the title gets what they leave. With a width of
    // 300, a border of 4 and all these flags, the system menu spans 4 to 26, the title 26 to 252,
    // minimize 252 to 274 and maximize 274 to 296.
    LONG x = right;
    if (flags & FCF_MAXBUTTON) {
      l.maxButton = RECTL{x - kTitleHeight, top - kTitleHeight, x, top};
      x -= kTitleHeight;
    }
    if (flags & FCF_MINBUTTON) {
      l.minButton = RECTL{x - kTitleHeight, top - kTitleHeight, x, top};
      x -= kTitleHeight;
    }
    l.title.xRight = x;
    top -= kTitleHeight;
  } else if (flags & FCF_SYSMENU) {
    l.sysmenu = RECTL{left, top - kTitleHeight, left + kTitleHeight, top};
    top -= kTitleHeight;
  }
  HWND bar = WinWindowFromID(w->hwnd, FID_MENU);
  if (bar != NULLHANDLE) {
    // a bar wider than the frame takes further rows; the client shrinks by them
    LONG height = MenuBarRows(bar, right - left) * kMenuHeight;
    l.menu = RECTL{left, top - height, right, top};
    top -= height;
  }
  // A frame too short for its rows gets a client of zero height, not a negative one: height 30,
  // border 4, title and one menu row leave top at -18, which is raised to bottom, 4.
  l.client = RECTL{left, bottom, right, std::max(top, bottom)};
  return l;
}

// The right and top edges are outside, so a point on the line between two neighbouring parts
// belongs to just one of them, and an empty rectangle contains nothing.
bool In(const RECTL& r, LONG x, LONG y) {
  return x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop;
}

FramePart HitTest(const Window* w, LONG x, LONG y) {
  Layout l = Compute(w);
  if (In(l.sysmenu, x, y)) return kSysMenu;
  if (In(l.minButton, x, y)) return kMinButton;
  if (In(l.maxButton, x, y)) return kMaxButton;
  if (In(l.title, x, y)) return kTitle;
  if (In(l.client, x, y)) return kClientArea;
  // What no part claimed counts as border only when the frame can be sized; on other frames such a
  // press does nothing.
  if (w->frame && (w->frame->flags & FCF_SIZEBORDER)) return kBorder;
  return kNone;
}

// The smallest size the user can give a frame: room for its title and buttons.
SIZEL MinimumSize(ULONG flags) {
  // The client gets no share here: with a border of 4 the least size is 114 by 40.
  return SIZEL{3 * kTitleHeight + 2 * BorderWidth(flags) + 40,
               kTitleHeight + 2 * BorderWidth(flags) + 10};
}

struct Edges {
  bool left = false, right = false, bottom = false, top = false;
};

// The edges a press at desktop point p on the sizing border of frame rectangle r moves.
Edges EdgesAt(const RECTL& r, POINTL p) {
  // The corner zone is deeper than a thin border, so corners are easy to catch. On a frame of 200
  // by 150, a press at (3, 140) is in the left and top zones and moves both edges; at (3, 75) it
  // moves the left edge alone. Where zones overlap on a small frame, left wins over right and
  // bottom over top.
  const LONG zone = kTitleHeight;
  LONG px = p.x - r.xLeft, py = p.y - r.yBottom;
  LONG cx = r.xRight - r.xLeft, cy = r.yTop - r.yBottom;
  Edges e;
  e.left = px < zone;
  e.right = !e.left && px >= cx - zone;
  e.bottom = py < zone;
  e.top = !e.bottom && py >= cy - zone;
  if (!e.left && !e.right && !e.bottom && !e.top) {  // a thick border: the nearest edge
    // Ties go to the first edge in the order left, right, bottom, top, so exactly one edge is
    // chosen.
    LONG best = std::min({px, cx - px, py, cy - py});
    e.left = best == px;
    e.right = !e.left && best == cx - px;
    e.bottom = !e.left && !e.right && best == py;
    e.top = !e.left && !e.right && !e.bottom;
  }
  return e;
}

void Bevel(HPS hps, RECTL r, bool raised) { platform::pm::DrawBevel(hps, r, raised); }

void DrawButton(HPS hps, RECTL r, bool pressed, int glyph) {
  // The frame has no such button: Compute left its rectangle empty.
  if (r.xRight <= r.xLeft) return;
  WinFillRect(hps, &r, kFace);
  Bevel(hps, r, !pressed);
  GpiSetColor(hps, 0x000000);
  LONG cx = (r.xLeft + r.xRight) / 2, cy = (r.yBottom + r.yTop) / 2;
  if (glyph == kSysMenu) {
    RECTL bar{cx - 6, cy - 1, cx + 6, cy + 2};
    WinFillRect(hps, &bar, 0x000000);
  } else if (glyph == kMinButton) {
    RECTL dot{cx - 2, cy - 2, cx + 2, cy + 2};
    WinFillRect(hps, &dot, 0x000000);
  } else if (glyph == kMaxButton) {
    POINTL a{cx - 6, cy - 5}, b{cx + 5, cy + 5};
    GpiMove(hps, &a);
    GpiBox(hps, DRO_OUTLINE, &b, 0, 0);
    RECTL topBar{cx - 6, cy + 3, cx + 6, cy + 6};
    WinFillRect(hps, &topBar, 0x000000);
  } else if (glyph == kRestoreGlyph) {
    // two overlapping windows: the button gives the frame back its normal size
    for (LONG d : {3L, 0L}) {
      // The rear window, shifted 3 right and up, is drawn first; the front one then fills its own
      // area and covers the overlap.
      RECTL back{cx - 5 + d, cy - 5 + d, cx + 3 + d, cy + 3 + d};
      WinFillRect(hps, &back, kFace);
      // GpiBox draws through both corner points, while a rectangle's right and top edges lie
      // outside it, hence the 1 taken off.
      POINTL a{back.xLeft, back.yBottom}, b{back.xRight - 1, back.yTop - 1};
      GpiMove(hps, &a);
      GpiBox(hps, DRO_OUTLINE, &b, 0, 0);
      RECTL bar{back.xLeft, back.yTop - 3, back.xRight, back.yTop};
      WinFillRect(hps, &bar, 0x000000);
    }
  }
}

// Draws everything from the current state on each call, whatever the update rectangle says, so a
// change of pressed, active or maximized state only needs an invalidate.
void Paint(HWND hwnd, Window* w) {
  RECTL upd;
  HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &upd);
  if (hps == NULLHANDLE) return;
  // Switches the presentation space to RGB, so the colour values below are read as 0xRRGGBB and
  // not as palette indexes.
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  Layout l = Compute(w);
  RECTL all{0, 0, w->cx, w->cy};
  WinFillRect(hps, &all, kFace);
  if (l.border > 1)
    Bevel(hps, all, true);
  else if (l.border == 1) {
    GpiSetColor(hps, 0x000000);
    POINTL a{0, 0}, b{w->cx - 1, w->cy - 1};
    GpiMove(hps, &a);
    GpiBox(hps, DRO_OUTLINE, &b, 0, 0);
  }
  bool active = S().active == hwnd;
  int pressed = w->frame ? w->frame->pressed : 0;
  if (l.title.xRight > l.title.xLeft) {
    WinFillRect(hps, &l.title, active ? kActiveTitle : kInactiveTitle);
    RECTL text = l.title;
    // a title wider than the bar keeps its beginning and ends in "..."
    std::string title = platform::gpi::FitWithEllipsis(hps, w->text, text.xRight - text.xLeft - 4);
    ULONG align = DT_CENTER;
    // A changed string means the title was shortened. It is then set from the left with 2 pixels
    // of margin, the other 2 of the 4 held back above staying free at the right; a title that fits
    // is centred.
    if (title != w->text) {
      align = DT_LEFT;
      text.xLeft += 2;
    }
    WinDrawText(hps, -1, title.c_str(), &text, platform::pm::kHiliteText, 0, align | DT_VCENTER);
  }
  bool minimized = w->frame && w->frame->minimized;
  bool maximized = w->frame && w->frame->maximized;
  DrawButton(hps, l.sysmenu, pressed == kSysMenu, kSysMenu);
  // one button gives the frame back its size: the minimize button of a minimized frame, the
  // maximize button of a maximized one
  DrawButton(hps, l.minButton, pressed == kMinButton, minimized ? kRestoreGlyph : kMinButton);
  DrawButton(hps, l.maxButton, pressed == kMaxButton, maximized ? kRestoreGlyph : kMaxButton);
  WinEndPaint(hps);
}

// The system menu: built on first use, owned by the frame and kept in its data (a pop-up
// menu lives on the desktop while it shows, so it is not found among the frame's children).
HWND SystemMenu(HWND frame) {
  Window* w = Find(frame);
  if (w == nullptr || !w->frame) return NULLHANDLE;
  // The stored handle is checked as well, since the menu may have been destroyed since it was
  // built; it is then built again.
  if (w->frame->sysMenu != NULLHANDLE && Find(w->frame->sysMenu) != nullptr)
    return w->frame->sysMenu;
  platform::pm::MenuTemplate t;
  t.items = {{"~Restore\tAlt+F5", SC_RESTORE, MIS_TEXT | MIS_SYSCOMMAND},
             {"~Move\tAlt+F7", SC_MOVE, MIS_TEXT | MIS_SYSCOMMAND},
             {"~Size\tAlt+F8", SC_SIZE, MIS_TEXT | MIS_SYSCOMMAND},
             {"Mi~nimize\tAlt+F9", SC_MINIMIZE, MIS_TEXT | MIS_SYSCOMMAND},
             {"Ma~ximize\tAlt+F10", SC_MAXIMIZE, MIS_TEXT | MIS_SYSCOMMAND},
             {nullptr, 0, MIS_SEPARATOR},
             {"~Close\tAlt+F4", SC_CLOSE, MIS_TEXT | MIS_SYSCOMMAND}};
  HWND m = BuildMenu(t, frame, frame, false);
  if (m != NULLHANDLE) WinSetWindowUShort(m, QWS_ID, FID_SYSMENU);
  // Building the menu creates windows and so runs window procedures, after which the earlier
  // pointer may be stale; the frame is looked up again before the handle is stored.
  w = Find(frame);
  if (w != nullptr && w->frame) w->frame->sysMenu = m;
  return m;
}

// Opens the frame's system menu under its button, offering only what applies now.
void OpenSystemMenu(HWND hwnd) {
  Window* w = Find(hwnd);
  if (w == nullptr || !w->frame) return;
  FrameData& fd = *w->frame;
  HWND menu = SystemMenu(hwnd);
  // only the size changes the frame can make from where it is are offered
  auto enable = [menu](USHORT id, bool on) {
    // The first MIA_DISABLED is the mask of attributes to change and the second value their new
    // state, so 0 enables the item.
    WinSendMsg(menu, MM_SETITEMATTR, MPFROM2SHORT(id, FALSE),
               MPFROM2SHORT(MIA_DISABLED, on ? 0 : MIA_DISABLED));
  };
  // On a maximized frame with all the flags, Restore and Minimize are offered, while Move, Size
  // and Maximize are greyed. Close is never touched and so stays available as the item the menu
  // opens on.
  enable(SC_RESTORE, fd.maximized || fd.minimized);
  enable(SC_MOVE, !fd.maximized);
  enable(SC_SIZE, !fd.maximized && !fd.minimized && (fd.flags & FCF_SIZEBORDER));
  enable(SC_MINIMIZE, !fd.minimized && (fd.flags & FCF_MINBUTTON));
  enable(SC_MAXIMIZE, !fd.maximized && (fd.flags & FCF_MAXBUTTON));
  Layout l = Compute(w);
  WinPopupMenu(hwnd, hwnd, menu, l.sysmenu.xLeft, l.sysmenu.yBottom, SC_CLOSE,
               PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_KEYBOARD);
  // Without room below the button (a frame at the desktop's bottom edge) the menu opens
  // above it: over the button, the release of this very press would choose an item.
  SWP swp{};
  POINTL top{l.sysmenu.xLeft, l.sysmenu.yTop};
  WinMapWindowPoints(hwnd, HWND_DESKTOP, &top, 1);
  // For a button between 10 and 32 on the desktop, a menu 150 high is pushed up to 0 to 150. Its
  // top, 150, is above the button's bottom, 10, so the menu moves to start at 32.
  if (WinQueryWindowPos(menu, &swp) && swp.y + swp.cy > top.y - kTitleHeight)
    WinSetWindowPos(menu, HWND_TOP, swp.x, top.y, 0, 0, SWP_MOVE);
}

}  // namespace

namespace platform::pm::detail {

LONG TitleBarHeight() { return kTitleHeight; }
LONG MenuBarHeight() { return kMenuHeight; }

// Takes a desktop point and subtracts the frame's origin, as Compute works in the frame's
// coordinates. A frame without a system menu answers false, its rectangle being empty.
bool OnSystemMenuButton(HWND frame, LONG sx, LONG sy) {
  Window* w = Find(frame);
  if (w == nullptr || !w->frame) return false;
  POINTL o = ScreenOrigin(w);
  return In(Compute(w).sysmenu, sx - o.x, sy - o.y);
}

// Returns true when the key is used up. Alt+Space and Shift+Esc open the system menu at once; the
// Alt+F keys post the same WM_SYSCOMMAND that the menu items stand for.
bool FrameKey(Window* w, ULONG fs, USHORT ch, USHORT vk) {
  if (w == nullptr || !w->frame || (fs & KC_KEYUP)) return false;
  const FrameData& fd = *w->frame;
  HWND hwnd = w->hwnd;
  bool alt = (fs & KC_ALT) && !(fs & KC_CTRL);
  if (((alt && (vk == VK_SPACE || ch == ' ')) ||
       ((fs & KC_SHIFT) && !(fs & (KC_ALT | KC_CTRL)) && vk == VK_ESC)) &&
      (fd.flags & FCF_SYSMENU)) {
    OpenSystemMenu(hwnd);
    return true;
  }
  if (!alt || !(fs & KC_VIRTUALKEY)) return false;
  USHORT cmd = 0;
  switch (vk) {
    case VK_F4: cmd = SC_CLOSE; break;
    // A command that does not apply leaves cmd at 0, and the key is still used up: Alt+F10 on a
    // maximized frame posts nothing and returns true.
    case VK_F5: cmd = fd.maximized || fd.minimized ? SC_RESTORE : 0; break;
    case VK_F7: cmd = !fd.maximized && (fd.flags & FCF_TITLEBAR) ? SC_MOVE : 0; break;
    // Unlike the others, this one does not look at the maximized or minimized state; StartKeyTrack
    // refuses those cases when the command arrives.
    case VK_F8: cmd = (fd.flags & FCF_SIZEBORDER) ? SC_SIZE : 0; break;
    case VK_F9: cmd = (fd.flags & FCF_MINBUTTON) && !fd.minimized ? SC_MINIMIZE : 0; break;
    case VK_F10: cmd = (fd.flags & FCF_MAXBUTTON) && !fd.maximized ? SC_MAXIMIZE : 0; break;
    default: return false;
  }
  // Posted, not sent, so the command runs from the message loop after this key has been dealt
  // with.
  if (cmd != 0)
    WinPostMsg(hwnd, WM_SYSCOMMAND, MPFROMSHORT(cmd), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
  return true;
}

// Takes the keys while StartKeyTrack's move or size is under way. False means no frame is being
// placed, and the key takes its normal way.
bool FrameTrackKey(ULONG fs, USHORT vk) {
  State& s = S();
  Window* w = Find(s.keyTracking);
  // The frame may have been destroyed, or its tracking ended, since the last key; the stale handle
  // is cleared so that keys are not held back for good.
  if (w == nullptr || !w->frame || w->frame->keyTrack == 0) {
    s.keyTracking = NULLHANDLE;
    return false;
  }
  // Releases are swallowed too, so the focus window does not see a key-up without its key-down.
  if (fs & KC_KEYUP) return true;
  FrameData& fd = *w->frame;
  HWND hwnd = w->hwnd;
  RECTL r{w->x, w->y, w->x + w->cx, w->y + w->cy};
  constexpr LONG kStep = 8;
  LONG dx = vk == VK_LEFT ? -kStep : vk == VK_RIGHT ? kStep : 0;
  LONG dy = vk == VK_DOWN ? -kStep : vk == VK_UP ? kStep : 0;
  if (dx != 0 || dy != 0) {
    if (fd.keyTrack == SC_MOVE) {
      WinSetWindowPos(hwnd, NULLHANDLE, r.xLeft + dx, r.yBottom + dy, 0, 0, SWP_MOVE);
    } else {
      // the top edge with the title stays: the arrows move the right and bottom edges
      SIZEL least = MinimumSize(fd.flags);
      LONG cx = std::max(r.xRight - r.xLeft + dx, least.cx);
      // Down gives dy = -8, which makes the frame taller: from 100 to 300, cy becomes 208 and the
      // new bottom is 300 - 208 = 92, with the top still at 300.
      LONG cy = std::max(r.yTop - r.yBottom - dy, least.cy);
      WinSetWindowPos(hwnd, NULLHANDLE, r.xLeft, r.yTop - cy, cx, cy, SWP_MOVE | SWP_SIZE);
    }
    return true;
  }
  if (vk == VK_ESC || vk == VK_NEWLINE || vk == VK_ENTER) {
    // Each arrow has already moved the real window, so Enter has nothing left to apply and only
    // Esc needs the starting rectangle.
    if (vk == VK_ESC) {
      const RECTL& o = fd.keyStart;
      WinSetWindowPos(hwnd, NULLHANDLE, o.xLeft, o.yBottom, o.xRight - o.xLeft, o.yTop - o.yBottom,
                      SWP_MOVE | SWP_SIZE);
    }
    // Setting the position sends messages that may destroy the frame, so neither fd nor w is used
    // after it.
    if (Window* again = Find(hwnd); again != nullptr && again->frame) again->frame->keyTrack = 0;
    s.keyTracking = NULLHANDLE;
  }
  return true;  // every other key waits until the frame is placed
}

// Both rectangles come from one Compute made before anything moves, so menu bar and client fit
// together.
void FrameLayout(Window* w) {
  Layout l = Compute(w);
  HWND menu = WinWindowFromID(w->hwnd, FID_MENU);
  HWND client = WinWindowFromID(w->hwnd, FID_CLIENT);
  HWND self = w->hwnd;
  if (menu != NULLHANDLE)
    WinSetWindowPos(menu, NULLHANDLE, l.menu.xLeft, l.menu.yBottom, l.menu.xRight - l.menu.xLeft,
                    l.menu.yTop - l.menu.yBottom, SWP_MOVE | SWP_SIZE);
  // Moving the menu bar can run code that destroys the frame; the handle was kept in self because
  // w could then no longer be read.
  if (Find(self) == nullptr) return;
  if (client != NULLHANDLE)
    WinSetWindowPos(client, NULLHANDLE, l.client.xLeft, l.client.yBottom,
                    l.client.xRight - l.client.xLeft, l.client.yTop - l.client.yBottom,
                    SWP_MOVE | SWP_SIZE);
}

namespace {

// The arrow keys move (or size) the frame until Enter keeps it or Esc goes back.
void StartKeyTrack(HWND hwnd, Window* w, USHORT cmd) {
  FrameData& fd = *w->frame;
  bool can = cmd == SC_MOVE ? !fd.maximized
                            : !fd.maximized && !fd.minimized && (fd.flags & FCF_SIZEBORDER);
  if (!can) return;
  fd.keyTrack = cmd;
  // The rectangle Esc goes back to. It is stored before S().keyTracking turns the keys over to
  // FrameTrackKey.
  fd.keyStart = RECTL{w->x, w->y, w->x + w->cx, w->y + w->cy};
  S().keyTracking = hwnd;
}

MRESULT SysCommand(HWND hwnd, Window* w, MPARAM mp1) {
  switch (SHORT1FROMMP(mp1)) {
    case SC_CLOSE:
      // WM_CLOSE comes back through FrameProc and goes on to the client, which can thus decide
      // whether the window really closes.
      WinPostMsg(hwnd, WM_CLOSE, nullptr, nullptr);
      break;
    case SC_MAXIMIZE:
      WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_MAXIMIZE);
      break;
    case SC_MINIMIZE:
      WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_MINIMIZE);
      break;
    case SC_RESTORE:
      WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, SWP_RESTORE);
      break;
    case SC_MOVE:
    case SC_SIZE:
      StartKeyTrack(hwnd, w, SHORT1FROMMP(mp1));
      break;
    default:
      break;
  }
  return nullptr;
}

MRESULT ButtonDown(HWND hwnd, Window* w, MPARAM mp1) {
  // The message packs unsigned 16-bit halves; the cast to SHORT gives back the sign, so 65531 is
  // read as -5, a point outside the left or bottom edge.
  LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1)), y = static_cast<SHORT>(SHORT2FROMMP(mp1));
  FramePart part = HitTest(w, x, y);
  FrameData& fd = *w->frame;
  if (part == kSysMenu) {
    OpenSystemMenu(hwnd);
  } else if (part == kMinButton || part == kMaxButton) {
    fd.pressed = part;
    WinInvalidateRect(hwnd, nullptr, FALSE);
  } else if ((part == kTitle || part == kBorder) && !fd.maximized) {
    fd.pressed = part;
    // The start is kept in desktop coordinates, because the frame moves under the pointer and a
    // position relative to it would shift with every step.
    fd.dragStart = POINTL{S().mouse.x, S().mouse.y};
    fd.dragRect = RECTL{w->x, w->y, w->x + w->cx, w->y + w->cy};
  }
  return MRFROMLONG(TRUE);
}

// The title bar stays where the pointer can reach it: not above the desktop's top
// edge, not below its bottom edge, and a few buttons' width of it on the desktop.
void DragTitle(HWND hwnd, const FrameData& fd, LONG dx, LONG dy) {
  const LONG cx = fd.dragRect.xRight - fd.dragRect.xLeft;
  const LONG cy = fd.dragRect.yTop - fd.dragRect.yBottom;
  const LONG keep = 3 * kTitleHeight;
  const SIZEL desk{S().desktop.cx, S().desktop.cy};
  // At least 66 pixels of width stay on the desktop: a frame 400 wide on a desktop of 1024 may go
  // from -334 to 958. The std::max keeps the upper limit from falling below the lower on a tiny
  // desktop, where std::clamp would be undefined.
  LONG x = std::clamp(fd.dragRect.xLeft + dx, keep - cx, std::max(keep - cx, desk.cx - keep));
  // At this position the title bar rests on the desktop's bottom edge: with height 300 and border
  // 4, y is -274, the frame's top is at 26 and the title spans 0 to 22.
  LONG lowest = kTitleHeight + BorderWidth(fd.flags) - cy;
  LONG y = std::clamp(fd.dragRect.yBottom + dy, lowest, std::max(lowest, desk.cy - cy));
  WinSetWindowPos(hwnd, NULLHANDLE, x, y, 0, 0, SWP_MOVE);
}

// A side edge moves alone; near a corner (within a title bar's height of it) both
// edges of the corner move.
void DragBorder(HWND hwnd, const FrameData& fd, LONG dx, LONG dy) {
  RECTL r = fd.dragRect;
  // The edges are found from where the drag began, not from the pointer's present place, so the
  // same edges move until the release.
  const Edges e = EdgesAt(fd.dragRect, fd.dragStart);
  if (e.left) r.xLeft += dx;
  if (e.right) r.xRight += dx;
  if (e.bottom) r.yBottom += dy;
  if (e.top)
    r.yTop = std::min(r.yTop + dy, std::max(r.yTop, S().desktop.cy));  // title stays in reach
  SIZEL least = MinimumSize(fd.flags);
  // A size below the least is not applied at all: the frame keeps the last size that was accepted
  // until the pointer comes back far enough.
  if (r.xRight - r.xLeft >= least.cx && r.yTop - r.yBottom >= least.cy)
    WinSetWindowPos(hwnd, NULLHANDLE, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom,
                    SWP_MOVE | SWP_SIZE);
}

MRESULT MouseMove(HWND hwnd, Window* w) {
  FrameData& fd = *w->frame;
  // The distance is measured from the press, not from the last move, and added to dragRect. Steps
  // cut off by a limit therefore do not add up, and the frame meets the pointer again when it
  // returns.
  LONG dx = S().mouse.x - fd.dragStart.x, dy = S().mouse.y - fd.dragStart.y;
  // The button must still be down: a pressed part left over from a release that never arrived here
  // moves nothing.
  if (fd.pressed == kTitle && (S().mouse.buttons & 1))
    DragTitle(hwnd, fd, dx, dy);
  else if (fd.pressed == kBorder && (S().mouse.buttons & 1))
    DragBorder(hwnd, fd, dx, dy);
  return MRFROMLONG(TRUE);
}

MRESULT ButtonUp(HWND hwnd, Window* w, MPARAM mp1) {
  FrameData& fd = *w->frame;
  int part = fd.pressed;
  // Cleared before the repaint and the hit test, so the button is drawn raised and a drag ends
  // wherever the release happens.
  fd.pressed = kNone;
  LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1)), y = static_cast<SHORT>(SHORT2FROMMP(mp1));
  if ((part == kMinButton || part == kMaxButton)) {
    WinInvalidateRect(hwnd, nullptr, FALSE);
    // Only a release over the button that was pressed counts; sliding off it before letting go
    // cancels the click.
    if (HitTest(w, x, y) == part) {
      USHORT cmd = part == kMinButton ? (fd.minimized ? SC_RESTORE : SC_MINIMIZE)
                                      : (fd.maximized ? SC_RESTORE : SC_MAXIMIZE);
      WinPostMsg(hwnd, WM_SYSCOMMAND, MPFROMSHORT(cmd), MPFROM2SHORT(CMDSRC_OTHER, TRUE));
    }
  }
  return MRFROMLONG(TRUE);
}

MRESULT DoubleClick(HWND hwnd, Window* w, MPARAM mp1) {
  LONG x = static_cast<SHORT>(SHORT1FROMMP(mp1)), y = static_cast<SHORT>(SHORT2FROMMP(mp1));
  // Without a maximize button a double click on the title does nothing, not even to restore a
  // minimized frame.
  if (HitTest(w, x, y) == kTitle && (w->frame->flags & FCF_MAXBUTTON)) {
    USHORT cmd = w->frame->maximized || w->frame->minimized ? SC_RESTORE : SC_MAXIMIZE;
    WinPostMsg(hwnd, WM_SYSCOMMAND, MPFROMSHORT(cmd), MPFROM2SHORT(CMDSRC_OTHER, TRUE));
  }
  return MRFROMLONG(TRUE);
}

// The handlers called here use w->frame without a check and so depend on WM_CREATE having made it.
MRESULT MouseMsg(HWND hwnd, Window* w, ULONG msg, MPARAM mp1) {
  switch (msg) {
    case WM_BUTTON1DOWN: return ButtonDown(hwnd, w, mp1);
    case WM_MOUSEMOVE: return MouseMove(hwnd, w);
    case WM_BUTTON1UP: return ButtonUp(hwnd, w, mp1);
    default: return DoubleClick(hwnd, w, mp1);  // WM_BUTTON1DBLCLK
  }
}

// Commands, help and close go on to the client; a frame without one closes itself.
MRESULT ToClient(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  HWND client = WinWindowFromID(hwnd, FID_CLIENT);
  if (client != NULLHANDLE) return WinSendMsg(client, msg, mp1, mp2);
  if (msg == WM_CLOSE) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  return nullptr;
}

MRESULT LifeMsg(HWND hwnd, Window* w, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_CREATE:
      w->frame = std::make_unique<FrameData>();
      // WinCreateStdWindow passes the address of its flags as the control data; a frame created
      // without any has flags 0, so no title bar or buttons.
      if (mp1 != nullptr) w->frame->flags = *static_cast<const ULONG*>(mp1);
      return nullptr;
    case WM_PAINT:
      Paint(hwnd, w);
      return nullptr;
    case WM_DESTROY: {
      HWND menu = w->frame ? w->frame->sysMenu : NULLHANDLE;
      // The menu's parent is the desktop, so it would not go with the frame's children and has to
      // be destroyed here.
      if (menu != NULLHANDLE && Find(menu) != nullptr) WinDestroyWindow(menu);
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    default:  // WM_SETFOCUS
      // The low half of mp2 is TRUE when focus is gained; the frame then hands it to its client,
      // so typing reaches the program's window.
      if (SHORT1FROMMP(mp2)) {
        HWND client = WinWindowFromID(hwnd, FID_CLIENT);
        if (client != NULLHANDLE) WinSetFocus(HWND_DESKTOP, client);
      }
      return nullptr;
  }
}

}  // namespace

MRESULT FrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window* w = Find(hwnd);
  if (w == nullptr) return nullptr;
  switch (msg) {
    case WM_CREATE:
    case WM_PAINT:
    case WM_DESTROY:
    case WM_SETFOCUS:
      return LifeMsg(hwnd, w, msg, mp1, mp2);
    case WM_COMMAND:
    case WM_HELP:
    case WM_CLOSE:
      return ToClient(hwnd, msg, mp1, mp2);
    case WM_SYSCOMMAND:
      return SysCommand(hwnd, w, mp1);
    case WM_BUTTON1DOWN:
    case WM_MOUSEMOVE:
    case WM_BUTTON1UP:
    case WM_BUTTON1DBLCLK:
      return MouseMsg(hwnd, w, msg, mp1);
    case WM_CHAR:
      // Reports the key as not processed; the frame's own keys are handled by FrameKey and
      // FrameTrackKey instead.
      return MRFROMLONG(FALSE);
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace platform::pm::detail

HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG flClientStyle, HMODULE, ULONG idResources,
                        HWND* phwndClient) {
  State& s = S();
  // Cleared first, so every failure below leaves the caller with NULLHANDLE and not an old value.
  if (phwndClient != nullptr) *phwndClient = NULLHANDLE;
  if (!s.initialized || Find(hwndParent) == nullptr) return NULLHANDLE;
  ULONG flags = pflCreateFlags != nullptr ? *pflCreateFlags : 0;
  const platform::pm::MenuTemplate* menuTemplate = nullptr;
  if (flags & FCF_MENU) {
    // Looked up before any window exists, so a missing menu fails with nothing to undo.
    menuTemplate = platform::pm::FindMenu(idResources);
    if (menuTemplate == nullptr) return NULLHANDLE;
  }
  // WS_VISIBLE is held back until the end, so the frame is not shown half built. WS_CLIPCHILDREN
  // keeps Paint's fill of the whole frame off the menu bar and client.
  ULONG frameStyle = (flStyle & ~WS_VISIBLE) | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  HWND frame = WinCreateWindow(hwndParent, WC_FRAME, pszTitle, frameStyle, 0, 0, 0, 0, NULLHANDLE,
                               HWND_TOP, idResources, &flags, nullptr);
  if (frame == NULLHANDLE) return NULLHANDLE;
  if (menuTemplate != nullptr) {
    HWND bar = BuildMenu(*menuTemplate, frame, frame, true);
    if (bar == NULLHANDLE) {
      WinDestroyWindow(frame);
      return NULLHANDLE;
    }
    // Compute and FrameLayout find the bar by this id; without it no row would be set aside for
    // it.
    WinSetWindowUShort(bar, QWS_ID, FID_MENU);
    WinShowWindow(bar, TRUE);
  }
  if (flags & FCF_ACCELTABLE) {
    HACCEL acc = WinLoadAccelTable(s.hab, NULLHANDLE, idResources);
    // A missing accelerator table is no failure, unlike a missing menu: the frame just works
    // without one.
    if (acc != NULLHANDLE) WinSetAccelTable(s.hab, acc, frame);
  }
  HWND client = NULLHANDLE;
  if (pszClientClass != nullptr && *pszClientClass != '\0') {
    client = WinCreateWindow(frame, pszClientClass, nullptr, flClientStyle | WS_VISIBLE, 0, 0, 0, 0,
                             frame, HWND_BOTTOM, FID_CLIENT, nullptr, nullptr);
    if (client == NULLHANDLE) {
      WinDestroyWindow(frame);
      return NULLHANDLE;
    }
  }
  // The client's creation runs the program's own code, which may have destroyed the frame.
  if (Find(frame) == nullptr) return NULLHANDLE;
  if (flags & FCF_SHELLPOSITION) {
    // Six staggered places, each 24 further right and down, then round again. On a desktop of 1024
    // by 768 the size is 768 by 576, the first frame is at (80, 144), the second at (104, 120),
    // the sixth at (200, 24) and the seventh back at (80, 144).
    int n = s.shellPositions++ % 6;
    LONG cx = std::max<LONG>(200, s.desktop.cx * 3 / 4);
    LONG cy = std::max<LONG>(150, s.desktop.cy * 3 / 4);
    LONG x = std::max<LONG>(0, (s.desktop.cx - cx) / 2 - 48 + 24 * n);
    LONG y = std::max<LONG>(0, (s.desktop.cy - cy) / 2 + 48 - 24 * n);
    WinSetWindowPos(frame, NULLHANDLE, x, y, cx, cy, SWP_MOVE | SWP_SIZE);
  } else {
    Window* fw = Find(frame);
    if (fw != nullptr) FrameLayout(fw);
  }
  // Stored before the frame is shown, so code that runs during activation can already use the
  // caller's client handle.
  if (phwndClient != nullptr) *phwndClient = client;
  if (flStyle & WS_VISIBLE)
    WinSetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_SHOW | SWP_ZORDER | SWP_ACTIVATE);
  // Showing and activating send messages too, so the frame is checked once more before its handle
  // is given out.
  return Find(frame) != nullptr ? frame : NULLHANDLE;
}
