// ACC_INFODATA: the register view's state inside the main window. The shell uses the
// geometry, the update flags and the pressed states; the register view owns the rest.
// Counts and positions of entries are 32-bit, so a register longer than 65,535 entries is
// held, scrolled and selected through its whole length.
#pragma once

#include "fontrecords.h"
#include "records.h"

typedef struct _ACC_INFODATA {
  ACC_INFO* pAcc_Info;             // the open account's entries, usNumRec of them
  SIZEF sfAccount;
  ULONG usNumRec;                  // entries in pAcc_Info
  ULONG usFewer;                   // entries drawn: min(usNumRec, MaxLines / 2)
  RECTL rWindow;                   // the register rectangle
  RECTL rScroll;                   // scroll bar: x, y, width, height
  HWND hwndScroll;                 // scroll bar 151
  ULONG usSliderPos;               // index of the first entry drawn
  BOOL bSliderUpdate;              // the next paint is a list-only update
  BOOL bRegisterUpdate;            // the next paint refills only the cells it draws
  LONG lcxBorder, lcyBorder;
  USHORT usSlideRings;
  USHORT usPositions[10];
  USHORT usNumPositions;
  double dPositionsRatio[10];
  ULONG ulTextRegColor;
  ULONG ulTextMinusColor;
  USHORT MaxLines;
  double dHeight;
  BOOL bLineValid;
  USHORT pLine;
  USHORT usOldLinePos;
  USHORT usLinePos;
  SHORT InflateX, InflateY;        // -25, -25
  ULONG usChkSel;                  // line chosen by a right click on the check number
  ULONG usDelSel;                  // entry chosen by the last right click
  BOOL bSelValid;                  // the last right click fell on a drawn entry
  USHORT usCancelSel, usSaveSel;   // pressed Cancel and Save of the entry forms
  USHORT usXval;                   // close box: 1 raised, 2 pressed
  FONTMETRICS fm;
  LONG lColumnNeed[7];             // the width the cell texts of each column need; for the
                                   // payee, the least it keeps
  LONG lHeadingNeed[7];            // the width each column's heading needs
} ACC_INFODATA;
