// The categories view's geometry, without windows: the frame and its list area in the client,
// the list lines that fit and their height, the band of a line and the line a point falls on,
// the drawn buttons and their strip, the tabs and the tab a point falls on. The paint lays the
// view out with these and the clicks and the scrolling read the same numbers.
#pragma once

#include "categoriesview.h"
#include "pmtypes.h"

namespace finance {

// The frame in a client resized to cx by cy pels: from the client's lower left corner up to 80
// pels below its top, as wide as the client. A client 200 pels high or lower keeps the
// frame's top, one 600 pels wide or narrower its right edge.
RECTL CategoriesFrame(RECTL frame, LONG cx, LONG cy);

// The list area inside the frame: 25-pel bands around it, 60 pels more at the bottom for the
// button strip and 20 more on the right for the scroll bar.
RECTL CategoriesListArea(const RECTL& frame);

// The lines of a list font fontHeight pels high (each with its 2-pel rule) that fit the list
// area less 3 pels: never 0, so a page scroll always moves. *pdHeight gets the height of one
// line, the usable height shared equally among the lines (0 for an area with no height).
ULONG CategoriesListLines(const RECTL& area, LONG fontHeight, double* pdHeight);

// Lays the list out in c.rWindowInner for the list font's line height: c.MaxLines and
// c.dHeight.
void LayOutCategoriesList(CategoriesState& c, LONG fontHeight);

// The band of visible line `line` (0 the top line) inside the list area.
RECTL CategoryLineRect(const CategoriesState& c, ULONG line);

// The visible line (0 the top line) whose band (CategoryLineRect) holds pt, the bottom line
// for the spare pels below the last band; -1 outside the list area or for a list without
// lines.
LONG CategoryLineAt(const CategoriesState& c, POINTL pt);

// The five drawn buttons along the frame's bottom into c.rButtons: "New...", "Edit..." and
// "Delete..." from the left edge, "Budget..." from the middle, "Exit" from the right edge.
void PlaceCategoryButtons(CategoriesState& c);

// The strip the buttons stand on, 10 pels inside the frame's bottom.
RECTL CategoryButtonStrip(const CategoriesState& c);

// The first of the c.usMaxButtons drawn buttons (at most 10) under pt; -1 for none.
LONG CategoryButtonAt(const CategoriesState& c, POINTL pt);

// Tab t (0 "All Categories") above the frame: ulTabLen wide, two list lines high.
RECTL CategoryTabRect(const CategoriesState& c, LONG t);

// The strip of the usMaxTabs tabs above the frame.
RECTL CategoryTabStrip(const CategoriesState& c);

// The tab under pt; -1 outside the tab strip.
LONG CategoryTabAt(const CategoriesState& c, POINTL pt);

}  // namespace finance
