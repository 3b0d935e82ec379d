/*
 * Keeps one generator state for the whole process; draws return its bits 16 to 30.
 */
#include "rand15.h"

namespace {
ULONG ulState = 1;
}

ULONG Rand15(void) {
  ulState = ulState * 1103515245u + 12345u;
  return (ulState >> 16) & RAND15_MAX;
}

void SeedRand15(ULONG ulSeed) { ulState = ulSeed; }
