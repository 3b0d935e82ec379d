// SCREEN_ADDENTRY and SCREEN_EDITENTRY: the forms that add a register entry and edit one.
#pragma once

#include "view.h"

extern const VIEW AddEntryView;
extern const VIEW EditEntryView;
