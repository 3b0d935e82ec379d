/*
 * Creates, fills and resizes a block of pels, clipping sizes and rectangles first so the row loops
 * stay inside the vector.
 */
#include "surface.h"

#include <algorithm>

namespace platform::gpi {

Surface::Surface(LONG width, LONG height, uint32_t fill)
    : width_(std::max<LONG>(width, 0)), height_(std::max<LONG>(height, 0)) {
  // One zero side empties both: 5 x 0 becomes 0 x 0, equal to a default-constructed surface.
  if (width_ == 0 || height_ == 0) width_ = height_ = 0;
  pels_.assign(static_cast<size_t>(width_) * height_, fill & 0xFFFFFF);
}

void Surface::Fill(const RECTL& rect, uint32_t rgb) {
  const LONG x0 = std::max<LONG>(rect.xLeft, 0), x1 = std::min(rect.xRight, width_);
  const LONG y0 = std::max<LONG>(rect.yBottom, 0), y1 = std::min(rect.yTop, height_);
  if (x0 >= x1 || y0 >= y1) return;
  rgb &= 0xFFFFFF;
  for (LONG y = y0; y < y1; ++y) std::fill(Row(y) + x0, Row(y) + x1, rgb);
}

void Surface::Resize(LONG width, LONG height, uint32_t fill) {
  // Allocated before anything changes, so a failed allocation leaves this surface intact.
  Surface bigger(width, height, fill);
  const LONG w = std::min(width_, bigger.width_), h = std::min(height_, bigger.height_);
  for (LONG y = 0; y < h; ++y) std::copy(Row(y), Row(y) + w, bigger.Row(y));
  *this = std::move(bigger);
}

}  // namespace platform::gpi
