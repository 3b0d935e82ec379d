// The standard file dialog (WinFileDlg) and font dialog (WinFontDlg), built from the
// controls and run modally.
#pragma once

#include "gpi.h"
#include "pmdlg.h"

#define CCHMAXPATH 260

typedef PSZ APSZ[];
typedef APSZ* PAPSZ;  // (*papsz)[i] is the i-th string

// ---- File dialog ------------------------------------------------------------------------------
#define FDS_CENTER 0x00000001u
#define FDS_CUSTOM 0x00000002u
#define FDS_FILTERUNION 0x00000004u
#define FDS_HELPBUTTON 0x00000008u
#define FDS_APPLYBUTTON 0x00000010u
#define FDS_PRELOAD_VOLINFO 0x00000020u
#define FDS_MODELESS 0x00000040u
#define FDS_INCLUDE_EAS 0x00000080u
#define FDS_OPEN_DIALOG 0x00000100u
#define FDS_SAVEAS_DIALOG 0x00000200u
#define FDS_MULTIPLESEL 0x00000400u
#define FDS_ENABLEFILELB 0x00000800u

// Controls of the file dialog (a hook procedure may subclass them at WM_INITDLG).
#define DID_FILE_DIALOG 256
#define DID_FILENAME_TXT 257
#define DID_FILENAME_ED 258
#define DID_DRIVE_TXT 259
#define DID_DRIVE_CB 260
#define DID_FILTER_TXT 261
#define DID_FILTER_CB 262
#define DID_DIRECTORY_TXT 263
#define DID_DIRECTORY_LB 264
#define DID_FILES_TXT 265
#define DID_FILES_LB 266
#define DID_HELP_PB 267
#define DID_OK_PB DID_OK
#define DID_CANCEL_PB DID_CANCEL

// The file dialog's record. The caller clears it, sets cbSize and the fields it wants; the
// dialog answers in lReturn (DID_OK or DID_CANCEL), szFullFile (the first file chosen, full
// path), ulFQFCount (how many were chosen) and, with FDS_MULTIPLESEL, papszFQFilename (every
// full path; give it back with WinFreeFileDlgList). The record is larger than the 328 bytes
// of 32-bit systems: allocate sizeof(FILEDLG) and set cbSize to it; WinFileDlg refuses a
// record whose cbSize is smaller (it would write past its end).
typedef struct _FILEDLG {
  ULONG cbSize;
  ULONG fl;            // FDS_*
  ULONG ulUser;
  LONG lReturn;        // DID_OK, DID_CANCEL or 0 on error
  LONG lSRC;           // 0 or an error code
  PSZ pszTitle;        // null: "Open" / "Save As"
  PSZ pszOKButton;     // null: "OK"
  PFNWP pfnDlgProc;    // hook procedure, which hands on to WinDefFileDlgProc; may be null
  PSZ pszIType;
  PAPSZ papszITypeList;
  PSZ pszIDrive;
  PAPSZ papszIDriveList;
  HMODULE hMod;
  CHAR szFullFile[CCHMAXPATH];  // in: initial name or pattern ("*.QIF"); out: the file
  PAPSZ papszFQFilename;
  ULONG ulFQFCount;
  USHORT usDlgId;
  SHORT x;
  SHORT y;
  SHORT sEAType;
} FILEDLG, *PFILEDLG;

// Runs the file dialog modally; answers a non-zero handle when the dialog ran (whatever the
// user chose), NULLHANDLE when it could not (bad record, no window system). The dialog's
// window word QWP_USER holds pfild while it runs.
HWND WinFileDlg(HWND hwndParent, HWND hwndOwner, PFILEDLG pfild);
MRESULT WinDefFileDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinFreeFileDlgList(PAPSZ papszFQFilename);

// ---- Font dialog ------------------------------------------------------------------------------
#define FNTS_CENTER 0x00000001u
#define FNTS_CUSTOM 0x00000002u
#define FNTS_OWNERDRAWPREVIEW 0x00000004u
#define FNTS_HELPBUTTON 0x00000008u
#define FNTS_APPLYBUTTON 0x00000010u
#define FNTS_RESETBUTTON 0x00000020u
#define FNTS_MODELESS 0x00000040u
#define FNTS_INITFROMFATTRS 0x00000080u
#define FNTS_BITMAPONLY 0x00000100u
#define FNTS_VECTORONLY 0x00000200u
#define FNTS_FIXEDWIDTHONLY 0x00000400u
#define FNTS_PROPORTIONALONLY 0x00000800u
#define FNTS_NOSYNTHESIZEDFONTS 0x00001000u

// Controls of the font dialog.
#define DID_FONT_DIALOG 300
#define DID_NAME 301
#define DID_STYLE 302
#define DID_SIZE 303
#define DID_SAMPLE 304
#define DID_NAME_PREFIX 305
#define DID_STYLE_PREFIX 306
#define DID_SIZE_PREFIX 307

// The font dialog's record. In: pszFamilyname (a buffer of usFamilyBufLen bytes, empty or the
// family to start with), fxPointSize, clrFore / clrBack for the preview, hpsScreen. Out, on
// DID_OK: the chosen family in pszFamilyname, fxPointSize, fAttrs (face name, selection,
// lMaxBaselineExt, lAveCharWidth for that size) and the metrics lEmHeight, lXHeight,
// lExternalLeading in pels at that size.
typedef struct _FONTDLG {
  ULONG cbSize;
  HPS hpsScreen;
  HPS hpsPrinter;
  PSZ pszTitle;        // null: "Font"
  PSZ pszPreview;      // null: "abcdABCD"
  PSZ pszPtSizeList;
  PFNWP pfnDlgProc;
  PSZ pszFamilyname;
  FIXED fxPointSize;
  ULONG fl;            // FNTS_*
  ULONG flFlags;
  ULONG flType;
  ULONG flTypeMask;
  ULONG flStyle;
  ULONG flStyleMask;
  LONG clrFore;        // preview colours, 0xRRGGBB
  LONG clrBack;
  ULONG ulUser;
  LONG lReturn;
  LONG lSRC;
  LONG lEmHeight;
  LONG lXHeight;
  LONG lExternalLeading;
  HMODULE hMod;
  FATTRS fAttrs;
  SHORT sNominalPointSize;
  USHORT usWeight;
  USHORT usWidth;
  SHORT x;
  SHORT y;
  USHORT usDlgId;
  USHORT usFamilyBufLen;
  USHORT usReserved;
} FONTDLG, *PFONTDLG;

// Runs the font dialog modally; answers as WinFileDlg does (cbSize must be sizeof(FONTDLG)).
HWND WinFontDlg(HWND hwndParent, HWND hwndOwner, PFONTDLG pfntd);
MRESULT WinDefFontDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
