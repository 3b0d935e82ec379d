// Memory from the operating system: committed, read-write and zero-filled.
//
// Record arrays, whole files read for import and Split's piece array come from here and go
// back with DosFreeMem by whoever holds them last.
#pragma once

#include "os2types.h"

#define PAG_READ 0x0001
#define PAG_WRITE 0x0002
#define PAG_EXECUTE 0x0004
#define PAG_GUARD 0x0008
#define PAG_COMMIT 0x0010
#define OBJ_TILE 0x0040
#define fALLOC (OBJ_TILE | PAG_COMMIT | PAG_READ | PAG_WRITE | PAG_EXECUTE)

// Allocates cb bytes (cb 0 is refused with ERROR_INVALID_PARAMETER) and stores the address
// in *ppb. Answers ERROR_NOT_ENOUGH_MEMORY, with *ppb null, when none is left.
APIRET DosAllocMem(PVOID* ppb, ULONG cb, ULONG flag);

// Gives back memory from DosAllocMem; a null pointer is ignored.
APIRET DosFreeMem(PVOID pb);
