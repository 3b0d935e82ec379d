// Drawing pieces the drawn views share, on a presentation space whose colours are 0xRRGGBB
// values (LCOLF_RGB): colours from their channels, lines, bevel edges and fills.
#pragma once

#include "gpi.h"
#include "windraw.h"

namespace finance {

// The colour of channels r, g, b (0-255 each).
constexpr LONG Rgb(LONG r, LONG g, LONG b) { return (r << 16) | (g << 8) | b; }

constexpr LONG kBlack = 0x000000;
constexpr LONG kWhite = 0xFFFFFF;

// The drawn lists (accounts, OFX preview, categories): the rule between rows, the rule between
// columns and the back of a marked row.
constexpr LONG kRowRule = 0xB7CAC7;
constexpr LONG kColumnRule = 0xF9B7E0;
constexpr LONG kSelectionBlue = 0x2B6B99;

// A line from (x1, y1) to (x2, y2), both ends drawn, in `color`.
inline void Line(HPS hps, LONG x1, LONG y1, LONG x2, LONG y2, LONG color) {
  GpiSetColor(hps, color);
  POINTL a{x1, y1}, b{x2, y2};
  GpiMove(hps, &a);
  GpiLine(hps, &b);
}

// The edges of the rectangle from (l, b) to (r, t), corners inclusive: left and top in
// `light`, right and bottom in `dark`.
inline void Edges(HPS hps, LONG l, LONG b, LONG r, LONG t, LONG light, LONG dark) {
  Line(hps, l, b, l, t, light);
  Line(hps, l, t, r, t, light);
  Line(hps, r, t, r, b, dark);
  Line(hps, r, b, l, b, dark);
}

// A fill of r in `color`; an empty rectangle paints nothing.
inline void Fill(HPS hps, RECTL r, LONG color) {
  if (r.xRight > r.xLeft && r.yTop > r.yBottom) WinFillRect(hps, &r, color);
}

}  // namespace finance
