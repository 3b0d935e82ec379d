// The graphics calls (Gpi*): presentation spaces, colours, lines, boxes, pels, bitmaps and
// fonts, in the window system's coordinates (pels, y upwards from the bottom edge of the
// window or bitmap the presentation space draws on).
//
// A presentation space (HPS) holds the drawing attributes: colour mode and colours, mixes,
// line type, current position, logical fonts, the selected font and its character box.
// Handles come from this layer's table; a stale or unknown handle makes a call fail
// (FALSE / GPI_ERROR) without touching anything. All drawing is clipped to the space's clip
// region. Calls are meant for the window system's single thread.
#pragma once

#include "fontrecords.h"
#include "pmtypes.h"

typedef CHAR* PCH;
typedef const CHAR* PCCH;

// Results
#define GPI_ERROR 0L
#define GPI_OK 1L
#define GPI_ALTERROR (-1L)

// GpiCreatePS options (only pel units are supported; the others are accepted and ignored)
#define PU_ARBITRARY 0x0004L
#define PU_PELS 0x0008L
#define PU_LOMETRIC 0x000CL
#define GPIF_DEFAULT 0L
#define GPIT_NORMAL 0L
#define GPIT_MICRO 0x1000L
#define GPIA_NOASSOC 0L
#define GPIA_ASSOC 0x4000L

// Colours. In the default (index) mode a colour is one of the CLR_* indexes; after
// GpiCreateLogColorTable(..., LCOLF_RGB, ...) every colour is 0x00RRGGBB.
#define CLR_ERROR (-255L)
#define CLR_NOINDEX (-254L)  // also the answer of GpiQueryPel outside the clip area
#define CLR_FALSE (-5L)
#define CLR_TRUE (-4L)
#define CLR_DEFAULT (-3L)
#define CLR_WHITE (-2L)
#define CLR_BLACK (-1L)
#define CLR_BACKGROUND 0L
#define CLR_BLUE 1L
#define CLR_RED 2L
#define CLR_PINK 3L
#define CLR_GREEN 4L
#define CLR_CYAN 5L
#define CLR_YELLOW 6L
#define CLR_NEUTRAL 7L
#define CLR_DARKGRAY 8L
#define CLR_DARKBLUE 9L
#define CLR_DARKRED 10L
#define CLR_DARKPINK 11L
#define CLR_DARKGREEN 12L
#define CLR_DARKCYAN 13L
#define CLR_BROWN 14L
#define CLR_PALEGRAY 15L

// GpiCreateLogColorTable
#define LCOL_RESET 0x0001L
#define LCOL_REALIZABLE 0x0002L
#define LCOL_PURECOLOR 0x0004L
#define LCOLF_DEFAULT 0L
#define LCOLF_INDRGB 1L
#define LCOLF_CONSECRGB 2L
#define LCOLF_RGB 3L

// Foreground mixes (GpiSetMix)
#define FM_ERROR (-1L)
#define FM_DEFAULT 0L
#define FM_OR 1L
#define FM_OVERPAINT 2L
#define FM_XOR 4L
#define FM_LEAVEALONE 5L
#define FM_AND 6L
#define FM_INVERT 11L  // every pel drawn becomes its complement

// Background mixes (GpiSetBackMix): the background of text cells. Default = leave alone.
#define BM_ERROR (-1L)
#define BM_DEFAULT 0L
#define BM_OVERPAINT 2L
#define BM_LEAVEALONE 5L

// Line types (GpiSetLineType). ALTERNATE sets every other pel along the line.
#define LINETYPE_ERROR (-1L)
#define LINETYPE_DEFAULT 0L
#define LINETYPE_DOT 1L
#define LINETYPE_SHORTDASH 2L
#define LINETYPE_DASHDOT 3L
#define LINETYPE_DOUBLEDOT 4L
#define LINETYPE_LONGDASH 5L
#define LINETYPE_DASHDOUBLEDOT 6L
#define LINETYPE_SOLID 7L
#define LINETYPE_INVISIBLE 8L
#define LINETYPE_ALTERNATE 9L

// GpiBox
#define DRO_FILL 1L
#define DRO_OUTLINE 2L
#define DRO_OUTLINEFILL 3L

// Fonts
#define LCID_ERROR (-1L)
#define LCID_DEFAULT 0L
#define LCID_ALL (-1L)  // GpiDeleteSetId: every logical font of the space
#define FONT_DEFAULT 1L  // GpiCreateLogFont: the face was not found; the default face is used
#define FONT_MATCH 2L    // GpiCreateLogFont: the face was found
#define QF_PUBLIC 0x0001L
#define QF_PRIVATE 0x0002L
#define QF_NO_GENERIC 0x0004L
#define QF_NO_DEVICE 0x0008L

// GpiQueryTextBox points
#define TXTBOX_TOPLEFT 0L
#define TXTBOX_BOTTOMLEFT 1L
#define TXTBOX_TOPRIGHT 2L
#define TXTBOX_BOTTOMRIGHT 3L
#define TXTBOX_CONCAT 4L
#define TXTBOX_COUNT 5L

typedef char STR8[8];
typedef STR8* PSTR8;

// ---- presentation spaces --------------------------------------------------------------
// A presentation space over the device context `hdc` (a window's, from the window system).
// Drawing goes to wherever the window system says the device context is at the time of each
// call (see SetDeviceResolver in presentation.h). psizl and flOptions are accepted as given
// (page size 0 by 0, PU_PELS | GPIT_MICRO | GPIA_ASSOC); units are always pels.
HPS GpiCreatePS(HAB hab, HDC hdc, PSIZEL psizl, ULONG flOptions);
BOOL GpiDestroyPS(HPS hps);

// ---- colours and mixes ----------------------------------------------------------------
// Only LCOLF_RGB with no table (lCount 0) and LCOLF_DEFAULT with LCOL_RESET are supported:
// switch the space to RGB mode or back to the index mode.
BOOL GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount,
                            PLONG alTable);
BOOL GpiSetColor(HPS hps, LONG lColor);      // lines, boxes, pels and text
LONG GpiQueryColor(HPS hps);
BOOL GpiSetBackColor(HPS hps, LONG lColor);  // background of text cells under BM_OVERPAINT
LONG GpiQueryBackColor(HPS hps);
BOOL GpiSetMix(HPS hps, LONG lMixMode);
BOOL GpiSetBackMix(HPS hps, LONG lMixMode);
LONG GpiQueryBackMix(HPS hps);
// The RGB value a colour of the space's current mode stands for (CLR_* or 0xRRGGBB);
// -1 for an invalid colour.
LONG GpiQueryRGBColor(HPS hps, ULONG flOptions, LONG lColor);

// ---- lines, boxes, pels ---------------------------------------------------------------
BOOL GpiMove(HPS hps, PPOINTL pptl);  // sets the current position
BOOL GpiQueryCurrentPosition(HPS hps, PPOINTL pptl);
// Line from the current position to *pptl, both end points drawn; the end point becomes the
// current position. Returns GPI_OK, or GPI_ERROR for a bad handle.
LONG GpiLine(HPS hps, PPOINTL pptl);
BOOL GpiSetLineType(HPS hps, LONG lLineType);
LONG GpiQueryLineType(HPS hps);
// Box with corners at the current position and *pptlCorner, both inclusive; lControl is
// DRO_OUTLINE, DRO_FILL or DRO_OUTLINEFILL; lHRound and lVRound are the full width and height
// of the ellipse that rounds each corner (0 = square corners). The current position stays.
LONG GpiBox(HPS hps, LONG lControl, PPOINTL pptlCorner, LONG lHRound, LONG lVRound);
// Sets the pel at *pptl to the current colour (clipped). GPI_OK, or GPI_ERROR.
LONG GpiSetPel(HPS hps, PPOINTL pptl);
// Colour of the pel at *pptl in the space's colour mode (RGB value in RGB mode, else the
// nearest CLR_* index); CLR_NOINDEX when the pel lies outside the clip area.
LONG GpiQueryPel(HPS hps, PPOINTL pptl);

// ---- bitmaps --------------------------------------------------------------------------
// Loads bitmap resource `idBitmap` of the program (hmod 0), scaled to lWidth x lHeight when
// both are non-zero, else at its own size. NULLHANDLE when the resource does not exist.
HBITMAP GpiLoadBitmap(HPS hps, HMODULE hmod, ULONG idBitmap, LONG lWidth, LONG lHeight);
BOOL GpiDeleteBitmap(HBITMAP hbm);

// ---- fonts ----------------------------------------------------------------------------
// Enumerates the catalogue faces whose name equals pszFacename (all faces when null). On
// entry *plReqFonts is the number of records pafmMetrics has room for (each lMetricsLength
// bytes, at most sizeof(FONTMETRICS) copied); on return the number filled. Returns the
// number of matching faces not returned, GPI_ALTERROR on error. Metrics are for the face's
// nominal size.
LONG GpiQueryFonts(HPS hps, ULONG flOptions, PCSZ pszFacename, PLONG plReqFonts,
                   LONG lMetricsLength, PFONTMETRICS pafmMetrics);
// Defines logical font lcid (1..254) from *pfat; an existing lcid is replaced, and when it is
// the selected font the new definition applies from the next call. Returns FONT_MATCH, FONT_DEFAULT (face unknown: the default face), or
// GPI_ERROR. A non-zero pfat->lMatch picks the face with that match number when its name
// agrees with pfat->szFacename (or that is empty); otherwise the face is found by name.
// Bold and italic selection flags pick the family's bold / italic face.
LONG GpiCreateLogFont(HPS hps, PSTR8 pName, LONG lcid, PFATTRS pfat);
BOOL GpiSetCharSet(HPS hps, LONG lcid);  // LCID_DEFAULT (0) = the default face
LONG GpiQueryCharSet(HPS hps);
// Character box of the selected font, 16.16 fixed point pels; a zero cx or cy means the
// font's nominal size for that direction (cx 0 takes the height's value).
BOOL GpiSetCharBox(HPS hps, PSIZEF psizfxBox);
BOOL GpiQueryCharBox(HPS hps, PSIZEF psizfxSize);
// Metrics of the selected font at the current character box.
BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics);
// Deletes logical font lcid, or all of them with LCID_ALL; the selected font reverts to the
// default when it is deleted.
BOOL GpiDeleteSetId(HPS hps, LONG lcid);

// ---- text -----------------------------------------------------------------------------
// Text is bytes: every valid UTF-8 sequence is drawn as UTF-8 and every other byte as the
// character of code page 850 (the window system's code page), decided per sequence, so one
// byte of an older text does not change how the rest of the line reads.
// Draws lCount bytes of pchString with the baseline's left end at *pptlStart; the current
// position moves to the end of the text. GPI_OK or GPI_ERROR.
LONG GpiCharStringAt(HPS hps, PPOINTL pptlStart, LONG lCount, PCCH pchString);
LONG GpiCharString(HPS hps, LONG lCount, PCCH pchString);  // at the current position
// The box of the text as if drawn at (0, 0): lCount1 points (up to TXTBOX_COUNT) of
// TXTBOX_TOPLEFT, BOTTOMLEFT, TOPRIGHT, BOTTOMRIGHT (the font's ascender and descender
// around the advance width) and CONCAT (where the next text would start).
BOOL GpiQueryTextBox(HPS hps, LONG lCount1, PCCH pchString, LONG lCount2, PPOINTL aptlPoints);
