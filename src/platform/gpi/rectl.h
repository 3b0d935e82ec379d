// Rectangle helpers of the window layer. A RECTL is left/bottom inclusive, right/top
// exclusive; it is empty when right <= left or top <= bottom. Each takes the anchor block
// first, which they do not use. They return FALSE for a null pointer.
#pragma once

#include "pmtypes.h"

BOOL WinSetRect(HAB hab, PRECTL prcl, LONG xLeft, LONG yBottom, LONG xRight, LONG yTop);
BOOL WinSetRectEmpty(HAB hab, PRECTL prcl);
BOOL WinCopyRect(HAB hab, PRECTL prclDst, const RECTL* prclSrc);
BOOL WinIsRectEmpty(HAB hab, const RECTL* prcl);
BOOL WinEqualRect(HAB hab, const RECTL* prcl1, const RECTL* prcl2);
// Grows the rectangle by cx on the left and the right and by cy at the bottom and the top
// (negative values shrink it).
BOOL WinInflateRect(HAB hab, PRECTL prcl, LONG cx, LONG cy);
BOOL WinOffsetRect(HAB hab, PRECTL prcl, LONG cx, LONG cy);
// Intersection of *prcl1 and *prcl2 into *prclDst; FALSE (and an empty *prclDst) when they
// do not overlap.
BOOL WinIntersectRect(HAB hab, PRECTL prclDst, const RECTL* prcl1, const RECTL* prcl2);
// Smallest rectangle holding both; an empty one counts as nothing. FALSE when both are empty.
BOOL WinUnionRect(HAB hab, PRECTL prclDst, const RECTL* prcl1, const RECTL* prcl2);
// TRUE when (x, y) lies inside: left <= x < right and bottom <= y < top.
BOOL WinPtInRect(HAB hab, const RECTL* prcl, const POINTL* pptl);
