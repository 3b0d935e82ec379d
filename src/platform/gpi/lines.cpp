// Lines, boxes, pels and rectangle fills.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "psinternal.h"
#include "windraw.h"

using platform::gpi::detail::Canvas;
using platform::gpi::detail::FindPS;
using platform::gpi::detail::PresentationSpace;
using platform::gpi::detail::ResolveColor;

namespace {

// On/off pattern of each line type, one bit per pel, lowest bit first, repeating every
// `length` pels.
struct Pattern {
  uint32_t bits;
  unsigned length;
};

Pattern LinePattern(LONG type) {
  switch (type) {
    case LINETYPE_DOT: return {0b001, 3};
    case LINETYPE_SHORTDASH: return {0b00001111, 8};
    case LINETYPE_DASHDOT: return {0b0010011111111, 13};
    case LINETYPE_DOUBLEDOT: return {0b000101, 6};
    case LINETYPE_LONGDASH: return {0b0000111111111111, 16};
    case LINETYPE_DASHDOUBLEDOT: return {0b00101001111111, 14};
    case LINETYPE_INVISIBLE: return {0, 1};
    case LINETYPE_ALTERNATE: return {0b01, 2};
    default: return {1, 1};  // solid
  }
}

// A slanted line far longer than the visible area (say from a coordinate of a billion) is
// first cut to the visible area grown by a margin, so drawing it does not walk every pel of
// its length. Lines of ordinary length are left exactly as given.
void ClipLongLine(const RECTL& vis, LONG* x0, LONG* y0, LONG* x1, LONG* y1) {
  constexpr long long kLong = 1 << 16;
  const long long dx = static_cast<long long>(*x1) - *x0, dy = static_cast<long long>(*y1) - *y0;
  if (std::llabs(dx) < kLong && std::llabs(dy) < kLong) return;
  const double m = 2;  // margin in pels, so rounding never loses a visible end
  const double xmin = vis.xLeft - m, xmax = vis.xRight + m, ymin = vis.yBottom - m, ymax = vis.yTop + m;
  double t0 = 0, t1 = 1;
  const double p[4] = {-static_cast<double>(dx), static_cast<double>(dx), -static_cast<double>(dy),
                       static_cast<double>(dy)};
  const double q[4] = {*x0 - xmin, xmax - *x0, *y0 - ymin, ymax - *y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) t1 = -1;  // parallel and outside
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
  }
  if (t0 > t1) {  // misses the visible area: draw nothing (an empty move)
    *x1 = *x0 = vis.xLeft - 10;
    *y1 = *y0 = vis.yBottom - 10;
    return;
  }
  const LONG nx0 = static_cast<LONG>(std::lround(*x0 + t0 * dx)), ny0 = static_cast<LONG>(std::lround(*y0 + t0 * dy));
  const LONG nx1 = static_cast<LONG>(std::lround(*x0 + t1 * dx)), ny1 = static_cast<LONG>(std::lround(*y0 + t1 * dy));
  *x0 = nx0;
  *y0 = ny0;
  *x1 = nx1;
  *y1 = ny1;
}

}  // namespace

BOOL GpiMove(HPS hps, PPOINTL pptl) {
  PresentationSpace* ps = FindPS(hps);
  if (!ps || !pptl) return FALSE;
  ps->position = *pptl;
  ps->line_phase = 0;
  return TRUE;
}

BOOL GpiQueryCurrentPosition(HPS hps, PPOINTL pptl) {
  PresentationSpace* ps = FindPS(hps);
  if (!ps || !pptl) return FALSE;
  *pptl = ps->position;
  return TRUE;
}

BOOL GpiSetLineType(HPS hps, LONG lLineType) {
  PresentationSpace* ps = FindPS(hps);
  if (!ps || lLineType < LINETYPE_DEFAULT || lLineType > LINETYPE_ALTERNATE) return FALSE;
  ps->line_type = lLineType;
  return TRUE;
}

LONG GpiQueryLineType(HPS hps) {
  PresentationSpace* ps = FindPS(hps);
  return ps ? ps->line_type : LINETYPE_ERROR;
}

LONG GpiLine(HPS hps, PPOINTL pptl) {
  PresentationSpace* ps = FindPS(hps);
  if (!ps || !pptl) return GPI_ERROR;
  uint32_t rgb = 0;
  ResolveColor(*ps, ps->color, false, &rgb);
  Canvas canvas(*ps);
  const Pattern pat = LinePattern(ps->line_type);
  // Bresenham from the current position to the end point, both drawn. The pattern goes on
  // where the previous line of a joined run stopped; the shared end point counts once.
  LONG x0 = ps->position.x, y0 = ps->position.y;
  LONG x1 = pptl->x, y1 = pptl->y;
  if (canvas.Valid() && x0 != x1 && y0 != y1)
    ClipLongLine(canvas.VisibleBounds(), &x0, &y0, &x1, &y1);
  const long long dx = std::llabs(static_cast<long long>(x1) - x0);
  const long long dy = -std::llabs(static_cast<long long>(y1) - y0);
  const LONG sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  long long err = dx + dy;
  ULONG phase = ps->line_phase;
  if (phase != 0) --phase;  // the first pel repeats the previous line's last one
  if (canvas.Valid() && pat.length == 1 && pat.bits == 1 && (y0 == y1 || x0 == x1)) {
    // Solid horizontal or vertical line: one fill, clipped at once.
    if (y0 == y1)
      canvas.Span(y0, x0, x1, rgb, ps->mix);
    else
      canvas.Fill(RECTL{x0, std::min(y0, y1), x0 + 1, std::max(y0, y1) + 1}, rgb, ps->mix);
    phase += static_cast<ULONG>(std::max(dx, -dy) + 1);
  } else if (canvas.Valid()) {
    for (;;) {
      if ((pat.bits >> (phase % pat.length)) & 1) canvas.Plot(x0, y0, rgb, ps->mix);
      ++phase;
      if (x0 == x1 && y0 == y1) break;
      const long long e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        x0 += sx;
      }
      if (e2 <= dx) {
        err += dx;
        y0 += sy;
      }
    }
  } else {
    phase += static_cast<ULONG>(std::max(dx, -dy) + 1);
  }
  ps->line_phase = phase;
  ps->position = *pptl;
  return GPI_OK;
}

LONG GpiBox(HPS hps, LONG lControl, PPOINTL pptlCorner, LONG lHRound, LONG lVRound) {
  PresentationSpace* ps = FindPS(hps);
  if (!ps || !pptlCorner || lControl < DRO_FILL || lControl > DRO_OUTLINEFILL) return GPI_ERROR;
  uint32_t rgb = 0;
  ResolveColor(*ps, ps->color, false, &rgb);
  Canvas canvas(*ps);
  if (!canvas.Valid()) return GPI_OK;
  const LONG x0 = std::min(ps->position.x, pptlCorner->x), x1 = std::max(ps->position.x, pptlCorner->x);
  const LONG y0 = std::min(ps->position.y, pptlCorner->y), y1 = std::max(ps->position.y, pptlCorner->y);
  const long long width = static_cast<long long>(x1) - x0 + 1, height = static_cast<long long>(y1) - y0 + 1;
  // Corner ellipse radii, at most half the box.
  const double rx = std::min<double>(std::max<LONG>(lHRound, 0) / 2.0, width / 2.0);
  const double ry = std::min<double>(std::max<LONG>(lVRound, 0) / 2.0, height / 2.0);
  // Inset of each row from the box's sides, from the corner ellipse.
  auto inset = [&](long long row) -> long long {
    if (rx < 1 || ry < 1) return 0;
    const long long from_edge = std::min(row, height - 1 - row);
    if (from_edge >= ry) return 0;
    const double t = (ry - from_edge - 0.5) / ry;
    return std::llround(rx * (1.0 - std::sqrt(std::max(0.0, 1.0 - t * t))));
  };
  // Only the rows the canvas can show are visited.
  const RECTL vis = canvas.VisibleBounds();
  const long long r_first = std::max<long long>(0, static_cast<long long>(vis.yBottom) - y0);
  const long long r_last = std::min<long long>(height - 1, static_cast<long long>(vis.yTop) - 1 - y0);
  const bool fill = lControl == DRO_FILL || lControl == DRO_OUTLINEFILL;
  for (long long r = r_first; r <= r_last; ++r) {
    const LONG y = static_cast<LONG>(y0 + r);
    const long long in = inset(r);
    const LONG l = static_cast<LONG>(x0 + in), rr = static_cast<LONG>(x1 - in);
    if (fill) {
      canvas.Span(y, l, rr, rgb, ps->mix);
      continue;
    }
    // Outline: pels of the shape with a side neighbour outside it.
    if (r == 0 || r == height - 1) {
      canvas.Span(y, l, rr, rgb, ps->mix);
      continue;
    }
    const long long in_below = inset(r - 1), in_above = inset(r + 1);
    const long long reach = std::max(in_below, in_above) - in;  // pels exposed above/below
    if (reach > 0) {
      canvas.Span(y, l, static_cast<LONG>(l + reach - 1), rgb, ps->mix);
      canvas.Span(y, static_cast<LONG>(rr - reach + 1), rr, rgb, ps->mix);
    }
    canvas.Plot(l, y, rgb, ps->mix);
    if (rr != l) canvas.Plot(rr, y, rgb, ps->mix);
  }
  return GPI_OK;
}

LONG GpiSetPel(HPS hps, PPOINTL pptl) {
  PresentationSpace* ps = FindPS(hps);
  if (!ps || !pptl) return GPI_ERROR;
  uint32_t rgb = 0;
  ResolveColor(*ps, ps->color, false, &rgb);
  Canvas canvas(*ps);
  canvas.Plot(pptl->x, pptl->y, rgb, ps->mix);
  return GPI_OK;
}

LONG GpiQueryPel(HPS hps, PPOINTL pptl) {
  PresentationSpace* ps = FindPS(hps);
  if (!ps || !pptl) return CLR_ERROR;
  Canvas canvas(*ps);
  uint32_t rgb;
  if (!canvas.Read(pptl->x, pptl->y, &rgb)) return CLR_NOINDEX;
  if (ps->rgb_mode) return static_cast<LONG>(rgb);
  // Index mode: the nearest of the sixteen colours.
  LONG best = CLR_BACKGROUND;
  long best_d = -1;
  for (LONG c = CLR_BACKGROUND; c <= CLR_PALEGRAY; ++c) {
    uint32_t v;
    ResolveColor(*ps, c, false, &v);
    long d = 0;
    for (int s = 0; s <= 16; s += 8) {
      long k = static_cast<long>((v >> s) & 0xFF) - static_cast<long>((rgb >> s) & 0xFF);
      d += k * k;
    }
    if (best_d < 0 || d < best_d) {
      best_d = d;
      best = c;
    }
  }
  return best;
}

BOOL WinFillRect(HPS hps, PRECTL prcl, LONG lColor) {
  PresentationSpace* ps = FindPS(hps);
  uint32_t rgb;
  if (!ps || !prcl || !ResolveColor(*ps, lColor, true, &rgb)) return FALSE;
  Canvas canvas(*ps);
  canvas.Fill(*prcl, rgb, FM_OVERPAINT);
  return TRUE;
}
