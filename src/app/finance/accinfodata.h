// ACC_INFODATA: the register view's state inside the main window. The shell uses the
// geometry, the update flags and the pressed states; the register view owns the rest.
#pragma once

#include "fontrecords.h"
#include "records.h"

typedef struct _ACC_INFODATA {
  ACC_INFO* pAcc_Info;             // the open account's entries, usNumRec of them
  SIZEF sfAccount;
  USHORT usNumRec;
  USHORT usFewer;
  RECTL rWindow;                   // the register rectangle
  RECTL rScroll;                   // scroll bar: x, y, width, height
  HWND hwndScroll;                 // scroll bar 151
  USHORT usSliderPos;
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
  USHORT usChkSel;                 // line chosen by a right click on the check number
  USHORT usDelSel;                 // entry chosen by the last right click
  USHORT usCancelSel, usSaveSel;   // pressed Cancel and Save of the entry forms
  USHORT usXval;                   // close box: 1 raised, 2 pressed
  FONTMETRICS fm;
} ACC_INFODATA;
