// ACCOUNT_NEW: the form of the new-account wizard (SCREEN_WIZARD1-3) and of account editing
// (SCREEN_EDITACCOUNT), allocated while one of them is shown.
#pragma once

#include "pmtypes.h"
#include "records.h"

// One tax form the wizard's tax-form list offers.
typedef struct _TAX_FORM_STRUCT {
  CHAR szRevision[5];
  CHAR szFormID[20];
  CHAR szPDFDesc[50];
  CHAR szFormDesc[65];
} TAX_FORM_STRUCT;

#define ACCNEW_GRID 10        // rows and columns of the edit grid
#define ACCNEW_FIELDS 9       // entry fields of the wizard's second page
#define ACCNEW_TEXT 101       // the longest field (Comments) and its NUL

typedef struct _ACCOUNT_NEW {
  ACCOUNT Account;                           // the account the wizard builds
  RECTL rWindow;                             // the form's area
  HWND hwndDropDown;                         // the wizard's account-type combobox (170)
  HWND hwndEntry[10];                        // the wizard's entry fields (180-188)
  HWND hwnd[ACCNEW_GRID][ACCNEW_GRID];       // the edit grid's controls by row and column
  USHORT usHwndNumY;
  USHORT usHwndNumX[ACCNEW_GRID];
  ULONG ulHeadingColor[ACCNEW_GRID][ACCNEW_GRID];
  ULONG ulHeadingAttr[ACCNEW_GRID][ACCNEW_GRID];
  PCSZ ulControlType[ACCNEW_GRID][ACCNEW_GRID];
  ULONG ulControlFlags[ACCNEW_GRID][ACCNEW_GRID];
  CHAR szHeading[ACCNEW_GRID][ACCNEW_GRID][30];
  CHAR szInitText[ACCNEW_GRID][ACCNEW_GRID][ACCNEW_TEXT];
  BOOL bShowWindow[ACCNEW_GRID][ACCNEW_GRID];
  RECTL rHwnd[ACCNEW_GRID][ACCNEW_GRID];    // x, y, width, height
  USHORT usWinPosX[ACCNEW_GRID][ACCNEW_GRID];
  USHORT usWinPosY[ACCNEW_GRID];
  HWND hwndList;                             // the wizard's tax-form list (190)
  USHORT usEntrySelect;                      // the wizard field with the focus
  USHORT usMaxEntry;                         // 9
  USHORT usEntrySize;                        // 200
  USHORT usListBoxSize;
  RECTL rDropDown;                           // x, y, width, height
  RECTL rListBox;                            // x, y, width, height
  TAX_FORM_STRUCT* Taxes;                    // the tax forms chosen on the second page
  USHORT usTaxCount;
  // What was typed on the second page, kept so that a refused save can show it again.
  CHAR szTyped[ACCNEW_FIELDS][ACCNEW_TEXT];
  double dInitialBalance;
} ACCOUNT_NEW;
