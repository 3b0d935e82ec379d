// The accounts list's geometry, without windows: the list area inside the panel, the rows that
// fit it and their height, the band of a visible row and the row a point falls on. The paint
// lays the list out with these and the clicks hit-test the same numbers.
#pragma once

#include "accountsview.h"
#include "pmtypes.h"

namespace finance {

// The list area: the panel less its 25-pel border band, the band's edge and the grey ring.
RECTL AccountsListArea(const RECTL& panel);

// The table rows that fit the panel with the list font's line height: never 0, so the row
// height and the hit tests stay defined.
USHORT AccountsListLines(const RECTL& panel, LONG fontHeight);

// Lays the list out in a.rWindow for the list font's line height: a.rAccount, a.MaxLines and
// the row height a.dHeight.
void LayOutAccountsList(AccountsListState& a, LONG fontHeight);

// The band of visible row i (0 the top row) in the layout of a; the first row's band reaches
// one pel above the list area, as its cells do.
RECTL AccountsRowRect(const AccountsListState& a, LONG i);

// The visible row (0 the top row) under pt in the layout of a; -1 outside the rows.
LONG AccountsRowAt(const AccountsListState& a, POINTL pt);

// The boxes of the tab scrolling arrows in the panel's bottom strip, "<<" at its left end
// (side 0) and ">>" at its right end (side 1): 20 pels wide, or as wide as the arrow's text
// (arrowWidth pels in the heading font) and its embossing need, so the arrow is drawn whole.
RECTL AccountsArrowBox(const RECTL& panel, LONG arrowWidth, int side);

// Whether pt falls on the arrow box of `side` (its edges included): the clicks take the
// boxes the paint draws.
bool AccountsArrowHit(const RECTL& panel, LONG arrowWidth, int side, POINTL pt);

}  // namespace finance
