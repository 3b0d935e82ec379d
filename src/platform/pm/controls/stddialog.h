// What the standard file and font dialogs share: where their frame goes, the frame procedure
// that keeps each dialog's state and runs the caller's hook, and the modal run that fills in
// the caller's answer. Internal to the controls.
#pragma once

#include <string>

#include "ctlcommon.h"
#include "pmdlg.h"
#include "pmresources.h"

namespace platform::pm::controls {

// A dialog frame of cx by cy with a title bar, system menu and dialog border: centred on the
// desktop when `centre` is set or when the caller gave no position (x and y both 0), else
// at (x, y). The title text must outlive the template.
platform::pm::DialogTemplate StdDialogFrame(const std::string& title, LONG cx, LONG cy,
                                            bool centre, LONG x, LONG y);

// The frame procedure of a standard dialog whose state record has `fd` (the caller's record)
// and `hook` (the caller's dialog procedure, or null). At WM_INITDLG the pending state is
// copied into the dialog's own, the record's address goes into QWP_USER and into the message
// (as the hook expects), and init(hwnd, state) fills the controls; every message then goes to
// the hook, or to defaultProc without one; the state goes with the window.
template <class State>
MRESULT StdDialogFrameProc(StateTable<State>& table, const State* pending, void (*init)(HWND, State&),
                           PFNWP defaultProc, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  State* s = table.Get(hwnd);
  if (msg == WM_INITDLG && s == nullptr && pending != nullptr) {
    s = table.Create(hwnd);
    *s = *pending;
    WinSetWindowPtr(hwnd, QWP_USER, s->fd);
    init(hwnd, *s);
    mp2 = MPFROMP(s->fd);
  }
  PFNWP proc = s != nullptr && s->hook != nullptr ? s->hook : defaultProc;
  MRESULT r = proc(hwnd, msg, mp1, mp2);
  if (msg == WM_DESTROY) table.Drop(hwnd);
  return r;
}

// Cancel (the button, Esc or the frame's close): the caller's answer is DID_CANCEL and the
// dialog ends.
void CancelStdDialog(HWND dlg, LONG* lReturn);

// Runs the created dialog modally and destroys it. The caller's *lReturn keeps what the
// dialog set there; left 0, it takes the dialog's result (DID_CANCEL when the run failed).
void RunStdDialog(HWND dlg, LONG* lReturn);

}  // namespace platform::pm::controls
