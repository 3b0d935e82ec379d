/*
 * Works out the categories view's rectangles and hit tests from numbers alone, with y growing
 * upward as in Presentation Manager. CategoriesFrame gives the outer rectangle, from which the
 * list area, buttons and tabs derive; LayOutCategoriesList must then set MaxLines and dHeight
 * before lines or tabs are placed or hit-tested. The hit tests reuse the drawing rectangles, so
 * changing one side shifts both.
 */
#include "categorieslayout.h"

#include <algorithm>

#include "rectl.h"

namespace finance {

RECTL CategoriesFrame(RECTL frame, LONG cx, LONG cy) {
  frame.xLeft = 0;
  frame.yBottom = 0;
  if (cy >= 201) frame.yTop = cy - 80;
  if (cx >= 601) frame.xRight = cx;
  return frame;
}

RECTL CategoriesListArea(const RECTL& frame) {
  return RECTL{frame.xLeft + 25, frame.yBottom + 25 + 60, frame.xRight - 25 - 20,
               frame.yTop - 25};
}

ULONG CategoriesListLines(const RECTL& area, LONG fontHeight, double* pdHeight) {
  const LONG usable = area.yTop - area.yBottom - 3;
  // The floor of 1 keeps the division below valid. With 287 usable pels and a 16-pel font, step 18
  // gives 15 lines of about 19.13 pels.
  const LONG step = std::max<LONG>(1, fontHeight + 2);
  const ULONG lines = usable > 0 ? ULONG(std::max<LONG>(1, usable / step)) : 1;
  if (pdHeight != nullptr) *pdHeight = usable > 0 ? double(usable) / lines : 0.0;
  return lines;
}

void LayOutCategoriesList(CategoriesState& c, LONG fontHeight) {
  c.MaxLines = CategoriesListLines(c.rWindowInner, fontHeight, &c.dHeight);
}

RECTL CategoryLineRect(const CategoriesState& c, ULONG line) {
  const RECTL& in = c.rWindowInner;
  // Both edges truncate the same product, so a line's bottom is exactly the next one's top and
  // rounding leaves no gaps.
  return RECTL{in.xLeft, in.yTop - LONG((line + 1) * c.dHeight), in.xRight,
               in.yTop - LONG(line * c.dHeight)};
}

LONG CategoryLineAt(const CategoriesState& c, POINTL pt) {
  if (!WinPtInRect(NULLHANDLE, &c.rWindowInner, &pt)) return -1;
  if (c.MaxLines == 0 || c.dHeight <= 0) return -1;
  // Line i's band holds the pels LONG(i * dHeight) + 1 to LONG((i + 1) * dHeight) down from
  // the top (CategoryLineRect cuts at whole pels): the quotient is the line or one off it.
  const LONG down = c.rWindowInner.yTop - pt.y;
  ULONG line = ULONG((down - 1) / c.dHeight);
  while (line > 0 && down <= LONG(line * c.dHeight)) --line;
  while (line + 1 < c.MaxLines && down > LONG((line + 1) * c.dHeight)) ++line;
  return LONG(std::min<ULONG>(line, c.MaxLines - 1));
}

void PlaceCategoryButtons(CategoriesState& c) {
  const RECTL& o = c.rWindowOuter;
  const LONG b = o.yBottom + 17, t = o.yBottom + 43;
  // Click posts IDC_CATEGORY_NEW + k, so the button order must match the command ids.
  c.rButtons[0] = {o.xLeft + 20, b, o.xLeft + 80, t};
  c.rButtons[1] = {o.xLeft + 85, b, o.xLeft + 145, t};
  c.rButtons[2] = {o.xLeft + 150, b, o.xLeft + 210, t};
  // This is the frame's middle only while xLeft is 0, as CategoriesFrame sets it.
  c.rButtons[3] = {o.xRight / 2, b, o.xRight / 2 + 70, t};
  c.rButtons[4] = {o.xRight - 100, b, o.xRight - 30, t};
}

RECTL CategoryButtonStrip(const CategoriesState& c) {
  const RECTL& o = c.rWindowOuter;
  return RECTL{o.xLeft + 10, o.yBottom + 10, o.xRight - 10, o.yBottom + 50};
}

LONG CategoryButtonAt(const CategoriesState& c, POINTL pt) {
  const int count = std::min<int>(c.usMaxButtons, 10);
  for (int k = 0; k < count; ++k)
    if (WinPtInRect(NULLHANDLE, &c.rButtons[k], &pt)) return k;
  return -1;
}

RECTL CategoryTabRect(const CategoriesState& c, LONG t) {
  const RECTL& o = c.rWindowOuter;
  const LONG len = LONG(c.ulTabLen);
  return RECTL{o.xLeft + t * len + 1, o.yTop, o.xLeft + (t + 1) * len,
               o.yTop + LONG(2 * c.dHeight)};
}

RECTL CategoryTabStrip(const CategoriesState& c) {
  const RECTL& o = c.rWindowOuter;
  return RECTL{o.xLeft + 1, o.yTop, o.xLeft + LONG(c.usMaxTabs) * c.ulTabLen,
               o.yTop + LONG(2 * c.dHeight)};
}

LONG CategoryTabAt(const CategoriesState& c, POINTL pt) {
  const RECTL strip = CategoryTabStrip(c);
  if (c.ulTabLen == 0 || c.usMaxTabs == 0 || !WinPtInRect(NULLHANDLE, &strip, &pt)) return -1;
  // With 120-pel tabs, offset 120, the gap before tab 1, counts as tab 1.
  return std::min<LONG>(c.usMaxTabs - 1, (pt.x - c.rWindowOuter.xLeft) / c.ulTabLen);
}

}  // namespace finance
