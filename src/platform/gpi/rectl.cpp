/*
 * Works on single RECTL values for the window layer, with no state kept between calls. Pointers
 * are checked before anything is written, so a null leaves the destination as it was. Intersection
 * and union share one emptiness test and store (0, 0, 0, 0) when nothing is left.
 */
#include "rectl.h"

#include <algorithm>

namespace {
bool Empty(const RECTL& r) { return r.xRight <= r.xLeft || r.yTop <= r.yBottom; }
}  // namespace

BOOL WinSetRect(HAB, PRECTL prcl, LONG xLeft, LONG yBottom, LONG xRight, LONG yTop) {
  if (!prcl) return FALSE;
  *prcl = RECTL{xLeft, yBottom, xRight, yTop};
  return TRUE;
}

BOOL WinSetRectEmpty(HAB, PRECTL prcl) {
  if (!prcl) return FALSE;
  *prcl = RECTL{0, 0, 0, 0};
  return TRUE;
}

BOOL WinCopyRect(HAB, PRECTL prclDst, const RECTL* prclSrc) {
  if (!prclDst || !prclSrc) return FALSE;
  *prclDst = *prclSrc;
  return TRUE;
}

// A null pointer counts as empty here and gives TRUE.
BOOL WinIsRectEmpty(HAB, const RECTL* prcl) { return !prcl || Empty(*prcl) ? TRUE : FALSE; }

// Compares the four edges, so two empty rectangles with different coordinates are not equal.
BOOL WinEqualRect(HAB, const RECTL* a, const RECTL* b) {
  if (!a || !b) return FALSE;
  return a->xLeft == b->xLeft && a->yBottom == b->yBottom && a->xRight == b->xRight &&
                 a->yTop == b->yTop
             ? TRUE
             : FALSE;
}

// Shrinking by more than half the width crosses the edges: (0, 0, 10, 10) with cx = -6 becomes (6,
// 0, 4, 10), which counts as empty.
BOOL WinInflateRect(HAB, PRECTL prcl, LONG cx, LONG cy) {
  if (!prcl) return FALSE;
  prcl->xLeft -= cx;
  prcl->xRight += cx;
  prcl->yBottom -= cy;
  prcl->yTop += cy;
  return TRUE;
}

BOOL WinOffsetRect(HAB, PRECTL prcl, LONG cx, LONG cy) {
  if (!prcl) return FALSE;
  prcl->xLeft += cx;
  prcl->xRight += cx;
  prcl->yBottom += cy;
  prcl->yTop += cy;
  return TRUE;
}

BOOL WinIntersectRect(HAB, PRECTL prclDst, const RECTL* a, const RECTL* b) {
  if (!prclDst || !a || !b) return FALSE;
  // Built in a local first, so prclDst may be the same rectangle as a or b.
  RECTL r{std::max(a->xLeft, b->xLeft), std::max(a->yBottom, b->yBottom),
          std::min(a->xRight, b->xRight), std::min(a->yTop, b->yTop)};
  if (Empty(r)) {
    *prclDst = RECTL{0, 0, 0, 0};
    return FALSE;
  }
  *prclDst = r;
  return TRUE;
}

BOOL WinUnionRect(HAB, PRECTL prclDst, const RECTL* a, const RECTL* b) {
  if (!prclDst || !a || !b) return FALSE;
  const bool ea = Empty(*a), eb = Empty(*b);
  if (ea && eb) {
    *prclDst = RECTL{0, 0, 0, 0};
    return FALSE;
  }
  // Without this case an empty (0, 0, 0, 0) would stretch the union of (50, 50, 60, 60) down to
  // the origin.
  if (ea) {
    *prclDst = *b;
    return TRUE;
  }
  if (eb) {
    *prclDst = *a;
    return TRUE;
  }
  *prclDst = RECTL{std::min(a->xLeft, b->xLeft), std::min(a->yBottom, b->yBottom),
                   std::max(a->xRight, b->xRight), std::max(a->yTop, b->yTop)};
  return TRUE;
}

BOOL WinPtInRect(HAB, const RECTL* prcl, const POINTL* pptl) {
  if (!prcl || !pptl) return FALSE;
  return pptl->x >= prcl->xLeft && pptl->x < prcl->xRight && pptl->y >= prcl->yBottom &&
                 pptl->y < prcl->yTop
             ? TRUE
             : FALSE;
}
