#include "splashtesting.h"

void ForgetSplashTimerInterval() { ulSplashTimerInterval = 0; }
