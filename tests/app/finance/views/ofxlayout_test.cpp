// The OFX preview's layout on its own: the pane and the controls' places for a client size,
// the rows that fit the pane for a font and their bands, the columns, the date labels and the
// scroll range.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <utility>

#include "ofxlayout.h"

namespace finance {

namespace {

OfxPreviewState LaidOut(LONG cx, LONG cy) {
  OfxPreviewState o;
  std::memset(&o, 0, sizeof o);
  o.usSlideRings = 1;
  o.lcxBorder = 16;
  LayOutOfxPreview(o, cx, cy);
  return o;
}

std::array<LONG, 4> Sides(const RECTL& r) { return {r.xLeft, r.yBottom, r.xRight, r.yTop}; }

void ExpectRect(const RECTL& r, const RECTL& want, const char* what) {
  EXPECT_EQ(Sides(r), Sides(want)) << what;
}

TEST(OfxLayout, PaneAndControlsFollowTheClient) {
  struct Case {
    LONG cx, cy;
    RECTL pane, scroll, list, begin, end;  // the last four as x, y, width, height
  };
  const Case cases[] = {
      {1000, 720, {30, 396, 970, 670}, {974, 397, 16, 272}, {30, 100, 400, 260},
       {580, 338, 300, 20}, {580, 298, 300, 20}},
      // Odd sizes: each share is cut to whole pels.
      {641, 479, {30, 263, 611, 429}, {615, 264, 16, 164}, {30, 100, 256, 139},
       {382, 217, 192, 20}, {382, 177, 192, 20}},
      // A client smaller than the margins: the places are still defined.
      {50, 60, {30, 33, 20, 10}, {24, 34, 16, -25}, {30, 100, 20, -70}, {57, 8, 15, 20},
       {57, -32, 15, 20}},
  };
  for (const Case& c : cases) {
    const OfxPreviewState o = LaidOut(c.cx, c.cy);
    ExpectRect(o.rWindow, c.pane, "pane");
    ExpectRect(o.rScroll, c.scroll, "scroll bar");
    ExpectRect(o.rListBox, c.list, "account list");
    ExpectRect(o.rEdit[0], c.begin, "begin date");
    ExpectRect(o.rEdit[1], c.end, "end date");
  }
  OfxPreviewState o = LaidOut(1000, 720);
  LayOutOfxButtons(o, 1000);
  ExpectRect(o.rButton[0], {700, 20, 100, 40}, "import");
  ExpectRect(o.rButton[1], {820, 20, 100, 40}, "exit");
}

TEST(OfxLayout, RowsFitThePaneAndNeverDropToNone) {
  struct Case {
    LONG bottom, top, line;
    USHORT rows;
  };
  const Case cases[] = {
      {396, 670, 16, 15},      // 274 pels of 18-pel rows
      {396, 670, 0, 137},      // a font without a height: the rows' 2-pel gap still counts
      {396, 670, 900, 1},      // a font taller than the pane
      {396, 396, 16, 1},       // a pane with no height
      {33, 10, 16, 1},         // a pane turned over by a tiny client
      {396, 670, -2, 1},       // no line height at all
      {0, 200000, 0, 0xFFFF},  // more rows than a count holds
  };
  for (const Case& c : cases) {
    OfxPreviewState o;
    std::memset(&o, 0, sizeof o);
    o.rWindow = RECTL{30, c.bottom, 970, c.top};
    LayOutOfxRows(o, c.line);
    EXPECT_EQ(o.MaxLines, c.rows) << c.top - c.bottom << " / " << c.line;
    EXPECT_DOUBLE_EQ(o.dHeight, double(c.top - c.bottom - 2) / c.rows);
  }
}

TEST(OfxLayout, RowBandsFollowOneAnotherDownThePane) {
  for (LONG line : {8L, 13L, 16L, 23L, 60L}) {
    for (LONG cy : {720L, 481L, 333L}) {
      OfxPreviewState o = LaidOut(1000, cy);
      LayOutOfxRows(o, line);
      const RECTL& w = o.rWindow;
      const RECTL first = OfxRowRect(o, 0);
      EXPECT_GE(first.yTop, w.yTop - 3) << "the top row starts at the pane's top";
      EXPECT_LE(first.yTop, w.yTop - 2);
      EXPECT_EQ(OfxRowRect(o, o.MaxLines - 1).yBottom, w.yBottom + 1) << "the last at its bottom";
      for (LONG j = 0; j < o.MaxLines; ++j) {
        const RECTL band = OfxRowRect(o, j);
        EXPECT_EQ(band.xLeft, w.xLeft + 1);
        EXPECT_EQ(band.xRight, w.xRight);
        EXPECT_LT(band.yBottom, band.yTop) << "line " << line << " row " << j;
        if (j + 1 < o.MaxLines) EXPECT_EQ(OfxRowRect(o, j + 1).yTop, band.yBottom - 1);
      }
    }
  }
}

TEST(OfxLayout, ColumnsTakeTheirSharesUnlessACellNeedsMore) {
  OfxPreviewState o = LaidOut(1000, 720);  // a pane 940 pels wide
  COLUMNFIT fits[OFX_COLUMNS] = {};
  PlaceOfxColumns(o, fits);
  const USHORT shares[OFX_COLUMNS] = {0, 65, 178, 282, 376, 470, 521, 770};
  for (int c = 0; c < OFX_COLUMNS; ++c) {
    EXPECT_EQ(o.usSetPoints[c], shares[c]) << c;
    EXPECT_EQ(o.dSetPointsRatio[c], kOfxColumnRatios[c]);
  }
  EXPECT_EQ(o.usNumSetPoints, OFX_COLUMNS);
  EXPECT_EQ(OfxColumnLeft(o, 2), 30 + 178);
  EXPECT_EQ(OfxColumnRight(o, 2), 30 + 282);
  EXPECT_EQ(OfxColumnRight(o, OFX_COLUMNS - 1), 970 - 1) << "the last column ends at the frame";

  // A date that needs 150 pels widens its column; the row keeps its width.
  COLUMNFIT wide[OFX_COLUMNS] = {};
  for (COLUMNFIT& c : wide) c.keep = 20;
  wide[1].need = 150;
  PlaceOfxColumns(o, wide);
  EXPECT_GE(o.usSetPoints[2] - o.usSetPoints[1], 150);
  EXPECT_EQ(o.usSetPoints[0], 0);
  EXPECT_EQ(OfxColumnRight(o, OFX_COLUMNS - 1), 970 - 1);

  // A pane with no width puts every boundary at its left edge.
  OfxPreviewState none = LaidOut(60, 720);
  PlaceOfxColumns(none, fits);
  for (int c = 0; c < OFX_COLUMNS; ++c) EXPECT_EQ(none.usSetPoints[c], 0) << c;
}

TEST(OfxLayout, DateLabelsStandLeftOfTheirFields) {
  for (LONG cx : {1000L, 641L, 320L}) {
    const OfxPreviewState o = LaidOut(cx, 720);
    for (int k = 0; k < 2; ++k) {
      const RECTL label = OfxDateLabelRect(o, k);
      EXPECT_LE(label.xRight, o.rEdit[k].xLeft) << cx;
      EXPECT_LE(label.xLeft, o.rListBox.xLeft + o.rListBox.xRight + 10) << cx;
      EXPECT_EQ(label.yTop - label.yBottom, 20);
      EXPECT_EQ(label.yTop, o.rEdit[k].yBottom + 22) << "level with the field";
    }
  }
  const OfxPreviewState o = LaidOut(1000, 720);
  ExpectRect(OfxDateLabelRect(o, 0), {440, 340, 563, 360}, "begin label");
  ExpectRect(OfxDateLabelRect(o, 1), {440, 300, 563, 320}, "end label");
}

TEST(OfxLayout, ScrollRangeEndsWithTheLastRowAtTheBottom) {
  OfxPreviewState o;
  std::memset(&o, 0, sizeof o);
  o.MaxLines = 10;
  for (auto [count, last] : {std::pair{0u, 0L}, {9u, 0L}, {10u, 0L}, {11u, 1L}, {25u, 15L}}) {
    o.Statement.usStmtCount = count;
    EXPECT_EQ(OfxLastScrollPos(o), last) << count;
  }
}

// A cell shows its field's text, ended in "..." where the text fills the field to its last
// byte (the reader cut a longer value there): a date with its time and zone, a long name.
TEST(OfxLayout, ACellTextCutToItsFieldEndsInDots) {
  struct Case {
    const char* text;
    size_t size;
    std::string shown;
  } cases[] = {
      {"", 20, ""},
      {"20240105", 20, "20240105"},
      {"20240105120000.000", 20, "20240105120000.000"},        // 18 of 19: whole
      {"20240105120000.000[", 20, "20240105120000.000[..."},   // 19 of 19: cut
      {"A", 2, "A..."},
      {"", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string field(c.text);
    field.resize(c.size, '\0');
    EXPECT_EQ(OfxCellText(field.data(), c.size), c.shown);
  }
  // A field without its NUL is read no further than its size.
  const char full[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(OfxCellText(full), "abcd...");
  EXPECT_EQ(OfxCellText(nullptr, 20), "");
}

}  // namespace

}  // namespace finance
