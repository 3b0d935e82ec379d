/*
 * Looks a face name up by listing the fonts of a presentation space and comparing full names.
 * FontAttrsByName builds its record from the metrics Search_Font copies out, and Search_Font
 * relies on FaceName to restore names too long for the metrics field.
 */
#include "searchfont.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pmatom.h"

namespace finance {

namespace {

// The font's full face name.
std::string FaceName(const FONTMETRICS& fm) {
  // The length is bounded because the field may be filled without a terminator.
  std::string shortName(fm.szFacename, strnlen(fm.szFacename, FACESIZE));
  if (!(fm.fsType & FM_TYPE_FACETRUNC)) return shortName;
  HATOMTBL table = WinQuerySystemAtomTable();
  const ULONG len = WinQueryAtomLength(table, fm.FaceNameAtom);
  if (len == 0) return shortName;
  std::vector<char> buffer(len + 1, '\0');
  if (WinQueryAtomName(table, fm.FaceNameAtom, buffer.data(), len + 1) == 0) return shortName;
  return std::string(buffer.data());
}

}  // namespace

FATTRS FontAttrsByName(HPS hps, PCSZ pszFace) {
  // Zeroed first, because a failed search leaves it untouched and the fields below are copied
  // regardless.
  FONTMETRICS fm{};
  Search_Font(hps, pszFace, &fm);
  FATTRS f{};
  f.usRecordLength = sizeof(FATTRS);
  std::snprintf(f.szFacename, sizeof f.szFacename, "%s", pszFace);
  f.fsSelection = fm.fsSelection;
  f.lMatch = fm.lMatch;
  f.idRegistry = fm.idRegistry;
  f.usCodePage = fm.usCodePage;
  f.lMaxBaselineExt = fm.lMaxBaselineExt;
  f.lAveCharWidth = fm.lAveCharWidth;
  f.fsType = fm.fsType;
  f.fsFontUse = 0;
  return f;
}

ULONG Search_Font(HPS hPS, PCSZ FontName, PFONTMETRICS pFont) {
  if (FontName == nullptr) return 0;
  LONG requested = 0;
  // Asking for zero fonts returns how many were left out, which is the full count and sizes the
  // array.
  const LONG total =
      GpiQueryFonts(hPS, QF_PUBLIC | QF_PRIVATE, nullptr, &requested, sizeof(FONTMETRICS), nullptr);
  if (total <= 0) return 0;
  std::vector<FONTMETRICS> fonts(static_cast<size_t>(total));
  requested = total;
  if (GpiQueryFonts(hPS, QF_PUBLIC | QF_PRIVATE, nullptr, &requested, sizeof(FONTMETRICS),
                    fonts.data()) == GPI_ALTERROR)
    return 0;
  ULONG found = 0;
  for (LONG i = 0; i < requested && i < total; ++i) {
    // The loop runs on after a match, so with matches at indexes 2 and 5 the result is 6, with
    // that font's metrics.
    if (FaceName(fonts[i]) == FontName) {
      found = static_cast<ULONG>(i + 1);
      if (pFont != nullptr) *pFont = fonts[i];
    }
  }
  return found & 0xFFFF;
}

}  // namespace finance
