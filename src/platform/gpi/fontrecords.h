// Font records of the graphics calls: the attributes a program asks for (FATTRS), the metrics
// a font reports (FONTMETRICS) and a character box (SIZEF).
//
// FATTRS is stored in files by the program (five of them in its font settings file), so its
// layout is fixed: 56 bytes, little-endian, no padding. FONTMETRICS is only ever filled by
// this layer and read by the program; its layout is ours.
#pragma once

#include <cstddef>

#include "pmtypes.h"

#define FACESIZE 32

#pragma pack(push, 1)
typedef struct _FATTRS {
  USHORT usRecordLength;  // sizeof(FATTRS), 56
  USHORT fsSelection;     // FATTR_SEL_*
  LONG lMatch;            // match number of a font from GpiQueryFonts, or 0
  CHAR szFacename[FACESIZE];  // face name, NUL-padded
  USHORT idRegistry;
  USHORT usCodePage;      // 0 = the process code page
  LONG lMaxBaselineExt;
  LONG lAveCharWidth;
  USHORT fsType;          // FATTR_TYPE_*
  USHORT fsFontUse;       // FATTR_FONTUSE_*
} FATTRS, *PFATTRS;
#pragma pack(pop)

static_assert(sizeof(FATTRS) == 56, "FATTRS is 56 bytes");
static_assert(offsetof(FATTRS, usRecordLength) == 0);
static_assert(offsetof(FATTRS, fsSelection) == 2);
static_assert(offsetof(FATTRS, lMatch) == 4);
static_assert(offsetof(FATTRS, szFacename) == 8);
static_assert(offsetof(FATTRS, idRegistry) == 40);
static_assert(offsetof(FATTRS, usCodePage) == 42);
static_assert(offsetof(FATTRS, lMaxBaselineExt) == 44);
static_assert(offsetof(FATTRS, lAveCharWidth) == 48);
static_assert(offsetof(FATTRS, fsType) == 52);
static_assert(offsetof(FATTRS, fsFontUse) == 54);

// FATTRS.fsSelection. Bold and italic are honoured by choosing the bold / italic face of the
// same family when the catalogue face is not already bold or italic.
#define FATTR_SEL_ITALIC 0x0001
#define FATTR_SEL_UNDERSCORE 0x0002
#define FATTR_SEL_OUTLINE 0x0008
#define FATTR_SEL_STRIKEOUT 0x0010
#define FATTR_SEL_BOLD 0x0020

// FATTRS.fsType
#define FATTR_TYPE_KERNING 0x0004
#define FATTR_TYPE_MBCS 0x0008
#define FATTR_TYPE_DBCS 0x0010
#define FATTR_TYPE_ANTIALIASED 0x0020

// FATTRS.fsFontUse
#define FATTR_FONTUSE_NOMIX 0x0002
#define FATTR_FONTUSE_OUTLINE 0x0004
#define FATTR_FONTUSE_TRANSFORMABLE 0x0008

// A character box: width and height of the em square in pels, 16.16 fixed point.
typedef struct _SIZEF {
  FIXED cx;
  FIXED cy;
} SIZEF, *PSIZEF;
static_assert(sizeof(SIZEF) == 8, "SIZEF is two 16.16 numbers");

// The metrics of one font. Sizes are in pels for the character box the font is used with
// (GpiQueryFontMetrics) or for its nominal size (GpiQueryFonts).
typedef struct _FONTMETRICS {
  CHAR szFamilyname[FACESIZE];
  CHAR szFacename[FACESIZE];   // the catalogue's face name, e.g. "Times New Roman"
  USHORT idRegistry;
  USHORT usCodePage;
  LONG lEmHeight;              // height of the em square
  LONG lXHeight;               // height of a lower-case x
  LONG lMaxAscender;           // highest point above the baseline
  LONG lMaxDescender;          // lowest point below the baseline, as a positive number
  LONG lLowerCaseAscent;
  LONG lLowerCaseDescent;
  LONG lInternalLeading;       // lMaxBaselineExt - lEmHeight, at least 0
  LONG lExternalLeading;       // space the font asks for between lines
  LONG lAveCharWidth;          // average advance of the font's characters
  LONG lMaxCharInc;            // largest advance
  LONG lEmInc;                 // width of the em square
  LONG lMaxBaselineExt;        // lMaxAscender + lMaxDescender: one line's height
  USHORT usWeightClass;        // 1..9, 5 normal, 7 bold
  USHORT usWidthClass;         // 1..9, 5 normal
  SHORT sXDeviceRes;           // pels per inch the sizes assume (96)
  SHORT sYDeviceRes;
  SHORT sNominalPointSize;     // in decipoints
  SHORT sMinimumPointSize;
  SHORT sMaximumPointSize;
  USHORT fsType;               // FM_TYPE_*
  USHORT fsDefn;               // FM_DEFN_*
  USHORT fsSelection;          // FM_SEL_*
  USHORT fsCapabilities;
  LONG lMatch;                 // match number: pass in FATTRS.lMatch to pick this font
  ULONG FaceNameAtom;          // atom of the full face name when FM_TYPE_FACETRUNC is set
  CHAR szFilename[256];        // the font file the face resolves to (our addition)
} FONTMETRICS, *PFONTMETRICS;

// FONTMETRICS.fsType
#define FM_TYPE_FIXED 0x0001
#define FM_TYPE_KERNING 0x0004
#define FM_TYPE_FACETRUNC 0x1000  // szFacename is cut; the full name is in FaceNameAtom

// FONTMETRICS.fsDefn
#define FM_DEFN_OUTLINE 0x0001
#define FM_DEFN_GENERIC 0x8000

// FONTMETRICS.fsSelection
#define FM_SEL_ITALIC 0x0001
#define FM_SEL_BOLD 0x0020
