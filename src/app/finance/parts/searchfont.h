// Finding a font of a presentation space by its exact face name.
#pragma once

#include "gpi.h"

namespace finance {

// Looks FontName up among the public and private fonts of hPS (case-sensitive, against the
// full face name: a face name the metrics mark as cut is read whole from the system atom
// table). Returns the position of the last matching font, counting from 1, in the low 16
// bits, and copies its metrics into *pFont; returns 0 and leaves *pFont alone when no font
// matches or the space has none.
ULONG Search_Font(HPS hPS, PCSZ FontName, PFONTMETRICS pFont);

// A font-attributes record for the face pszFace of hps: the face name, record length 56, and
// selection flags, match number, registry id, code page, maximum baseline extent, average
// character width and type from the metrics Search_Font finds (zero when it finds none), font
// use 0.
FATTRS FontAttrsByName(HPS hps, PCSZ pszFace);

}  // namespace finance
