// Presentation spaces: the handle table, the three kinds of space, colours and the canvas.
#include <exception>
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "psinternal.h"

namespace platform::gpi {

using detail::PresentationSpace;

namespace {

// Owns every live space and bitmap through the maps, so erasing an entry frees the record, and
// with it the off-screen surface of a memory space. Both counters start at 1, which keeps the low
// bits of the first handles non-zero.
struct Tables {
  std::map<HPS, std::unique_ptr<PresentationSpace>> spaces;
  std::map<HBITMAP, std::unique_ptr<Surface>> bitmaps;
  ULONG next_ps = 1;
  ULONG next_bitmap = 1;
  DeviceResolver resolver;
};

// Function-local static, so the maps exist by the first call, even one made while other globals
// are still being constructed.
Tables& tables() {
  static Tables t;
  return t;
}

// Handles of spaces and bitmaps live in separate ranges, so one is never taken for the
// other, and are not reused, so a stale handle is found out.
constexpr ULONG kPsBase = 0x20000000u;
constexpr ULONG kBitmapBase = 0x30000000u;
constexpr ULONG kRangeMask = 0x0FFFFFFFu;

HPS AddPS(std::unique_ptr<PresentationSpace> ps) {
  Tables& t = tables();
  HPS h = kPsBase | (t.next_ps++ & kRangeMask);
  // When the low 28 bits of the counter wrap to zero, the next number is taken instead, so no
  // space gets the bare kPsBase as its handle. CreateBitmap does the same in its own range.
  if ((h & kRangeMask) == 0) h = kPsBase | (t.next_ps++ & kRangeMask);
  t.spaces[h] = std::move(ps);
  return h;
}

// Index-mode colours.
uint32_t IndexColor(LONG c) {
  static const uint32_t kTable[16] = {0xFFFFFF, 0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF,
                                      0xFFFF00, 0x000000, 0x808080, 0x000080, 0x800000, 0x800080,
                                      0x008000, 0x008080, 0x808000, 0xCCCCCC};
  // The mask keeps the index inside the 16 entries whatever is passed; ResolveColor has already
  // refused values outside 0..CLR_PALEGRAY.
  return kTable[c & 15];
}

// Moves a rectangle by the origin, saturating instead of overflowing (callers may pass huge
// rectangles to mean "everything").
LONG Sat(long long v) {
  return static_cast<LONG>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}
// The sums are made in 64 bits and then clamped to the 32-bit range. With an origin of x = 100, an
// xRight of 2147483647 stays there instead of wrapping to a negative value, which would make the
// rectangle empty.
RECTL Shifted(const RECTL& r, POINTL o) {
  return RECTL{Sat(static_cast<long long>(r.xLeft) + o.x), Sat(static_cast<long long>(r.yBottom) + o.y),
               Sat(static_cast<long long>(r.xRight) + o.x), Sat(static_cast<long long>(r.yTop) + o.y)};
}

}  // namespace

namespace detail {

// Touches drawing attributes and nothing else: kind, surface, origin, clip and device context
// stay, so the handle goes on drawing in the same place. Clearing the fonts goes with char_set
// returning to LCID_DEFAULT, since a selected id refers to an entry in that map.
void PresentationSpace::ResetAttributes() {
  rgb_mode = false;
  color = CLR_DEFAULT;
  back_color = CLR_DEFAULT;
  mix = FM_DEFAULT;
  back_mix = BM_DEFAULT;
  line_type = LINETYPE_DEFAULT;
  line_phase = 0;
  position = POINTL{0, 0};
  fonts.clear();
  char_set = LCID_DEFAULT;
  char_box = SIZEF{0, 0};
}

// The record is held by the table, so the pointer is good until the space is destroyed; callers
// must not delete it. Null stands for an unknown or already destroyed handle.
PresentationSpace* FindPS(HPS hps) {
  auto& s = tables().spaces;
  auto it = s.find(hps);
  return it == s.end() ? nullptr : it->second.get();
}

// The named colours are settled before the mode is looked at, so they mean the same in index and
// RGB mode. Other numbers depend on the mode: 2 is 0xFF0000 from the index table, but 0x000002 in
// RGB mode. *rgb is left unwritten when the result is false.
bool ResolveColor(const PresentationSpace& ps, LONG color, bool is_back, uint32_t* rgb) {
  switch (color) {
    case CLR_DEFAULT:
      *rgb = is_back ? 0xFFFFFF : 0x000000;
      return true;
    case CLR_WHITE:
    case CLR_FALSE:
      *rgb = 0xFFFFFF;
      return true;
    case CLR_BLACK:
    case CLR_TRUE:
      *rgb = 0x000000;
      return true;
    default:
      break;
  }
  if (ps.rgb_mode) {
    if (color < 0 || color > 0xFFFFFF) return false;
    *rgb = static_cast<uint32_t>(color);
    return true;
  }
  if (color < 0 || color > CLR_PALEGRAY) return false;
  *rgb = IndexColor(color);
  return true;
}

// Masking keeps the result to 24 bits where the operation could set the top byte: inverting
// 0x0000FF gives 0xFFFF00, not 0xFFFFFF00. FM_DEFAULT and FM_OVERPAINT have no case of their own
// and take the default branch, which replaces the pel.
uint32_t ApplyMix(uint32_t dst, uint32_t src, LONG mix) {
  switch (mix) {
    case FM_OR: return (dst | src) & 0xFFFFFF;
    case FM_XOR: return (dst ^ src) & 0xFFFFFF;
    case FM_AND: return dst & src;
    case FM_LEAVEALONE: return dst;
    case FM_INVERT: return ~dst & 0xFFFFFF;
    default: return src & 0xFFFFFF;
  }
}

// Takes a snapshot of where the space draws. An early return leaves surface_ null or clip_ empty,
// so Valid() is false and the drawing methods do nothing. A canvas should not be kept beyond one
// call, because a device context may have moved by the next.
Canvas::Canvas(const PresentationSpace& ps) {
  const Region* clip = nullptr;
  if (ps.kind == PresentationSpace::Kind::Device) {
    DeviceTarget target;
    Tables& t = tables();
    // The resolver is tested first because calling an empty std::function throws. A resolver that
    // answers true with a null surface is treated like one that answers false.
    if (!t.resolver || !t.resolver(ps.hdc, target) || !target.surface) return;
    surface_ = target.surface;
    origin_ = target.origin;
    clip = target.clip;
  } else {
    surface_ = ps.surface;
    origin_ = ps.origin;
    clip = &ps.clip;
  }
  if (!surface_) return;
  const RECTL bounds = surface_->Bounds();
  if (!clip) {
    if (!RectEmpty(bounds)) clip_.push_back(bounds);
    return;
  }
  // Each clip rectangle is cut to the surface here, so a pel that passes Visible() is also inside
  // the surface and the methods below need no bounds check of their own.
  for (const RECTL& r : clip->Rects()) {
    RECTL in = RectIntersection(r, bounds);
    if (!RectEmpty(in)) clip_.push_back(in);
  }
}

// Can only shrink the visible area: a second call narrows the result of the first. An empty rect
// leaves no clip rectangles, so nothing more is drawn.
void Canvas::ClipTo(const RECTL& rect) {
  const RECTL s = Shifted(rect, origin_);
  std::vector<RECTL> out;
  for (const RECTL& r : clip_) {
    RECTL in = RectIntersection(r, s);
    if (!RectEmpty(in)) out.push_back(in);
  }
  clip_.swap(out);
}

bool Canvas::Visible(LONG x, LONG y) const {
  // Added in 64 bits so that points far outside the space compare correctly. Once a point has
  // passed, its sum lies on the surface, which is why Read, Plot and Blend can add the origin in
  // plain LONG.
  const long long sx = static_cast<long long>(x) + origin_.x, sy = static_cast<long long>(y) + origin_.y;
  for (const RECTL& r : clip_)
    if (sx >= r.xLeft && sx < r.xRight && sy >= r.yBottom && sy < r.yTop) return true;
  return false;
}

RECTL Canvas::VisibleBounds() const {
  // Returned before the shift below, which would otherwise turn the empty result into one placed
  // at minus the origin.
  if (clip_.empty()) return RECTL{0, 0, 0, 0};
  const RECTL b = RectBounds(clip_);
  return RECTL{b.xLeft - origin_.x, b.yBottom - origin_.y, b.xRight - origin_.x, b.yTop - origin_.y};
}

bool Canvas::Read(LONG x, LONG y, uint32_t* rgb) const {
  if (!Visible(x, y)) return false;
  *rgb = surface_->Pel(x + origin_.x, y + origin_.y);
  return true;
}

void Canvas::Plot(LONG x, LONG y, uint32_t rgb, LONG mix) {
  if (!Visible(x, y)) return;
  const LONG sx = x + origin_.x, sy = y + origin_.y;
  surface_->SetPel(sx, sy, ApplyMix(surface_->Pel(sx, sy), rgb, mix));
}

// Used without a mix mode: the colour is weighted against the pel already there, one 8-bit channel
// at a time.
void Canvas::Blend(LONG x, LONG y, uint32_t rgb, unsigned coverage) {
  if (coverage == 0 || !Visible(x, y)) return;
  const LONG sx = x + origin_.x, sy = y + origin_.y;
  if (coverage >= 255) {
    surface_->SetPel(sx, sy, rgb);
    return;
  }
  const uint32_t d = surface_->Pel(sx, sy);
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const unsigned s = (rgb >> shift) & 0xFF, t = (d >> shift) & 0xFF;
    // Adding 127 rounds to the nearest value rather than down. For s = 200, t = 100 and coverage
    // 64 the sum is 12800 + 19100 + 127 = 32027, which gives 125.
    const unsigned v = (s * coverage + t * (255 - coverage) + 127) / 255;
    out |= v << shift;
  }
  surface_->SetPel(sx, sy, out);
}

void Canvas::Fill(const RECTL& rect, uint32_t rgb, LONG mix) {
  if (RectEmpty(rect) || !surface_) return;
  const RECTL s = Shifted(rect, origin_);
  // The clip rectangles come from a Region and do not overlap, so each pel is mixed once. With
  // overlaps, FM_XOR or FM_INVERT would hit a pel twice and put the old colour back.
  for (const RECTL& c : clip_) {
    const RECTL in = RectIntersection(c, s);
    if (RectEmpty(in)) continue;
    if (mix == FM_DEFAULT || mix == FM_OVERPAINT) {
      surface_->Fill(in, rgb);
      continue;
    }
    for (LONG y = in.yBottom; y < in.yTop; ++y) {
      uint32_t* row = surface_->Row(y);
      for (LONG x = in.xLeft; x < in.xRight; ++x) row[x] = ApplyMix(row[x], rgb, mix);
    }
  }
}

void Canvas::Span(LONG y, LONG x0, LONG x1, uint32_t rgb, LONG mix) {
  // The ends may come in either order. Both are inclusive while Fill excludes the right and top,
  // hence the added 1: y = 10 from 5 to 2 fills the rectangle (2, 10, 6, 11).
  if (x1 < x0) std::swap(x0, x1);
  Fill(RECTL{x0, y, Sat(static_cast<long long>(x1) + 1), Sat(static_cast<long long>(y) + 1)}, rgb, mix);
}

// Falls back to the default face when the selected id has no logical font or its font has no face.
FontInstance SelectedFont(const PresentationSpace& ps) {
  const CatalogueFace* face = DefaultCatalogueFace();
  if (ps.char_set != LCID_DEFAULT) {
    auto it = ps.fonts.find(ps.char_set);
    if (it != ps.fonts.end() && it->second.face) face = it->second.face;
  }
  return MakeFontInstance(face, ps.char_box.cx, ps.char_box.cy);
}

USHORT SelectedFontSelection(const PresentationSpace& ps) {
  if (ps.char_set == LCID_DEFAULT) return 0;
  auto it = ps.fonts.find(ps.char_set);
  return it == ps.fonts.end() ? 0 : it->second.attrs.fsSelection;
}

}  // namespace detail

// ---- the window system's interface ---------------------------------------------------

void SetDeviceResolver(DeviceResolver resolver) { tables().resolver = std::move(resolver); }

// The space borrows the surface but keeps its own copy of the clip, so later changes to the
// caller's region need SetPSClip to take effect.
HPS CreateSurfacePS(Surface* surface, POINTL origin, const Region& clip) {
  auto ps = std::make_unique<PresentationSpace>();
  ps->kind = PresentationSpace::Kind::Direct;
  ps->surface = surface;
  ps->origin = origin;
  ps->clip = clip;
  return AddPS(std::move(ps));
}

bool SetPSSurface(HPS hps, Surface* surface) {
  PresentationSpace* ps = detail::FindPS(hps);
  // Limited to direct spaces: a memory space must keep pointing at the surface it owns, and a
  // device space gets its surface from the resolver.
  if (!ps || ps->kind != PresentationSpace::Kind::Direct) return false;
  ps->surface = surface;
  return true;
}

// The clip is in surface coordinates and does not move with the origin, so an owner that moves a
// window has to set both.
bool SetPSOrigin(HPS hps, POINTL origin) {
  PresentationSpace* ps = detail::FindPS(hps);
  if (!ps || ps->kind == PresentationSpace::Kind::Device) return false;
  ps->origin = origin;
  return true;
}

bool SetPSClip(HPS hps, const Region& clip) {
  PresentationSpace* ps = detail::FindPS(hps);
  if (!ps || ps->kind == PresentationSpace::Kind::Device) return false;
  ps->clip = clip;
  return true;
}

bool ResetPSAttributes(HPS hps) {
  PresentationSpace* ps = detail::FindPS(hps);
  if (!ps) return false;
  ps->ResetAttributes();
  return true;
}

bool DestroyPS(HPS hps) { return tables().spaces.erase(hps) == 1; }

HPS CreateMemoryPS(LONG width, LONG height, uint32_t fill) {
  auto ps = std::make_unique<PresentationSpace>();
  ps->kind = PresentationSpace::Kind::Memory;
  ps->owned = std::make_unique<Surface>(width, height, fill);
  // Points at the heap object held by `owned`, so it stays correct when the record is moved into
  // the table.
  ps->surface = ps->owned.get();
  ps->clip = Region(ps->owned->Bounds());
  return AddPS(std::move(ps));
}

Surface* PSSurface(HPS hps) {
  PresentationSpace* ps = detail::FindPS(hps);
  return ps && ps->kind != PresentationSpace::Kind::Device ? ps->surface : nullptr;
}

bool IsPS(HPS hps) { return detail::FindPS(hps) != nullptr; }

HBITMAP CreateBitmap(Surface pels) {
  Tables& t = tables();
  HBITMAP h = kBitmapBase | (t.next_bitmap++ & kRangeMask);
  if ((h & kRangeMask) == 0) h = kBitmapBase | (t.next_bitmap++ & kRangeMask);
  t.bitmaps[h] = std::make_unique<Surface>(std::move(pels));
  return h;
}

// The pointer is borrowed from the table and ends with DeleteBitmapHandle.
const Surface* BitmapSurface(HBITMAP hbm) {
  auto& b = tables().bitmaps;
  auto it = b.find(hbm);
  return it == b.end() ? nullptr : it->second.get();
}

bool DeleteBitmapHandle(HBITMAP hbm) { return tables().bitmaps.erase(hbm) == 1; }

}  // namespace platform::gpi

// ---- the C interface: spaces and colours ---------------------------------------------

using platform::gpi::detail::FindPS;
using platform::gpi::detail::PresentationSpace;

// Stores the device context without asking the resolver, so a space can be made before its window
// has a place to draw; the lookup happens when a Canvas is built. 0 means failure and cannot be a
// real handle, since those carry kPsBase.
HPS GpiCreatePS(HAB, HDC hdc, PSIZEL, ULONG) try {
  if (hdc == 0) return 0;
  auto ps = std::make_unique<PresentationSpace>();
  ps->kind = PresentationSpace::Kind::Device;
  ps->hdc = hdc;
  return platform::gpi::AddPS(std::move(ps));
} catch (const std::exception&) {  // not enough memory: nothing is drawn or made
  return 0;
}

BOOL GpiDestroyPS(HPS hps) { return platform::gpi::DestroyPS(hps) ? TRUE : FALSE; }

BOOL GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG, LONG lCount, PLONG) {
  PresentationSpace* ps = FindPS(hps);
  if (!ps) return FALSE;
  if (lFormat == LCOLF_RGB && lCount == 0) {
    ps->rgb_mode = true;
  } else if (lFormat == LCOLF_DEFAULT && (flOptions & LCOL_RESET)) {
    ps->rgb_mode = false;
  } else {
    return FALSE;  // colour tables with entries are not supported
  }
  // Reset on success in either direction, because a stored number such as 2 would mean a different
  // colour in the new mode.
  ps->color = CLR_DEFAULT;
  ps->back_color = CLR_DEFAULT;
  return TRUE;
}

// Resolves the colour just to check it, then stores the number as given. GpiQueryColor therefore
// returns what was set, not an RGB value, and a refused colour leaves the old one in place.
BOOL GpiSetColor(HPS hps, LONG lColor) {
  PresentationSpace* ps = FindPS(hps);
  uint32_t rgb;
  if (!ps || !platform::gpi::detail::ResolveColor(*ps, lColor, false, &rgb)) return FALSE;
  ps->color = lColor;
  return TRUE;
}

LONG GpiQueryColor(HPS hps) {
  PresentationSpace* ps = FindPS(hps);
  return ps ? ps->color : CLR_ERROR;
}

BOOL GpiSetBackColor(HPS hps, LONG lColor) {
  PresentationSpace* ps = FindPS(hps);
  uint32_t rgb;
  if (!ps || !platform::gpi::detail::ResolveColor(*ps, lColor, true, &rgb)) return FALSE;
  ps->back_color = lColor;
  return TRUE;
}

LONG GpiQueryBackColor(HPS hps) {
  PresentationSpace* ps = FindPS(hps);
  return ps ? ps->back_color : CLR_ERROR;
}

BOOL GpiSetMix(HPS hps, LONG lMixMode) {
  PresentationSpace* ps = FindPS(hps);
  static const LONG kMixes[] = {FM_DEFAULT, FM_OR, FM_OVERPAINT, FM_XOR, FM_LEAVEALONE, FM_AND, FM_INVERT};
  if (!ps || std::find(std::begin(kMixes), std::end(kMixes), lMixMode) == std::end(kMixes))
    return FALSE;
  ps->mix = lMixMode;
  return TRUE;
}

BOOL GpiSetBackMix(HPS hps, LONG lMixMode) {
  PresentationSpace* ps = FindPS(hps);
  if (!ps || (lMixMode != BM_DEFAULT && lMixMode != BM_OVERPAINT && lMixMode != BM_LEAVEALONE))
    return FALSE;
  ps->back_mix = lMixMode;
  return TRUE;
}

LONG GpiQueryBackMix(HPS hps) {
  PresentationSpace* ps = FindPS(hps);
  return ps ? ps->back_mix : BM_ERROR;
}

// CLR_DEFAULT is read as a foreground colour here, giving black. Valid results lie in 0..0xFFFFFF,
// so -1 is unmistakable as the error.
LONG GpiQueryRGBColor(HPS hps, ULONG, LONG lColor) {
  PresentationSpace* ps = FindPS(hps);
  uint32_t rgb;
  if (!ps || !platform::gpi::detail::ResolveColor(*ps, lColor, false, &rgb)) return -1;
  return static_cast<LONG>(rgb);
}
