// The window system's side of the graphics layer: making presentation spaces that draw on a
// surface, and bitmaps as surfaces.
//
// Two kinds of presentation space draw on a window's pels:
//  - a direct space (CreateSurfacePS) has a fixed surface, origin and clip that its owner
//    changes with SetPSOrigin / SetPSClip (cached spaces of WinGetPS / WinBeginPaint);
//  - a device-context space (GpiCreatePS over an HDC) asks the window system, at every call,
//    where its device context currently is (SetDeviceResolver), so it follows its window as
//    it moves, resizes and is covered.
// A memory space (CreateMemoryPS) owns an off-screen surface.
//
// The origin is the window's lower-left corner in surface coordinates: drawing at (x, y) in
// the space touches surface pel (origin.x + x, origin.y + y). The clip region is in surface
// coordinates and is intersected with the surface's bounds.
#pragma once

#include <functional>

#include "pmtypes.h"
#include "region.h"
#include "surface.h"

namespace platform::gpi {

// Where a device context draws at this moment. `surface` null = nowhere (the window is
// hidden or destroyed): drawing is dropped. `clip` must stay valid until the resolver is
// called again or the call into this layer returns.
struct DeviceTarget {
  Surface* surface = nullptr;
  POINTL origin{0, 0};
  const Region* clip = nullptr;  // null = the whole surface
};
using DeviceResolver = std::function<bool(HDC hdc, DeviceTarget& target)>;

// Installs the window system's resolver (replacing any earlier one; empty = none). A
// device-context space whose resolver answers false draws nothing.
void SetDeviceResolver(DeviceResolver resolver);

// A space drawing on *surface (which must outlive it or be replaced by SetPSSurface).
HPS CreateSurfacePS(Surface* surface, POINTL origin, const Region& clip);
bool SetPSSurface(HPS hps, Surface* surface);
bool SetPSOrigin(HPS hps, POINTL origin);
bool SetPSClip(HPS hps, const Region& clip);
// Back to the attributes of a new space: index colour mode, CLR_DEFAULT colours, default
// mixes and line type, current position (0, 0), no logical fonts, default font and box.
bool ResetPSAttributes(HPS hps);
// Destroys a space of any kind (GpiDestroyPS does the same).
bool DestroyPS(HPS hps);

// A space over its own width x height surface, filled with `fill`, clipped to its bounds.
HPS CreateMemoryPS(LONG width, LONG height, uint32_t fill = 0);
// The surface a direct or memory space draws on (null for device-context spaces and bad
// handles).
Surface* PSSurface(HPS hps);
// Whether the handle names a live presentation space.
bool IsPS(HPS hps);

// Bitmaps as surfaces (icons, pointers, dialog pictures).
HBITMAP CreateBitmap(Surface pels);
const Surface* BitmapSurface(HBITMAP hbm);  // null for a bad handle

}  // namespace platform::gpi
