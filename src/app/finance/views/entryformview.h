// SCREEN_ADDENTRY: the form that adds register entries to the open account. The edit form is
// in editentryview.h; what both share is in entryform.h.
#pragma once

#include "view.h"

namespace finance {

extern const VIEW AddEntryView;

// Command IDC_ADD_ENTRY of the register: opens the add form.
void OpenAddEntryForm(HWND hwnd, MAINWINDOWDATA* p);

// The hooks the add and the edit form's views share (entryform.h does the work): the form
// freed when the main window goes, sized and painted; its keys and clicks, a save asked for
// calling save.
void ReleaseEntryForm(MAINWINDOWDATA* p);
void SizeEntryForm(HWND hwnd, MAINWINDOWDATA* p, LONG cx, LONG cy);
void PaintEntryForm(HWND hwnd, MAINWINDOWDATA* p, HPS hps, const RECTL& update);
BOOL EntryFormMessage(HWND hwnd, MAINWINDOWDATA* p, ULONG msg, MPARAM mp1, MPARAM mp2,
                      void (*save)(HWND, MAINWINDOWDATA*));
void EntryFormMouse(HWND hwnd, MAINWINDOWDATA* p, ULONG msg, POINTL pt,
                    void (*save)(HWND, MAINWINDOWDATA*));

// Closes the entry form (CloseForm: the register reloaded when connected) and shows the
// register again, its layout redone by the WM_SIZE posted here.
void CloseEntryForm(HWND hwnd, MAINWINDOWDATA* p);

}  // namespace finance
