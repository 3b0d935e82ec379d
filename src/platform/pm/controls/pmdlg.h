// Dialogs from templates (pmresources.h) and message boxes.
//
// A dialog is a frame window whose procedure is the program's dialog procedure; the
// procedure hands what it does not handle to WinDefDlgProc. The controls of the template are
// children of the frame, placed in the area inside its border (template coordinates, y up),
// in template order, which is also the order of Tab / Shift+Tab through WS_TABSTOP controls;
// the arrow keys move within a WS_GROUP; Enter presses the focused push button or else the
// default one (BS_DEFAULT); Esc and closing the frame post WM_COMMAND DID_CANCEL; any
// WM_COMMAND that reaches WinDefDlgProc ends the dialog with the command's id.
//
// A modal dialog (WinProcessDlg, WinDlgBox) runs its own message loop: every window's
// messages keep being dispatched, but the top-level windows of the owner chain are disabled
// and take no input until the dialog ends. WM_QUIT ends the loop with DID_ERROR and is posted
// again for the caller's loop.
#pragma once

#include "pmctl.h"
#include "pmresources.h"

#ifndef DID_OK
#define DID_OK 1
#define DID_CANCEL 2
#define DID_ERROR 0xFFFF
#endif

// Creates dialog idDlg from the registered templates (hidden unless its template says
// WS_VISIBLE), sends WM_INITDLG (mp1 the first tab-stop control, mp2 pCreateParams) and
// answers its handle, or NULLHANDLE when the template is missing or the window system is not
// running. hmod is ignored.
HWND WinLoadDlg(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams);
// Shows the dialog and runs it modally until WinDismissDlg; answers the result (DID_ERROR
// for a window that is not a dialog). The dialog stays (hidden) until destroyed.
ULONG WinProcessDlg(HWND hwndDlg);
// WinLoadDlg, WinProcessDlg and WinDestroyWindow in one.
ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg,
                PVOID pCreateParams);
// Ends a dialog with ulResult: hides it and makes WinProcessDlg return.
BOOL WinDismissDlg(HWND hwndDlg, ULONG ulResult);
MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);

// The item with id idItem, or a message / text call on it. A missing item answers 0
// (NULLHANDLE, FALSE, an empty text).
MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText);
// Copies at most cchBufferMax - 1 characters and a NUL; answers the number copied.
ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, PSZ pchBuffer);
LONG WinQueryDlgItemTextLength(HWND hwndDlg, ULONG idItem);
BOOL WinSetDlgItemShort(HWND hwndDlg, ULONG idItem, USHORT usValue, BOOL fSigned);
BOOL WinQueryDlgItemShort(HWND hwndDlg, ULONG idItem, PSHORT pResult, BOOL fSigned);

namespace platform::pm {
// A dialog from a template given directly (the standard dialogs build theirs in code).
HWND CreateDialog(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc,
                  const DialogTemplate& tmpl, PVOID pCreateParams);
}  // namespace platform::pm

// ---- Message boxes ----------------------------------------------------------------------------
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_RETRYCANCEL 0x0002
#define MB_ABORTRETRYIGNORE 0x0003
#define MB_YESNO 0x0004
#define MB_YESNOCANCEL 0x0005
#define MB_CANCEL 0x0006
#define MB_ENTER 0x0007
#define MB_ENTERCANCEL 0x0008

#define MB_NOICON 0x0000
#define MB_ICONQUESTION 0x0010
#define MB_ICONEXCLAMATION 0x0020
#define MB_ICONASTERISK 0x0030
#define MB_ICONHAND 0x0040
#define MB_QUERY MB_ICONQUESTION
#define MB_WARNING MB_ICONEXCLAMATION
#define MB_INFORMATION MB_ICONASTERISK
#define MB_CRITICAL MB_ICONHAND
#define MB_ERROR MB_CRITICAL

#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_HELP 0x2000
#define MB_MOVEABLE 0x4000

#define MBID_OK 1
#define MBID_CANCEL 2
#define MBID_ABORT 3
#define MBID_RETRY 4
#define MBID_IGNORE 5
#define MBID_YES 6
#define MBID_NO 7
#define MBID_HELP 8
#define MBID_ENTER 9
#define MBID_ERROR 0xFFFF

// Shows pszText (lines broken at CR LF or LF) under the title pszCaption with the buttons
// and icon flStyle names, modally for hwndOwner (the desktop, a frame, a client or a dialog;
// MB_SYSTEMMODAL blocks every other window), and answers the MBID_* of the button pressed
// (Esc answers the Cancel button, or the only button). The key that answers the box is the
// box's alone: its release never reaches the window that is active once the box is gone
// (input.cpp keeps a key stroke in the top-level window its press went to). Before
// WinInitialize it prints "caption: text" on standard error and answers at once the first
// button's MBID_*.
ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption,
                    ULONG idWindow, ULONG flStyle);
