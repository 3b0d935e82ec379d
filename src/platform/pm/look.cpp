/*
 * Draws a two-tone edge just inside a rectangle, and turns frame creation flags into a border
 * width. The two functions share no state.
 */
#include "look.h"

namespace platform::pm {

void DrawBevel(HPS hps, RECTL r, bool raised) {
  if (r.xRight <= r.xLeft || r.yTop <= r.yBottom) return;
  LONG tl = raised ? kBevelLight : kBevelDark, br = raised ? kBevelDark : kBevelLight;
  POINTL p{r.xLeft, r.yBottom};
  GpiSetColor(hps, tl);
  GpiMove(hps, &p);
  p = POINTL{r.xLeft, r.yTop - 1};
  GpiLine(hps, &p);
  p = POINTL{r.xRight - 1, r.yTop - 1};
  GpiLine(hps, &p);
  GpiSetColor(hps, br);
  p = POINTL{r.xRight - 1, r.yBottom};
  GpiLine(hps, &p);
  p = POINTL{r.xLeft, r.yBottom};
  GpiLine(hps, &p);
}

// Wider borders are tested first, so FCF_SIZEBORDER together with FCF_BORDER gives 4.
LONG BorderWidth(ULONG frameFlags) {
  if (frameFlags & FCF_SIZEBORDER) return 4;
  if (frameFlags & FCF_DLGBORDER) return 3;
  if (frameFlags & FCF_BORDER) return 1;
  return 0;
}

}  // namespace platform::pm
