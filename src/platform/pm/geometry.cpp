// Where windows are on the desktop and which of their pels can be seen.
#include "winstate.h"

namespace platform::pm::detail {

// Sums parent-relative offsets until the desktop, the object window or a missing parent ends the
// walk: a child at (10, 5) in a frame at (100, 200) gives (110, 205). Null gives (0, 0).
POINTL ScreenOrigin(const Window* w) {
  POINTL p{0, 0};
  while (w != nullptr && w->hwnd != HWND_DESKTOP && w->hwnd != HWND_OBJECT) {
    p.x += w->x;
    p.y += w->y;
    w = Find(w->parent);
  }
  return p;
}

RECTL ScreenRect(const Window* w) {
  POINTL o = ScreenOrigin(w);
  return RECTL{o.x, o.y, o.x + w->cx, o.y + w->cy};
}

// The chain must reach the desktop with each window on the way visible and not being destroyed; a
// parent that can't be found counts as hidden.
bool IsShown(const Window* w) {
  while (w != nullptr) {
    if (w->hwnd == HWND_DESKTOP) return true;
    if (w->hwnd == HWND_OBJECT) return false;
    if (!(w->style & WS_VISIBLE) || w->destroying) return false;
    w = Find(w->parent);
  }
  return false;
}

bool IsEnabledChain(const Window* w) {
  while (w != nullptr && w->hwnd != HWND_DESKTOP) {
    if (w->style & WS_DISABLED) return false;
    w = Find(w->parent);
  }
  return true;
}

// Works in desktop coordinates, climbing from w: each level cuts the region to the parent and
// takes out what lies in front.
gpi::Region VisibleRegion(const Window* w, bool clipChildren) {
  gpi::Region r;
  if (!IsShown(w)) return r;
  r = gpi::Region(ScreenRect(w));
  if (w->hwnd == HWND_DESKTOP) {
    r = gpi::Region(RECTL{0, 0, w->cx, w->cy});
  }
  const Window* cur = w;
  while (cur->hwnd != HWND_DESKTOP) {
    const Window* parent = Find(cur->parent);
    if (parent == nullptr) return gpi::Region();
    if (parent->hwnd == HWND_DESKTOP)
      r.Intersect(RECTL{0, 0, parent->cx, parent->cy});
    else
      r.Intersect(ScreenRect(parent));
    // siblings above cur cover it
    for (HWND sib : parent->children) {
      // The list runs topmost first, so stopping at cur spares the siblings behind it.
      if (sib == cur->hwnd) break;
      const Window* sw = Find(sib);
      if (sw != nullptr && (sw->style & WS_VISIBLE) && !sw->destroying) r.Subtract(ScreenRect(sw));
    }
    cur = parent;
  }
  if (clipChildren) {
    for (HWND ch : w->children) {
      const Window* cw = Find(ch);
      if (cw != nullptr && (cw->style & WS_VISIBLE) && !cw->destroying) r.Subtract(ScreenRect(cw));
    }
  }
  return r;
}

// Gives nullptr for the desktop itself; a window whose parent is missing counts as its own top
// level.
Window* TopLevelOf(Window* w) {
  while (w != nullptr && w->hwnd != HWND_DESKTOP) {
    Window* p = Find(w->parent);
    if (p == nullptr || p->hwnd == HWND_DESKTOP || p->hwnd == HWND_OBJECT) return w;
    w = p;
  }
  return nullptr;
}

Window* FrameOf(Window* w) {
  while (w != nullptr && w->hwnd != HWND_DESKTOP && w->hwnd != HWND_OBJECT) {
    if (w->frame) return w;
    w = Find(w->parent);
  }
  return nullptr;
}

// Adds `area` (desktop coordinates) to w's invalid region where w shows, and recurses into
// children (each child paints over its parent there).
static void InvalidateScreenArea(Window* w, const gpi::Region& area) {
  if (!IsShown(w)) return;
  gpi::Region mine = VisibleRegion(w, w->hwnd == HWND_DESKTOP || (w->style & WS_CLIPCHILDREN));
  mine.Intersect(area);
  if (!mine.IsEmpty()) {
    POINTL o = ScreenOrigin(w);
    // w->invalid is kept in w's own coordinates, so the desktop pels are shifted back.
    mine.Offset(-o.x, -o.y);
    w->invalid.Union(mine);
  }
  // Children get the whole area, not `mine`, which may already have them cut out.
  for (HWND ch : w->children) {
    Window* cw = Find(ch);
    if (cw != nullptr) InvalidateScreenArea(cw, area);
  }
}

void ExposeScreenRect(const RECTL& rect) {
  if (gpi::RectEmpty(rect)) return;
  InvalidateScreenArea(&S().desktop, gpi::Region(rect));
}

void Invalidate(Window* w, const gpi::Region& area, bool includeChildren) {
  if (!IsShown(w)) return;
  POINTL o = ScreenOrigin(w);
  gpi::Region screen = area;
  screen.Offset(o.x, o.y);
  screen.Intersect(ScreenRect(w));
  bool clip = w->hwnd == HWND_DESKTOP || (w->style & WS_CLIPCHILDREN);
  gpi::Region mine = VisibleRegion(w, clip);
  mine.Intersect(screen);
  mine.Offset(-o.x, -o.y);
  w->invalid.Union(mine);
  // Without child clipping w's painting runs over its children, so they are invalidated even when
  // the caller did not ask for it.
  if (includeChildren || !clip) {
    for (HWND ch : w->children) {
      Window* cw = Find(ch);
      if (cw != nullptr) InvalidateScreenArea(cw, screen);
    }
  }
}

// Takes desktop coordinates and goes down to the deepest visible window; the first hit wins, being
// topmost. Right and top edges lie outside: a left edge of 10 with cx 20 covers 10 to 29.
HWND ChildAt(Window* parent, LONG sx, LONG sy) {
  for (HWND ch : parent->children) {
    Window* cw = Find(ch);
    if (cw == nullptr || !(cw->style & WS_VISIBLE) || cw->destroying) continue;
    RECTL r = ScreenRect(cw);
    if (sx >= r.xLeft && sx < r.xRight && sy >= r.yBottom && sy < r.yTop) {
      HWND deeper = ChildAt(cw, sx, sy);
      return deeper != NULLHANDLE ? deeper : ch;
    }
  }
  return NULLHANDLE;
}

}  // namespace platform::pm::detail
