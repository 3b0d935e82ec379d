/*
 * Covers the window background with randomly chosen board bitmaps, laid in rows that each start at
 * a random shift to the left. BuildBoardMap makes the map of rows and cells, GrowBoardMap enlarges
 * it without changing the boards already laid, and ForEachBoardCell turns it into positions for a
 * rectangle. PaintBackground draws from that map with the handles in hbBackground, so both the map
 * and the bitmaps must exist before a paint; without them no boards are drawn.
 */
#include "boards.h"

#include <algorithm>

#include "dosmemory.h"
#include "rand15.h"
#include "windraw.h"

HBITMAP hbBackground[BOARD_BITMAPS] = {};

BOOL BuildBoardMap(MAINWINDOWDATA* pmwd, LONG cx, LONG cy) {
  // The old map goes first, while BoardsY still tells how many rows it has.
  FreeBoardMap(pmwd);
  if (cx < 0) cx = 0;
  if (cy < 0) cy = 0;
  // The + 1 covers the board cut off at the edge, and each row gets one cell more for its shift:
  // were BOARD_CX 100, a cx of 250 would give BoardsX 3 and 4 cells, which shifted by 60 reach
  // from -60 to 340.
  pmwd->BoardsX = USHORT(cx / BOARD_CX + 1);
  pmwd->BoardsY = USHORT(cy / BOARD_CY + 1);
  PVOID rows = nullptr;
  if (DosAllocMem(&rows, ULONG(pmwd->BoardsY * sizeof(BOARDROWDATA)), fALLOC) != 0) return FALSE;
  pmwd->BoardRowData = static_cast<BOARDROWDATA*>(rows);
  for (USHORT r = 0; r < pmwd->BoardsY; ++r) {
    BOARDROWDATA& row = pmwd->BoardRowData[r];
    PVOID cells = nullptr;
    if (DosAllocMem(&cells, ULONG((pmwd->BoardsX + 1) * sizeof(BOARDROW)), fALLOC) != 0) {
      FreeBoardMap(pmwd);
      return FALSE;
    }
    row.BoardRow = static_cast<BOARDROW*>(cells);
    row.usOffset = USHORT(double(Rand15()) / RAND15_MAX * BOARD_CX);
    for (USHORT c = 0; c <= pmwd->BoardsX; ++c) {
      USHORT num = USHORT(double(Rand15()) / RAND15_MAX * BOARD_BITMAPS);
      // Should Rand15 return RAND15_MAX itself, the quotient is 1 and num would be one past the
      // last bitmap.
      if (num >= BOARD_BITMAPS) num = BOARD_BITMAPS - 1;
      row.BoardRow[c].usBoardNum = num;
    }
  }
  return TRUE;
}

BOOL GrowBoardMap(MAINWINDOWDATA* pmwd, LONG cx, LONG cy) {
  if (pmwd->BoardRowData == nullptr) return TRUE;
  const LONG wantX = (cx < 0 ? 0 : cx) / BOARD_CX + 1;
  const LONG wantY = (cy < 0 ? 0 : cy) / BOARD_CY + 1;
  // Neither size shrinks here. The width stops at 0xFFFE because the USHORT loop c <= newX would
  // not end at 0xFFFF, where c wraps to 0.
  const USHORT newX = USHORT(std::min<LONG>(std::max<LONG>(wantX, pmwd->BoardsX), 0xFFFE));
  const USHORT newY = USHORT(std::min<LONG>(std::max<LONG>(wantY, pmwd->BoardsY), 0xFFFF));
  if (newX == pmwd->BoardsX && newY == pmwd->BoardsY) return TRUE;
  // Build the whole new map first, so that running out of memory leaves the old one intact.
  PVOID rows = nullptr;
  if (DosAllocMem(&rows, ULONG(newY * sizeof(BOARDROWDATA)), fALLOC) != 0) return FALSE;
  auto* grown = static_cast<BOARDROWDATA*>(rows);
  for (USHORT r = 0; r < newY; ++r) {
    PVOID cells = nullptr;
    if (DosAllocMem(&cells, ULONG((newX + 1) * sizeof(BOARDROW)), fALLOC) != 0) {
      // Only the rows before r have cells so far.
      for (USHORT k = 0; k < r; ++k) DosFreeMem(grown[k].BoardRow);
      DosFreeMem(grown);
      return FALSE;
    }
    grown[r].BoardRow = static_cast<BOARDROW*>(cells);
  }
  for (USHORT r = 0; r < newY; ++r) {
    BOARDROWDATA& row = grown[r];
    USHORT first = 0;  // the first cell that is new
    if (r < pmwd->BoardsY) {
      const BOARDROWDATA& old = pmwd->BoardRowData[r];
      row.usOffset = old.usOffset;
      // Shift and boards are copied, the extra cell included, so the boards already laid stay the
      // same and only cells from first on are chosen at random.
      for (USHORT c = 0; c <= pmwd->BoardsX; ++c) row.BoardRow[c] = old.BoardRow[c];
      first = USHORT(pmwd->BoardsX + 1);
    } else {
      row.usOffset = USHORT(double(Rand15()) / RAND15_MAX * BOARD_CX);
    }
    for (USHORT c = first; c <= newX; ++c) {
      USHORT num = USHORT(double(Rand15()) / RAND15_MAX * BOARD_BITMAPS);
      if (num >= BOARD_BITMAPS) num = BOARD_BITMAPS - 1;
      row.BoardRow[c].usBoardNum = num;
    }
  }
  // Freed before BoardsY changes, as FreeBoardMap counts the old rows by it.
  FreeBoardMap(pmwd);
  pmwd->BoardRowData = grown;
  pmwd->BoardsX = newX;
  pmwd->BoardsY = newY;
  return TRUE;
}

void FreeBoardMap(MAINWINDOWDATA* pmwd) {
  if (pmwd->BoardRowData == nullptr) return;
  for (USHORT r = 0; r < pmwd->BoardsY; ++r) DosFreeMem(pmwd->BoardRowData[r].BoardRow);
  DosFreeMem(pmwd->BoardRowData);
  pmwd->BoardRowData = nullptr;
}

void LoadBackgroundBitmaps(HPS hps) {
  for (int i = 0; i < BOARD_BITMAPS; ++i)
    hbBackground[i] = GpiLoadBitmap(hps, 0, ULONG(i + 1), BOARD_CX, BOARD_CY);
}

void DeleteBackgroundBitmaps() {
  if (hbBackground[0] == NULLHANDLE) return;
  for (HBITMAP& hbm : hbBackground) {
    if (hbm != NULLHANDLE) GpiDeleteBitmap(hbm);
    hbm = NULLHANDLE;
  }
}

void ForEachBoardCell(const MAINWINDOWDATA* pmwd, const RECTL& rcl,
                      const std::function<void(USHORT, USHORT, LONG, LONG)>& visit) {
  if (pmwd->BoardRowData == nullptr) return;
  for (USHORT r = 0; r < pmwd->BoardsY; ++r) {
    const LONG y = LONG(r) * BOARD_CY;
    // The top and right edges of rcl lie outside it, so a board that only touches an edge is
    // skipped.
    if (y + BOARD_CY <= rcl.yBottom || y >= rcl.yTop) continue;
    const BOARDROWDATA& row = pmwd->BoardRowData[r];
    for (USHORT c = 0; c <= pmwd->BoardsX; ++c) {
      const LONG x = LONG(c) * BOARD_CX - row.usOffset;
      if (x + BOARD_CX <= rcl.xLeft || x >= rcl.xRight) continue;
      visit(r, c, x, y);
    }
  }
}

BOOL ListOnlyUpdate(const MAINWINDOWDATA* p) {
  return p->Acc_Info.bSliderUpdate || p->AccData.bSliderUpdate || p->Category.bSliderUpdate ||
         p->Category.bTabClicked || p->Category.bDrawButtons || p->ImportOFX.bSliderUpdate;
}

namespace {

void PaintCells(const MAINWINDOWDATA* pmwd, HPS hps, const RECTL& rcl) {
  ForEachBoardCell(pmwd, rcl, [&](USHORT r, USHORT c, LONG x, LONG y) {
    const HBITMAP hbm = hbBackground[pmwd->BoardRowData[r].BoardRow[c].usBoardNum];
    if (hbm == NULLHANDLE) return;
    POINTL pt{x, y};
    WinDrawBitmap(hps, hbm, nullptr, &pt, 0, 0, DBM_NORMAL);
  });
}

}  // namespace

void PaintBackground(MAINWINDOWDATA* pmwd, HPS hps, const RECTL& rclUpdate) {
  const ACCOUNT_DATA& acc = pmwd->AccData;
  // usNeedsUpdate is tested before bOnTheMove, the same order as in the accounts view's
  // Background.
  if (pmwd->usScreen == SCREEN_ACCOUNTS && acc.usNeedsUpdate) {
    // The accounts list repaints part of itself over what is already there.
  } else if (pmwd->usScreen == SCREEN_ACCOUNTS && acc.bOnTheMove) {
    // Only the boards under the strip the sliding panel has left.
    RECTL strip{acc.rWindowMove.xLeft, acc.rWindow.yTop, acc.rWindowMove.xRight,
                acc.rWindowMove.yTop};
    if (strip.yTop > strip.yBottom) PaintCells(pmwd, hps, strip);
  } else if (!ListOnlyUpdate(pmwd)) {
    PaintCells(pmwd, hps, rclUpdate);
  }
  // Each of these flags holds for one paint. The Category and ImportOFX flags that ListOnlyUpdate
  // also reads are left as they are.
  pmwd->Acc_Info.bSliderUpdate = FALSE;
  pmwd->AccData.bSliderUpdate = FALSE;
}
