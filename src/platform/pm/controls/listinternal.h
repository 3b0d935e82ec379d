// A private style bit of the list box inside a combination box: it never takes the focus
// (the combination box keeps it) and draws its cursor as if focused.
#pragma once

#include "pmdefs.h"

namespace platform::pm::controls {
constexpr ULONG kListOfCombo = 0x8000u;
}
