// The window system's calls: anchor block and queue, classes and windows, messages, painting,
// focus and capture, timers, frames, menus, accelerators, strings and the window list.
//
// One thread owns the window system: every call below must come from the thread that called
// WinInitialize. Handles are checked on every call; a stale or unknown handle makes the call
// fail (FALSE, 0 or NULLHANDLE) instead of touching freed memory.
//
// Coordinates are pels with y upwards: a window's position is its lower-left corner in its
// parent's coordinates; a window's own coordinates start at (0, 0) at its lower-left corner.
#pragma once

#include "pmdefs.h"

// ---- Anchor block and queue ----------------------------------------------------------------
// Starts the window system on a display (a real window when one can be opened, or the headless
// desktop the test interface chose). Without a display it prints why on standard error and
// answers NULLHANDLE.
HAB WinInitialize(ULONG flOptions);
// Destroys every remaining window and closes the display.
BOOL WinTerminate(HAB hab);
HMQ WinCreateMsgQueue(HAB hab, LONG cmsg);
BOOL WinDestroyMsgQueue(HMQ hmq);

// Waits for the next message (posted, then input, then paint, then timer) and answers FALSE
// when it is WM_QUIT. hwndFilter / msgFirst..msgLast restrict what is taken (0 = anything).
// Once SIGTERM or SIGHUP asked the program to end (pmsignals.h) it answers WM_QUIT at once.
BOOL WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFirst, ULONG msgLast);
// Like WinGetMsg without waiting; answers FALSE when nothing is there. PM_REMOVE takes it.
BOOL WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFirst, ULONG msgLast, ULONG fl);
// Calls the procedure of pqmsg->hwnd; a message for a destroyed or null window is dropped.
MRESULT WinDispatchMsg(HAB hab, PQMSG pqmsg);
// Appends a message to the queue; FALSE for a window that does not exist. hwnd 0 posts a
// message for no window (WinGetMsg still returns it).
BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2);
// Calls the window's procedure at once (re-entrant); 0 for a window that does not exist.
MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// WM_CLOSE posts WM_QUIT; WM_PAINT validates; WM_CHAR goes on to the owner (so keys a
// window does not use reach its owner); WM_SYSCOMMAND goes to the window's frame; everything
// else answers 0.
MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// ---- Classes and windows ---------------------------------------------------------------------
BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle,
                      ULONG cbWindowData);
HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y,
                     LONG cx, LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id,
                     PVOID pCtlData, PVOID pPresParams);
// A frame with the parts flCreateFlags asks for (FCF_*), and a client of pszClientClass when
// that is not null. FCF_MENU and FCF_ACCELTABLE load resource idResources; a missing menu
// resource makes the call fail. FCF_SHELLPOSITION gives the frame a default place and size.
HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass,
                        PCSZ pszTitle, ULONG flClientStyle, HMODULE hmod, ULONG idResources,
                        HWND* phwndClient);
// Sends WM_DESTROY to the window and then to its descendants and frees them all; queued
// messages for them are dropped.
BOOL WinDestroyWindow(HWND hwnd);
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp);
BOOL WinIsWindow(HAB hab, HWND hwnd);
HWND WinQueryDesktopWindow(HAB hab, HDC hdc);  // HWND_DESKTOP
HWND WinQueryObjectWindow(HWND hwndDesktop);   // HWND_OBJECT
HWND WinQueryWindow(HWND hwnd, LONG cmd);
BOOL WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw);
BOOL WinSetOwner(HWND hwnd, HWND hwndNewOwner);
BOOL WinIsChild(HWND hwnd, HWND hwndParent);
HWND WinWindowFromID(HWND hwndParent, ULONG id);
USHORT WinQueryWindowUShort(HWND hwnd, LONG index);
BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT us);
ULONG WinQueryWindowULong(HWND hwnd, LONG index);
BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul);
PVOID WinQueryWindowPtr(HWND hwnd, LONG index);
BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p);
LONG WinQueryClassName(HWND hwnd, LONG cchMax, PCHAR pch);
HAB WinQueryAnchorBlock(HWND hwnd);

// ---- Position, visibility, enable state, text ------------------------------------------------
BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl);
BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp);
// The window's own rectangle: (0, 0, cx, cy).
BOOL WinQueryWindowRect(HWND hwnd, PRECTL prcl);
BOOL WinShowWindow(HWND hwnd, BOOL fShow);
// Whether the window and all its ancestors are visible.
BOOL WinIsWindowVisible(HWND hwnd);
BOOL WinEnableWindow(HWND hwnd, BOOL fEnable);
BOOL WinIsWindowEnabled(HWND hwnd);
BOOL WinSetWindowText(HWND hwnd, PCSZ pszText);
// Copies at most cchBufferMax - 1 characters and a NUL; answers the number copied.
LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCHAR pchBuffer);
LONG WinQueryWindowTextLength(HWND hwnd);
// Points from one window's coordinates into another's (HWND_DESKTOP for the desktop).
BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt);
BOOL WinQueryPointerPos(HWND hwndDesktop, PPOINTL pptl);
HWND WinWindowFromPoint(HWND hwndParent, PPOINTL pptl, BOOL fChildren);

// ---- Focus, activation, capture ----------------------------------------------------------------
// Sends WM_SETFOCUS (FALSE) to the window losing the focus, then WM_SETFOCUS (TRUE) to the
// window receiving it, both before the call returns.
BOOL WinSetFocus(HWND hwndDesktop, HWND hwndSetFocus);
HWND WinQueryFocus(HWND hwndDesktop);
HWND WinQueryActiveWindow(HWND hwndDesktop);
BOOL WinSetActiveWindow(HWND hwndDesktop, HWND hwnd);
BOOL WinSetCapture(HWND hwndDesktop, HWND hwnd);  // hwnd 0 releases
HWND WinQueryCapture(HWND hwndDesktop);

// ---- Painting ------------------------------------------------------------------------------
// Adds prcl (null = the whole window) to the window's invalid area; fIncludeChildren FALSE
// still reaches the children when the window lacks WS_CLIPCHILDREN (they would be painted
// over otherwise).
BOOL WinInvalidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren);
BOOL WinValidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren);
BOOL WinQueryUpdateRect(HWND hwnd, PRECTL prcl);
// A presentation space clipped to the invalid area and the visible part of the window; *prcl
// receives the bounding rectangle of the invalid area in window coordinates. The window is
// valid afterwards. hps NULLHANDLE asks for a new one.
HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL prcl);
BOOL WinEndPaint(HPS hps);
// A presentation space for drawing outside WM_PAINT, clipped to the visible part only.
HPS WinGetPS(HWND hwnd);
BOOL WinReleasePS(HPS hps);
// The window's device context, for GpiCreatePS: a space made on it always draws where the
// window currently is, clipped to its visible part (and to the update area between
// WinBeginPaint and WinEndPaint on that space). The handle lives as long as the window.
HDC WinOpenWindowDC(HWND hwnd);
HDC WinQueryWindowDC(HWND hwnd);
HWND WinWindowFromDC(HDC hdc);
// Paints any invalid windows at once (sends WM_PAINT) instead of waiting for the queue.
BOOL WinUpdateWindow(HWND hwnd);

// ---- Timers ----------------------------------------------------------------------------------
// Starts (or restarts) timer idTimer of hwnd firing every dtTimeout ms. For hwnd 0 the id is
// handed out by the system (above TID_USERMAX) and returned; such a timer with dtTimeout 0
// never fires, which is how a program obtains a free id for later use. Answers 0 on failure.
ULONG WinStartTimer(HAB hab, HWND hwnd, ULONG idTimer, ULONG dtTimeout);
BOOL WinStopTimer(HAB hab, HWND hwnd, ULONG idTimer);
// Milliseconds from the program's clock (tests set it).
ULONG WinGetCurrentTime(HAB hab);

// ---- System values, alarms, strings, window list ---------------------------------------------
LONG WinQuerySysValue(HWND hwndDesktop, LONG iSysValue);
BOOL WinAlarm(HWND hwndDesktop, ULONG rgfType);
// String idString of the program's string table into pchBuffer (at most cchMax - 1
// characters and a NUL); answers the number copied, 0 (and an empty text) when missing.
LONG WinLoadString(HAB hab, HMODULE hmod, ULONG idString, LONG cchMax, PSZ pchBuffer);
HSWITCH WinAddSwitchEntry(const SWCNTRL* pswctl);
ULONG WinRemoveSwitchEntry(HSWITCH hsw);

// ---- Menus ---------------------------------------------------------------------------------
// A menu window built from menu resource idMenu, owned by and child of hwndFrame (hidden
// until popped up, unless hwndFrame is a frame, which takes it as its menu bar).
HWND WinLoadMenu(HWND hwndFrame, HMODULE hmod, ULONG idMenu);
// Shows hwndMenu at (x, y) of hwndParent and tracks it until an item is chosen (WM_COMMAND
// posted to hwndOwner) or it is dismissed. idItem is selected first.
BOOL WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y, LONG idItem,
                  ULONG fs);

// ---- Built-in classes of other parts of the layer ----------------------------------------
namespace platform::pm {
// Adds a function that registers window classes (the controls'); it runs after the layer's
// own classes at every WinInitialize, and at once when the window system already runs.
// Adding the same function again does nothing.
void AddClassRegistrar(BOOL (*registrar)(HAB hab));

// Whether WinInitialize will find a display: the headless back-end was chosen (the test
// interface, or CVL_DISPLAY=headless), or an X11 or Wayland server answers now. False, with
// *pszWhy (cbWhy bytes) saying why, otherwise. Lets a program refuse to start before it opens
// anything else.
BOOL DisplayAvailable(PSZ pszWhy, ULONG cbWhy);

// Whether a picture sent now would reach the display at once: FALSE right after one went out,
// while the display's rate (about 60 pictures a second on a real display) holds the next one
// back. Lets a control that a busy program changes many times a second leave its drawing to
// the next picture.
BOOL PictureDue(void);
}  // namespace platform::pm

// ---- Accelerators --------------------------------------------------------------------------
HACCEL WinLoadAccelTable(HAB hab, HMODULE hmod, ULONG idAccelTable);
HACCEL WinCreateAccelTable(HAB hab, const ACCEL* paccel, ULONG count);
BOOL WinDestroyAccelTable(HACCEL haccel);
// hwndFrame 0 sets the queue's table, used when the focus frame has none.
BOOL WinSetAccelTable(HAB hab, HACCEL haccel, HWND hwndFrame);
HACCEL WinQueryAccelTable(HAB hab, HWND hwndFrame);
