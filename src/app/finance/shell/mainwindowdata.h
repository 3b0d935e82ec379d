// MAINWINDOWDATA: the main window's state, one per process, allocated when the main client is
// created and pointed to by the global MainWindowData (null before and after).
#pragma once

#include "accinfodata.h"
#include "accinfonew.h"
#include "accountnew.h"
#include "accountsview.h"
#include "categorystruct.h"
#include "fontrecords.h"
#include "globals.h"
#include "importofx.h"
#include "pmtypes.h"

// One cell of the background board map.
typedef struct _BOARDROW {
  USHORT usPos;       // never used
  USHORT usBoardNum;  // which of the 31 background bitmaps the cell shows, 0-30
} BOARDROW;

// One row of boards: BoardsX + 1 cells, the whole row shifted left by usOffset pels.
typedef struct _BOARDROWDATA {
  BOARDROW* BoardRow;
  USHORT usOffset;    // 0-150
} BOARDROWDATA;

// The views, by the number usScreen holds.
enum SCREEN : USHORT {
  SCREEN_NONE = 0,
  SCREEN_ACCOUNTS = 1,
  SCREEN_REGISTER = 2,
  SCREEN_WIZARD1 = 3,
  SCREEN_WIZARD2 = 4,
  SCREEN_WIZARD3 = 5,
  SCREEN_ADDENTRY = 6,
  SCREEN_EDITENTRY = 7,
  SCREEN_OFX = 8,
  SCREEN_CATEGORIES = 9,
  SCREEN_EDITACCOUNT = 10,
};

typedef struct _MAINWINDOWDATA {
  BOARDROWDATA* BoardRowData;  // BoardsY rows
  USHORT BoardsX;              // desktop width / 150 + 1
  USHORT BoardsY;              // desktop height / 30 + 1
  HPS hps;                     // the client's own presentation space
  USHORT usScreen;             // the view shown (a SCREEN); only ShowView changes it
  AccountsListState AccountsList;  // SCREEN_ACCOUNTS (accountsview.h)
  ACCOUNT_NEW* pAccNew;
  ACC_INFODATA Acc_Info;
  ACC_INFONEW* pAcc_InfoNew;
  IMPORT_OFX ImportOFX;
  CATEGORY_STRUCT Category;
  BOOL bAccountOpened;
  FATTRS fatDisplayFontAccount;
  FATTRS fatDisplayFontAccountTabs;
  FATTRS fatDisplayFontRegister;
  FATTRS fatHeadingTextAccount;
  FATTRS fatHeadingTextRegister;
  SIZEF sfDisplayFontAccount;
  SIZEF sfDisplayFontAccountTabs;
  SIZEF sfDisplayFontRegister;
  SIZEF sfHeadingTextAccount;
  SIZEF sfHeadingTextRegister;
} MAINWINDOWDATA;
