/*
 * Divides the panel into list rows and arrow boxes, with y growing upwards. The row count comes
 * from the panel and font, the row height from the list area and that count. Row bands and hit
 * tests read the stored layout, so LayOutAccountsList must run first.
 */
#include "accountslayout.h"

#include <algorithm>

#include "rectl.h"

namespace finance {

RECTL AccountsListArea(const RECTL& panel) {
  return RECTL{panel.xLeft + 27, panel.yBottom + 27, panel.xRight - 27, panel.yTop - 27};
}

USHORT AccountsListLines(const RECTL& panel, LONG fontHeight) {
  const LONG n = (panel.yTop - panel.yBottom - 2) / (fontHeight + 2);
  return USHORT(std::clamp<LONG>(n, 1, 0x7FFF));
}

void LayOutAccountsList(AccountsListState& a, LONG fontHeight) {
  a.rAccount = AccountsListArea(a.rWindow);
  a.MaxLines = AccountsListLines(a.rWindow, fontHeight);
  a.dHeight = double(a.rAccount.yTop - a.rAccount.yBottom - 2) / a.MaxLines;
}

RECTL AccountsRowRect(const AccountsListState& a, LONG i) {
  const RECTL& rows = a.rAccount;
  // With yBottom 100, MaxLines 10 and dHeight 20, row 0 starts at 280 and row 1 spans 260 to 282,
  // so neighbouring bands overlap by two pels.
  RECTL r{rows.xLeft, LONG((a.MaxLines - i - 1) * a.dHeight + rows.yBottom), rows.xRight + 1,
          LONG((a.MaxLines - i) * a.dHeight + rows.yBottom) + 2};
  if (i == 0) r.yTop = std::max<LONG>(r.yTop, rows.yTop + 1);
  return r;
}

LONG AccountsRowAt(const AccountsListState& a, POINTL pt) {
  const RECTL& rows = a.rAccount;
  if (!WinPtInRect(NULLHANDLE, &rows, &pt) || rows.yTop <= rows.yBottom || a.MaxLines == 0)
    return -1;
  const LONG r = LONG(double(pt.y - rows.yBottom + 2) / (rows.yTop - rows.yBottom) * a.MaxLines);
  // r counts from the bottom, so it is flipped here; at the top edge r can reach MaxLines, which
  // gives -1.
  const LONG i = a.MaxLines - r - 1;
  return i < 0 || i >= a.MaxLines ? -1 : i;
}

RECTL AccountsArrowBox(const RECTL& panel, LONG arrowWidth, int side) {
  // The embossing draws copies one pel to each side of the text.
  const LONG width = std::max<LONG>(20, arrowWidth + 4);
  const LONG bottom = panel.yBottom + 2, top = panel.yBottom + 26;
  return side == 0 ? RECTL{panel.xLeft, bottom, panel.xLeft + width, top}
                   : RECTL{panel.xRight - width, bottom, panel.xRight, top};
}

bool AccountsArrowHit(const RECTL& panel, LONG arrowWidth, int side, POINTL pt) {
  const RECTL r = AccountsArrowBox(panel, arrowWidth, side);
  return pt.x >= r.xLeft && pt.x <= r.xRight && pt.y >= r.yBottom && pt.y <= r.yTop;
}

}  // namespace finance
