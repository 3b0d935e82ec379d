// MAINWINDOWDATA: the main window's state, one per process, allocated when the main client is
// created and pointed to by the global MainWindowData (null before and after).
//
// What lives here: the shell's own state (the boards, the client's presentation space, the
// view shown, the fonts) and one member per view holding that view's state. Each view's state
// struct is declared beside the view, in the view's own header (views/<name>view.h) or, for
// a state two views share, in the header of the part they share (parts/entryform.h,
// parts/accountform.h, parts/registerparts.h); the comments on the members below name it.
// What several views share (the store's accounts and account types, the open accounts list
// and its selected account, the category tree) is the session (model/session.h).
#pragma once

#include "accountform.h"
#include "accountsview.h"
#include "categoriesview.h"
#include "entryform.h"
#include "fontrecords.h"
#include "globals.h"
#include "ofxview.h"
#include "registerparts.h"
#include "session.h"
#include "pmtypes.h"

namespace finance {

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
  SessionState Session;        // what several views share (session.h)
  AccountsListState AccountsList;  // SCREEN_ACCOUNTS (accountsview.h)
  AccountFormState* pAccountForm;  // SCREEN_WIZARD1-3, SCREEN_EDITACCOUNT (accountform.h)
  RegisterState Register;          // SCREEN_REGISTER (registerparts.h)
  EntryFormState* pEntryForm;      // SCREEN_ADDENTRY, SCREEN_EDITENTRY (entryform.h)
  OfxPreviewState OfxPreview;      // SCREEN_OFX (ofxview.h)
  CategoriesState Categories;      // SCREEN_CATEGORIES (categoriesview.h)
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

}  // namespace finance
