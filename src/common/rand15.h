// The program's own pseudo-random numbers: 15-bit values 0..32767 from a seedable linear
// congruential generator, the same on every platform. The background boards draw from it
// unseeded (so the pattern is the same at every start); the QIF test-data generator seeds it.
// It lives with the shared helpers so both the main window and the exchange code reach it.
#pragma once

#include "os2types.h"

#define RAND15_MAX 32767

// The next value, 0..RAND15_MAX.
ULONG Rand15(void);
// Restarts the sequence; seed 1 gives the sequence of a fresh process.
void SeedRand15(ULONG ulSeed);
