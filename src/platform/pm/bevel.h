// The one-pel bevel of the window system's drawn parts (frame edges and buttons, controls):
// white on the top and left edges and grey on the bottom and right when raised, the other way
// round when sunken. The space must be in RGB colour mode; the grey stays the current colour.
#pragma once

#include "gpi.h"

namespace platform::pm {

constexpr LONG kBevelLight = 0xFFFFFF;
constexpr LONG kBevelDark = 0x808080;

// Draws nothing for an empty rectangle (right and top exclusive).
void DrawBevel(HPS hps, RECTL r, bool raised);

}  // namespace platform::pm
