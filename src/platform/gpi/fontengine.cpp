/*
 * Opens catalogue faces through FreeType, decodes text bytes into characters, and produces glyph
 * images, pen positions and font metrics. One static Engine holds the library, the open faces, the
 * rendered glyphs and their advances. Layout and metrics both go through Engine::Face, which opens
 * a file on first use and sets the requested size before glyphs are loaded. LayoutText then
 * renders what the cache lacks and moves a fractional pen along. The images it points to belong to
 * the cache, and no lock guards this shared state.
 */
#include "fontengine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>

#include "codepage850.h"

namespace platform::gpi {

namespace {

constexpr long kMaxBox26 = 2048L * 64;  // character boxes are clamped to 2048 pels
constexpr size_t kMaxCachedGlyphs = 16384;

// A size is state of the FreeType face, and names that resolve to the same file and index share
// one face, so the last size set is remembered to know when it must change.
struct FaceEntry {
  FT_Face face = nullptr;
  long size_cx = -1, size_cy = -1;  // size currently set on `face`
};

struct Engine {
  FT_Library lib = nullptr;
  bool init_failed = false;
  std::map<std::pair<std::string, int>, FaceEntry> faces;
  // The key uses the address of the catalogue entry, which works because the catalogue does not
  // move its entries once built. Size is part of the key, so each character box has its own
  // images.
  std::map<std::tuple<const CatalogueFace*, long, long, uint32_t>, std::unique_ptr<GlyphImage>>
      glyphs;
  std::map<std::tuple<const CatalogueFace*, long, long, uint32_t>, long> advances;  // 26.6

  ~Engine() { Flush(); }

  // Faces must be closed before the library that owns them. Resetting init_failed lets the next
  // use start FreeType again.
  void Flush() {
    glyphs.clear();
    advances.clear();
    for (auto& [key, entry] : faces)
      if (entry.face) FT_Done_Face(entry.face);
    faces.clear();
    if (lib) FT_Done_FreeType(lib);
    lib = nullptr;
    init_failed = false;
  }

  // The FreeType face of `font` with its size set, or null.
  FT_Face Face(const FontInstance& font) {
    if (!font.face) return nullptr;
    if (!lib && !init_failed && FT_Init_FreeType(&lib) != 0) {
      init_failed = true;
      std::fprintf(stderr, "fonts: FreeType could not be initialised\n");
    }
    if (!lib) return nullptr;
    auto key = std::make_pair(font.face->file, font.face->face_index);
    auto it = faces.find(key);
    if (it == faces.end()) {
      FaceEntry e;
      // A file that cannot be opened is stored as a null face, so it is neither tried again nor
      // reported again until a flush.
      if (FT_New_Face(lib, font.face->file.c_str(), font.face->face_index, &e.face) != 0) {
        std::fprintf(stderr, "fonts: cannot open %s\n", font.face->file.c_str());
        e.face = nullptr;
      } else {
        FT_Select_Charmap(e.face, FT_ENCODING_UNICODE);
      }
      it = faces.emplace(key, e).first;
    }
    FaceEntry& e = it->second;
    if (!e.face) return nullptr;
    if (e.size_cx != font.cx26 || e.size_cy != font.cy26) {
      // At 72 dots per inch a point equals a pel, so the 26.6 box passes unchanged: 832 means 13
      // pels. On failure the remembered size stays as it was, and the next call tries again.
      if (FT_Set_Char_Size(e.face, font.cx26, font.cy26, 72, 72) != 0) return nullptr;
      e.size_cx = font.cx26;
      e.size_cy = font.cy26;
    }
    return e.face;
  }
};

Engine& engine() {
  static Engine e;
  return e;
}

constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_NO_AUTOHINT;

// The lower limit of 64 is one whole pel, so a tiny box never becomes size 0.
long Clamp26(long v) { return std::clamp(v, 64L, kMaxBox26); }

// The small allowance keeps floating-point noise from adding a pel: 12.0000000001 gives 12, while
// 12.01 gives 13.
LONG Ceil26(double v) { return static_cast<LONG>(std::ceil(v - 1e-9)); }
LONG Round(double v) { return static_cast<LONG>(std::lround(v)); }

// Cuts the name to size - 1 bytes; the zero fill supplies the terminating NUL. size must be at
// least 1.
void CopyName(char* dst, const std::string& src, size_t size) {
  std::memset(dst, 0, size);
  std::memcpy(dst, src.data(), std::min(src.size(), size - 1));
}

// The length of the valid UTF-8 sequence (shortest form, no surrogates) at s, 0 for none;
// *code receives its character.
size_t Utf8SequenceAt(const unsigned char* s, size_t left, uint32_t* code) {
  unsigned c = s[0];
  // The lead byte decides the length: 0xC3 starts two bytes, and 0xC3 0xA9 gives (3 << 6) | 0x29 =
  // 0xE9. A stray continuation byte gives 0.
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || n > left) return 0;
  uint32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (size_t k = 1; k < n; ++k) {
    if ((s[k] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (s[k] & 0x3F);
  }
  // Overlong forms are refused here: 0xC0 0x80 would decode to 0, which belongs in one byte.
  if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) ||
      cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  if (code != nullptr) *code = cp;
  return n;
}

}  // namespace

FontInstance MakeFontInstance(const CatalogueFace* face, FIXED cx, FIXED cy) {
  FontInstance f;
  f.face = face;
  // 16.16 to 26.6: drop ten fraction bits.
  long cy26 = cy > 0 ? static_cast<long>(cy) >> 10 : kNominalEmPels * 64L;
  // A width of 20.0 is 1310720 in 16.16, and shifted by ten it is 1280, which is 20 * 64.
  long cx26 = cx > 0 ? static_cast<long>(cx) >> 10 : cy26;
  f.cx26 = Clamp26(cx26);
  f.cy26 = Clamp26(cy26);
  return f;
}

std::vector<DecodedChar> DecodeText(const char* text, size_t length) {
  std::vector<DecodedChar> out;
  if (!text) return out;
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  for (size_t i = 0; i < length;) {
    size_t n = Utf8SequenceAt(s + i, length - i, nullptr);
    uint32_t cp = 0;
    // Length 1 (ASCII) and length 0 (no valid sequence) both fall to the code page branch, which
    // consumes one byte, so the loop moves on for every input.
    if (n > 1) {
      Utf8SequenceAt(s + i, length - i, &cp);
    } else {
      n = 1;
      cp = Cp850ToUnicode(s[i]);
    }
    out.push_back({cp, i, n});
    i += n;
  }
  return out;
}

// Scales design-unit values by box size over units per em. The record is cleared first, so after a
// failure it holds zeros, as does lXHeight when the font has neither an OS/2 x-height nor an x
// glyph.
bool QueryInstanceMetrics(const FontInstance& font, FONTMETRICS* fm) {
  if (!fm) return false;
  std::memset(fm, 0, sizeof *fm);
  if (!font.face) return false;
  FT_Face face = engine().Face(font);
  if (!face) return false;
  const double upem = face->units_per_EM ? face->units_per_EM : 1000;
  const double ys = font.cy26 / 64.0 / upem, xs = font.cx26 / 64.0 / upem;
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  double ascent = face->ascender, descent = -face->descender;
  // The Windows ascent and descent are preferred when the OS/2 table is usable; version 0xFFFF
  // marks a table FreeType did not find.
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    ascent = os2->usWinAscent;
    descent = os2->usWinDescent;
  }
  CopyName(fm->szFamilyname, font.face->family_name, FACESIZE);
  CopyName(fm->szFacename, font.face->face_name, FACESIZE);
  CopyName(fm->szFilename, font.face->file, sizeof fm->szFilename);
  fm->usCodePage = 850;
  fm->lEmHeight = Round(font.cy26 / 64.0);
  fm->lEmInc = Round(font.cx26 / 64.0);
  fm->lMaxAscender = Ceil26(ascent * ys);
  fm->lMaxDescender = Ceil26(descent * ys);
  fm->lMaxBaselineExt = fm->lMaxAscender + fm->lMaxDescender;
  fm->lInternalLeading = std::max<LONG>(0, fm->lMaxBaselineExt - fm->lEmHeight);
  fm->lExternalLeading = os2 && os2->version != 0xFFFF ? Round(std::max<double>(0, os2->sTypoLineGap) * ys) : 0;
  fm->lMaxCharInc = Ceil26(face->max_advance_width * xs);

  // Lower-case heights from the glyphs of x, d and p.
  auto bbox_of = [&](char c, FT_BBox* box) {
    FT_UInt gi = FT_Get_Char_Index(face, static_cast<unsigned char>(c));
    // Loading without scaling yields design units, which the callers multiply by ys or xs
    // themselves.
    if (!gi || FT_Load_Glyph(face, gi, kLoadFlags | FT_LOAD_NO_SCALE) != 0) return false;
    FT_Outline_Get_CBox(&face->glyph->outline, box);
    return true;
  };
  FT_BBox box;
  if (os2 && os2->version >= 2 && os2->sxHeight > 0)
    fm->lXHeight = Round(os2->sxHeight * ys);
  else if (bbox_of('x', &box))
    fm->lXHeight = Round(box.yMax * ys);
  fm->lLowerCaseAscent = bbox_of('d', &box) ? Round(box.yMax * ys) : fm->lMaxAscender;
  fm->lLowerCaseDescent = bbox_of('p', &box) ? Round(-box.yMin * ys) : fm->lMaxDescender;

  if (os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0) {
    fm->lAveCharWidth = Round(os2->xAvgCharWidth * xs);
  } else {
    double sum = 0;
    int n = 0;
    for (char c = 'a'; c <= 'z'; ++c) {
      FT_UInt gi = FT_Get_Char_Index(face, static_cast<unsigned char>(c));
      if (gi && FT_Load_Glyph(face, gi, kLoadFlags | FT_LOAD_NO_SCALE) == 0) {
        sum += face->glyph->metrics.horiAdvance;
        ++n;
      }
    }
    fm->lAveCharWidth = n ? Round(sum / n * xs) : fm->lEmInc / 2;
  }
  fm->usWeightClass = font.face->bold ? 7 : 5;
  fm->usWidthClass = 5;
  fm->sXDeviceRes = kDeviceResolution;
  fm->sYDeviceRes = kDeviceResolution;
  // Tenths of a point: a 13-pel box gives 13 * 720 / 96 = 97.5, stored as 98.
  fm->sNominalPointSize = static_cast<SHORT>(std::lround(font.cy26 / 64.0 * 720.0 / kDeviceResolution));
  fm->sMinimumPointSize = 10;
  fm->sMaximumPointSize = 14400;
  fm->fsType = (font.face->fixed_pitch ? FM_TYPE_FIXED : 0);
  fm->fsDefn = FM_DEFN_OUTLINE;
  fm->fsSelection = (font.face->bold ? FM_SEL_BOLD : 0) | (font.face->italic ? FM_SEL_ITALIC : 0);
  fm->lMatch = font.face->match;
  return true;
}

TextLayout LayoutText(const FontInstance& font, const char* text, size_t length) {
  TextLayout layout;
  Engine& e = engine();
  // The glyph cache is bounded; dropping it here is safe because glyph images are only
  // handed out by this call, for the caller's current drawing.
  if (e.glyphs.size() > kMaxCachedGlyphs) {
    e.glyphs.clear();
    e.advances.clear();
  }
  FT_Face face = e.Face(font);
  if (!face) return layout;
  // Keeping the fraction stops rounding errors from adding up: three advances of 474 (about 7.4
  // pels) end at 1422, which rounds to 22, where rounding each one would give 21.
  long pen = 0;  // 26.6
  for (const DecodedChar& dc : DecodeText(text, length)) {
    const auto key = std::make_tuple(font.face, font.cx26, font.cy26, dc.code);
    auto git = e.glyphs.find(key);
    if (git == e.glyphs.end()) {
      auto img = std::make_unique<GlyphImage>();
      long advance = 0;
      // A character the font lacks gives index 0, and the font's missing-glyph shape is then
      // drawn.
      FT_UInt gi = FT_Get_Char_Index(face, dc.code);
      if (FT_Load_Glyph(face, gi, kLoadFlags) == 0) {
        advance = face->glyph->linearHoriAdvance >> 10;  // 16.16 to 26.6
        if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE &&
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
          const FT_Bitmap& bm = face->glyph->bitmap;
          img->left = face->glyph->bitmap_left;
          img->top = face->glyph->bitmap_top;
          img->width = static_cast<int>(bm.width);
          img->rows = static_cast<int>(bm.rows);
          img->coverage.resize(static_cast<size_t>(img->width) * img->rows);
          // Rows are copied one at a time because FreeType's pitch may be wider than the row,
          // while coverage is packed tightly.
          for (int r = 0; r < img->rows; ++r)
            std::memcpy(img->coverage.data() + static_cast<size_t>(r) * img->width,
                        bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch, img->width);
        }
      }
      // Stored even when loading failed, with an empty image and advance 0, so image is not null
      // and the character is not tried again. Both caches are filled and cleared together, which
      // the lookup by key below relies on.
      e.advances[key] = advance;
      git = e.glyphs.emplace(key, std::move(img)).first;
    }
    PlacedGlyph pg;
    pg.image = git->second.get();
    // Adding 32, half a pel, before the shift rounds to the nearest pel.
    pg.x = static_cast<int>((pen + 32) >> 6);
    pg.byte_offset = dc.offset;
    pg.byte_length = dc.length;
    layout.glyphs.push_back(pg);
    pen += e.advances[key];
  }
  layout.width = static_cast<int>((pen + 32) >> 6);
  return layout;
}

void FlushFontCaches() { engine().Flush(); }

}  // namespace platform::gpi
