// SCREEN_WIZARD1, SCREEN_WIZARD2, SCREEN_WIZARD3: the three pages of the new-account wizard.
#pragma once

#include "view.h"

extern const VIEW Wizard1View;
extern const VIEW Wizard2View;
extern const VIEW Wizard3View;
