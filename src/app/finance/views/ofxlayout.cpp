/*
 * Turns the client size, the font's line height and the measured column needs into pel positions
 * stored in the OfxPreviewState, which the later functions read back. LayOutOfxPreview must run
 * first, because the rows, columns and date labels derive from rWindow. LayOutOfxRows must then
 * set MaxLines and dHeight before OfxRowRect or OfxLastScrollPos is used, and PlaceOfxColumns must
 * set usSetPoints before the column edges are asked for.
 */
#include "ofxlayout.h"

#include <algorithm>
#include <cstring>

namespace finance {

const double kOfxColumnRatios[OFX_COLUMNS] = {0, 0.07, 0.19, 0.3, 0.4, 0.5, 0.555, 0.82};

void LayOutOfxPreview(OfxPreviewState& o, LONG cx, LONG cy) {
  // The pane holds edges, unlike the other rectangles set here, so its height has to be subtracted
  // out.
  o.rWindow = RECTL{30, LONG(0.55 * cy), cx - 30, cy - 50};
  const LONG paneHeight = o.rWindow.yTop - o.rWindow.yBottom;
  o.rScroll = RECTL{o.rWindow.xRight + o.usSlideRings + 3, o.rWindow.yBottom + o.usSlideRings,
                    o.lcxBorder, paneHeight - 2 * o.usSlideRings};
  o.rListBox = RECTL{30, 100, LONG(0.4 * cx), LONG(0.5 * cy) - 100};
  const LONG listTop = o.rListBox.yBottom + o.rListBox.yTop;
  const LONG x = LONG(0.55 * cx) + 30;
  const LONG width = LONG(0.85 * cx) - x + 30;
  o.rEdit[0] = RECTL{x, listTop - 22, width, 20};
  o.rEdit[1] = RECTL{x, listTop - 62, width, 20};
}

void LayOutOfxButtons(OfxPreviewState& o, LONG cx) {
  o.rButton[0] = RECTL{LONG(0.7 * cx), 20, LONG(0.1 * cx), 40};
  o.rButton[1] = RECTL{LONG(0.82 * cx), 20, LONG(0.1 * cx), 40};
}

void LayOutOfxRows(OfxPreviewState& o, LONG lineHeight) {
  const LONG height = o.rWindow.yTop - o.rWindow.yBottom;
  const LONG line = lineHeight + 2;
  const LONG rows = line > 0 ? height / line : 1;
  // A pane too small for one row still shows one.
  o.MaxLines = USHORT(std::clamp<LONG>(rows, 1, 0xFFFF));
  // The rows stretch to share the leftover height: 210 pels at line height 18 give 10 rows of
  // 20.8.
  o.dHeight = double(height - 2) / o.MaxLines;
}

RECTL OfxRowRect(const OfxPreviewState& o, LONG j) {
  const RECTL& w = o.rWindow;
  return RECTL{w.xLeft + 1, w.yBottom + 1 + LONG((o.MaxLines - j - 1) * o.dHeight), w.xRight,
               w.yBottom + LONG((o.MaxLines - j) * o.dHeight)};
}

void PlaceOfxColumns(OfxPreviewState& o, COLUMNFIT cols[OFX_COLUMNS]) {
  const LONG width = o.rWindow.xRight - o.rWindow.xLeft;
  LONG pos[OFX_COLUMNS + 1];
  for (int c = 0; c < OFX_COLUMNS; ++c) pos[c] = LONG(width * kOfxColumnRatios[c]);
  // The extra last boundary gives the final column a right edge to be fitted against.
  pos[OFX_COLUMNS] = width;
  FitBoundaries(pos, cols, OFX_COLUMNS);
  o.usNumSetPoints = OFX_COLUMNS;
  for (int c = 0; c < OFX_COLUMNS; ++c) {
    o.dSetPointsRatio[c] = kOfxColumnRatios[c];
    o.usSetPoints[c] = USHORT(std::clamp<LONG>(pos[c], 0, 0xFFFF));
  }
}

LONG OfxColumnLeft(const OfxPreviewState& o, int c) {
  return o.rWindow.xLeft + LONG(o.usSetPoints[c]);
}

LONG OfxColumnRight(const OfxPreviewState& o, int c) {
  return c + 1 < OFX_COLUMNS ? OfxColumnLeft(o, c + 1) : o.rWindow.xRight - 1;
}

RECTL OfxDateLabelRect(const OfxPreviewState& o, int k) {
  const LONG listTop = o.rListBox.yBottom + o.rListBox.yTop;
  const LONG x2 = LONG(0.55 * o.rWindow.xRight) + 30;
  // With cx 1000 the pane ends at 970, so the label runs from min(466, 440) = 440 to 563, short of
  // the fields at 580.
  const LONG x1 =
      std::min(LONG(0.45 * o.rWindow.xRight) + 30, o.rListBox.xLeft + o.rListBox.xRight + 10);
  const LONG top = listTop - 40 * k;
  return RECTL{x1, top - 20, x2, top};
}

LONG OfxLastScrollPos(const OfxPreviewState& o) {
  const LONG count = LONG(o.Statement.usStmtCount);
  return count > o.MaxLines ? count - o.MaxLines : 0;
}

std::string OfxCellText(const char* field, size_t size) {
  if (field == nullptr || size == 0) return std::string();
  std::string text(field, strnlen(field, size));
  // In a 4-byte field "ABC" gains the dots and "AB" does not; without the size test, a one-byte
  // field would gain them even when empty.
  if (size > 1 && text.size() >= size - 1) text += "...";
  return text;
}

}  // namespace finance
