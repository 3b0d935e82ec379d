// A private style bit of the list box inside a combination box: it never takes the focus
// (the combination box keeps it) and draws its cursor as if focused.
#pragma once

#include "pmdefs.h"

namespace platform::pm::controls {
constexpr ULONG kListOfCombo = 0x8000u;

// The height, at most `room`, of a list box that shows only whole items: its frame and as
// many items as fit. A room too low for one item is answered as it is.
LONG WholeItemsHeight(HWND list, LONG room);
}
