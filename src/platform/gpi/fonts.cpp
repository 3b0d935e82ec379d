// Font calls: enumerating the catalogue, logical fonts, character boxes and metrics.
#include <exception>
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "psinternal.h"

using namespace platform::gpi;
using platform::gpi::detail::FindPS;
using platform::gpi::detail::LogicalFont;
using platform::gpi::detail::PresentationSpace;

namespace {

// The catalogue face a FATTRS asks for: by match number when it names one, else by face
// name; the bold / italic selection picks the family's bold or italic face.
const CatalogueFace* FaceFor(const FATTRS& fat, bool* found) {
  char name[FACESIZE + 1] = {};
  std::memcpy(name, fat.szFacename, FACESIZE);  // the field need not be NUL-terminated
  // A match number counts only when it names the same face (or no name is given): records
  // kept in files may come from another installation.
  const CatalogueFace* face = fat.lMatch > 0 ? FindCatalogueFaceByMatch(fat.lMatch) : nullptr;
  if (face && name[0] && strcasecmp(face->face_name.c_str(), name) != 0) face = nullptr;
  if (!face) face = FindCatalogueFace(name);
  *found = face != nullptr;
  if (!face) face = DefaultCatalogueFace();
  if (!face) return nullptr;
  return CatalogueVariant(face, face->bold || (fat.fsSelection & FATTR_SEL_BOLD),
                          face->italic || (fat.fsSelection & FATTR_SEL_ITALIC));
}

void CopyMetrics(const FONTMETRICS& fm, LONG length, PFONTMETRICS out) {
  const size_t n = std::min<size_t>(static_cast<size_t>(std::max<LONG>(length, 0)), sizeof fm);
  std::memcpy(out, &fm, n);
}

}  // namespace

LONG GpiQueryFonts(HPS hps, ULONG, PCSZ pszFacename, PLONG plReqFonts, LONG lMetricsLength,
                   PFONTMETRICS pafmMetrics) try {
  if (!FindPS(hps) || !plReqFonts || *plReqFonts < 0 || lMetricsLength < 0) return GPI_ALTERROR;
  if (*plReqFonts > 0 && !pafmMetrics) return GPI_ALTERROR;
  std::vector<const CatalogueFace*> matches;
  for (const CatalogueFace& f : FontCatalogue())
    if (!pszFacename || f.face_name == pszFacename) matches.push_back(&f);
  const LONG room = *plReqFonts;
  LONG filled = 0;
  auto* out = reinterpret_cast<unsigned char*>(pafmMetrics);
  for (const CatalogueFace* f : matches) {
    if (filled >= room || lMetricsLength == 0) break;
    FONTMETRICS fm;
    if (!QueryInstanceMetrics(MakeFontInstance(f, 0, 0), &fm)) continue;
    CopyMetrics(fm, lMetricsLength, reinterpret_cast<PFONTMETRICS>(out + static_cast<size_t>(filled) * lMetricsLength));
    ++filled;
  }
  *plReqFonts = filled;
  return static_cast<LONG>(matches.size()) - filled;
} catch (const std::exception&) {  // not enough memory: nothing is drawn or made
  return GPI_ALTERROR;
}

LONG GpiCreateLogFont(HPS hps, PSTR8, LONG lcid, PFATTRS pfat) try {
  PresentationSpace* ps = FindPS(hps);
  if (!ps || !pfat || lcid < 1 || lcid > 254) return GPI_ERROR;
  LogicalFont lf;
  lf.attrs = *pfat;
  bool found = false;
  lf.face = FaceFor(*pfat, &found);
  ps->fonts[lcid] = lf;
  return found ? FONT_MATCH : FONT_DEFAULT;
} catch (const std::exception&) {  // not enough memory: nothing is drawn or made
  return GPI_ERROR;
}

BOOL GpiSetCharSet(HPS hps, LONG lcid) {
  PresentationSpace* ps = FindPS(hps);
  if (!ps) return FALSE;
  if (lcid != LCID_DEFAULT && !ps->fonts.count(lcid)) return FALSE;
  ps->char_set = lcid;
  return TRUE;
}

LONG GpiQueryCharSet(HPS hps) {
  PresentationSpace* ps = FindPS(hps);
  return ps ? ps->char_set : LCID_ERROR;
}

BOOL GpiSetCharBox(HPS hps, PSIZEF psizfxBox) {
  PresentationSpace* ps = FindPS(hps);
  if (!ps || !psizfxBox) return FALSE;
  ps->char_box = *psizfxBox;
  return TRUE;
}

BOOL GpiQueryCharBox(HPS hps, PSIZEF psizfxSize) {
  PresentationSpace* ps = FindPS(hps);
  if (!ps || !psizfxSize) return FALSE;
  *psizfxSize = ps->char_box;
  return TRUE;
}

BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics) {
  PresentationSpace* ps = FindPS(hps);
  if (!ps || !pfmMetrics || lMetricsLength < 0) return FALSE;
  FONTMETRICS fm;
  if (!QueryInstanceMetrics(detail::SelectedFont(*ps), &fm)) return FALSE;
  CopyMetrics(fm, lMetricsLength, pfmMetrics);
  return TRUE;
}

BOOL GpiDeleteSetId(HPS hps, LONG lcid) {
  PresentationSpace* ps = FindPS(hps);
  if (!ps) return FALSE;
  if (lcid == LCID_ALL) {
    ps->fonts.clear();
    ps->char_set = LCID_DEFAULT;
    return TRUE;
  }
  if (ps->fonts.erase(lcid) == 0) return FALSE;
  if (ps->char_set == lcid) ps->char_set = LCID_DEFAULT;
  return TRUE;
}
