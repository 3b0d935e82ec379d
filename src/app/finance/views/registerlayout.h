// The register's geometry, without windows: the register rectangle in the client, the inner
// area the lines are drawn in, the column boundaries from their proportions, the scroll bar,
// the drawn lines that fit and their height, the bands of a line and of an entry, and the
// entry, column or divider a point falls on. The paint draws with these numbers and the
// clicks hit-test the same ones; only the sizing and entering of the view set them.
#pragma once

#include "pmtypes.h"
#include "registerview.h"

namespace finance {

// The register rectangle for a client of cx by cy pels: 2 %-98 % across, 10 %-92 % up.
RECTL RegisterRect(LONG cx, LONG cy);

// The inner area: the register rectangle less its 1-pel edge and the margin (InflateX,
// InflateY). Empty or inverted when the client is too small to hold the margin.
RECTL RegisterInner(const RegisterState& r);

// The width the columns share: the inner area's, at least 1.
LONG RegisterWidth(const RegisterState& r);

// The columns a register opens with, as boundaries (usPositions) and proportions
// (dPositionsRatio) of the inner width of r.rWindow.
void OpenRegisterColumns(RegisterState& r);

// The drawn lines that fit inner for lines lineHeight pels high with a pel above and below:
// an even count (each entry takes two), never below 2, so an entry and the hit tests stay
// defined in any client.
USHORT RegisterLines(const RECTL& inner, LONG lineHeight);

// Lays the register out for a client of cx by cy pels and the register heading font's line
// height: r.rWindow, the column boundaries r.usPositions from r.dPositionsRatio and what the
// columns need (lColumnNeed, lHeadingNeed), the scroll bar r.rScroll, r.MaxLines and the line
// height r.dHeight.
void LayOutRegister(RegisterState& r, LONG cx, LONG cy, LONG lineHeight);

// The scroll bar's place beside the inner area as x, y, width, height (the form the scroll
// bar window is created and moved with).
RECTL RegisterScrollBar(const RegisterState& r);

// The entries drawn: all of them, or as many as the lines hold (MaxLines / 2).
ULONG RegisterEntriesShown(const RegisterState& r);

// A drawn line's stretch of the inner area, bottom to top (top exclusive). Neighbouring lines
// share a pel; the top line reaches the inner area's top.
struct RegisterBand {
  LONG bottom, top;
};

// The band of drawn line k, 0 the bottom line.
RegisterBand RegisterLineBand(const RegisterState& r, LONG k);

// The two lines of visible entry j (0 the top entry): the upper one with the date, number,
// payee and amounts, the lower one with the memo and the category or transfer.
struct RegisterEntryBands {
  RegisterBand upper, lower;
};
RegisterEntryBands RegisterEntryBand(const RegisterState& r, ULONG j);

// The visible entry (0 the top entry) under pt, of those drawn; -1 outside them. The right
// click measures within the register rectangle less its margin, lines from its foot, so a
// click on either line of an entry, or on the rule at its foot, chooses that entry.
LONG RegisterEntryAt(const RegisterState& r, POINTL pt);

// The column (0 date .. 6 balance) whose inside holds x as the right click measures it, from
// the margin's inner edge; -1 on a boundary or outside the columns.
int RegisterColumnAt(const RegisterState& r, LONG x);

// The divider (1 .. 6) within 2 pels of x, as drawn from the inner area's left edge; 0 for
// none.
USHORT RegisterDividerAt(const RegisterState& r, LONG x);

}  // namespace finance
