// A drawing surface: a rectangle of 32-bit RGB pels.
//
// Pels are 0x00RRGGBB (the top byte is always 0). Coordinates are the window system's: x to
// the right from the left edge, y upwards from the bottom edge, both starting at 0. Rows are
// stored bottom row first, so row y of the picture starts at Pixels() + y * Width(); a back-end
// that wants rows top first reads row Height() - 1 - r.
//
// A Surface is a plain value: copyable, movable, never shared behind the caller's back. Every
// access outside the surface is ignored (writes) or answers 0 (reads); clipping against the
// window system's regions happens in the presentation space, not here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pmtypes.h"

namespace platform::gpi {

class Surface {
 public:
  Surface() = default;
  // A width x height surface filled with `fill`. Negative sizes count as 0.
  Surface(LONG width, LONG height, uint32_t fill = 0);

  LONG Width() const { return width_; }
  LONG Height() const { return height_; }
  bool Empty() const { return width_ <= 0 || height_ <= 0; }

  // The surface's whole area: (0, 0) to (Width(), Height()), right and top exclusive.
  RECTL Bounds() const { return RECTL{0, 0, width_, height_}; }

  bool Contains(LONG x, LONG y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  // The pel at (x, y); 0 outside the surface.
  uint32_t Pel(LONG x, LONG y) const {
    return Contains(x, y) ? pels_[static_cast<std::size_t>(y) * width_ + x] : 0;
  }
  // Sets the pel at (x, y) (top byte cleared); nothing outside the surface.
  void SetPel(LONG x, LONG y, uint32_t rgb) {
    if (Contains(x, y)) pels_[static_cast<std::size_t>(y) * width_ + x] = rgb & 0xFFFFFF;
  }

  // Fills the part of `rect` (right and top exclusive) that lies on the surface.
  void Fill(const RECTL& rect, uint32_t rgb);

  // Changes the size. Keeps the pels of the overlapping bottom-left area; new pels get `fill`.
  void Resize(LONG width, LONG height, uint32_t fill = 0);

  // Raw rows, bottom row first, Width() pels each.
  uint32_t* Pixels() { return pels_.data(); }
  const uint32_t* Pixels() const { return pels_.data(); }
  uint32_t* Row(LONG y) { return pels_.data() + static_cast<std::size_t>(y) * width_; }
  const uint32_t* Row(LONG y) const { return pels_.data() + static_cast<std::size_t>(y) * width_; }

  bool operator==(const Surface& other) const = default;

 private:
  LONG width_ = 0;
  LONG height_ = 0;
  std::vector<uint32_t> pels_;
};

}  // namespace platform::gpi
