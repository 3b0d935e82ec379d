// Static texts (SS_TEXT with DT_* alignment), group boxes (a frame with the caption at the
// top) and filled or framed rectangles. A static never takes the focus and tells nobody of
// anything; a hidden one is simply a static without WS_VISIBLE, whose text the program uses
// as storage.
#include "controls.h"

namespace platform::pm::controls {

MRESULT StaticProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT: {
      Paint p(hwnd);
      RECTL r = p.rect();
      ULONG style = Style(hwnd);
      ULONG kind = style & 0x1Fu;
      bool enabled = WinIsWindowEnabled(hwnd);
      LONG color = enabled ? kText : kDisabledText;
      std::string text = WindowText(hwnd);
      if (kind == SS_GROUPBOX) {
        LONG h = LineHeightOf(hwnd);
        Fill(p.hps(), r, kFace);
        RECTL box{r.xLeft, r.yBottom, r.xRight, r.yTop - h / 2};
        Frame(p.hps(), box, kShadow);
        if (!text.empty()) {
          LONG w = TextWidth(p.hps(), text) + 4;
          RECTL cap{r.xLeft + 6, r.yTop - h, r.xLeft + 6 + w, r.yTop};
          Fill(p.hps(), cap, kFace);
          Text(p.hps(), cap, text, color, DT_CENTER | DT_VCENTER | DT_MNEMONIC);
        }
      } else if (kind == SS_FGNDRECT) {
        Fill(p.hps(), r, kText);
      } else if (kind == SS_HALFTONERECT) {
        Fill(p.hps(), r, kShadow);
      } else if (kind == SS_FGNDFRAME) {
        Frame(p.hps(), r, kText);
      } else {
        Fill(p.hps(), r, kFace);
        ULONG dt = style & (DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM | DT_WORDBREAK |
                            DT_MNEMONIC);
        if (!(style & (DT_VCENTER | DT_BOTTOM))) dt |= DT_TOP;
        if (dt & DT_WORDBREAK) {
          // line after line from the top, whole words only
          RECTL line = r;
          size_t at = 0;
          while (at < text.size() && line.yTop > line.yBottom) {
            LONG used = WinDrawText(p.hps(), static_cast<LONG>(text.size() - at),
                                    text.data() + at, &line, color, 0,
                                    (dt & ~(DT_VCENTER | DT_BOTTOM)) | DT_TOP);
            if (used <= 0) break;
            at += static_cast<size_t>(used);
            line.yTop -= LineHeightOf(hwnd);
          }
        } else if (dt & DT_MNEMONIC) {
          Text(p.hps(), r, text, color, dt);
        } else {
          // one line, ended in "..." where the static is too narrow for it
          Text(p.hps(), r, platform::gpi::FitWithEllipsis(p.hps(), text, r.xRight - r.xLeft),
               color, dt);
        }
      }
      return nullptr;
    }
    case WM_DESTROY:
      DropPresParams(hwnd);
      return nullptr;
    case WM_ENABLE:
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return nullptr;
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace platform::pm::controls
