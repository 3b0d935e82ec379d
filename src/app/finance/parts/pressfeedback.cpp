/*
 * Gives the drawn buttons their rectangles and switches their pressed state. The state lives in
 * the caller's variable; press and release only store it and invalidate the element, leaving the
 * drawing to the window's paint.
 */
#include "pressfeedback.h"

#include "globals.h"
#include "rectl.h"

namespace finance {

RECTL CloseBoxRect(const RECTL& panel, SHORT inflateY) {
  // With yTop 300 and inflateY -25 the box runs from 275 to 300.
  return RECTL{panel.xRight - 20, panel.yTop + inflateY, panel.xRight, panel.yTop};
}

RECTL SaveButtonRect(const RECTL& form) {
  return RECTL{form.xRight - 130, form.yBottom + 10, form.xRight - 30, form.yBottom + 50};
}

RECTL CancelButtonRect(const RECTL& form) {
  return RECTL{form.xLeft + 10, form.yBottom + 10, form.xLeft + 110, form.yBottom + 50};
}

void PressElement(HWND hwnd, USHORT* pusState, USHORT usPressed, const RECTL& r, POINTL pt) {
  if (!WinPtInRect(hab, &r, &pt)) return;
  *pusState = usPressed;
  // Invalidated after the state is stored, so the repaint finds the new value.
  WinInvalidateRect(hwnd, &r, FALSE);
}

void ReleaseElement(HWND hwnd, USHORT* pusState, USHORT usNormal, const RECTL& r) {
  *pusState = usNormal;
  WinInvalidateRect(hwnd, &r, FALSE);
}

RECTL InflatedRect(RECTL r, LONG dx, LONG dy) {
  WinInflateRect(hab, &r, dx, dy);
  return r;
}

}  // namespace finance
