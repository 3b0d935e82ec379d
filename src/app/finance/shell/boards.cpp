/*
 * Keeps a random map of planks in the window data and draws the client's background from it and a
 * shared table of bitmaps. Each row owns its own array of BoardsX + 1 cells, and BoardsY tells how
 * many rows there are to free, so the counts and BoardRowData must change together.
 * PaintBackground asks the current view what to repaint, and PaintCells then draws the cells that
 * ForEachBoardCell finds.
 */
#include "boards.h"

#include <algorithm>

#include "dosmemory.h"
#include "rand15.h"
#include "view.h"
#include "windraw.h"

namespace finance {

namespace {

// A row's shift to the left, 0-150 pels.
USHORT RandomRowOffset() { return USHORT(double(Rand15()) / RAND15_MAX * BOARD_CX); }

// A cell's board, 0-30: the one draw of 31 (the generator at its maximum) counts as 30.
USHORT RandomBoard() {
  const USHORT num = USHORT(double(Rand15()) / RAND15_MAX * BOARD_BITMAPS);
  return num >= BOARD_BITMAPS ? BOARD_BITMAPS - 1 : num;
}

// The 31 background bitmaps, index = board number; 0 where not loaded.
HBITMAP hbBackground[BOARD_BITMAPS] = {};

}  // namespace

BOOL BuildBoardMap(MAINWINDOWDATA* pmwd, LONG cx, LONG cy) {
  // Must come before the counts are overwritten, since freeing walks the old BoardsY rows.
  FreeBoardMap(pmwd);
  if (cx < 0) cx = 0;
  if (cy < 0) cy = 0;
  // For 1024 x 768 this gives 1024 / 150 + 1 = 7 and 768 / 30 + 1 = 26.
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
    row.usOffset = RandomRowOffset();
    // The extra cell covers the right edge of a shifted row: with BoardsX = 7 and an offset of
    // 150, the eight cells still reach x = 1050.
    for (USHORT c = 0; c <= pmwd->BoardsX; ++c) row.BoardRow[c].usBoardNum = RandomBoard();
  }
  return TRUE;
}

BOOL GrowBoardMap(MAINWINDOWDATA* pmwd, LONG cx, LONG cy) {
  if (pmwd->BoardRowData == nullptr) return TRUE;
  const LONG wantX = (cx < 0 ? 0 : cx) / BOARD_CX + 1;
  const LONG wantY = (cy < 0 ? 0 : cy) / BOARD_CY + 1;
  // The map never shrinks. The width stops at 0xFFFE because the cell loops run up to and
  // including newX: at 0xFFFF a USHORT counter would wrap to 0 and never end. The row loops use <,
  // so 0xFFFF is allowed there.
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
      // Only rows below r have cells at this point; the allocation for row r is the one that
      // failed.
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
      for (USHORT c = 0; c <= pmwd->BoardsX; ++c) row.BoardRow[c] = old.BoardRow[c];
      // Growing from 7 to 9 copies cells 0-7 and draws new boards for 8 and 9 only.
      first = USHORT(pmwd->BoardsX + 1);
    } else {
      row.usOffset = RandomRowOffset();
    }
    for (USHORT c = first; c <= newX; ++c) row.BoardRow[c].usBoardNum = RandomBoard();
  }
  // Frees the old map while BoardsY still holds its row count; the new values follow.
  FreeBoardMap(pmwd);
  pmwd->BoardRowData = grown;
  pmwd->BoardsX = newX;
  pmwd->BoardsY = newY;
  return TRUE;
}

// The null pointer alone marks a missing map: the counts keep their old values, and a second call
// does nothing.
void FreeBoardMap(MAINWINDOWDATA* pmwd) {
  if (pmwd->BoardRowData == nullptr) return;
  for (USHORT r = 0; r < pmwd->BoardsY; ++r) DosFreeMem(pmwd->BoardRowData[r].BoardRow);
  DosFreeMem(pmwd->BoardRowData);
  pmwd->BoardRowData = nullptr;
}

void LoadBackgroundBitmaps(HPS hps) {
  // A bitmap that cannot be loaded (not enough memory) stays null, as GpiLoadBitmap answers:
  // its boards are left out.
  for (int i = 0; i < BOARD_BITMAPS; ++i)
    hbBackground[i] = GpiLoadBitmap(hps, 0, ULONG(i + 1), BOARD_CX, BOARD_CY);
}

HBITMAP BackgroundBitmap(int i) {
  return i >= 0 && i < BOARD_BITMAPS ? hbBackground[i] : NULLHANDLE;
}

// Clearing each handle makes later painting skip its boards and allows a repeated call.
void DeleteBackgroundBitmaps() {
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
    // Edges that only touch do not count: with yBottom = 60, row 1 (30 to 60) is skipped and row 2
    // is visited.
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
  return p->Register.bSliderUpdate || p->AccountsList.bSliderUpdate || p->Categories.bSliderUpdate ||
         p->Categories.bTabClicked || p->Categories.bDrawButtons || p->OfxPreview.bSliderUpdate;
}

namespace {

void PaintCells(const MAINWINDOWDATA* pmwd, HPS hps, const RECTL& rcl) {
  ForEachBoardCell(pmwd, rcl, [&](USHORT r, USHORT c, LONG x, LONG y) {
    const HBITMAP hbm = hbBackground[pmwd->BoardRowData[r].BoardRow[c].usBoardNum];
    // Skips this cell only; what was on the screen there stays.
    if (hbm == NULLHANDLE) return;
    POINTL pt{x, y};
    WinDrawBitmap(hps, hbm, nullptr, &pt, 0, 0, DBM_NORMAL);
  });
}

}  // namespace

void PaintBackground(MAINWINDOWDATA* pmwd, HPS hps, const RECTL& rclUpdate) {
  const VIEW& view = CurrentView(pmwd);
  RECTL strip{};
  const VIEW_BACKGROUND what = view.Background ? view.Background(pmwd, &strip) : BACKGROUND_ALL;
  if (what == BACKGROUND_STRIP) {
    // A strip is painted even during a list-only update; an empty one paints nothing.
    if (strip.yTop > strip.yBottom) PaintCells(pmwd, hps, strip);
  } else if (what == BACKGROUND_ALL && !ListOnlyUpdate(pmwd)) {
    PaintCells(pmwd, hps, rclUpdate);
  }
  // Cleared only after ListOnlyUpdate has read them, and before the view's own Paint runs. The
  // categories and OFX preview flags are left set here.
  pmwd->Register.bSliderUpdate = FALSE;
  pmwd->AccountsList.bSliderUpdate = FALSE;
}

}  // namespace finance
