// What the standard file and font dialogs share: where their frame goes, the frame procedure
// that keeps each dialog's state and runs the caller's hook, and the modal run that fills in
// the caller's answer. Internal to the controls.
#pragma once

#include <cstdio>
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

// The entry of a standard dialog call (`call` and `recordName` name it in the error): the caller's record
// must be at least as large as ours (cbSize) to take the answer, its answer starts at 0, and
// the control classes are registered (lSRC 1 when they cannot be). False when the dialog
// cannot be shown.
template <class Record>
bool EnterStdDialog(Record* record, const char* call, const char* recordName) {
  if (record->cbSize < sizeof(Record)) {
    // a smaller record (the 32-bit systems' layout) cannot take the answer
    std::fprintf(stderr, "%s: the %s record is %lu bytes, it needs %zu\n", call, recordName,
                 static_cast<unsigned long>(record->cbSize), sizeof(Record));
    return false;
  }
  record->lReturn = 0;
  if (!RegisterControlClasses(WinQueryAnchorBlock(HWND_DESKTOP))) {
    record->lSRC = 1;
    return false;
  }
  return true;
}

// Creates a standard dialog whose frame procedure takes its state from *pending while
// WM_INITDLG runs; lSRC 1 in the caller's record when it cannot be created.
template <class State, class Record>
HWND CreateStdDialog(HWND parent, HWND owner, PFNWP frameProc,
                     const platform::pm::DialogTemplate& tmpl, State& pending,
                     State*& pendingSlot, Record* record) {
  pendingSlot = &pending;
  HWND dlg = platform::pm::CreateDialog(parent, owner, frameProc, tmpl, record);
  pendingSlot = nullptr;
  if (dlg == NULLHANDLE) record->lSRC = 1;
  return dlg;
}

// The default procedure of a standard dialog: a WM_CONTROL from one of its controls goes to
// control(hwnd, state, id, code), DID_OK to ok(hwnd, state), DID_CANCEL cancels; the rest
// goes to WinDefDlgProc.
template <class State>
MRESULT StdDefDlgProc(StateTable<State>& table, void (*control)(HWND, State&, USHORT, USHORT),
                      void (*ok)(HWND, State&), HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  State* s = table.Get(hwnd);
  if (s == nullptr) return WinDefDlgProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_CONTROL:
      control(hwnd, *s, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
      return nullptr;
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == DID_OK)
        ok(hwnd, *s);
      else if (SHORT1FROMMP(mp1) == DID_CANCEL)
        CancelStdDialog(hwnd, &s->fd->lReturn);
      return nullptr;
    default:
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}

// Runs the created dialog modally and destroys it. The caller's *lReturn keeps what the
// dialog set there; left 0, it takes the dialog's result (DID_CANCEL when the run failed).
void RunStdDialog(HWND dlg, LONG* lReturn);

}  // namespace platform::pm::controls
