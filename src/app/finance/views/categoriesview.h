// SCREEN_CATEGORIES: the category tree with its drawn buttons, opened over the view shown
// before it and returning to that view when it closes.
//
// The list shows every category in pre-order, indented by depth, with five drawn buttons
// ("New...", "Edit...", "Delete...", "Budget...", "Exit" posting IDC_CATEGORY_NEW ...
// IDC_CATEGORY_EXIT while the view is shown), three drawn tabs and scroll bar
// ID_SCROLL_CATEGORIES. Every change goes to the store and the tree is loaded again.
#pragma once

#include "pmwin.h"

namespace finance {

struct _VIEW;
typedef struct _VIEW VIEW;
struct _MAINWINDOWDATA;
typedef struct _MAINWINDOWDATA MAINWINDOWDATA;

// The categories view's state, MAINWINDOWDATA::Categories: the frame's geometry, the drawn
// buttons and tabs, the selected line and the marks of a partial repaint. The tree it shows is
// the session's (model/session.h); the geometry is laid out by categorieslayout.h.
struct CategoriesState {
  USHORT usScreenSave;             // the view shown before this one
  RECTL rWindowOuter;
  RECTL rWindowInner;              // the list area
  SHORT BorderRed, BorderGreen, BorderBlue;
  SHORT InflateX, InflateY;
  USHORT usHighlight;
  CHAR szHeadingText[10][30];
  double dColumnRatio[10];
  USHORT usColumns;
  ULONG MaxLines;                  // list lines that fit: the page of a page scroll
  double dHeight;
  BOOL bSelected;
  ULONG ulSelected;
  HWND hwndButtons[10];            // entry 0: the scroll bar 194
  RECTL rButtons[10];              // the drawn buttons
  SHORT sButtonState[10];          // -1 disabled, 0 up, 1 pressed
  CHAR szButtonText[10][10];
  BOOL bDrawButtons;               // button redraw only
  USHORT usMaxButtons;
  USHORT usSlideRings;
  USHORT usSliderPos;
  BOOL bSliderUpdate;              // list-only update after scrolling
  USHORT usTabSelected;
  USHORT usMaxTabs;
  USHORT ulTabLen;
  BOOL bTabClicked;                // tab change: the next paint skips the background
};

extern const VIEW CategoriesView;

// Command IDC_CATEGORIES ("~Category/Transfers"): opens the categories view over the view
// shown (or refreshes it in place when it is shown already).
void OpenCategories(HWND hwnd, MAINWINDOWDATA* p);

}  // namespace finance
