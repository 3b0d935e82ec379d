// Classes, creation and destruction, the window tree, window words, positions, visibility,
// enable state, text, focus, activation and capture.
#include <algorithm>
#include <cstring>

#include "pmwin.h"
#include "winstate.h"

using namespace platform::pm::detail;

namespace {

// Lower limit in bytes for a window's extra storage, so index 0 can hold a pointer even when the
// class asked for no extra bytes.
constexpr size_t kMinWords = 8;

MRESULT Send(HWND hwnd, ULONG msg, MPARAM mp1 = nullptr, MPARAM mp2 = nullptr) {
  return WinSendMsg(hwnd, msg, mp1, mp2);
}

// Takes the window out of its parent's list but leaves w->parent as it was; Link sets the new one.
void Unlink(Window* w) {
  Window* parent = Find(w->parent);
  if (parent == nullptr) return;
  auto& ch = parent->children;
  ch.erase(std::remove(ch.begin(), ch.end(), w->hwnd), ch.end());
}

// The children list runs from topmost to bottommost. With children {A, B}, inserting behind A
// gives {A, w, B}. A sibling that is not in the list puts the window on top. The window must be
// unlinked first, or it would be listed twice.
void Link(Window* w, Window* parent, HWND behind) {
  auto& ch = parent->children;
  w->parent = parent->hwnd;
  if (behind == HWND_BOTTOM) {
    ch.push_back(w->hwnd);
    return;
  }
  auto it = std::find(ch.begin(), ch.end(), behind);
  if (behind == HWND_TOP || it == ch.end())
    ch.insert(ch.begin(), w->hwnd);
  else
    ch.insert(it + 1, w->hwnd);
}

// Starts at hwnd itself and climbs the parent chain, stopping at the desktop or object window
// because those are the roots.
bool IsAncestorOrSelf(HWND ancestor, HWND hwnd) {
  for (Window* w = Find(hwnd); w != nullptr; w = Find(w->parent)) {
    if (w->hwnd == ancestor) return true;
    if (w->hwnd == HWND_DESKTOP || w->hwnd == HWND_OBJECT) break;
  }
  return false;
}

void ActivateTopLevel(Window* top) {
  State& s = S();
  HWND h = top != nullptr ? top->hwnd : NULLHANDLE;
  if (s.active == h) return;
  HWND old = s.active;
  // Set before messages go out, so handlers that ask for the active window see the new one, and a
  // nested call for the same window returns at once.
  s.active = h;
  if (Find(old) != nullptr) {
    Send(old, WM_ACTIVATE, MPFROMSHORT(FALSE), MPFROMHWND(old));
    WinInvalidateRect(old, nullptr, FALSE);
  }
  top = Find(h);  // the old window's handler may have destroyed it
  if (top != nullptr) {
    // the active window comes to the top of its siblings
    Window* parent = Find(top->parent);
    if (parent != nullptr && !parent->children.empty() && parent->children.front() != h) {
      WinSetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    }
    // Raising the window may run handlers that destroy it. Passing the handle instead of the
    // pointer is what makes this work, as WinSendMsg ignores an unknown handle.
    Send(h, WM_ACTIVATE, MPFROMSHORT(TRUE), MPFROMHWND(h));
    WinInvalidateRect(h, nullptr, FALSE);
  }
}

// Focus leaves a window that is going away: to its parent when that can take it, else to
// the topmost other frame.
void MoveFocusAway(Window* dying) {
  State& s = S();
  // Focus on a descendant counts too, since the whole subtree is about to go.
  if (s.focus != NULLHANDLE && IsAncestorOrSelf(dying->hwnd, s.focus)) {
    Window* parent = Find(dying->parent);
    if (parent != nullptr && parent->hwnd != HWND_DESKTOP && parent->hwnd != HWND_OBJECT &&
        !parent->destroying) {
      WinSetFocus(HWND_DESKTOP, parent->hwnd);
    } else {
      s.focus = NULLHANDLE;
    }
  }
  if (s.active != NULLHANDLE && IsAncestorOrSelf(dying->hwnd, s.active)) {
    // Cleared first, so ActivateTopLevel finds no old window and the dying one gets no
    // WM_ACTIVATE.
    s.active = NULLHANDLE;
    // Front to back, so the topmost visible frame that is not itself being destroyed is chosen.
    for (HWND h : s.desktop.children) {
      Window* w = Find(h);
      if (w != nullptr && w != dying && !w->destroying && (w->style & WS_VISIBLE) && w->frame) {
        ActivateTopLevel(w);
        if (s.focus == NULLHANDLE) {
          HWND client = WinWindowFromID(h, FID_CLIENT);
          WinSetFocus(HWND_DESKTOP, client != NULLHANDLE ? client : h);
        }
        // Activation may restack the desktop's children and invalidate this loop's iterators, so
        // the loop has to end here.
        break;
      }
    }
  }
}

// Takes the window down in a fixed order: WM_DESTROY while its children still exist, then the
// children, then timers, capture, queued messages and owned menus, and last the handle. The
// pointer is dead once this returns.
void DestroyTree(Window* w) {
  State& s = S();
  // Marked before the message goes out: a nested WinDestroyWindow then returns without starting
  // over, and new posts to the window are refused.
  w->destroying = true;
  Send(w->hwnd, WM_DESTROY);
  // A copy, because each child removes itself from the real list as it goes.
  std::vector<HWND> children = w->children;
  for (HWND ch : children) {
    Window* cw = Find(ch);
    if (cw != nullptr && !cw->destroying) DestroyTree(cw);
  }
  s.timers.erase(std::remove_if(s.timers.begin(), s.timers.end(),
                                [&](const Timer& t) { return t.hwnd == w->hwnd; }),
                 s.timers.end());
  if (s.capture == w->hwnd) s.capture = NULLHANDLE;
  for (auto& dw : s.mouse.downWindow)
    if (dw == w->hwnd) dw = NULLHANDLE;
  // Runs after WM_DESTROY and the children, so messages they queued for this window go too. A
  // WM_QUIT is kept, so the message loop still ends.
  DropMessagesFor(w->hwnd);
  ReleasePsOf(w->hwnd);
  // pop-up menus go with their owner; other owned windows only lose it
  std::vector<HWND> ownedMenus;
  // Menus are gathered first and destroyed afterwards, because destroying one changes the set of
  // windows being walked.
  for (HWND h : AllWindows()) {
    Window* o = Find(h);
    if (o == nullptr || o->owner != w->hwnd) continue;
    o->owner = NULLHANDLE;
    if (o->menu && !o->destroying && o->parent == HWND_DESKTOP) ownedMenus.push_back(h);
  }
  for (HWND h : ownedMenus) {
    // Looked up again, as destroying an earlier menu may have taken this one with it.
    Window* o = Find(h);
    if (o != nullptr && !o->destroying) DestroyTree(o);
  }
  Unlink(w);
  FreeHandle(w->hwnd);
}

}  // namespace

// ---- classes ---------------------------------------------------------------------------------

BOOL WinRegisterClass(HAB, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData) {
  if (pszClassName == nullptr || *pszClassName == '\0' || pfnWndProc == nullptr) return FALSE;
  // Registering a name again replaces the class for later windows. Existing windows keep the
  // procedure and style copied into them at creation.
  S().classes[pszClassName] = ClassInfo{pfnWndProc, flStyle, cbWindowData};
  return TRUE;
}

HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y,
                     LONG cx, LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id,
                     PVOID pCtlData, PVOID pPresParams) {
  // Creation links the window into the tree before WM_CREATE, so the handler can already look it
  // up and create children. After each message the handle is looked up again, since a handler may
  // destroy the window.
  State& s = S();
  if (!s.initialized || pszClass == nullptr) return NULLHANDLE;
  Window* parent = Find(hwndParent);
  if (parent == nullptr || parent->destroying) return NULLHANDLE;
  auto cls = s.classes.find(pszClass);
  if (cls == s.classes.end()) return NULLHANDLE;
  // An owner that no longer exists is treated as no owner; creation goes on.
  if (hwndOwner != NULLHANDLE && Find(hwndOwner) == nullptr) hwndOwner = NULLHANDLE;

  auto owned = std::make_unique<Window>();
  Window* w = owned.get();
  w->className = pszClass;
  w->proc = cls->second.proc;
  w->classStyle = cls->second.style;
  // The listed class bits are added to the window's own style; other class style bits stay in
  // classStyle.
  w->style = flStyle | (cls->second.style & (CS_CLIPCHILDREN | CS_CLIPSIBLINGS | CS_PARENTCLIP |
                                             CS_SAVEBITS | CS_SYNCPAINT));
  w->x = x;
  w->y = y;
  w->cx = std::max<LONG>(cx, 0);
  w->cy = std::max<LONG>(cy, 0);
  w->id = static_cast<USHORT>(id);
  w->text = pszName != nullptr ? pszName : "";
  w->owner = hwndOwner;
  // At least kMinWords bytes, all zero, so a window word reads as 0 until it is set.
  w->words.assign(std::max<size_t>(cls->second.cbWindowData, kMinWords), 0);
  // Ownership moves to the handle table. The raw pointer stays usable until the handle is freed.
  HWND h = NewHandle(std::move(owned));
  if (h == NULLHANDLE) return NULLHANDLE;
  Link(w, parent, hwndInsertBehind == NULLHANDLE ? HWND_TOP : hwndInsertBehind);

  // The fields run in the reverse order of this function's parameters, so cy comes before cx and y
  // before x. Sizes are the clamped ones, not those the caller passed.
  CREATESTRUCT cs{pPresParams, pCtlData, id,      hwndInsertBehind, hwndOwner, w->cy,     w->cx,
                  y,           x,        flStyle, pszName,          pszClass,  hwndParent};
  // Any non-null answer to WM_CREATE refuses the window.
  if (Send(h, WM_CREATE, MPFROMP(pCtlData), MPFROMP(&cs)) != nullptr) {
    // creation refused: the window goes without ever having been shown
    Window* again = Find(h);
    if (again != nullptr) {
      again->style &= ~WS_VISIBLE;
      DestroyTree(again);
    }
    return NULLHANDLE;
  }
  w = Find(h);
  if (w == nullptr) return NULLHANDLE;
  // Reports growth from 0 by 0, so a window created with no size gets no WM_SIZE here.
  if (w->cx != 0 || w->cy != 0) Send(h, WM_SIZE, MPFROM2SHORT(0, 0), MPFROM2SHORT(w->cx, w->cy));
  w = Find(h);
  if (w != nullptr && IsShown(w)) ExposeScreenRect(ScreenRect(w));
  return w != nullptr ? h : NULLHANDLE;
}

BOOL WinDestroyWindow(HWND hwnd) {
  Window* w = Find(hwnd);
  if (w == nullptr || hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT) return FALSE;
  // A handler that destroys the window again during its own WM_DESTROY ends up here and is told it
  // succeeded.
  if (w->destroying) return TRUE;
  RECTL old{};
  bool shown = IsShown(w);
  // Measured now, because the position cannot be worked out after the window has left the tree;
  // the area is exposed at the end.
  if (shown) old = ScreenRect(w);
  // Focus and activation move while the window still exists. The handlers this runs may destroy
  // it, hence the second lookup.
  MoveFocusAway(w);
  w = Find(hwnd);
  if (w == nullptr || w->destroying) return TRUE;
  DestroyTree(w);
  if (shown) ExposeScreenRect(old);
  return TRUE;
}

// The old procedure is returned so that the new one can pass on the messages it does not handle.
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp) {
  Window* w = Find(hwnd);
  if (w == nullptr || pfnwp == nullptr || hwnd == HWND_DESKTOP) return nullptr;
  PFNWP old = w->proc;
  w->proc = pfnwp;
  return old;
}

// A window being destroyed still has a valid handle but already counts as gone.
BOOL WinIsWindow(HAB, HWND hwnd) {
  Window* w = Find(hwnd);
  return w != nullptr && !w->destroying;
}

HWND WinQueryDesktopWindow(HAB, HDC) { return HWND_DESKTOP; }
HWND WinQueryObjectWindow(HWND) { return HWND_OBJECT; }

HWND WinQueryWindow(HWND hwnd, LONG cmd) {
  Window* w = Find(hwnd);
  if (w == nullptr) return NULLHANDLE;
  Window* parent = Find(w->parent);
  switch (cmd) {
    case QW_PARENT:
      return w->parent;
    case QW_OWNER:
      return w->owner;
    // The front of the children list is the top of the stack and the back is the bottom. QW_NEXT
    // therefore moves down the stack and QW_PREV up.
    case QW_TOP:
      return w->children.empty() ? NULLHANDLE : w->children.front();
    case QW_BOTTOM:
      return w->children.empty() ? NULLHANDLE : w->children.back();
    case QW_FRAMEOWNER: {
      Window* f = FrameOf(Find(w->owner));
      return f != nullptr ? f->hwnd : NULLHANDLE;
    }
    case QW_NEXT:
    case QW_PREV: {
      if (parent == nullptr) return NULLHANDLE;
      auto& ch = parent->children;
      auto it = std::find(ch.begin(), ch.end(), hwnd);
      if (it == ch.end()) return NULLHANDLE;
      if (cmd == QW_NEXT) return (it + 1) == ch.end() ? NULLHANDLE : *(it + 1);
      return it == ch.begin() ? NULLHANDLE : *(it - 1);
    }
    default:
      return NULLHANDLE;
  }
}

// The position is kept as it stands and now counts from the new parent's corner, so the window may
// jump on the screen. It arrives on top of its new siblings.
BOOL WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw) {
  Window* w = Find(hwnd);
  Window* np = Find(hwndNewParent);
  if (w == nullptr || np == nullptr || hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT) return FALSE;
  if (IsAncestorOrSelf(hwnd, hwndNewParent)) return FALSE;  // no cycles
  bool shown = IsShown(w);
  // Measured under the old parent, since relinking changes where the window lies.
  RECTL old = shown ? ScreenRect(w) : RECTL{};
  Unlink(w);
  Link(w, np, HWND_TOP);
  if (fRedraw) {
    if (shown) ExposeScreenRect(old);
    if (IsShown(w)) ExposeScreenRect(ScreenRect(w));
  }
  return TRUE;
}

// NULLHANDLE removes the owner. A window cannot own itself, because the loop below meets hwnd on
// its first step. On failure the old owner stays.
BOOL WinSetOwner(HWND hwnd, HWND hwndNewOwner) {
  Window* w = Find(hwnd);
  if (w == nullptr || (hwndNewOwner != NULLHANDLE && Find(hwndNewOwner) == nullptr)) return FALSE;
  // no cycles: keys and notifications travel up the owner chain
  for (Window* o = Find(hwndNewOwner); o != nullptr; o = Find(o->owner))
    if (o->hwnd == hwnd) return FALSE;
  w->owner = hwndNewOwner;
  return TRUE;
}

BOOL WinIsChild(HWND hwnd, HWND hwndParent) {
  Window* w = Find(hwnd);
  if (w == nullptr || hwnd == hwndParent) return FALSE;
  // Starts from the parent, so a window is not its own child; descendants at any depth count.
  return IsAncestorOrSelf(hwndParent, w->parent) ? TRUE : FALSE;
}

// Looks at direct children only. If several share the id, the topmost one not being destroyed is
// found.
HWND WinWindowFromID(HWND hwndParent, ULONG id) {
  Window* p = Find(hwndParent);
  if (p == nullptr) return NULLHANDLE;
  for (HWND ch : p->children) {
    Window* cw = Find(ch);
    if (cw != nullptr && !cw->destroying && cw->id == id) return ch;
  }
  return NULLHANDLE;
}

// ---- window words ------------------------------------------------------------------------------

namespace {

// A window word of type T at a byte index of the window's extra bytes: out-of-range reads
// answer 0 and out-of-range writes fail, so a wrong index never touches another window.
template <typename T>
T ReadWord(const Window* w, LONG index) {
  T v{};
  // The whole value must fit: with 8 bytes, a two-byte value can start at index 6 but not at 7. It
  // is copied bytewise because the index need not be aligned.
  if (index >= 0 && static_cast<size_t>(index) + sizeof v <= w->words.size())
    std::memcpy(&v, &w->words[index], sizeof v);
  return v;
}

template <typename T>
BOOL WriteWord(Window* w, LONG index, T v) {
  // The sign is tested first because the unsigned sum could wrap: -2 plus two bytes comes to 0 and
  // would pass the size test.
  if (index < 0 || static_cast<size_t>(index) + sizeof v > w->words.size()) return FALSE;
  std::memcpy(&w->words[index], &v, sizeof v);
  return TRUE;
}

}  // namespace

USHORT WinQueryWindowUShort(HWND hwnd, LONG index) {
  Window* w = Find(hwnd);
  if (w == nullptr) return 0;
  // QWS_ID stands for the id field, not a byte offset, so it is handled before ReadWord would
  // reject or misread it.
  if (index == QWS_ID) return w->id;
  return ReadWord<USHORT>(w, index);
}

BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT us) {
  Window* w = Find(hwnd);
  if (w == nullptr) return FALSE;
  if (index == QWS_ID) {
    w->id = us;
    return TRUE;
  }
  return WriteWord(w, index, us);
}

ULONG WinQueryWindowULong(HWND hwnd, LONG index) {
  Window* w = Find(hwnd);
  if (w == nullptr) return 0;
  if (index == QWL_STYLE) return w->style;
  if (index == QWL_HMQ) return S().hmq;
  return ReadWord<ULONG>(w, index);
}

BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul) {
  Window* w = Find(hwnd);
  if (w == nullptr) return FALSE;
  if (index == QWL_STYLE) {
    // Stores the bits and nothing more: no repaint and no WM_SHOW or WM_ENABLE. Use WinShowWindow
    // or WinEnableWindow when those are needed.
    w->style = ul;
    return TRUE;
  }
  return WriteWord(w, index, ul);
}

PVOID WinQueryWindowPtr(HWND hwnd, LONG index) {
  Window* w = Find(hwnd);
  if (w == nullptr) return nullptr;
  if (index == QWP_PFNWP) return reinterpret_cast<PVOID>(w->proc);
  return ReadWord<PVOID>(w, index);
}

BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p) {
  Window* w = Find(hwnd);
  if (w == nullptr) return FALSE;
  if (index == QWP_PFNWP) {
    // Messages are delivered by calling this pointer directly, so null is refused.
    if (p == nullptr) return FALSE;
    w->proc = reinterpret_cast<PFNWP>(p);
    return TRUE;
  }
  return WriteWord(w, index, p);
}

LONG WinQueryClassName(HWND hwnd, LONG cchMax, PCHAR pch) {
  Window* w = Find(hwnd);
  if (w == nullptr || pch == nullptr || cchMax <= 0) return 0;
  size_t n = std::min<size_t>(w->className.size(), static_cast<size_t>(cchMax - 1));
  std::memcpy(pch, w->className.data(), n);
  pch[n] = '\0';
  return static_cast<LONG>(n);
}

HAB WinQueryAnchorBlock(HWND hwnd) { return Find(hwnd) != nullptr ? S().hab : NULLHANDLE; }

// ---- positions and visibility ----------------------------------------------------------------

namespace {

// Maximizing, minimizing or restoring a frame: the place and size it takes, in place of
// those asked for.
void TakeFrameState(Window* w, ULONG fl, LONG& x, LONG& y, LONG& cx, LONG& cy) {
  // The caller must have checked that the window has frame data.
  FrameData& fd = *w->frame;
  // Saved only from the normal state, so maximizing, then minimizing, then restoring returns to
  // the first place. A 300 by 200 frame at (10, 20) is stored as {10, 20, 310, 220}, and restoring
  // gets the width back as 310 - 10.
  if (!fd.maximized && !fd.minimized) fd.restore = RECTL{w->x, w->y, w->x + w->cx, w->y + w->cy};
  if (fl & SWP_MAXIMIZE) {
    Window* parent = Find(w->parent);
    x = 0;
    y = 0;
    cx = parent != nullptr ? parent->cx : w->cx;
    cy = parent != nullptr ? parent->cy : w->cy;
    fd.maximized = true;
    fd.minimized = false;
    w->style = (w->style | WS_MAXIMIZED) & ~WS_MINIMIZED;
  } else if (fl & SWP_MINIMIZE) {
    // a minimized frame keeps only its title bar, at the bottom-left of the desktop
    x = 0;
    y = 0;
    cx = 160;
    cy = TitleBarHeight() + 8;
    fd.minimized = true;
    fd.maximized = false;
    w->style = (w->style | WS_MINIMIZED) & ~WS_MAXIMIZED;
  } else {
    x = fd.restore.xLeft;
    y = fd.restore.yBottom;
    cx = fd.restore.xRight - fd.restore.xLeft;
    cy = fd.restore.yTop - fd.restore.yBottom;
    fd.maximized = fd.minimized = false;
    w->style &= ~(WS_MAXIMIZED | WS_MINIMIZED);
  }
}

// Whether the window's place among its siblings changed.
bool Restack(Window* w, HWND hwnd, HWND hwndInsertBehind) {
  Window* parent = Find(w->parent);
  // Placing a window behind itself is refused: once unlinked it could not be found in the list,
  // and Link would put it on top.
  if (parent == nullptr || hwndInsertBehind == hwnd) return false;
  std::vector<HWND> before = parent->children;
  Unlink(w);
  Link(w, parent, hwndInsertBehind);
  // Comparing whole lists means that a move to the place it already had causes no repaint.
  return before != parent->children;
}

// Whether SWP_SHOW or SWP_HIDE changed the window's visible style.
bool TakeShow(Window* w, ULONG fl) {
  // A window already in the requested state reports no change, which spares it a WM_SHOW and a
  // repaint.
  if ((fl & SWP_SHOW) && !(w->style & WS_VISIBLE)) {
    w->style |= WS_VISIBLE;
    return true;
  }
  if ((fl & SWP_HIDE) && (w->style & WS_VISIBLE)) {
    w->style &= ~WS_VISIBLE;
    return true;
  }
  return false;
}

}  // namespace

// Applies all changes to the window first, then exposes the affected areas, and only then sends
// WM_SHOW and WM_SIZE. The handlers thus find the final state. Once messages go out the handle is
// looked up again, and a window destroyed on the way still counts as success.
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
  Window* w = Find(hwnd);
  if (w == nullptr || hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT || w->destroying) return FALSE;
  bool wasShown = IsShown(w);
  // The old area and size must be taken before anything below changes them.
  RECTL oldRect = wasShown ? ScreenRect(w) : RECTL{};
  LONG oldCx = w->cx, oldCy = w->cy;
  if (w->frame && (fl & (SWP_MAXIMIZE | SWP_MINIMIZE | SWP_RESTORE))) {
    TakeFrameState(w, fl, x, y, cx, cy);
    // The frame state has supplied its own position and size, which must apply even if the caller
    // asked for neither.
    fl |= SWP_MOVE | SWP_SIZE;
  }
  LONG oldX = w->x, oldY = w->y;
  if (fl & SWP_MOVE) {
    w->x = x;
    w->y = y;
  }
  if (fl & SWP_SIZE) {
    w->cx = std::max<LONG>(cx, 0);
    w->cy = std::max<LONG>(cy, 0);
  }
  bool restacked = (fl & SWP_ZORDER) && Restack(w, hwnd, hwndInsertBehind);
  bool showChanged = TakeShow(w, fl);
  // Compared after clamping, so SWP_SIZE with the present size sends no WM_SIZE.
  bool sized = w->cx != oldCx || w->cy != oldCy;
  if (sized && w->frame) {
    FrameLayout(w);  // the client hears WM_SIZE and may do anything, even destroy the frame
    w = Find(hwnd);
    if (w == nullptr) return TRUE;
  }

  bool isShown = IsShown(w);
  bool moved = w->x != oldX || w->y != oldY;
  if (!(fl & SWP_NOREDRAW) && (moved || sized || restacked || showChanged)) {
    // Both areas need repainting: the one left behind and the one now covered.
    if (wasShown) ExposeScreenRect(oldRect);
    if (isShown) ExposeScreenRect(ScreenRect(w));
  }
  if (showChanged) Send(hwnd, WM_SHOW, MPFROMSHORT((w->style & WS_VISIBLE) ? TRUE : FALSE));
  if (sized && Find(hwnd) != nullptr)
    Send(hwnd, WM_SIZE, MPFROM2SHORT(oldCx, oldCy), MPFROM2SHORT(w->cx, w->cy));
  w = Find(hwnd);
  if (w == nullptr) return TRUE;
  // A window that is not shown must not hold the focus or be active, nor may its descendants.
  if (!isShown) MoveFocusAway(w);
  if ((fl & SWP_ACTIVATE) && isShown) WinSetActiveWindow(HWND_DESKTOP, hwnd);
  return TRUE;
}

BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp) {
  Window* w = Find(hwnd);
  if (w == nullptr || pswp == nullptr) return FALSE;
  pswp->fl = 0;
  if (w->style & WS_MAXIMIZED) pswp->fl |= SWP_MAXIMIZE;
  if (w->style & WS_MINIMIZED) pswp->fl |= SWP_MINIMIZE;
  pswp->x = w->x;
  pswp->y = w->y;
  pswp->cx = w->cx;
  pswp->cy = w->cy;
  pswp->hwnd = hwnd;
  // The sibling directly above, or NULLHANDLE for the topmost window.
  pswp->hwndInsertBehind = WinQueryWindow(hwnd, QW_PREV);
  return TRUE;
}

BOOL WinQueryWindowRect(HWND hwnd, PRECTL prcl) {
  Window* w = Find(hwnd);
  if (w == nullptr || prcl == nullptr) return FALSE;
  *prcl = RECTL{0, 0, w->cx, w->cy};
  return TRUE;
}

BOOL WinShowWindow(HWND hwnd, BOOL fShow) {
  // The null handle and the zeros are ignored, since the flags ask for no restacking, move or
  // resize.
  return WinSetWindowPos(hwnd, NULLHANDLE, 0, 0, 0, 0, fShow ? SWP_SHOW : SWP_HIDE);
}

BOOL WinIsWindowVisible(HWND hwnd) {
  Window* w = Find(hwnd);
  return w != nullptr && IsShown(w) ? TRUE : FALSE;
}

BOOL WinEnableWindow(HWND hwnd, BOOL fEnable) {
  Window* w = Find(hwnd);
  if (w == nullptr || hwnd == HWND_DESKTOP) return FALSE;
  bool was = !(w->style & WS_DISABLED);
  // Nothing changed, so there is no WM_ENABLE and no repaint.
  if (was == static_cast<bool>(fEnable)) return TRUE;
  if (fEnable)
    w->style &= ~WS_DISABLED;
  else
    w->style |= WS_DISABLED;
  Send(hwnd, WM_ENABLE, MPFROMSHORT(fEnable ? TRUE : FALSE));
  // The WM_ENABLE handler may have destroyed the window.
  if (Find(hwnd) != nullptr) WinInvalidateRect(hwnd, nullptr, FALSE);
  return TRUE;
}

BOOL WinIsWindowEnabled(HWND hwnd) {
  Window* w = Find(hwnd);
  return w != nullptr && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL WinSetWindowText(HWND hwnd, PCSZ pszText) {
  Window* w = Find(hwnd);
  if (w == nullptr) return FALSE;
  w->text = pszText != nullptr ? pszText : "";
  if (w->frame) {
    HWND title = WinWindowFromID(hwnd, FID_TITLEBAR);
    // The title bar is a child window with its own invalid area, so it is invalidated separately
    // from the frame.
    if (title != NULLHANDLE) WinInvalidateRect(title, nullptr, FALSE);
    WinInvalidateRect(hwnd, nullptr, FALSE);
  } else {
    WinInvalidateRect(hwnd, nullptr, FALSE);
  }
  return TRUE;
}

LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCHAR pchBuffer) {
  Window* w = Find(hwnd);
  if (pchBuffer == nullptr || cchBufferMax <= 0) return 0;
  // Emptied before the window is checked, so a bad handle still leaves the caller a terminated
  // string.
  pchBuffer[0] = '\0';
  if (w == nullptr) return 0;
  size_t n = std::min<size_t>(w->text.size(), static_cast<size_t>(cchBufferMax - 1));
  std::memcpy(pchBuffer, w->text.data(), n);
  pchBuffer[n] = '\0';
  return static_cast<LONG>(n);
}

LONG WinQueryWindowTextLength(HWND hwnd) {
  Window* w = Find(hwnd);
  return w != nullptr ? static_cast<LONG>(w->text.size()) : 0;
}

BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt) {
  Window* from = Find(hwndFrom);
  Window* to = Find(hwndTo);
  if (from == nullptr || to == nullptr || (prgptl == nullptr && cwpt > 0)) return FALSE;
  // Points go through screen coordinates. With origins (100, 50) and (30, 20), the point (5, 5)
  // becomes (75, 35).
  POINTL a = ScreenOrigin(from), b = ScreenOrigin(to);
  for (LONG i = 0; i < cwpt; ++i) {
    prgptl[i].x += a.x - b.x;
    prgptl[i].y += a.y - b.y;
  }
  return TRUE;
}

BOOL WinQueryPointerPos(HWND, PPOINTL pptl) {
  if (pptl == nullptr) return FALSE;
  pptl->x = S().mouse.x;
  pptl->y = S().mouse.y;
  return TRUE;
}

HWND WinWindowFromPoint(HWND hwndParent, PPOINTL pptl, BOOL fChildren) {
  Window* p = Find(hwndParent);
  if (p == nullptr || pptl == nullptr) return NULLHANDLE;
  POINTL o = ScreenOrigin(p);
  // The point is relative to hwndParent and is turned into screen coordinates for the tests below.
  LONG sx = o.x + pptl->x, sy = o.y + pptl->y;
  if (fChildren) {
    HWND h = ChildAt(p, sx, sy);
    return h != NULLHANDLE ? h : hwndParent;
  }
  for (HWND ch : p->children) {
    Window* cw = Find(ch);
    if (cw == nullptr || !(cw->style & WS_VISIBLE)) continue;
    RECTL r = ScreenRect(cw);
    // Left and bottom edges belong to the window, right and top do not, so a point on the border
    // of two touching siblings matches one of them. The first hit is the topmost.
    if (sx >= r.xLeft && sx < r.xRight && sy >= r.yBottom && sy < r.yTop) return ch;
  }
  // Also the answer when the point lies outside the parent, as that is not checked.
  return hwndParent;
}

// ---- focus, activation, capture ----------------------------------------------------------------

BOOL WinSetFocus(HWND, HWND hwndSetFocus) {
  State& s = S();
  // Giving the focus to the desktop means that no window has it.
  if (hwndSetFocus == HWND_DESKTOP) hwndSetFocus = NULLHANDLE;
  Window* w = Find(hwndSetFocus);
  if (hwndSetFocus != NULLHANDLE && (w == nullptr || w->destroying)) return FALSE;
  if (s.focus == hwndSetFocus) return TRUE;
  HWND old = s.focus;
  // Changed before the loser hears of it, so its handler already sees the new focus and can
  // redirect it.
  s.focus = hwndSetFocus;
  if (Find(old) != nullptr) Send(old, WM_SETFOCUS, MPFROMHWND(hwndSetFocus), MPFROMSHORT(FALSE));
  if (s.focus != hwndSetFocus) return TRUE;  // the loser moved it elsewhere
  if (w != nullptr) {
    Window* top = TopLevelOf(w);
    // The top-level window is activated before the gaining window is told, and only if it sits
    // directly on the desktop.
    if (top != nullptr && top->hwnd != s.active && Find(top->parent) == &s.desktop)
      ActivateTopLevel(top);
    // Activation runs handlers too, so the gain is reported only if the window still exists and
    // still has the focus.
    if (Find(hwndSetFocus) != nullptr && s.focus == hwndSetFocus)
      Send(hwndSetFocus, WM_SETFOCUS, MPFROMHWND(old), MPFROMSHORT(TRUE));
  }
  return TRUE;
}

HWND WinQueryFocus(HWND) {
  State& s = S();
  // A handle whose window is gone is reported as no focus.
  return Find(s.focus) != nullptr ? s.focus : NULLHANDLE;
}

HWND WinQueryActiveWindow(HWND) {
  State& s = S();
  return Find(s.active) != nullptr ? s.active : NULLHANDLE;
}

BOOL WinSetActiveWindow(HWND, HWND hwnd) {
  Window* w = Find(hwnd);
  if (w == nullptr) return FALSE;
  Window* top = TopLevelOf(w);
  if (top == nullptr) return FALSE;
  HWND topHandle = top->hwnd;
  ActivateTopLevel(top);
  if (Find(topHandle) == nullptr) return FALSE;
  // Focus already inside this top-level window stays where it is. Otherwise it goes to the client,
  // or to the window itself when it has none.
  if (S().focus == NULLHANDLE || !IsAncestorOrSelf(topHandle, S().focus)) {
    HWND client = WinWindowFromID(topHandle, FID_CLIENT);
    WinSetFocus(HWND_DESKTOP, client != NULLHANDLE ? client : topHandle);
  }
  return TRUE;
}

BOOL WinSetCapture(HWND, HWND hwnd) {
  // The desktop or NULLHANDLE releases the capture. The previous holder is not told.
  if (hwnd == HWND_DESKTOP) hwnd = NULLHANDLE;
  if (hwnd != NULLHANDLE && Find(hwnd) == nullptr) return FALSE;
  S().capture = hwnd;
  return TRUE;
}

HWND WinQueryCapture(HWND) {
  State& s = S();
  return Find(s.capture) != nullptr ? s.capture : NULLHANDLE;
}
