// Glyphs and metrics of catalogue faces at a character box, through FreeType.
//
// Rendering is unhinted and anti-aliased, with advances taken from the font's design units,
// so the same face, box and text always give the same pels and the same metrics.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fontcatalogue.h"
#include "fontrecords.h"

namespace platform::gpi {

// A face at a character box (26.6 fixed-point pels).
struct FontInstance {
  const CatalogueFace* face = nullptr;
  long cx26 = 0;
  long cy26 = 0;
};

// Builds an instance from a 16.16 character box; 0 = nominal size (cx 0 = same as cy).
FontInstance MakeFontInstance(const CatalogueFace* face, FIXED cx, FIXED cy);

struct GlyphImage {
  int left = 0;    // x of the bitmap's left column relative to the pen
  int top = 0;     // y of the bitmap's top row above the baseline
  int width = 0;
  int rows = 0;
  std::vector<uint8_t> coverage;  // rows top first, width bytes each, 0..255
};

// One laid-out character: its glyph and the pen position (whole pels from the text's start).
struct PlacedGlyph {
  const GlyphImage* image = nullptr;
  int x = 0;
  size_t byte_offset = 0;  // where the character starts in the text
  size_t byte_length = 0;
};

struct TextLayout {
  std::vector<PlacedGlyph> glyphs;
  int width = 0;  // advance of the whole text in pels
};

// Metrics of the instance in pels (szFilename and the names filled too). False when the font
// file cannot be opened.
bool QueryInstanceMetrics(const FontInstance& font, FONTMETRICS* fm);

// Lays out `text` (bytes: every valid UTF-8 sequence as UTF-8, every other byte through
// code page 850, decided per sequence). Glyph
// images stay valid until the next LayoutText or FlushFontCaches call. An instance without a
// usable face gives no glyphs and width 0.
TextLayout LayoutText(const FontInstance& font, const char* text, size_t length);

// Decodes the bytes as above into code points, each with its byte offset and length.
struct DecodedChar {
  uint32_t code;
  size_t offset;
  size_t length;
};
std::vector<DecodedChar> DecodeText(const char* text, size_t length);

// Drops all cached faces and glyphs (tests).
void FlushFontCaches();

}  // namespace platform::gpi
