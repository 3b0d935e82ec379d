// Drawing calls of the window layer that work on a presentation space: WinDrawText,
// WinFillRect and WinDrawBitmap.
#pragma once

#include <string>
#include <string_view>

#include "gpi.h"

// ---- WinDrawText flags ----------------------------------------------------------------
#define DT_LEFT 0x0000
#define DT_QUERYEXTENT 0x0002    // set *prcl to the box the text would take; draw nothing
#define DT_UNDERSCORE 0x0010
#define DT_STRIKEOUT 0x0020
#define DT_TEXTATTRS 0x0040      // colours and back mix from the space; clrFore/clrBack ignored
#define DT_EXTERNALLEADING 0x0080
#define DT_CENTER 0x0100
#define DT_RIGHT 0x0200
#define DT_TOP 0x0000
#define DT_VCENTER 0x0400
#define DT_BOTTOM 0x0800
// DT_VCENTER | DT_BOTTOM together: the text is centred vertically, exactly as DT_VCENTER
// alone. (Callers use the pair for cells that sit in a row of vertically centred cells.)
#define DT_HALFTONE 0x1000       // text drawn every other pel, for disabled items
#define DT_MNEMONIC 0x2000       // '~' is not drawn and underlines the next character
#define DT_WORDBREAK 0x4000      // draw only the whole words that fit the width
#define DT_ERASERECT 0x8000      // fill the rectangle with the back colour first

// Draws one line of text in *prcl: the bytes up to the first CR or LF, clipped to the
// rectangle (and to the space's clip area), aligned by the DT_* flags. cchText -1 means the
// text is NUL-terminated. Without DT_TEXTATTRS, clrFore and clrBack are colours of the
// space's colour mode, used for this call only; the cells behind the characters are filled
// with the back colour only when the space's back mix is BM_OVERPAINT (DT_ERASERECT fills the
// whole rectangle). With DT_WORDBREAK only the words that fit the width are drawn (at least
// one character, so a caller looping over the result always advances).
// Returns the number of bytes of pchText the line took (drawn characters plus the blanks
// that end the line and one line end), 0 for an empty text or a bad handle.
LONG WinDrawText(HPS hps, LONG cchText, PCCH lpchText, PRECTL prcl, LONG clrFore,
                 LONG clrBack, ULONG flCmd);

namespace platform::gpi {
// The advance of `text` in pels in the space's font (0 for an empty text or a bad handle):
// what WinDrawText's line of that text takes.
LONG TextWidth(HPS hps, std::string_view text);
// `text` when it fits `room` pels in the space's font; else its longest beginning that fits
// with "..." after it, cut between two characters (never inside a UTF-8 sequence); "..."
// alone when not even one character fits with it.
std::string FitWithEllipsis(HPS hps, const std::string& text, LONG room);
// WinDrawText of the first line of `text`, ended in "..." where the rectangle's width would
// cut it (FitWithEllipsis).
void DrawFittedText(HPS hps, const std::string& text, RECTL rcl, LONG clrFore, LONG clrBack,
                    ULONG flCmd);
// The height of one line of the space's font (its maximum baseline extent), at least 1.
LONG LineHeight(HPS hps);
// r grown equally up and down to the height of a line of the space's font when that font is
// taller than r: a text laid out for a smaller font keeps its middle and is drawn whole.
RECTL FitLineHeight(HPS hps, const RECTL& r);
}  // namespace platform::gpi

// Fills *prcl (right and top exclusive) with lColor, a colour of the space's colour mode.
BOOL WinFillRect(HPS hps, PRECTL prcl, LONG lColor);

// ---- WinDrawBitmap flags --------------------------------------------------------------
#define DBM_NORMAL 0x0000
#define DBM_INVERT 0x0001
#define DBM_HALFTONE 0x0002
#define DBM_STRETCH 0x0004     // pptlDst points to a RECTL to stretch into
#define DBM_IMAGEATTRS 0x0008  // draw the bitmap's own colours (always the case for RGB bitmaps)

// Draws the part *prclSrc of hbm (the whole bitmap when null) with its lower-left corner at
// *pptlDst, or stretched into the RECTL that pptlDst then points to (DBM_STRETCH).
// clrFore and clrBack are ignored: our bitmaps carry their own RGB colours.
BOOL WinDrawBitmap(HPS hpsDst, HBITMAP hbm, PRECTL prclSrc, PPOINTL pptlDst, LONG clrFore,
                   LONG clrBack, ULONG fl);
