// SCREEN_OFX: the preview of an OFX or QFX statement, whose transactions the user posts into
// an account.
#pragma once

#include "ofxstatement.h"
#include "pmwin.h"

namespace finance {

struct _VIEW;
typedef struct _VIEW VIEW;
struct _MAINWINDOWDATA;
typedef struct _MAINWINDOWDATA MAINWINDOWDATA;

#define OFX_COLUMNS 8          // columns of the transaction grid

// The preview's state, MAINWINDOWDATA::OfxPreview: the statement with the transactions the
// preview shows and its date range, and the preview's layout and controls. The shell uses
// the pane, the update flag and the preview's controls.
//
// The statement is held from the opening of the preview until ReleaseOfxStatement
// (ofxstatement.h) frees it; only one is held at a time.
struct OfxPreviewState {
  RECTL rWindow;                   // the transaction pane, client coordinates
  SHORT InflateX, InflateY;        // not used by the preview
  OfxStatement Statement;          // the statement, its rows and its date range
  STMTTRN_STRUCT* MyStmtTrn;       // not used by the preview
  USHORT MaxLines;                 // rows that fit in the pane, at least 1
  double dHeight;                  // height of one row in pels
  USHORT usSetPoints[10];          // column positions from the pane's left edge
  USHORT usNumSetPoints;           // OFX_COLUMNS
  double dSetPointsRatio[10];      // column positions as fractions of the pane's width
  RECTL rScroll;                   // scroll bar: x, y, width, height
  BOOL bSliderUpdate;              // list-only update after scrolling or a date change
  USHORT usSlideRings;             // gap between the pane and the scroll bar
  HWND hwndScroll;                 // scroll bar 195
  HWND hwndAccountList;            // list box 200; each item's handle is the account number
  RECTL rListBox;                  // x, y, width, height
  HWND hwndEdit[2];                // entry fields 201 (begin date), 202 (end date)
  RECTL rEdit[2];                  // x, y, width, height
  HWND hwndButton[2];              // push buttons 303 "~Import", 304 "~Exit"
  RECTL rButton[2];                // x, y, width, height
  LONG lcxBorder;                  // width of the scroll bar
  LONG lcyBorder;                  // stored, not used
  SHORT usSaveScreen;              // the view to return to
};


extern const VIEW OfxView;

// Commands IDC_IMPORT_OFX and IDC_IMPORT_QFX: asks for a statement file, reads it and shows
// the preview.
void OpenOfxPreview(HWND hwnd, MAINWINDOWDATA* p, USHORT idCommand);

}  // namespace finance
