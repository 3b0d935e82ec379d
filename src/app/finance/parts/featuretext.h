// Embossed text: drawn raised or sunken around a base colour, then in its own colour.
#pragma once

#include "gpi.h"
#include "windraw.h"

namespace finance {

#define FEATURE_RAISED 1
#define FEATURE_SUNKEN 2

// Draws pszText in rcl on *hps with the WinDrawText flags ulAttrs (DT_TEXTATTRS is added, so
// the text takes the space's current colours). Six shadow copies go first: for sFeature 1
// (raised) the light colour (ulColor + ulAdjust per channel, at most 255) at (-1, 0),
// (-1, +1), (0, +1) and the dark colour (ulColor - ulAdjust, at least 0) at (+1, 0), (+1, -1),
// (0, -1); sFeature 2 or 3 (sunken) exchanges the two colours; any other value draws the six
// copies in the colour already selected. Then the text unshifted in ulTextColor, which stays
// selected. sMix 1 sets the background mix to the default first. The space must be in RGB
// mode. A text wider than rcl (without DT_WORDBREAK) ends in "..." where it would be cut, so
// it never stops in the middle of a character. Returns 0.
LONG DrawFeatureText1(RECTL rcl, PCSZ pszText, HPS* hps, ULONG ulAttrs, SHORT sFeature, SHORT sMix,
                      ULONG ulColor, ULONG ulAdjust, ULONG ulTextColor);

// The light and dark colours DrawFeatureText1 uses for a base colour and step.
ULONG FeatureLightColor(ULONG ulColor, ULONG ulAdjust);
ULONG FeatureDarkColor(ULONG ulColor, ULONG ulAdjust);

}  // namespace finance
