// The window procedures of the control classes, and the walks over a dialog's controls that
// the buttons and the dialog manager share. Internal to the controls.
#pragma once

#include <vector>

#include "ctlcommon.h"

namespace platform::pm::controls {

MRESULT StaticProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT ButtonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EntryFieldProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT ListBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT ComboBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT ScrollBarProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The children of parent in the order they were created on top of each other (bottom of the
// z-order first); for a dialog, template order, whatever the z-order became since.
std::vector<HWND> Children(HWND parent);
// Records the order of parent's children (a dialog's template order) until forgotten.
void SetChildOrder(HWND parent, std::vector<HWND> order);
void ForgetChildOrder(HWND parent);
// The controls of hwnd's group: from the nearest WS_GROUP at or before it up to the next
// WS_GROUP (the group's first control counts when hwnd has none before it).
std::vector<HWND> GroupOf(HWND hwnd);
// The class of a window, for tests of "is this a push button".
bool IsClass(HWND hwnd, PCSZ cls);
bool IsPushButton(HWND hwnd);
bool IsRadioButton(HWND hwnd);

}  // namespace platform::pm::controls
