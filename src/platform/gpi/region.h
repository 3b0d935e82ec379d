// A region: an area of pels made of rectangles, for clipping and for invalid areas.
//
// Rectangles follow RECTL: left and bottom inclusive, right and top exclusive, y upwards.
// The region keeps its rectangles disjoint and drops empty ones, so Rects() never overlap
// and the area is the sum of their areas. The order of Rects() is unspecified.
#pragma once

#include <vector>

#include "pmtypes.h"

namespace platform::gpi {

class Region {
 public:
  Region() = default;
  explicit Region(const RECTL& rect);  // an empty rect gives an empty region

  bool IsEmpty() const { return rects_.empty(); }
  const std::vector<RECTL>& Rects() const { return rects_; }

  // Smallest rectangle holding the whole region; (0, 0, 0, 0) when empty.
  RECTL BoundingBox() const;
  // Whether the pel (x, y) lies inside.
  bool Contains(LONG x, LONG y) const;
  // Number of pels covered.
  long long Area() const;

  void Clear() { rects_.clear(); }
  void Union(const RECTL& rect);
  void Union(const Region& other);
  void Intersect(const RECTL& rect);
  void Intersect(const Region& other);
  void Subtract(const RECTL& rect);
  void Subtract(const Region& other);
  void Offset(LONG dx, LONG dy);

  // Same set of pels (whatever the rectangles).
  bool SameArea(const Region& other) const;

 private:
  std::vector<RECTL> rects_;
};

// Rectangle helpers used by the region and the rasteriser.
inline bool RectEmpty(const RECTL& r) { return r.xRight <= r.xLeft || r.yTop <= r.yBottom; }
RECTL RectIntersection(const RECTL& a, const RECTL& b);  // empty result is (0, 0, 0, 0)
RECTL RectBounds(const std::vector<RECTL>& rects);  // smallest holding all; none: (0, 0, 0, 0)

}  // namespace platform::gpi
