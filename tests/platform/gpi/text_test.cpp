// Text: WinDrawText alignment, clipping, word breaks, colours and return values;
// GpiCharStringAt; byte decoding.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "fontengine.h"
#include "region.h"
#include "testsupport.h"
#include "windraw.h"

using gpitest::kWhite;

namespace {

class Text : public gpitest::Canvas {
 protected:
  void SetUp() override {
    Open(200, 60);
    FATTRS fat{};
    fat.usRecordLength = sizeof fat;
    std::strcpy(fat.szFacename, "Helv");
    ASSERT_EQ(GpiCreateLogFont(hps_, nullptr, 1, &fat), FONT_MATCH);
    GpiSetCharSet(hps_, 1);
    SIZEF box{MAKEFIXED(16, 0), MAKEFIXED(16, 0)};
    GpiSetCharBox(hps_, &box);
    ASSERT_TRUE(GpiQueryFontMetrics(hps_, sizeof fm_, &fm_));
    POINTL tb[TXTBOX_COUNT];
    GpiQueryTextBox(hps_, 5, "Hello", TXTBOX_COUNT, tb);
    width_ = tb[TXTBOX_CONCAT].x;
    ASSERT_GT(width_, 20);
  }
  RECTL Extent(ULONG flags, RECTL r) {
    WinDrawText(hps_, -1, "Hello", &r, 0, 0, flags | DT_QUERYEXTENT);
    return r;
  }
  FONTMETRICS fm_{};
  LONG width_ = 0;
};

TEST_F(Text, AlignmentFlagsPlaceTheTextBox) {
  const RECTL cell{20, 10, 180, 50};  // 160 x 40
  const LONG ext = fm_.lMaxBaselineExt;
  struct Case {
    ULONG flags;
    LONG left, bottom;
  } cases[] = {
      {DT_LEFT | DT_TOP, 20, 50 - ext},
      {DT_CENTER | DT_TOP, 20 + (160 - width_) / 2, 50 - ext},
      {DT_RIGHT | DT_TOP, 180 - width_, 50 - ext},
      {DT_LEFT | DT_VCENTER, 20, 10 + (40 - ext) / 2},
      {DT_LEFT | DT_BOTTOM, 20, 10},
      {DT_RIGHT | DT_BOTTOM, 180 - width_, 10},
      {DT_LEFT | DT_VCENTER | DT_BOTTOM, 20, 10 + (40 - ext) / 2},  // 0x0C00 = vertical centre
  };
  for (const Case& c : cases) {
    const RECTL e = Extent(c.flags | DT_TEXTATTRS, cell);
    EXPECT_EQ(e.xLeft, c.left) << std::hex << c.flags;
    EXPECT_EQ(e.yBottom, c.bottom) << std::hex << c.flags;
    EXPECT_EQ(e.xRight - e.xLeft, width_);
    EXPECT_EQ(e.yTop - e.yBottom, ext);
  }
  EXPECT_EQ(Ink(), 0);  // querying draws nothing

  // Drawn ink lies inside the queried box, near its left and right ends.
  for (const Case& c : cases) {
    Clear();
    RECTL r = cell;
    EXPECT_EQ(WinDrawText(hps_, -1, "Hello", &r, 0, 0, c.flags | DT_TEXTATTRS), 5);
    const RECTL e = Extent(c.flags, cell), ink = InkBox();
    EXPECT_GE(ink.xLeft, e.xLeft);
    EXPECT_LE(ink.xLeft, e.xLeft + 3);
    EXPECT_LE(ink.xRight, e.xRight + 1);
    EXPECT_GE(ink.xRight, e.xRight - 3);
    EXPECT_GE(ink.yBottom, e.yBottom);
    EXPECT_LE(ink.yTop, e.yTop);
  }
}

TEST_F(Text, VerticalCentreAndBottomTogetherDrawLikeVerticalCentre) {
  RECTL r{10, 5, 190, 55};
  WinDrawText(hps_, -1, "Date 12/31", &r, 0, 0, DT_TEXTATTRS | DT_VCENTER);
  const platform::gpi::Surface centred = S();
  Clear();
  WinDrawText(hps_, -1, "Date 12/31", &r, 0, 0, DT_TEXTATTRS | DT_VCENTER | DT_BOTTOM);
  EXPECT_EQ(S(), centred);
}

TEST_F(Text, TextIsClippedToTheRectangleAndTheClipArea) {
  const RECTL cell{30, 20, 60, 30};  // far too small for the text
  RECTL r = cell;
  WinDrawText(hps_, -1, "Wide text WWWW gjpq", &r, 0, 0, DT_TEXTATTRS | DT_CENTER | DT_VCENTER);
  const RECTL ink = InkBox();
  ASSERT_GT(Ink(), 0);
  EXPECT_GE(ink.xLeft, cell.xLeft);
  EXPECT_LE(ink.xRight, cell.xRight);
  EXPECT_GE(ink.yBottom, cell.yBottom);
  EXPECT_LE(ink.yTop, cell.yTop);

  Clear();
  platform::gpi::SetPSClip(hps_, platform::gpi::Region(RECTL{0, 0, 40, 60}));
  r = RECTL{0, 0, 200, 60};
  WinDrawText(hps_, -1, "Wide text WWWW", &r, 0, 0, DT_TEXTATTRS);
  EXPECT_LE(InkBox().xRight, 40);
}

// A label box laid out for a smaller font grows about its middle to a line of the font the
// text is drawn in; a box that holds the line stays as it is.
TEST_F(Text, FitLineHeightGrowsAShortBoxToALineOfTheFont) {
  const LONG line = fm_.lMaxBaselineExt;
  EXPECT_EQ(platform::gpi::LineHeight(hps_), line);
  const RECTL low{10, 20, 90, 30};  // 10 pels: shorter than the line
  const RECTL fit = platform::gpi::FitLineHeight(hps_, low);
  EXPECT_EQ(fit.yTop - fit.yBottom, line);
  EXPECT_LE(std::abs((fit.yBottom + fit.yTop) - (low.yBottom + low.yTop)), 1) << "same middle";
  EXPECT_EQ(fit.xLeft, 10);
  EXPECT_EQ(fit.xRight, 90);
  // Drawn centred in it, the text has every row of its line.
  RECTL r = fit;
  WinDrawText(hps_, -1, "Hgjpq", &r, 0, 0, DT_TEXTATTRS | DT_VCENTER | DT_QUERYEXTENT);
  EXPECT_GE(r.yBottom, fit.yBottom);
  EXPECT_LE(r.yTop, fit.yTop);
  const RECTL tall{10, 0, 90, line + 10};
  const RECTL same = platform::gpi::FitLineHeight(hps_, tall);
  EXPECT_EQ(same.yBottom, tall.yBottom);
  EXPECT_EQ(same.yTop, tall.yTop);
}

TEST_F(Text, ColoursFromTheCallOrTheSpaceAndBackgrounds) {
  RECTL r{0, 0, 200, 60};
  // Anti-aliased edges blend with white; the colour shows as the channel that stays dark.
  auto tinted = [&](int channel_shift) {
    int n = 0;
    for (LONG y = 0; y < 60; ++y)
      for (LONG x = 0; x < 200; ++x) {
        const uint32_t p = At(x, y);
        if (p == kWhite) continue;
        const bool others_low = ((p >> ((channel_shift + 8) % 24)) & 0xFF) < 0xC0 &&
                                ((p >> ((channel_shift + 16) % 24)) & 0xFF) < 0xC0;
        n += ((p >> channel_shift) & 0xFF) == 0xFF && others_low;
      }
    return n;
  };
  GpiSetColor(hps_, 0x00FF00);
  WinDrawText(hps_, -1, "HI", &r, 0xFF0000, 0, DT_CENTER | DT_VCENTER);
  EXPECT_GT(tinted(16), 0);   // red
  EXPECT_EQ(tinted(8), 0);    // no green
  Clear();
  WinDrawText(hps_, -1, "HI", &r, 0xFF0000, 0, DT_TEXTATTRS | DT_CENTER | DT_VCENTER);
  EXPECT_GT(tinted(8), 0);
  EXPECT_EQ(tinted(16), 0);

  // Background: left alone by default, filled under BM_OVERPAINT, whole rect with ERASERECT.
  Clear();
  GpiSetBackColor(hps_, 0x0000FF);
  WinDrawText(hps_, -1, "Hello", &r, 0, 0, DT_TEXTATTRS);
  EXPECT_EQ(At(1, 59), kWhite);
  GpiSetBackMix(hps_, BM_OVERPAINT);
  WinDrawText(hps_, -1, "Hello", &r, 0, 0, DT_TEXTATTRS);
  EXPECT_EQ(At(0, 59), 0x0000FFu);                // inside the text's cell box
  EXPECT_EQ(At(0, 59 - fm_.lMaxBaselineExt), kWhite);  // below it
  Clear();
  GpiSetBackMix(hps_, BM_DEFAULT);
  RECTL small{50, 5, 60, 15};
  EXPECT_EQ(WinDrawText(hps_, -1, "", &small, 0, 0x808080, DT_ERASERECT), 0);
  EXPECT_EQ(At(50, 5), 0x808080u);  // an empty text still erases
  EXPECT_EQ(At(59, 14), 0x808080u);
  EXPECT_EQ(At(60, 14), kWhite);
}

TEST_F(Text, ReturnValuesLineEndsAndWordBreaks) {
  RECTL wide{0, 0, 200, 60};
  EXPECT_EQ(WinDrawText(hps_, -1, "Hello", &wide, 0, 0, DT_QUERYEXTENT), 5);
  wide = RECTL{0, 0, 200, 60};
  EXPECT_EQ(WinDrawText(hps_, 3, "Hello", &wide, 0, 0, DT_QUERYEXTENT), 3);  // cchText bounds it
  wide = RECTL{0, 0, 200, 60};
  EXPECT_EQ(WinDrawText(hps_, -1, "ab\r\ncd", &wide, 0, 0, DT_QUERYEXTENT), 4);  // line + CR LF
  wide = RECTL{0, 0, 200, 60};
  EXPECT_EQ(WinDrawText(hps_, -1, "ab\ncd", &wide, 0, 0, DT_QUERYEXTENT), 3);
  EXPECT_EQ(WinDrawText(hps_, 0, "ab", &wide, 0, 0, 0), 0);
  EXPECT_EQ(WinDrawText(hps_, -1, "ab", nullptr, 0, 0, 0), 0);

  // Word break: only the words that fit, plus the blanks after them; a caller looping on
  // the result gets every word exactly once.
  const char* text = "one two three four five six";
  RECTL narrow{0, 0, 70, 60};
  std::string seen;
  const char* p = text;
  int lines = 0;
  while (*p && lines < 20) {
    RECTL r = narrow;
    const LONG n = WinDrawText(hps_, -1, p, &r, 0, 0, DT_WORDBREAK | DT_QUERYEXTENT);
    ASSERT_GT(n, 0);
    EXPECT_LE(r.xRight - r.xLeft, 70);
    seen.append(p, n);
    p += n;
    ++lines;
  }
  EXPECT_EQ(seen, text);
  EXPECT_GT(lines, 1);
  // A single word wider than the rectangle is still taken whole (and clipped when drawn).
  RECTL tiny{0, 0, 5, 60};
  EXPECT_EQ(WinDrawText(hps_, -1, "enormous word", &tiny, 0, 0, DT_WORDBREAK | DT_QUERYEXTENT), 9);
}

TEST_F(Text, MnemonicsDropTheTildeAndUnderline) {
  RECTL r{0, 0, 200, 60};
  RECTL with = r, without = r;
  WinDrawText(hps_, -1, "~File", &with, 0, 0, DT_MNEMONIC | DT_QUERYEXTENT);
  WinDrawText(hps_, -1, "File", &without, 0, 0, DT_QUERYEXTENT);
  EXPECT_EQ(with.xRight - with.xLeft, without.xRight - without.xLeft);
  WinDrawText(hps_, -1, "File", &r, 0, 0, DT_TEXTATTRS | DT_VCENTER);
  const platform::gpi::Surface plain = S();
  Clear();
  EXPECT_EQ(WinDrawText(hps_, -1, "~File", &r, 0, 0, DT_TEXTATTRS | DT_VCENTER | DT_MNEMONIC), 5);
  EXPECT_NE(S(), plain);
  const LONG underlined_bottom = InkBox().yBottom;
  Clear();
  WinDrawText(hps_, -1, "File", &r, 0, 0, DT_TEXTATTRS | DT_VCENTER);
  EXPECT_LT(underlined_bottom, InkBox().yBottom);  // the underline lies below the baseline
}

// Every valid UTF-8 sequence is UTF-8; every other byte is a character of code page 850,
// decided per sequence.
TEST_F(Text, BytesAreUtf8WhereValidElseCodePage850) {
  struct Case {
    std::string bytes;
    std::vector<uint32_t> codes;
  };
  const Case cases[] = {
      {"\xC3\xA9t\xC3\xA9", {0xE9, 't', 0xE9}},
      {"\x82t\x82", {0xE9, 't', 0xE9}},                // the same word in code page 850
      {"Zo\xC3\xAB\xFF" "Ch", {'Z', 'o', 0xEB, 0xA0, 'C', 'h'}},  // 0xFF is a blank
      {"\xC3\xA9\xC3", {0xE9, 0x251C}},                // a sequence cut short
      {"\xC0\xAF", {0x2514, 0xBB}},                     // an overlong form is not UTF-8
      {"\xE9t\xC3\xA9", {0xDA, 't', 0xE9}},            // one old byte leaves the rest UTF-8
      {"\xED\xA0\x80", {0xDD, 0xE1, 0xC7}},            // a surrogate is not UTF-8
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const auto decoded = platform::gpi::DecodeText(c.bytes.data(), c.bytes.size());
    std::vector<uint32_t> codes;
    for (const auto& d : decoded) codes.push_back(d.code);
    EXPECT_EQ(codes, c.codes);
  }
  const auto offsets = platform::gpi::DecodeText("\xC3\xA9t\xC3\xA9", 5);
  ASSERT_EQ(offsets.size(), 3u);
  EXPECT_EQ(offsets[2].offset, 3u);
  EXPECT_EQ(offsets[2].length, 2u);

  // The same word as UTF-8 and in code page 850 draws the same pels, and 0xFF between two
  // words draws as the blank a space draws.
  RECTL r{0, 0, 200, 60};
  WinDrawText(hps_, -1, "caf\xC3\xA9", &r, 0, 0, DT_TEXTATTRS);
  const platform::gpi::Surface a = S();
  Clear();
  WinDrawText(hps_, -1, "caf\x82", &r, 0, 0, DT_TEXTATTRS);
  EXPECT_EQ(S(), a);
  Clear();
  WinDrawText(hps_, -1, "Zo\xC3\xAB\xFF" "Checking", &r, 0, 0, DT_TEXTATTRS);
  const platform::gpi::Surface withFF = S();
  Clear();
  WinDrawText(hps_, -1, "Zo\xC3\xAB Checking", &r, 0, 0, DT_TEXTATTRS);
  EXPECT_EQ(S(), withFF);
}

TEST_F(Text, CharStringAtDrawsOnTheBaselineAndMovesThePosition) {
  POINTL at{10, 20};
  ASSERT_EQ(GpiCharStringAt(hps_, &at, 5, "Hello"), GPI_OK);
  POINTL pos;
  GpiQueryCurrentPosition(hps_, &pos);
  EXPECT_EQ(pos.x, 10 + width_);
  EXPECT_EQ(pos.y, 20);
  const RECTL ink = InkBox();
  // "Hello" has no descender: it sits on the baseline row (round letters overshoot by a
  // fraction of a pel).
  EXPECT_GE(ink.yBottom, 19);
  EXPECT_LE(ink.yBottom, 20);
  EXPECT_LE(ink.yTop, 20 + fm_.lMaxAscender);
  // Rendering is deterministic.
  const platform::gpi::Surface first = S();
  Clear();
  platform::gpi::FlushFontCaches();
  GpiCharStringAt(hps_, &at, 5, "Hello");
  EXPECT_EQ(S(), first);
}

}  // namespace
