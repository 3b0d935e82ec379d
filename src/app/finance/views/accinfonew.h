// ACC_INFONEW: the record of the add and edit entry forms (SCREEN_ADDENTRY and
// SCREEN_EDITENTRY): the entry, the panel and the grid of child controls, the category
// chooser's lines. Allocated zeroed when a form opens and freed when it closes.
#pragma once

#include "pmtypes.h"
#include "records.h"

#define FORM_ROWS 10
#define FORM_COLS 10

typedef struct _ACC_INFONEW {
  ACC_INFO Acc_Info;                          // the entry typed (add) or as loaded (edit)
  RECTL rWindow;                              // the form panel
  HWND hwnd[FORM_ROWS][FORM_COLS];            // the created controls
  PCSZ ulControlType[FORM_ROWS][FORM_COLS];   // window class of each control
  ULONG ulControlFlags[FORM_ROWS][FORM_COLS]; // window style of each control
  USHORT usTextLimit[FORM_ROWS][FORM_COLS];   // entry fields: the most characters they take
  USHORT usHwndNumY;                          // rows
  USHORT usHwndNumX[FORM_ROWS];               // controls in each row
  RECTL rHwnd[FORM_ROWS][FORM_COLS];          // placement: x, y, width, height
  POINTL ptlNextWin[FORM_ROWS][FORM_COLS];    // Tab / Enter goes to (x column, y row)
  POINTL ptlPrevWin[FORM_ROWS][FORM_COLS];    // Shift+Tab goes to
  CHAR szHeading[FORM_ROWS][FORM_COLS][30];   // drawn above the control
  CHAR szInitText[FORM_ROWS][FORM_COLS][61];
  BOOL bShowWindow[FORM_ROWS][FORM_COLS];     // the control exists
  ULONG ulHeadingColor[FORM_ROWS][FORM_COLS];
  ULONG ulHeadingAttr[FORM_ROWS][FORM_COLS];  // WinDrawText flags of the heading
  USHORT usWinPosX[FORM_ROWS][FORM_COLS + 1]; // x from the panel's left; after the last: row end
  USHORT usWinPosY[FORM_ROWS];                // each row's distance below the panel's top
  ULONG* pulCatNum;                           // category number behind each list line
  ULONG ulCatLines;                           // lines in pulCatNum
  ULONG ulCatSel;                             // the chosen category
  BOOL bEdit;                                 // SCREEN_EDITENTRY's form
} ACC_INFONEW;
