// Text: GpiCharStringAt, GpiCharString, GpiQueryTextBox and WinDrawText.
#include <exception>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "psinternal.h"
#include "textwatch.h"
#include "windraw.h"

using namespace platform::gpi;
using platform::gpi::detail::Canvas;
using platform::gpi::detail::FindPS;
using platform::gpi::detail::PresentationSpace;
using platform::gpi::detail::ResolveColor;

namespace {

TextWatcher* g_textWatcher = nullptr;

struct TextStyle {
  uint32_t fore = 0;
  uint32_t back = 0xFFFFFF;
  bool fill_back = false;   // cells behind the characters get `back`
  bool underline = false;
  bool strikeout = false;
  bool halftone = false;
  long mnemonic_byte = -1;  // byte offset of the character to underline, -1 none
};

LONG FloorDiv(LONG a, LONG b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Draws laid-out text with its baseline row at `baseline` and its start at x.
void DrawLayout(Canvas& canvas, const TextLayout& layout, const FONTMETRICS& fm, LONG x,
                LONG baseline, const TextStyle& style) {
  if (style.fill_back)
    canvas.Fill(RECTL{x, baseline - fm.lMaxDescender, x + layout.width, baseline + fm.lMaxAscender},
                style.back, FM_OVERPAINT);
  for (const PlacedGlyph& g : layout.glyphs) {
    const GlyphImage& img = *g.image;
    const LONG gx = x + g.x + img.left;
    for (int r = 0; r < img.rows; ++r) {
      const LONG y = baseline + img.top - 1 - r;
      const uint8_t* cov = img.coverage.data() + static_cast<size_t>(r) * img.width;
      for (int c = 0; c < img.width; ++c) {
        if (!cov[c]) continue;
        if (style.halftone && ((gx + c + y) & 1)) continue;
        canvas.Blend(gx + c, y, style.fore, cov[c]);
      }
    }
  }
  const LONG thick = std::max<LONG>(1, fm.lEmHeight / 16);
  // Clear of the baseline row and of round letters' overshoot just below it.
  const LONG under_y = baseline - 1 - std::max<LONG>(1, fm.lMaxDescender / 4);
  if (style.underline)
    canvas.Fill(RECTL{x, under_y - thick + 1, x + layout.width, under_y + 1}, style.fore, FM_OVERPAINT);
  if (style.strikeout) {
    const LONG sy = baseline + std::max<LONG>(1, fm.lXHeight / 2);
    canvas.Fill(RECTL{x, sy, x + layout.width, sy + thick}, style.fore, FM_OVERPAINT);
  }
  if (style.mnemonic_byte >= 0) {
    for (size_t i = 0; i < layout.glyphs.size(); ++i) {
      if (static_cast<long>(layout.glyphs[i].byte_offset) != style.mnemonic_byte) continue;
      const LONG x0 = x + layout.glyphs[i].x;
      const LONG x1 = i + 1 < layout.glyphs.size() ? x + layout.glyphs[i + 1].x : x + layout.width;
      canvas.Fill(RECTL{x0, under_y - thick + 1, std::max(x1, x0 + 1), under_y + 1}, style.fore,
                  FM_OVERPAINT);
    }
  }
}

TextStyle PsStyle(const PresentationSpace& ps) {
  TextStyle st;
  ResolveColor(ps, ps.color, false, &st.fore);
  ResolveColor(ps, ps.back_color, true, &st.back);
  st.fill_back = ps.back_mix == BM_OVERPAINT;
  const USHORT sel = detail::SelectedFontSelection(ps);
  st.underline = sel & FATTR_SEL_UNDERSCORE;
  st.strikeout = sel & FATTR_SEL_STRIKEOUT;
  return st;
}

size_t BoundedLength(PCCH text, LONG count) {
  if (!text || count <= 0) return 0;
  return strnlen(text, static_cast<size_t>(count));
}

}  // namespace

LONG GpiCharStringAt(HPS hps, PPOINTL pptlStart, LONG lCount, PCCH pchString) try {
  PresentationSpace* ps = FindPS(hps);
  if (!ps || !pptlStart || lCount < 0 || (lCount > 0 && !pchString)) return GPI_ERROR;
  const FontInstance font = detail::SelectedFont(*ps);
  FONTMETRICS fm;
  const size_t len = BoundedLength(pchString, lCount);
  const TextLayout layout = LayoutText(font, pchString, len);
  if (QueryInstanceMetrics(font, &fm)) {
    Canvas canvas(*ps);
    if (canvas.Valid()) DrawLayout(canvas, layout, fm, pptlStart->x, pptlStart->y, PsStyle(*ps));
  }
  ps->position = POINTL{pptlStart->x + layout.width, pptlStart->y};
  return GPI_OK;
} catch (const std::exception&) {  // not enough memory: nothing is drawn or made
  return GPI_ERROR;
}

LONG GpiCharString(HPS hps, LONG lCount, PCCH pchString) try {
  PresentationSpace* ps = FindPS(hps);
  if (!ps) return GPI_ERROR;
  POINTL at = ps->position;
  return GpiCharStringAt(hps, &at, lCount, pchString);
} catch (const std::exception&) {  // not enough memory: nothing is drawn or made
  return GPI_ERROR;
}

BOOL GpiQueryTextBox(HPS hps, LONG lCount1, PCCH pchString, LONG lCount2, PPOINTL aptlPoints) try {
  PresentationSpace* ps = FindPS(hps);
  if (!ps || lCount1 < 0 || (lCount1 > 0 && !pchString) || lCount2 < 0 ||
      (lCount2 > 0 && !aptlPoints))
    return FALSE;
  const FontInstance font = detail::SelectedFont(*ps);
  FONTMETRICS fm;
  if (!QueryInstanceMetrics(font, &fm)) std::memset(&fm, 0, sizeof fm);
  const LONG w = LayoutText(font, pchString, BoundedLength(pchString, lCount1)).width;
  const POINTL pts[TXTBOX_COUNT] = {{0, fm.lMaxAscender}, {0, -fm.lMaxDescender},
                                    {w, fm.lMaxAscender}, {w, -fm.lMaxDescender}, {w, 0}};
  for (LONG i = 0; i < std::min<LONG>(lCount2, TXTBOX_COUNT); ++i) aptlPoints[i] = pts[i];
  return TRUE;
} catch (const std::exception&) {  // not enough memory: nothing is drawn or made
  return FALSE;
}

namespace {

// The length of the text's first line, and of the line end after it (0, 1, or 2 for CR LF).
void FirstLine(PCCH text, size_t total, size_t* line_len, size_t* end_len) {
  size_t n = 0;
  while (n < total && text[n] != '\r' && text[n] != '\n') ++n;
  *line_len = n;
  *end_len = 0;
  if (n < total) {
    *end_len = 1;
    if (text[n] == '\r' && n + 1 < total && text[n + 1] == '\n') *end_len = 2;
  }
}

// A line as shown: with DT_MNEMONIC a '~' is dropped and marks the next character ("~~"
// shows one '~'). src_of maps each shown byte back to the caller's text.
struct ShownLine {
  std::string text;
  std::vector<size_t> src_of;
  long mnemonic = -1;
};

ShownLine Shown(PCCH text, size_t line_len, ULONG flCmd) {
  ShownLine out;
  for (size_t i = 0; i < line_len; ++i) {
    if ((flCmd & DT_MNEMONIC) && text[i] == '~') {
      if (i + 1 < line_len && text[i + 1] != '~' && out.mnemonic < 0)
        out.mnemonic = static_cast<long>(out.text.size());
      if (i + 1 < line_len && text[i + 1] == '~') ++i;
      else continue;
    }
    out.text.push_back(text[i]);
    out.src_of.push_back(i);
  }
  out.src_of.push_back(line_len);
  return out;
}

// DT_WORDBREAK on a line wider than width: the shown bytes drawn (the words that fit, or
// the first word alone, clipped, when not even that fits) and the caller's bytes used up,
// the blanks after the last word drawn with them; *consumed is left alone when the rest of
// the line is only blanks.
size_t BreakAtWord(const FontInstance& font, const ShownLine& line, LONG width,
                   size_t* consumed) {
  const std::string& shown = line.text;
  // Ends of words: positions just before a blank that follows a non-blank.
  size_t best = 0;
  for (size_t i = 1; i <= shown.size(); ++i) {
    const bool word_end = (i == shown.size() || shown[i] == ' ') && shown[i - 1] != ' ';
    if (!word_end) continue;
    if (LayoutText(font, shown.data(), i).width <= width) best = i;
    else break;
  }
  if (best == 0) {  // not even the first word fits: draw it, clipped
    size_t i = 0;
    while (i < shown.size() && shown[i] == ' ') ++i;
    while (i < shown.size() && shown[i] != ' ') ++i;
    best = std::max<size_t>(i, shown.empty() ? 0 : 1);
  }
  size_t next = best;
  while (next < shown.size() && shown[next] == ' ') ++next;
  if (next != shown.size()) *consumed = line.src_of[next];
  return best;
}

// Where the text starts (x) and its baseline (y) in the rectangle, by the alignment flags.
POINTL Place(const RECTL& r, LONG text_width, const FONTMETRICS& fm, ULONG flCmd) {
  const LONG width = r.xRight - r.xLeft;
  LONG x = r.xLeft;
  if (flCmd & DT_CENTER)
    x = r.xLeft + FloorDiv(width - text_width, 2);
  else if (flCmd & DT_RIGHT)
    x = r.xRight - text_width;
  LONG baseline;
  const LONG height = r.yTop - r.yBottom;
  if (flCmd & DT_VCENTER)  // also DT_VCENTER | DT_BOTTOM
    baseline = r.yBottom + FloorDiv(height - fm.lMaxBaselineExt, 2) + fm.lMaxDescender;
  else if (flCmd & DT_BOTTOM)
    baseline = r.yBottom + fm.lMaxDescender;
  else
    baseline = r.yTop - fm.lMaxAscender - ((flCmd & DT_EXTERNALLEADING) ? fm.lExternalLeading : 0);
  return POINTL{x, baseline};
}

TextStyle DrawStyle(const PresentationSpace& ps, LONG clrFore, LONG clrBack, ULONG flCmd,
                    long mnemonic, size_t draw_len) {
  TextStyle style = PsStyle(ps);
  if (!(flCmd & DT_TEXTATTRS)) {
    if (!ResolveColor(ps, clrFore, false, &style.fore)) style.fore = 0;
    if (!ResolveColor(ps, clrBack, true, &style.back)) style.back = 0xFFFFFF;
  }
  style.underline = style.underline || (flCmd & DT_UNDERSCORE);
  style.strikeout = style.strikeout || (flCmd & DT_STRIKEOUT);
  style.halftone = flCmd & DT_HALFTONE;
  style.mnemonic_byte = mnemonic >= 0 && static_cast<size_t>(mnemonic) < draw_len ? mnemonic : -1;
  return style;
}

// Tells the text watcher what is drawn and where, in the canvas's coordinates.
void TellWatcher(const Canvas& canvas, const std::string& drawn, const RECTL& r, POINTL at,
                 LONG text_width, const FONTMETRICS& fm) {
  const POINTL o = canvas.Origin();
  g_textWatcher->Drawn({drawn,
                        RECTL{r.xLeft + o.x, r.yBottom + o.y, r.xRight + o.x, r.yTop + o.y},
                        at.x + o.x, at.x + text_width + o.x, at.y - fm.lMaxDescender + o.y,
                        at.y + fm.lMaxAscender + o.y});
}

}  // namespace

LONG WinDrawText(HPS hps, LONG cchText, PCCH lpchText, PRECTL prcl, LONG clrFore, LONG clrBack,
                 ULONG flCmd) try {
  PresentationSpace* ps = FindPS(hps);
  if (!ps || !prcl || !lpchText) return 0;
  const size_t total = cchText < 0 ? std::strlen(lpchText) : BoundedLength(lpchText, cchText);
  size_t line_len = 0, end_len = 0;
  FirstLine(lpchText, total, &line_len, &end_len);
  const ShownLine line = Shown(lpchText, line_len, flCmd);
  const std::string& shown = line.text;

  const FontInstance font = detail::SelectedFont(*ps);
  FONTMETRICS fm;
  if (!QueryInstanceMetrics(font, &fm)) std::memset(&fm, 0, sizeof fm);
  const LONG width = prcl->xRight - prcl->xLeft;

  // How much of the line is drawn, and how much of the caller's text that uses up.
  size_t draw_len = shown.size();
  size_t consumed = line_len + end_len;
  TextLayout layout = LayoutText(font, shown.data(), shown.size());
  if ((flCmd & DT_WORDBREAK) && layout.width > width) {
    draw_len = BreakAtWord(font, line, width, &consumed);
    layout = LayoutText(font, shown.data(), draw_len);
  }

  const POINTL at = Place(*prcl, layout.width, fm, flCmd);
  if (flCmd & DT_QUERYEXTENT) {
    *prcl = RECTL{at.x, at.y - fm.lMaxDescender, at.x + layout.width, at.y + fm.lMaxAscender};
    return static_cast<LONG>(consumed);
  }

  const TextStyle style = DrawStyle(*ps, clrFore, clrBack, flCmd, line.mnemonic, draw_len);
  Canvas canvas(*ps);
  if (g_textWatcher != nullptr && draw_len > 0 && canvas.Valid())
    TellWatcher(canvas, shown.substr(0, draw_len), *prcl, at, layout.width, fm);
  if (canvas.Valid()) {
    canvas.ClipTo(*prcl);
    if (flCmd & DT_ERASERECT) canvas.Fill(*prcl, style.back, FM_OVERPAINT);
    DrawLayout(canvas, layout, fm, at.x, at.y, style);
  }
  return static_cast<LONG>(consumed);
} catch (const std::exception&) {  // not enough memory: nothing is drawn or made
  return 0;
}

namespace platform::gpi {

void SetTextWatcher(TextWatcher* watcher) { g_textWatcher = watcher; }

void DrawFittedText(HPS hps, const std::string& text, RECTL rcl, LONG clrFore, LONG clrBack,
                    ULONG flCmd) {
  const std::string line = text.substr(0, text.find_first_of("\r\n"));
  const std::string shown = FitWithEllipsis(hps, line, rcl.xRight - rcl.xLeft);
  WinDrawText(hps, -1, shown.c_str(), &rcl, clrFore, clrBack, flCmd);
}

LONG LineHeight(HPS hps) {
  FONTMETRICS fm{};
  if (!GpiQueryFontMetrics(hps, sizeof fm, &fm)) return 1;
  return std::max<LONG>(fm.lMaxBaselineExt, 1);
}

RECTL FitLineHeight(HPS hps, const RECTL& r) {
  const LONG need = LineHeight(hps) - (r.yTop - r.yBottom);
  if (need <= 0) return r;
  return RECTL{r.xLeft, r.yBottom - need / 2, r.xRight, r.yTop + (need - need / 2)};
}

LONG TextWidth(HPS hps, std::string_view text) {
  POINTL box[TXTBOX_COUNT];
  if (text.empty() ||
      !GpiQueryTextBox(hps, static_cast<LONG>(text.size()), text.data(), TXTBOX_COUNT, box))
    return 0;
  return box[TXTBOX_CONCAT].x;
}

std::string FitWithEllipsis(HPS hps, const std::string& whole, LONG room) {
  if (TextWidth(hps, whole) <= room) return whole;
  // Blanks at the end are padding (fixed-width fields, CHAR columns): they show nothing, so a
  // text that fits without them is drawn whole.
  const std::string text = whole.substr(0, whole.find_last_not_of(' ') + 1);
  if (TextWidth(hps, text) <= room) return text;
  // Widths grow with the number of characters kept: the longest beginning that fits is found
  // by halving, between whole characters.
  const std::vector<DecodedChar> chars = DecodeText(text.data(), text.size());
  auto candidate = [&](size_t n) {  // the first n characters and "..."
    return text.substr(0, n == 0 ? 0 : chars[n - 1].offset + chars[n - 1].length) + "...";
  };
  size_t lo = 0, hi = chars.size();  // candidate(lo) is the answer so far; hi never fits whole
  while (lo + 1 < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (TextWidth(hps, candidate(mid)) <= room) lo = mid;
    else hi = mid;
  }
  return candidate(lo);
}

}  // namespace platform::gpi
