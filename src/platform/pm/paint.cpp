// Painting: invalid areas, paint and window presentation spaces, and the device contexts
// the graphics layer draws through. Every space draws straight onto the desktop surface,
// with the window's lower-left corner as origin and its visible area (within the update
// area while painting) as clip; children are painted after their parents, so they end on top.
#include <algorithm>
#include <map>

#include "../gpi/presentation.h"
#include "pmwin.h"
#include "winstate.h"

using namespace platform::pm::detail;
namespace gpi = platform::gpi;

namespace {

struct PaintState {
  std::map<HWND, gpi::Region> paintClip;  // device contexts inside WinBeginPaint
  gpi::Region resolved;                   // the clip handed to the graphics layer last
};

PaintState& P() {
  static PaintState p;
  return p;
}

struct PsRecord {
  HPS hps;
  HWND hwnd;
  bool owned;  // created here (destroyed at the end); otherwise the program's own space
  bool paint;  // from WinBeginPaint
};
std::vector<PsRecord>& Spaces() {
  static std::vector<PsRecord> v;
  return v;
}

bool ClipChildrenOf(const Window* w) {
  return w->hwnd == HWND_DESKTOP || (w->style & WS_CLIPCHILDREN);
}

gpi::Surface* DesktopSurface() {
  State& s = S();
  return s.display ? &s.display->Desktop() : nullptr;
}

bool Resolve(HDC hdc, gpi::DeviceTarget& target) {
  Window* w = Find(static_cast<HWND>(hdc));
  gpi::Surface* surface = DesktopSurface();
  if (w == nullptr || surface == nullptr || !IsShown(w)) {
    target.surface = nullptr;
    return false;
  }
  PaintState& p = P();
  auto it = p.paintClip.find(w->hwnd);
  if (it != p.paintClip.end()) {
    p.resolved = it->second;
  } else {
    p.resolved = VisibleRegion(w, ClipChildrenOf(w));
  }
  S().changed.Union(p.resolved);
  target.surface = surface;
  target.origin = ScreenOrigin(w);
  target.clip = &p.resolved;
  return true;
}

}  // namespace

namespace platform::pm::detail {

void InitPainting() {
  P() = PaintState{};
  Spaces().clear();
  gpi::SetDeviceResolver(Resolve);
}

void ShutdownPainting() {
  for (auto& r : Spaces())
    if (r.owned) gpi::DestroyPS(r.hps);
  Spaces().clear();
  P() = PaintState{};
  gpi::SetDeviceResolver({});
}

void ReleasePsOf(HWND hwnd) {
  auto& v = Spaces();
  for (auto& r : v)
    if (r.hwnd == hwnd && r.owned) gpi::DestroyPS(r.hps);
  v.erase(std::remove_if(v.begin(), v.end(), [&](const PsRecord& r) { return r.hwnd == hwnd; }),
          v.end());
  P().paintClip.erase(hwnd);
}

}  // namespace platform::pm::detail

HDC WinOpenWindowDC(HWND hwnd) {
  Window* w = Find(hwnd);
  return w != nullptr ? static_cast<HDC>(hwnd) : NULLHANDLE;
}

HDC WinQueryWindowDC(HWND hwnd) { return WinOpenWindowDC(hwnd); }

HWND WinWindowFromDC(HDC hdc) { return Find(static_cast<HWND>(hdc)) != nullptr ? hdc : NULLHANDLE; }

BOOL WinInvalidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren) {
  if (hwnd == NULLHANDLE) hwnd = HWND_DESKTOP;
  Window* w = Find(hwnd);
  if (w == nullptr) return FALSE;
  RECTL whole{0, 0, w->cx, w->cy};
  RECTL r = prcl != nullptr ? gpi::RectIntersection(*prcl, whole) : whole;
  if (gpi::RectEmpty(r)) return TRUE;
  Invalidate(w, gpi::Region(r), fIncludeChildren != 0);
  return TRUE;
}

static void ValidateTree(Window* w, const gpi::Region& screenArea, bool children) {
  POINTL o = ScreenOrigin(w);
  gpi::Region local = screenArea;
  local.Offset(-o.x, -o.y);
  w->invalid.Subtract(local);
  if (!children) return;
  for (HWND ch : w->children)
    if (Window* cw = Find(ch)) ValidateTree(cw, screenArea, true);
}

BOOL WinValidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren) {
  Window* w = Find(hwnd);
  if (w == nullptr) return FALSE;
  RECTL r = prcl != nullptr ? *prcl : RECTL{0, 0, w->cx, w->cy};
  gpi::Region area(r);
  POINTL o = ScreenOrigin(w);
  area.Offset(o.x, o.y);
  ValidateTree(w, area, fIncludeChildren != 0);
  return TRUE;
}

BOOL WinQueryUpdateRect(HWND hwnd, PRECTL prcl) {
  Window* w = Find(hwnd);
  if (w == nullptr) return FALSE;
  if (prcl != nullptr) *prcl = w->invalid.BoundingBox();
  return w->invalid.IsEmpty() ? FALSE : TRUE;
}

HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL prcl) {
  Window* w = Find(hwnd);
  gpi::Surface* surface = DesktopSurface();
  if (w == nullptr || surface == nullptr) return NULLHANDLE;
  gpi::Region update = w->invalid;
  w->invalid.Clear();
  if (prcl != nullptr) *prcl = update.BoundingBox();
  POINTL o = ScreenOrigin(w);
  gpi::Region clip = VisibleRegion(w, ClipChildrenOf(w));
  update.Offset(o.x, o.y);
  clip.Intersect(update);
  S().changed.Union(clip);
  if (hps != NULLHANDLE && gpi::IsPS(hps)) {
    gpi::Surface* own = gpi::PSSurface(hps);
    if (own == nullptr) {
      // the program's space over this window's device context
      P().paintClip[hwnd] = clip;
    } else if (own == surface) {
      gpi::SetPSOrigin(hps, o);
      gpi::SetPSClip(hps, clip);
    }
    Spaces().push_back(PsRecord{hps, hwnd, false, true});
    return hps;
  }
  HPS made = gpi::CreateSurfacePS(surface, o, clip);
  if (made == NULLHANDLE) return NULLHANDLE;
  Spaces().push_back(PsRecord{made, hwnd, true, true});
  return made;
}

BOOL WinEndPaint(HPS hps) {
  auto& v = Spaces();
  auto it =
      std::find_if(v.begin(), v.end(), [&](const PsRecord& r) { return r.hps == hps && r.paint; });
  if (it == v.end()) return FALSE;
  if (it->owned)
    gpi::DestroyPS(hps);
  else
    P().paintClip.erase(it->hwnd);
  v.erase(it);
  return TRUE;
}

HPS WinGetPS(HWND hwnd) {
  Window* w = Find(hwnd);
  gpi::Surface* surface = DesktopSurface();
  if (w == nullptr || surface == nullptr) return NULLHANDLE;
  gpi::Region clip = VisibleRegion(w, ClipChildrenOf(w));
  S().changed.Union(clip);
  HPS made = gpi::CreateSurfacePS(surface, ScreenOrigin(w), clip);
  if (made != NULLHANDLE) Spaces().push_back(PsRecord{made, hwnd, true, false});
  return made;
}

BOOL WinReleasePS(HPS hps) {
  auto& v = Spaces();
  auto it =
      std::find_if(v.begin(), v.end(), [&](const PsRecord& r) { return r.hps == hps && !r.paint; });
  if (it == v.end()) return FALSE;
  gpi::DestroyPS(hps);
  v.erase(it);
  return TRUE;
}

static void UpdateTree(HWND hwnd) {
  Window* w = Find(hwnd);
  if (w == nullptr || !IsShown(w)) return;
  if (!w->invalid.IsEmpty()) {
    WinSendMsg(hwnd, WM_PAINT, nullptr, nullptr);
    w = Find(hwnd);
    if (w == nullptr) return;
    w->invalid.Clear();
  }
  std::vector<HWND> children = w->children;
  for (auto it = children.rbegin(); it != children.rend(); ++it) UpdateTree(*it);
}

// Paints what is invalid in the window and its children now, and shows it on the display: a
// program busy in a long command shows its progress without a message loop. A program that
// updates faster than the display's rate has its drawing shown with the next picture.
BOOL WinUpdateWindow(HWND hwnd) {
  if (Find(hwnd) == nullptr) return FALSE;
  UpdateTree(hwnd);
  PresentIfDue();
  return TRUE;
}
