// SCREEN_REGISTER: the register of one account, two drawn lines per entry with running
// balances, opened at the end of the accounts list's slide.
#pragma once

#include "fontrecords.h"
#include "pmwin.h"
#include "records.h"

namespace finance {

struct _VIEW;
typedef struct _VIEW VIEW;
struct _MAINWINDOWDATA;
typedef struct _MAINWINDOWDATA MAINWINDOWDATA;

// The register's state, MAINWINDOWDATA::Register. The shell uses the geometry, the update
// flags and the pressed states (the entry forms draw their Cancel and Save with them); the
// register view owns the rest. Counts and positions of entries are 32-bit, so a register
// longer than 65,535 entries is held, scrolled and selected through its whole length.
struct RegisterState {
  ACC_INFO* pEntries;              // the open account's entries, usNumRec of them
  SIZEF sfAccount;
  ULONG usNumRec;                  // entries in pEntries
  RECTL rWindow;                   // the register rectangle
  RECTL rScroll;                   // scroll bar: x, y, width, height
  HWND hwndScroll;                 // scroll bar 151
  ULONG usSliderPos;               // index of the first entry drawn
  BOOL bSliderUpdate;              // the next paint is a list-only update
  BOOL bRegisterUpdate;            // the next paint refills only the cells it draws
  LONG lcxBorder, lcyBorder;
  USHORT usSlideRings;
  USHORT usPositions[10];
  USHORT usNumPositions;
  double dPositionsRatio[10];
  ULONG ulTextRegColor;
  ULONG ulTextMinusColor;
  USHORT MaxLines;                 // drawn lines, two per entry (registerlayout.h)
  double dHeight;                  // their height
  BOOL bLineValid;
  USHORT pLine;
  USHORT usOldLinePos;
  USHORT usLinePos;
  SHORT InflateX, InflateY;        // -25, -25
  ULONG usChkSel;                  // line chosen by a right click on the check number
  ULONG usDelSel;                  // entry chosen by the last right click
  BOOL bSelValid;                  // the last right click fell on a drawn entry
  USHORT usCancelSel, usSaveSel;   // pressed Cancel and Save of the entry forms
  USHORT usXval;                   // close box: 1 raised, 2 pressed
  LONG lColumnNeed[7];             // the width the cell texts of each column need; for the
                                   // payee, the least it keeps
  LONG lHeadingNeed[7];            // the width each column's heading needs
};


extern const VIEW RegisterView;

// The register's layout for a client of cx by cy pels: the rectangle, the columns (from their
// proportions and what their texts need), the scroll bar and the line count
// (LayOutRegister). Used on entering and on every WM_SIZE; the paint and the clicks only read
// it.
void LayoutRegister(HWND hwnd, MAINWINDOWDATA* p, LONG cx, LONG cy);

// The entry a right click chose for Delete, Edit and Copy, or null when the click fell off
// the drawn entries.
const ACC_INFO* SelectedEntry(const MAINWINDOWDATA* p);

}  // namespace finance
