// Inside the graphics layer: the presentation-space record, the handle tables and the
// canvas every drawing call draws through. Not for use outside src/platform/gpi.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "fontcatalogue.h"
#include "fontengine.h"
#include "gpi.h"
#include "presentation.h"

namespace platform::gpi::detail {

struct LogicalFont {
  FATTRS attrs{};
  const CatalogueFace* face = nullptr;  // null when no font is installed
};

struct PresentationSpace {
  enum class Kind { Direct, Device, Memory };
  Kind kind = Kind::Direct;
  Surface* surface = nullptr;        // Direct, Memory
  std::unique_ptr<Surface> owned;    // Memory
  POINTL origin{0, 0};               // Direct, Memory
  Region clip;                       // Direct, Memory (surface coordinates)
  HDC hdc = 0;                       // Device

  // Attributes (ResetAttributes restores these).
  bool rgb_mode = false;
  LONG color = CLR_DEFAULT;
  LONG back_color = CLR_DEFAULT;
  LONG mix = FM_DEFAULT;
  LONG back_mix = BM_DEFAULT;
  LONG line_type = LINETYPE_DEFAULT;
  ULONG line_phase = 0;  // position in the line-type pattern, kept along joined lines
  POINTL position{0, 0};
  std::map<LONG, LogicalFont> fonts;
  LONG char_set = LCID_DEFAULT;
  SIZEF char_box{0, 0};

  void ResetAttributes();
};

PresentationSpace* FindPS(HPS hps);

// RGB value of a colour in the space's mode; `is_back` picks what CLR_DEFAULT means
// (black for foreground, white for background). False for an invalid colour.
bool ResolveColor(const PresentationSpace& ps, LONG color, bool is_back, uint32_t* rgb);

// Combines a drawn pel with the pel already there.
uint32_t ApplyMix(uint32_t dst, uint32_t src, LONG mix);

// Where a space draws during one call: the surface, the origin and the clip rectangles,
// already intersected with the surface's bounds. Coordinates given to its methods are the
// space's own (relative to the origin).
class Canvas {
 public:
  explicit Canvas(const PresentationSpace& ps);
  bool Valid() const { return surface_ != nullptr && !clip_.empty(); }
  // Where the space's (0, 0) lies on the surface.
  POINTL Origin() const { return origin_; }

  // Further clip to `rect` in space coordinates.
  void ClipTo(const RECTL& rect);
  bool Visible(LONG x, LONG y) const;
  // Bounding box of the visible area in space coordinates (empty when nothing is visible).
  RECTL VisibleBounds() const;
  // Surface pel under space point (x, y); false when not visible.
  bool Read(LONG x, LONG y, uint32_t* rgb) const;
  void Plot(LONG x, LONG y, uint32_t rgb, LONG mix);
  // Blends rgb over the pel with coverage 0..255.
  void Blend(LONG x, LONG y, uint32_t rgb, unsigned coverage);
  // Fills the rectangle (right and top exclusive) in space coordinates.
  void Fill(const RECTL& rect, uint32_t rgb, LONG mix);
  // Horizontal run y, x0..x1 inclusive.
  void Span(LONG y, LONG x0, LONG x1, uint32_t rgb, LONG mix);

 private:
  Surface* surface_ = nullptr;
  POINTL origin_{0, 0};
  std::vector<RECTL> clip_;  // surface coordinates
};

// The font selected in the space at its character box.
FontInstance SelectedFont(const PresentationSpace& ps);
// Underline / strike-out requested by the selected logical font's attributes.
USHORT SelectedFontSelection(const PresentationSpace& ps);

}  // namespace platform::gpi::detail

namespace platform::gpi {
// Removes a bitmap from the handle table.
bool DeleteBitmapHandle(HBITMAP hbm);
}  // namespace platform::gpi
