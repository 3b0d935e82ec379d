/*
 * Does set arithmetic on areas held as lists of disjoint rectangles. Adding and subtracting both
 * rest on one helper that cuts a rectangle into the pieces lying outside another, while
 * intersecting clips rectangles pair by pair. Each operation that changes a region must leave its
 * rectangles disjoint and non-empty, because the area sum and the emptiness test rely on it.
 * Neighbouring pieces are not merged, so the same area can be held as different lists.
 */
#include "region.h"

#include <algorithm>

namespace platform::gpi {

RECTL RectIntersection(const RECTL& a, const RECTL& b) {
  RECTL r{std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom), std::min(a.xRight, b.xRight),
          std::min(a.yTop, b.yTop)};
  if (RectEmpty(r)) return RECTL{0, 0, 0, 0};
  return r;
}

namespace {

// Appends the parts of `r` that lie outside `cut` (at most four disjoint pieces).
void AppendDifference(const RECTL& r, const RECTL& cut, std::vector<RECTL>& out) {
  // No overlap, so `r` survives whole.
  const RECTL in = RectIntersection(r, cut);
  if (RectEmpty(in)) {
    out.push_back(r);
    return;
  }
  // The bottom and top strips take the full width, and the side pieces just the height of the
  // overlap, so corners are not covered twice. Cutting (3, 3, 6, 6) from (0, 0, 10, 10) leaves (0,
  // 0, 10, 3), (0, 6, 10, 10), (0, 3, 3, 6) and (6, 3, 10, 6): 91 pels, which is 100 - 9.
  if (r.yBottom < in.yBottom) out.push_back({r.xLeft, r.yBottom, r.xRight, in.yBottom});
  if (in.yTop < r.yTop) out.push_back({r.xLeft, in.yTop, r.xRight, r.yTop});
  if (r.xLeft < in.xLeft) out.push_back({r.xLeft, in.yBottom, in.xLeft, in.yTop});
  if (in.xRight < r.xRight) out.push_back({in.xRight, in.yBottom, r.xRight, in.yTop});
}

}  // namespace

Region::Region(const RECTL& rect) {
  if (!RectEmpty(rect)) rects_.push_back(rect);
}

RECTL RectBounds(const std::vector<RECTL>& rects) {
  if (rects.empty()) return RECTL{0, 0, 0, 0};
  RECTL b = rects.front();
  for (const RECTL& r : rects) {
    b.xLeft = std::min(b.xLeft, r.xLeft);
    b.yBottom = std::min(b.yBottom, r.yBottom);
    b.xRight = std::max(b.xRight, r.xRight);
    b.yTop = std::max(b.yTop, r.yTop);
  }
  return b;
}

RECTL Region::BoundingBox() const { return RectBounds(rects_); }

bool Region::Contains(LONG x, LONG y) const {
  for (const RECTL& r : rects_)
    if (x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop) return true;
  return false;
}

long long Region::Area() const {
  long long a = 0;
  for (const RECTL& r : rects_)
    a += static_cast<long long>(r.xRight - r.xLeft) * (r.yTop - r.yBottom);
  return a;
}

void Region::Union(const RECTL& rect) {
  if (RectEmpty(rect)) return;
  // Keep only the parts of the new rectangle that no existing rectangle covers.
  std::vector<RECTL> pieces{rect}, next;
  for (const RECTL& have : rects_) {
    next.clear();
    for (const RECTL& p : pieces) AppendDifference(p, have, next);
    pieces.swap(next);
    // The new rectangle was already covered, so the region stays as it is.
    if (pieces.empty()) return;
  }
  rects_.insert(rects_.end(), pieces.begin(), pieces.end());
}

void Region::Union(const Region& other) {
  if (&other == this) return;
  for (const RECTL& r : other.rects_) Union(r);
}

// An empty `rect` empties the region, whereas Union and Subtract ignore one.
void Region::Intersect(const RECTL& rect) {
  std::vector<RECTL> out;
  for (const RECTL& r : rects_) {
    RECTL in = RectIntersection(r, rect);
    if (!RectEmpty(in)) out.push_back(in);
  }
  rects_.swap(out);
}

// Pairs from two disjoint lists cannot overlap each other, so the results need no further cutting.
void Region::Intersect(const Region& other) {
  if (&other == this) return;
  std::vector<RECTL> out;
  for (const RECTL& a : rects_)
    for (const RECTL& b : other.rects_) {
      RECTL in = RectIntersection(a, b);
      if (!RectEmpty(in)) out.push_back(in);
    }
  rects_.swap(out);
}

void Region::Subtract(const RECTL& rect) {
  if (RectEmpty(rect)) return;
  std::vector<RECTL> out;
  for (const RECTL& r : rects_) AppendDifference(r, rect, out);
  rects_.swap(out);
}

void Region::Subtract(const Region& other) {
  // Needed because Subtract(rect) replaces rects_, which the loop below would be walking through.
  if (&other == this) {
    rects_.clear();
    return;
  }
  for (const RECTL& r : other.rects_) Subtract(r);
}

void Region::Offset(LONG dx, LONG dy) {
  for (RECTL& r : rects_) {
    r.xLeft += dx;
    r.xRight += dx;
    r.yBottom += dy;
    r.yTop += dy;
  }
}

// Equal when neither region has a pel outside the other. Comparing lists would fail for (0, 0, 10,
// 10) against the same square held as two halves.
bool Region::SameArea(const Region& other) const {
  Region a = *this;
  a.Subtract(other);
  if (!a.IsEmpty()) return false;
  Region b = other;
  b.Subtract(*this);
  return b.IsEmpty();
}

}  // namespace platform::gpi
