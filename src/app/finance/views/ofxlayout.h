// The OFX preview's geometry, without windows: the transaction pane and the controls' places
// for a client size, the rows that fit the pane and their bands, the columns and the date
// labels. The paint and the sizing lay the preview out with these.
#pragma once

#include <cstddef>
#include <string>

#include "columnfit.h"
#include "ofxview.h"
#include "pmtypes.h"

namespace finance {

// The columns' positions as fractions of the pane's width, before they are fitted.
extern const double kOfxColumnRatios[OFX_COLUMNS];

// The places for a client of cx by cy pels: the pane o.rWindow, the scroll bar o.rScroll
// beside it (o.usSlideRings away, o.lcxBorder wide), the account list o.rListBox and the date
// fields o.rEdit, these three as x, y, width, height.
void LayOutOfxPreview(OfxPreviewState& o, LONG cx, LONG cy);

// The buttons' places o.rButton (x, y, width, height) for a client cx pels wide; set when
// the buttons are made.
void LayOutOfxButtons(OfxPreviewState& o, LONG cx);

// The rows that fit the pane for a font whose lines are lineHeight pels apart (its maximum
// baseline extent): o.MaxLines, never 0 however small the pane or large the font, and the row
// height o.dHeight.
void LayOutOfxRows(OfxPreviewState& o, LONG lineHeight);

// The band of visible row j (0 the top row) inside the pane; the bands follow one another
// from the pane's top down to its bottom.
RECTL OfxRowRect(const OfxPreviewState& o, LONG j);

// The columns' boundaries o.usSetPoints for the pane's width: each column its ratio's share,
// then fitted to what its cells and heading need (FitBoundaries; cols as measured).
void PlaceOfxColumns(OfxPreviewState& o, COLUMNFIT cols[OFX_COLUMNS]);

// The left edge of column c, and its right edge (the next column's left edge, or the pane's
// right edge less the frame for the last column).
LONG OfxColumnLeft(const OfxPreviewState& o, int c);
LONG OfxColumnRight(const OfxPreviewState& o, int c);

// Where the label of date field k (0 "Begin Date", 1 "End Date") is drawn, right-aligned up
// to the date fields; a label too long for its place starts earlier, as far as 10 pels right
// of the account list.
RECTL OfxDateLabelRect(const OfxPreviewState& o, int k);

// The scroll bar's last position: the rows past one pane, 0 when every row fits.
LONG OfxLastScrollPos(const OfxPreviewState& o);

// The text a cell shows for a transaction's field of `size` bytes: the field's text, with
// "..." after it where the text fills the field to its last byte, since the reader cuts a
// longer value from the file there.
std::string OfxCellText(const char* field, size_t size);
template <size_t N>
std::string OfxCellText(const char (&field)[N]) {
  return OfxCellText(field, N);
}

}  // namespace finance
