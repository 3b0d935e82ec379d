// IMPORT_OFX: the OFX/QFX preview's state inside the main window. The statement itself
// (OFX_File, StmtTrn) joins this record with the preview view; the shell uses the pane,
// the update flag and the preview's controls.
#pragma once

#include "pmtypes.h"

typedef struct _IMPORT_OFX {
  RECTL rWindow;                   // the transaction pane
  SHORT InflateX, InflateY;
  USHORT MaxLines;
  double dHeight;
  USHORT usStmtCount;
  RECTL rScroll;
  BOOL bSliderUpdate;              // list-only update after scrolling
  USHORT usSlideRings;
  HWND hwndScroll;                 // scroll bar 195
  HWND hwndAccountList;            // list box 200
  HWND hwndEdit[2];                // entry fields 201, 202
  HWND hwndButton[2];              // push buttons 303, 304
  SHORT usSaveScreen;
} IMPORT_OFX;
