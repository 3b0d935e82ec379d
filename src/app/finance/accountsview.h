// SCREEN_ACCOUNTS: the accounts list, a bevelled panel with the accounts of the selected type
// tab, opened by "~Accounts..."; a double click on an account slides the panel away and opens
// the account's register.
#pragma once

#include "view.h"

extern const VIEW AccountsView;
