/*
 * Draws a string seven times: six copies offset by one pel in edge colours, then the face on top,
 * so the offsets remain visible as a rim. DrawFeatureText1 fits the text once, gets both edge
 * colours from the colour functions and sends each copy through DrawShifted. The copies take
 * whatever colour the space holds, so each GpiSetColor must come before the copies it is for.
 */
#include "featuretext.h"

#include <algorithm>
#include <string>

namespace finance {

namespace {

ULONG Channel(ULONG color, int shift) { return (color >> shift) & 0xFF; }

ULONG Compose(LONG r, LONG g, LONG b) {
  // Clamping comes before the shifts, since an overflowing channel would spill into its neighbour:
  // 0xF0 + 0x20 = 0x110 becomes 0xFF.
  auto c = [](LONG v) { return static_cast<ULONG>(std::clamp<LONG>(v, 0, 255)); };
  return (c(r) << 16) | (c(g) << 8) | c(b);
}

void DrawShifted(HPS hps, RECTL rcl, PCSZ text, ULONG flags, LONG dx, LONG dy) {
  rcl.xLeft += dx;
  rcl.xRight += dx;
  rcl.yBottom += dy;
  rcl.yTop += dy;
  WinDrawText(hps, -1, text, &rcl, 0, 0, flags);
}

}  // namespace

ULONG FeatureLightColor(ULONG ulColor, ULONG ulAdjust) {
  const LONG a = static_cast<LONG>(std::min<ULONG>(ulAdjust, 255));
  return Compose(Channel(ulColor, 16) + a, Channel(ulColor, 8) + a, Channel(ulColor, 0) + a);
}

ULONG FeatureDarkColor(ULONG ulColor, ULONG ulAdjust) {
  const LONG a = static_cast<LONG>(std::min<ULONG>(ulAdjust, 255));
  // Signed arithmetic lets a channel fall below zero for Compose to catch: 0x10 - 0x20 is -16,
  // which becomes 0.
  return Compose(LONG(Channel(ulColor, 16)) - a, LONG(Channel(ulColor, 8)) - a,
                 LONG(Channel(ulColor, 0)) - a);
}

LONG DrawFeatureText1(RECTL rcl, PCSZ pszText, HPS* hps, ULONG ulAttrs, SHORT sFeature, SHORT sMix,
                      ULONG ulColor, ULONG ulAdjust, ULONG ulTextColor) {
  if (hps == nullptr || pszText == nullptr) return 0;
  const HPS h = *hps;
  const ULONG flags = ulAttrs | DT_TEXTATTRS;
  std::string fitted = pszText;
  if (!(flags & DT_WORDBREAK))
    fitted = platform::gpi::FitWithEllipsis(h, fitted, rcl.xRight - rcl.xLeft);
  // From here pszText points into fitted, which must stay unchanged until the last copy is drawn.
  pszText = fitted.c_str();
  if (sMix == 1) GpiSetBackMix(h, BM_DEFAULT);
  const ULONG light = FeatureLightColor(ulColor, ulAdjust);
  const ULONG dark = FeatureDarkColor(ulColor, ulAdjust);
  const bool raised = sFeature == FEATURE_RAISED;
  const bool sunken = sFeature == 2 || sFeature == 3;
  if (raised || sunken) GpiSetColor(h, LONG(raised ? light : dark));
  DrawShifted(h, rcl, pszText, flags, -1, 0);
  DrawShifted(h, rcl, pszText, flags, -1, 1);
  DrawShifted(h, rcl, pszText, flags, 0, 1);
  if (raised || sunken) GpiSetColor(h, LONG(raised ? dark : light));
  DrawShifted(h, rcl, pszText, flags, 1, 0);
  DrawShifted(h, rcl, pszText, flags, 1, -1);
  DrawShifted(h, rcl, pszText, flags, 0, -1);
  GpiSetColor(h, LONG(ulTextColor));
  DrawShifted(h, rcl, pszText, flags, 0, 0);
  return 0;
}

}  // namespace finance
