// SCREEN_REGISTER: the register of one account, two drawn lines per entry with running
// balances, opened at the end of the accounts list's slide.
#pragma once

#include "view.h"

extern const VIEW RegisterView;
