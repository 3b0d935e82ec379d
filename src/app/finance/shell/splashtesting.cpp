/*
 * Zeroes the interval the splash recorded; a running timer is unaffected.
 */
#include "splashtesting.h"

namespace finance {

void ForgetSplashTimerInterval() { ulSplashTimerInterval = 0; }

}  // namespace finance
