// The background boards: a map of randomly chosen plank bitmaps (150 x 30 pels) covering the
// client, each row shifted left by its own offset, built once per window.
#pragma once

#include <functional>

#include "mainwindowdata.h"

namespace finance {

#define BOARD_CX 150
#define BOARD_CY 30
#define BOARD_BITMAPS 31

// Sets BoardsX = cx / 150 + 1 and BoardsY = cy / 30 + 1 and builds the map from Rand15:
// per row an offset 0-150, per cell (BoardsX + 1 of them) a board number 0-30. Answers FALSE
// (and leaves no map) when memory runs out.
BOOL BuildBoardMap(MAINWINDOWDATA* pmwd, LONG cx, LONG cy);
// The desktop can grow while the window lives (the display's host window is resized): makes
// the map cover a desktop of cx by cy by adding rows and cells, drawn from Rand15 like the
// first ones, to those that are there, which keep their offsets and boards. A map that already
// covers cx by cy, or none at all, is left as it is. Answers FALSE (the map unchanged) when
// memory runs out.
BOOL GrowBoardMap(MAINWINDOWDATA* pmwd, LONG cx, LONG cy);
// Frees the map (each row's cells, then the rows).
void FreeBoardMap(MAINWINDOWDATA* pmwd);

// Loads bitmaps 1-31 (index = board number), each 150 x 30 pels; deletes them again. A bitmap
// that cannot be loaded (not enough memory) stays unloaded and its boards are not drawn.
void LoadBackgroundBitmaps(HPS hps);
void DeleteBackgroundBitmaps();
// The loaded bitmap of board number i, NULLHANDLE where it is not loaded.
HBITMAP BackgroundBitmap(int i);

// Calls visit(row, column, x, y) for every cell of the map that meets rcl (right and top
// exclusive): row r covers y = 30r .. 30r + 30, its cell c x = 150c - usOffset .. + 150.
void ForEachBoardCell(const MAINWINDOWDATA* pmwd, const RECTL& rcl,
                      const std::function<void(USHORT, USHORT, LONG, LONG)>& visit);

// Whether a view asked for a repaint of its list area only (the boards stay as they are).
BOOL ListOnlyUpdate(const MAINWINDOWDATA* pmwd);

// The background part of WM_PAINT on hps with the paint's update rectangle, as the view shown
// asks (its Background hook): nothing (a partial accounts-list update), only a strip (the one
// the sliding accounts panel left), or every cell meeting the update rectangle unless a view
// asked for a list-only update. Clears the register's and the accounts list's list-only
// flags afterwards.
void PaintBackground(MAINWINDOWDATA* pmwd, HPS hps, const RECTL& rclUpdate);

}  // namespace finance
