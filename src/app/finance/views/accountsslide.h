// The accounts list's slide: a double click on an account moves the panel down out of the
// client over 2.5 s, on the slide timer, before the account's register opens; closing the
// register moves it back up from below.
#pragma once

#include "accountsview.h"
#include "pmwin.h"

namespace finance {

// Starts the slide after a double click at pt on the selected account (nothing when the click
// was not on a chosen row of the list, or a slide runs): the shadow stops, the scroll bar
// hides and the slide timer starts.
void StartAccountsSlide(HWND hwnd, AccountsListState& a, POINTL pt);

// One step of the slide: the panel moved by the time gone. TRUE once the time is over: the
// timer has stopped and the panel rests, and the caller opens the register.
BOOL AccountsSlideStep(HWND hwnd, AccountsListState& a);

// One step of the panel's way back from above, with the list's scroll bar shown.
void AccountsSlideBackStep(HWND hwnd, AccountsListState& a);

}  // namespace finance
