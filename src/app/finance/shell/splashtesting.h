// What tests reach of the splash beyond splash.h. Built into app_finance_testing, which only
// test programs link: the shipped programs carry none of it.
#pragma once

#include "pmwin.h"

namespace finance {

// The interval the splash's display timer was last started with (SplashTimerInterval).
extern ULONG ulSplashTimerInterval;

// Forgets that interval, so a test sees only the splash it started itself.
void ForgetSplashTimerInterval();

}  // namespace finance
