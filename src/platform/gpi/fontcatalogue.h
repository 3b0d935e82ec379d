// The font catalogue: the face names programs ask for, each mapped to an installed font file.
//
// The catalogue is built once per process, on first use, from a fixed list of face names.
// Each name tries its candidate families in order (Liberation first, being metric-compatible
// with the faces the names stand for; DejaVu next, which every installation of this program
// has) and takes the first one fontconfig has installed; a name none of whose families is
// installed takes fontconfig's best generic match for its kind (sans-serif, serif,
// monospace); a name with no usable file at all is left out. The same installation therefore
// always resolves every name to the same file.
#pragma once

#include <string>
#include <vector>

#include "os2types.h"

namespace platform::gpi {

struct CatalogueFace {
  std::string face_name;    // the name programs ask for: "Times New Roman Bold"
  std::string family_name;  // its family: "Times New Roman"
  bool bold = false;
  bool italic = false;
  bool fixed_pitch = false;
  std::string file;         // resolved font file
  int face_index = 0;       // face inside the file
  std::string resolved_family;  // family name of the installed font, e.g. "Liberation Serif"
  LONG match = 0;           // match number: 1-based place of the name in the fixed list
};

// Nominal size of every catalogue face: 10 points at 96 pels per inch.
constexpr int kNominalPointSize = 10;
constexpr int kDeviceResolution = 96;
constexpr int kNominalEmPels = 13;  // 10 * 96 / 72 = 13.3, rounded

const std::vector<CatalogueFace>& FontCatalogue();

// The face named `name`: exact match first, then ignoring case. Null when unknown.
const CatalogueFace* FindCatalogueFace(const char* name);
// The face with match number `match`, or null.
const CatalogueFace* FindCatalogueFaceByMatch(LONG match);
// The face of the same family with the requested weight and slant, or `face` itself.
const CatalogueFace* CatalogueVariant(const CatalogueFace* face, bool bold, bool italic);
// The face used when none is selected or the requested one is unknown ("System
// Proportional"); null only when no font at all is installed.
const CatalogueFace* DefaultCatalogueFace();

}  // namespace platform::gpi
