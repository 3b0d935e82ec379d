// Bitmaps: loading resources (with scaling), drawing and deleting.
#include <exception>
#include <algorithm>

#include "bitmapresources.h"
#include "psinternal.h"
#include "windraw.h"

using platform::gpi::Surface;
using platform::gpi::detail::Canvas;
using platform::gpi::detail::FindPS;
using platform::gpi::detail::PresentationSpace;

namespace {

// Nearest-pel scaling: destination pel d takes source pel floor((2d + 1) * size / (2 * new size)),
// the source pel under the destination pel's centre.
Surface Scale(const Surface& src, LONG width, LONG height) {
  Surface out(width, height);
  for (LONG y = 0; y < height; ++y) {
    // Scaling 4 rows to 2 takes source rows 1 * 4 / 4 = 1 and 3 * 4 / 4 = 3. The product is 64-bit
    // so that large sizes do not overflow, and as 2y + 1 is below 2 * height the result stays
    // below the source height.
    const LONG sy = static_cast<LONG>((2LL * y + 1) * src.Height() / (2LL * height));
    for (LONG x = 0; x < width; ++x) {
      const LONG sx = static_cast<LONG>((2LL * x + 1) * src.Width() / (2LL * width));
      out.SetPel(x, y, src.Pel(sx, sy));
    }
  }
  return out;
}

}  // namespace

HBITMAP GpiLoadBitmap(HPS hps, HMODULE hmod, ULONG idBitmap, LONG lWidth, LONG lHeight) try {
  if (!FindPS(hps) || hmod != 0 || lWidth < 0 || lHeight < 0) return 0;
  const Surface* res = platform::gpi::FindBitmapResource(idBitmap);
  if (!res || res->Empty()) return 0;
  // A zero in either size selects the bitmap's own size, and the other size is then ignored.
  if (lWidth == 0 || lHeight == 0 || (lWidth == res->Width() && lHeight == res->Height()))
    return platform::gpi::CreateBitmap(*res);
  return platform::gpi::CreateBitmap(Scale(*res, lWidth, lHeight));
} catch (const std::exception&) {  // not enough memory: nothing is drawn or made
  return 0;
}

BOOL GpiDeleteBitmap(HBITMAP hbm) { return platform::gpi::DeleteBitmapHandle(hbm) ? TRUE : FALSE; }

BOOL WinDrawBitmap(HPS hpsDst, HBITMAP hbm, PRECTL prclSrc, PPOINTL pptlDst, LONG, LONG, ULONG fl) try {
  PresentationSpace* ps = FindPS(hpsDst);
  const Surface* bm = platform::gpi::BitmapSurface(hbm);
  if (!ps || !bm || !pptlDst) return FALSE;
  RECTL src = bm->Bounds();
  // Source pels outside the bitmap are cut off first; sw and sh below, and so an unstretched
  // destination, are sized from what remains.
  if (prclSrc) src = platform::gpi::RectIntersection(*prclSrc, bm->Bounds());
  if (platform::gpi::RectEmpty(src)) return TRUE;
  const LONG sw = src.xRight - src.xLeft, sh = src.yTop - src.yBottom;
  RECTL dst;
  if (fl & DBM_STRETCH) {
    // With DBM_STRETCH the caller must pass a whole RECTL through pptlDst, since four coordinates
    // are read from it.
    dst = *reinterpret_cast<const RECTL*>(pptlDst);
  } else {
    dst = RECTL{pptlDst->x, pptlDst->y, pptlDst->x + sw, pptlDst->y + sh};
  }
  if (platform::gpi::RectEmpty(dst)) return TRUE;
  Canvas canvas(*ps);
  if (!canvas.Valid()) return TRUE;
  const LONG dw = dst.xRight - dst.xLeft, dh = dst.yTop - dst.yBottom;
  // Only the visible pels are visited, but dy and dx are still measured from the full destination,
  // so a partly hidden bitmap keeps its scale and position.
  const RECTL vis = platform::gpi::RectIntersection(dst, canvas.VisibleBounds());
  for (LONG y = vis.yBottom; y < vis.yTop; ++y) {
    const LONG dy = y - dst.yBottom;
    const LONG sy = src.yBottom + static_cast<LONG>((2LL * dy + 1) * sh / (2LL * dh));
    for (LONG x = vis.xLeft; x < vis.xRight; ++x) {
      // Halftone leaves out pels whose x + y is odd, so the background shows through as a
      // checkerboard fixed to canvas coordinates.
      if ((fl & DBM_HALFTONE) && ((x + y) & 1)) continue;
      const LONG dx = x - dst.xLeft;
      const LONG sx = src.xLeft + static_cast<LONG>((2LL * dx + 1) * sw / (2LL * dw));
      uint32_t rgb = bm->Pel(sx, sy);
      // The mask keeps the top byte zero: 0x00FF0000 becomes 0x0000FFFF.
      if (fl & DBM_INVERT) rgb = ~rgb & 0xFFFFFF;
      canvas.Plot(x, y, rgb, FM_OVERPAINT);
    }
  }
  return TRUE;
} catch (const std::exception&) {  // not enough memory: nothing is drawn or made
  return FALSE;
}
