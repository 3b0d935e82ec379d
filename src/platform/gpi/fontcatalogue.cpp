/*
 * Turns a fixed list of face names into installed font files by asking fontconfig once, and
 * answers later lookups from the result. The first lookup that needs the list runs Build, which
 * sends each name through Resolve: first with the exact candidate families, then with a generic
 * family for its kind. The finished list is a function-local static that is not changed
 * afterwards, so the pointers handed out by the lookups stay valid while the program runs.
 */
#include "fontcatalogue.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace platform::gpi {

namespace {

enum class Kind { Sans, Serif, Mono };

// One row of the fixed list; kind picks the candidate families and the generic fallback, and Mono
// also marks the face as fixed pitch.
struct NamedFace {
  const char* face;
  const char* family;
  Kind kind;
  bool bold;
  bool italic;
};

// The face names of the window system that programs name, and their families.
constexpr NamedFace kFaces[] = {
    {"System Proportional", "System Proportional", Kind::Sans, false, false},
    {"System Monospaced", "System Monospaced", Kind::Mono, false, false},
    {"WarpSans", "WarpSans", Kind::Sans, false, false},
    {"WarpSans Bold", "WarpSans", Kind::Sans, true, false},
    {"Helv", "Helv", Kind::Sans, false, false},
    {"Helvetica", "Helvetica", Kind::Sans, false, false},
    {"Helvetica Bold", "Helvetica", Kind::Sans, true, false},
    {"Arial", "Arial", Kind::Sans, false, false},
    {"Arial Bold", "Arial", Kind::Sans, true, false},
    {"Arial Italic", "Arial", Kind::Sans, false, true},
    {"Arial Bold Italic", "Arial", Kind::Sans, true, true},
    {"Tms Rmn", "Tms Rmn", Kind::Serif, false, false},
    {"Times New Roman", "Times New Roman", Kind::Serif, false, false},
    {"Times New Roman Bold", "Times New Roman", Kind::Serif, true, false},
    {"Times New Roman Italic", "Times New Roman", Kind::Serif, false, true},
    {"Times New Roman Bold Italic", "Times New Roman", Kind::Serif, true, true},
    {"Courier", "Courier", Kind::Mono, false, false},
    {"Courier Bold", "Courier", Kind::Mono, true, false},
    {"Courier New", "Courier New", Kind::Mono, false, false},
    {"Courier New Bold", "Courier New", Kind::Mono, true, false},
};

// Order matters in these three lists, as the first family that resolves is taken. They must also
// keep equal lengths: Build chooses between them with a conditional expression, which yields a
// plain pointer for arrays of different sizes, and its loop would not compile.
const char* const kSansFamilies[] = {"Liberation Sans", "DejaVu Sans"};
const char* const kSerifFamilies[] = {"Liberation Serif", "DejaVu Serif"};
const char* const kMonoFamilies[] = {"Liberation Mono", "DejaVu Sans Mono"};
const char* Generic(Kind k) {
  return k == Kind::Sans ? "sans-serif" : k == Kind::Serif ? "serif" : "monospace";
}

// Holds copies of the strings, because fontconfig's own belong to a pattern that Resolve destroys
// before it returns.
struct Match {
  std::string file;
  int index = 0;
  std::string family;
};

// Asks fontconfig for `family` in the given weight and slant. With `exact_family` the match
// must carry that family name (fontconfig otherwise answers with its nearest font).
bool Resolve(FcConfig* config, const char* family, bool bold, bool italic, bool exact_family,
             Match* out) {
  FcPattern* pat = FcPatternCreate();
  if (!pat) return false;
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  // Both substitutions must come before FcFontMatch: the first applies the user's configuration
  // rules to the pattern, the second fills in the properties still unset.
  FcConfigSubstitute(config, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* font = FcFontMatch(config, pat, &result);
  FcPatternDestroy(pat);
  if (!font) return false;
  bool ok = false;
  FcChar8* file = nullptr;
  int index = 0;
  FcBool scalable = FcFalse;
  // A font without a file name or not marked scalable is refused, even for a generic family.
  if (FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch && file &&
      FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable) {
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    FcChar8* fam = nullptr;
    std::string first_family;
    bool family_ok = !exact_family;
    // A font can carry several family names, for example in different languages, so each is
    // compared. When one equals the request, that spelling is reported; otherwise the font's first
    // name is.
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &fam) == FcResultMatch; ++i) {
      if (i == 0) first_family = reinterpret_cast<const char*>(fam);
      if (strcasecmp(reinterpret_cast<const char*>(fam), family) == 0) {
        family_ok = true;
        first_family = family;
      }
    }
    // A property the font does not state keeps 0 here, which counts as neither bold nor italic.
    int weight = 0, slant = 0;
    FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(font, FC_SLANT, 0, &slant);
    // An exact family must also have the asked-for weight and slant (no silent regular face
    // standing in for a bold one when the family has another bold face to try).
    const bool style_ok = !exact_family || ((weight >= FC_WEIGHT_DEMIBOLD) == bold &&
                                            (slant != FC_SLANT_ROMAN) == italic);
    if (family_ok && style_ok) {
      out->file = reinterpret_cast<const char*>(file);
      out->index = index;
      out->family = first_family;
      ok = true;
    }
  }
  FcPatternDestroy(font);
  return ok;
}

// Resolves each listed name in order and keeps those that found a font. When fontconfig cannot
// start, the list is empty, and since the caller stores it for the whole run there is no second
// attempt.
std::vector<CatalogueFace> Build() {
  std::vector<CatalogueFace> faces;
  if (!FcInit()) {
    std::fprintf(stderr, "fonts: fontconfig could not be initialised; no text can be drawn\n");
    return faces;
  }
  // The catalogue keeps no fontconfig objects, so fontconfig's own memory can be released
  // when the process ends (which also keeps leak checkers quiet about its parser's buffers).
  std::atexit([] { FcFini(); });
  // The current configuration is borrowed without taking a reference, so it is not destroyed here.
  FcConfig* config = FcConfigGetCurrent();
  LONG position = 0;
  for (const NamedFace& entry : kFaces) {
    // The match number is the name's place in the fixed list, so it stays the same when
    // another name finds no font.
    const LONG match = ++position;
    const auto& families = entry.kind == Kind::Sans    ? kSansFamilies
                           : entry.kind == Kind::Serif ? kSerifFamilies
                                                      : kMonoFamilies;
    Match m;
    bool found = false;
    for (const char* fam : families)
      if ((found = Resolve(config, fam, entry.bold, entry.italic, true, &m))) break;
    // The generic request accepts whatever family, weight and slant come back, so the bold and
    // italic flags stored below describe the listed name and not necessarily the file.
    if (!found) found = Resolve(config, Generic(entry.kind), entry.bold, entry.italic, false, &m);
    if (!found) {
      std::fprintf(stderr, "fonts: no installed font for \"%s\"\n", entry.face);
      // The number was already counted: if "System Monospaced" finds nothing, "WarpSans" still
      // gets 3.
      continue;
    }
    CatalogueFace f;
    f.face_name = entry.face;
    f.family_name = entry.family;
    f.bold = entry.bold;
    f.italic = entry.italic;
    f.fixed_pitch = entry.kind == Kind::Mono;
    f.file = m.file;
    f.face_index = m.index;
    f.resolved_family = m.family;
    f.match = match;
    faces.push_back(std::move(f));
  }
  if (faces.empty()) std::fprintf(stderr, "fonts: no fonts installed; no text can be drawn\n");
  return faces;
}

}  // namespace

const std::vector<CatalogueFace>& FontCatalogue() {
  static const std::vector<CatalogueFace> catalogue = Build();
  return catalogue;
}

// The exact pass runs over the whole list first, so a name differing only in case cannot win over
// an exact one placed later.
const CatalogueFace* FindCatalogueFace(const char* name) {
  if (!name) return nullptr;
  for (const CatalogueFace& f : FontCatalogue())
    if (f.face_name == name) return &f;
  for (const CatalogueFace& f : FontCatalogue())
    if (strcasecmp(f.face_name.c_str(), name) == 0) return &f;
  return nullptr;
}

const CatalogueFace* FindCatalogueFaceByMatch(LONG match) {
  for (const CatalogueFace& f : FontCatalogue())
    if (f.match == match) return &f;
  return nullptr;
}

// Both attributes must fit, with no nearest choice: bold italic asked of "Helvetica" returns the
// plain face, although "Helvetica Bold" is listed. A null face comes back as null.
const CatalogueFace* CatalogueVariant(const CatalogueFace* face, bool bold, bool italic) {
  if (!face || (face->bold == bold && face->italic == italic)) return face;
  for (const CatalogueFace& f : FontCatalogue())
    if (f.family_name == face->family_name && f.bold == bold && f.italic == italic) return &f;
  return face;
}

const CatalogueFace* DefaultCatalogueFace() {
  const CatalogueFace* f = FindCatalogueFace("System Proportional");
  if (f) return f;
  // The first remaining entry stands in when the preferred name found no font.
  return FontCatalogue().empty() ? nullptr : &FontCatalogue().front();
}

}  // namespace platform::gpi
