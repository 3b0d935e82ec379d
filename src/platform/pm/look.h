// The look of the window system's drawn parts (frames, menus, dialogs and controls): their
// colours, the one-pel bevel of edges and buttons, and the border widths of frames and
// dialogs. Colours are 0xRRGGBB for a space in RGB colour mode.
#pragma once

#include "gpi.h"
#include "pmdefs.h"

namespace platform::pm {

constexpr LONG kFace = 0xC0C0C0;        // the grey of frames, menus, buttons and dialogs
constexpr LONG kBevelLight = 0xFFFFFF;  // lit edges of a raised part
constexpr LONG kBevelDark = 0x808080;   // shaded edges; also disabled text
constexpr LONG kHilite = 0x000080;      // selected items and the active title bar
constexpr LONG kHiliteText = 0xFFFFFF;  // text on kHilite

// White on the top and left edges and grey on the bottom and right when raised, the other way
// round when sunken. Draws nothing for an empty rectangle (right and top exclusive); the grey
// stays the current colour.
void DrawBevel(HPS hps, RECTL r, bool raised);

// The width of the border a frame or dialog created with these FCF_* flags draws around its
// inside: sizing border, dialog border, thin border or none.
LONG BorderWidth(ULONG frameFlags);

}  // namespace platform::pm
