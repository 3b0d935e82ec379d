/*
 * Serves memory requests from the C heap, where calloc supplies the zero fill; the flag argument
 * has no effect.
 */
#include "dosmemory.h"

#include <cstdlib>

#include "doserror.h"

APIRET DosAllocMem(PVOID* ppb, ULONG cb, ULONG /*flag*/) {
  if (ppb == nullptr) return ERROR_INVALID_PARAMETER;
  *ppb = nullptr;
  if (cb == 0) return ERROR_INVALID_PARAMETER;
  void* p = std::calloc(1, cb);
  if (p == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
  *ppb = p;
  return NO_ERROR;
}

APIRET DosFreeMem(PVOID pb) {
  std::free(pb);
  return NO_ERROR;
}
