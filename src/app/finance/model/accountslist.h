// The accounts list's state: the display list the account loading (accountreload.h) fills
// and the list view (views/accountsview.h) draws, with the view's geometry beside it. Plain
// data over the window system's types (fontrecords.h: SIZEF), so the windowless model can fill
// it.
#pragma once

#include "fontrecords.h"
#include "pmtypes.h"
#include "records.h"

namespace finance {

// The accounts list's state, MAINWINDOWDATA::AccountsList: the display list of the selected
// tab (pointers into the session's accounts, model/session.h) and its total, the panel's
// geometry, the slide animation and the growing shadow.
struct AccountsListState {
  ACCOUNT** pAccountDisp;          // the accounts of the selected tab, ulDisplayCount used
                                   // (as many slots as the session has accounts)
  double dTotalBalance;            // sum of Account_Balance over the display list
  USHORT MaxLines;
  USHORT MaxLinesOld;
  RECTL rWindow;                   // the panel; moves during the slide
  RECTL rWindowMove;               // the panel's resting rectangle during the slide
  RECTL rAccount;                  // the list area
  USHORT usSlideRings;
  LONG lcxBorder, lcyBorder;
  RECTL rTab;                      // the tab strip
  RECTL rScroll;                   // scroll bar: x, y, width, height
  HWND hwndScroll;                 // scroll bar 150
  USHORT usScrollSet;
  SIZEF sfAccountTabs;
  SIZEF sfAccountHeading;          // character box of the heading font
  USHORT usNeedsUpdate;            // 1: the next paint is partial (no background)
  USHORT usAnimate;
  RECTL rWrite;
  ULONG ulTextRegColor;
  double dHeight;
  USHORT usSetPoints[10];
  USHORT usNumSetPoints;
  double dSetPointsRatio[10];
  BOOL bLineValid;
  USHORT pLine;
  USHORT usLinePos, usOldLinePos;
  BOOL bSliderUpdate;              // the next paint is a list-only update
  SHORT InflateX, InflateY;        // -25, -25: the panel's border bands
  USHORT usShadowMask;
  USHORT usShadowX, usShadowY;
  USHORT usTabSize;                // width of one tab
  USHORT usTabSelected;
  ULONG ulDisplayCount;
  BOOL bAccountSelected;
  USHORT usAccountSelected;
  ULONG ulScrollPos;
  ULONG ulListNum;                 // index of the selected account in the display list
  BOOL bButton1Click;
  BOOL bOnTheMove;                 // the slide animation runs
  ULONG ulPostMsg;
  BOOL bDrawBackGround;
  ULONG ulMSCount;
  double dMoveSeconds;
  USHORT usTabStart;
  USHORT usXval;                   // close box: 1 normal, 2 pressed
  SIZEF sfAccount;
  USHORT usCancelSel;
  USHORT usSaveSel;                // pressed state of the wizard's button
  // The growing drop shadow runs on a timer: when it started and how many rings are drawn.
  BOOL bShadowGrowing;
  ULONG ulShadowStart;
  USHORT usShadowRings;
  // Measured by the last paint or sizing: the list font's and the tab font's line heights,
  // the tab scrolling arrows' text width and the number of tabs shown (clicks and the shadow
  // use them).
  LONG lListFontHeight;
  LONG lTabFontHeight;
  LONG lArrowWidth;                // the wider of "<<" and ">>" in the heading font
  USHORT usVisibleTabs;
  // The width each column's texts need, its heading's included (for holder, name and
  // number, which end in "..." where they are cut, the least they keep): a dragged boundary
  // stops there.
  LONG lColumnNeed[6];
};

}  // namespace finance
