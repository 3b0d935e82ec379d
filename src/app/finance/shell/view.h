// The views of the main window. The client shows one drawn view at a time (usScreen); each view
// is a row of hooks in one table (views.cpp), and ClientWindowProc asks the view shown first,
// then does what is common to all views itself (boards, fonts, menus, the shell's commands).
// ShowView is the one place that changes the view shown.
//
// Adding a view:
//   1. One file pair <name>view.h/.cpp in src/app/finance/views: the .cpp defines the view's
//      hooks and `const VIEW <Name>View = {...}`; the .h declares it and whatever other code
//      calls. The view's own state is a struct <Name>State declared in that header, which
//      needs neither view.h nor mainwindowdata.h (it forward-declares VIEW and MAINWINDOWDATA),
//      so that mainwindowdata.h can include it; MAINWINDOWDATA holds it as one member named
//      after the view (AccountsListState AccountsList). The Release hook frees what the state
//      holds when the main window goes. What several views read (the store's accounts, the
//      category tree) is not a view's: it lives in SessionState (model/session.h).
//      A view that draws a list lays it out with windowless functions in a <name>layout pair
//      beside it (rectangles, lines that fit, the line under a point), which its Paint and its
//      clicks both use and a test checks alone.
//   2. A SCREEN_* number in mainwindowdata.h and one row in the table of views.cpp.
//   3. Its opening prepares the view's state and calls ShowView; closing calls ShowView with
//      the view that follows (LeaveView for a view that lies over another).
//   4. Its command ids in resources/commandids.h, its menu entries in resources/menus.cpp.
//   5. One test file tests/app/finance/<name>view_test.cpp that drives the view on the headless
//      desktop (ProgramTest: input sent, store, recorded boxes and the picture checked).
// Every hook is optional (nullptr: the view does nothing there); a row names only the hooks it
// has, with designated initialisers. Hooks receive the main window's state explicitly; a view
// never reads MainWindowData behind its caller's back.
#pragma once

#include "mainwindowdata.h"
#include "pmwin.h"

namespace finance {

// What the shell paints behind a view at WM_PAINT.
enum VIEW_BACKGROUND {
  BACKGROUND_ALL,    // the boards inside the update rectangle (unless a list-only update)
  BACKGROUND_NONE,   // nothing: the view repaints part of itself over what is there
  BACKGROUND_STRIP,  // only the boards inside the strip the view gives
};

typedef struct _VIEW {
  const char* pszName = "";  // the SCREEN_* name, for messages and tests

  // Entered: usScreen is already this view. Makes its child windows and state.
  void (*Enter)(HWND hwnd, MAINWINDOWDATA* p) = nullptr;
  // Left: tears down the view's child windows after the accounts list was rebuilt from outside
  // (UnRegisterWindow) or before another view is entered (ShowView).
  void (*Leave)(HWND hwnd, MAINWINDOWDATA* p) = nullptr;
  // A view that lies over another: the view shown again when this one is left (LeaveView).
  SCREEN (*Below)(const MAINWINDOWDATA* p) = nullptr;
  // The main window goes: frees what the view's state holds (views that share a state may
  // each name the same function, which frees it once).
  void (*Release)(MAINWINDOWDATA* p) = nullptr;
  // Hides (FALSE) or shows (TRUE) the view's child windows while another view lies over it.
  void (*ShowChildren)(MAINWINDOWDATA* p, BOOL fShow) = nullptr;

  // Lays out the view in a client of cx by cy pels, after the shell's general sizing.
  void (*Size)(HWND hwnd, MAINWINDOWDATA* p, LONG cx, LONG cy) = nullptr;
  // What the shell paints behind the view; *prclStrip is read for BACKGROUND_STRIP.
  VIEW_BACKGROUND (*Background)(const MAINWINDOWDATA* p, RECTL* prclStrip) = nullptr;
  // Paints the view over the background; update is the paint's update rectangle.
  void (*Paint)(HWND hwnd, MAINWINDOWDATA* p, HPS hps, const RECTL& update) = nullptr;

  // WM_COMMAND: TRUE when the view took the id (the shell then does nothing more with it).
  BOOL (*Command)(HWND hwnd, MAINWINDOWDATA* p, USHORT id) = nullptr;
  // Mouse button 1 (WM_BUTTON1DOWN, WM_BUTTON1UP, WM_BUTTON1CLICK, WM_BUTTON1DBLCLK) and
  // WM_MOUSEMOVE at pt in client coordinates. The shell gives down, up, move and double click
  // the default processing afterwards whatever the view did.
  void (*Mouse)(HWND hwnd, MAINWINDOWDATA* p, ULONG msg, POINTL pt) = nullptr;
  // Lines a page of WM_VSCROLL moves; nullptr: 5.
  LONG (*ScrollPage)(const MAINWINDOWDATA* p) = nullptr;
  // The shell has moved the scroll bar (any WM_VSCROLL but the end of scrolling): mark a
  // list-only update and give the area to repaint; FALSE: nothing to repaint.
  BOOL (*Scrolled)(MAINWINDOWDATA* p, RECTL* prclArea) = nullptr;
  // A right click at pt: the pop-up menu's id and its default item in *pulDefault, 0 for no
  // menu. May record what was clicked for the commands that follow.
  ULONG (*PopupChoice)(MAINWINDOWDATA* p, POINTL pt, ULONG* pulDefault) = nullptr;
  // Any other message (WM_CHAR, WM_CONTROL, WM_TIMER, the program's own messages): TRUE when
  // the view took it, with the window procedure's result in *pmr.
  BOOL (*Message)(HWND hwnd, MAINWINDOWDATA* p, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT* pmr) = nullptr;
} VIEW;

// The row of `usScreen`; a number outside the table gives the empty SCREEN_NONE row.
const VIEW& ViewOf(USHORT usScreen);
// The row of the view shown.
inline const VIEW& CurrentView(const MAINWINDOWDATA* p) { return ViewOf(p->usScreen); }

// How ShowView changes views.
enum SHOW_MODE {
  SHOW_LEAVING,      // the view shown is left (its Leave hook), the new one entered (Enter)
  SHOW_AS_PREPARED,  // neither hook: the caller has left the view shown or lays the new one
                     // over it, and the new one's state is as the caller made it
};

// Makes `next` the view shown: the one place that changes usScreen.
void ShowView(HWND hwnd, MAINWINDOWDATA* p, SCREEN next, SHOW_MODE mode = SHOW_LEAVING);

// Leaves the view shown (its Leave hook); a view that lies over another (its Below hook) shows
// that one again as it was.
void LeaveView(HWND hwnd, MAINWINDOWDATA* p);

// The main window goes: every view's Release hook.
void ReleaseViews(MAINWINDOWDATA* p);

}  // namespace finance
