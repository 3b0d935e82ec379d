// CATEGORY_STRUCT: the categories view's state inside the main window. The tree node type is
// completed by the categories view.
#pragma once

#include "pmtypes.h"

struct _CATEGORY_DATA_STRUCT;

typedef struct _CATEGORY_STRUCT {
  USHORT usScreenSave;             // the view shown before this one
  RECTL rWindowOuter;
  RECTL rWindowInner;              // the list area
  SHORT BorderRed, BorderGreen, BorderBlue;
  SHORT InflateX, InflateY;
  USHORT usHighlight;
  CHAR szHeadingText[10][30];
  double dColumnRatio[10];
  USHORT usColumns;
  struct _CATEGORY_DATA_STRUCT* Cat_Data;
  ULONG ulCatCount;
  ULONG ulTotCount;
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
} CATEGORY_STRUCT;
