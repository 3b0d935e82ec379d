// Menu layout and painting: where each item of a bar or a pop-up stands, and the picture of
// a menu with its highlighted item, check marks, accelerator texts and cascade arrows.
#include <algorithm>
#include <string>

#include "../gpi/presentation.h"
#include "../gpi/windraw.h"
#include "look.h"
#include "menuinternal.h"
#include "pmwin.h"

using namespace platform::pm::detail;
using namespace platform::pm::detail::menus;

namespace {

constexpr LONG kItemHeight = 20;
constexpr LONG kSeparatorHeight = 8;
constexpr LONG kBarPad = 8;
using platform::pm::kBevelDark;
using platform::pm::kBevelLight;
using platform::pm::kFace;
using platform::pm::kHilite;
using platform::pm::kHiliteText;

LONG TextWidth(const std::string& s) {
  // Created on the first call and kept, so measuring needs no window or paint in progress.
  static HPS measure = platform::gpi::CreateMemoryPS(1, 1);
  if (s.empty()) return 0;
  POINTL pts[TXTBOX_COUNT];
  // If the query fails, seven units per character serve as an estimate.
  if (!GpiQueryTextBox(measure, static_cast<LONG>(s.size()), s.c_str(), TXTBOX_COUNT, pts))
    return static_cast<LONG>(s.size()) * 7;
  return pts[TXTBOX_CONCAT].x;
}

}  // namespace

namespace platform::pm::detail::menus {

void LayoutPopup(HWND h) {
  Window* w = Find(h);
  if (w == nullptr || !w->menu) return;
  MenuData& m = *w->menu;
  LONG left = 0, right = 0, height = 0;
  for (auto& it : m.items) {
    if (it.style & MIS_SEPARATOR) {
      height += kSeparatorHeight;
      continue;
    }
    height += kItemHeight;
    left = std::max(left, TextWidth(WithoutTilde(Label(it.text))));
    right = std::max(right, TextWidth(AccelText(it.text)));
  }
  // 20 on the left for the check mark and 24 on the right for the arrow; a 24 gap is added only
  // when some item has an accelerator. Labels of 60 and accelerators of 40 give 168, labels alone
  // 104.
  LONG width = 20 + left + (right > 0 ? 24 + right : 0) + 24;
  height += 4;
  // The y axis points up, so items are placed downwards from the top edge. Three items and a
  // separator give height 72; the first item spans 50 to 70 and the last ends at 2.
  LONG y = height - 2;
  for (auto& it : m.items) {
    LONG ih = (it.style & MIS_SEPARATOR) ? kSeparatorHeight : kItemHeight;
    it.rect = RECTL{2, y - ih, width - 2, y};
    y -= ih;
  }
  w->cx = width;
  w->cy = height;
}

// Places the bar's items in rows of `width` from the top-left; answers the rows used.
int PlaceBarItems(MenuData& m, LONG width, LONG height) {
  const LONG rowHeight = MenuBarHeight();
  LONG x = 2;
  int row = 0;
  for (auto& it : m.items) {
    LONG w = (it.style & MIS_SEPARATOR) ? kBarPad
                                        : TextWidth(WithoutTilde(Label(it.text))) + 2 * kBarPad;
    // The x > 2 test keeps an item wider than the bar on its own row instead of leaving an empty
    // row before it. At width 200, an item of 60 at x 150 would reach 210, past 198, and moves
    // down.
    if (x > 2 && x + w > width - 2) {  // a further row rather than an item cut off
      ++row;
      x = 2;
    }
    LONG top = height - row * rowHeight;
    it.rect = RECTL{x, top - rowHeight + 1, x + w, top - 1};
    x += w;
  }
  return row + 1;
}

void LayoutBar(HWND h) {
  Window* w = Find(h);
  if (w == nullptr || !w->menu) return;
  PlaceBarItems(*w->menu, w->cx, w->cy);
}

void Repaint(HWND h) { WinInvalidateRect(h, nullptr, FALSE); }

void PaintMenu(HWND h) {
  Window* w = Find(h);
  RECTL upd;
  HPS hps = WinBeginPaint(h, NULLHANDLE, &upd);
  if (hps == NULLHANDLE || w == nullptr || !w->menu) {
    // A paint that was begun must be ended even when there is nothing to draw.
    if (hps != NULLHANDLE) WinEndPaint(hps);
    return;
  }
  MenuData& m = *w->menu;
  // Item texts may have changed since the last WM_SIZE, so the places are worked out again before
  // drawing.
  if (m.bar) LayoutBar(h);
  // Switches the space to RGB colours, which the colour values below rely on.
  GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
  RECTL all{0, 0, w->cx, w->cy};
  WinFillRect(hps, &all, kFace);
  if (!m.bar) {
    GpiSetColor(hps, 0x000000);
    POINTL a{0, 0}, b{w->cx - 1, w->cy - 1};
    GpiMove(hps, &a);
    GpiBox(hps, DRO_OUTLINE, &b, 0, 0);
  }
  for (size_t i = 0; i < m.items.size(); ++i) {
    const MenuItem& it = m.items[i];
    RECTL r = it.rect;
    if (it.style & MIS_SEPARATOR) {
      if (m.bar) continue;
      LONG y = (r.yBottom + r.yTop) / 2;
      // A dark line with a light one directly beneath it: a separator from 42 to 50 has them at 46
      // and 45.
      RECTL dark{r.xLeft + 2, y, r.xRight - 2, y + 1}, light{r.xLeft + 2, y - 1, r.xRight - 2, y};
      WinFillRect(hps, &dark, kBevelDark);
      WinFillRect(hps, &light, kBevelLight);
      continue;
    }
    bool sel = static_cast<int>(i) == m.selected;
    if (sel) WinFillRect(hps, &r, kHilite);
    // Disabled wins over selected, so a highlighted disabled item keeps its grey text.
    LONG fore = (it.attr & MIA_DISABLED) ? kBevelDark : sel ? kHiliteText : 0x000000;
    std::string label = Label(it.text);
    RECTL tr = r;
    if (m.bar) {
      WinDrawText(hps, -1, label.c_str(), &tr, fore, kFace, DT_CENTER | DT_VCENTER | DT_MNEMONIC);
      continue;
    }
    // Skips the check mark column that LayoutPopup reserved; the two values of 20 must stay in
    // step.
    tr.xLeft += 20;
    WinDrawText(hps, -1, label.c_str(), &tr, fore, kFace, DT_LEFT | DT_VCENTER | DT_MNEMONIC);
    std::string acc = AccelText(it.text);
    if (!acc.empty()) {
      RECTL ar = r;
      // Keeps accelerator texts clear of the cascade arrow.
      ar.xRight -= 20;
      WinDrawText(hps, -1, acc.c_str(), &ar, fore, kFace, DT_RIGHT | DT_VCENTER);
    }
    if (it.attr & MIA_CHECKED) {
      RECTL mark{r.xLeft + 6, (r.yBottom + r.yTop) / 2 - 3, r.xLeft + 12,
                 (r.yBottom + r.yTop) / 2 + 3};
      WinFillRect(hps, &mark, fore);
    }
    if (it.style & MIS_SUBMENU) {
      GpiSetColor(hps, fore);
      LONG cy = (r.yBottom + r.yTop) / 2, x = r.xRight - 12;
      // Four vertical strokes shrink from cy - 3 through cy + 3 down to a single point, making a
      // triangle that points right.
      for (LONG k = 0; k < 4; ++k) {
        POINTL a{x + k, cy - (3 - k)}, b{x + k, cy + (3 - k)};
        GpiMove(hps, &a);
        GpiLine(hps, &b);
      }
    }
  }
  WinEndPaint(hps);
}

}  // namespace platform::pm::detail::menus

namespace platform::pm::detail {

int MenuBarRows(HWND bar, LONG width) {
  Window* w = Find(bar);
  if (w == nullptr || !w->menu || w->menu->items.empty()) return 1;
  // The rows are counted on a copy, so asking about a trial width leaves the real item rectangles
  // alone. Height 0 is enough because only the row count is used.
  MenuData probe = *w->menu;
  return PlaceBarItems(probe, width, 0);
}

}  // namespace platform::pm::detail
