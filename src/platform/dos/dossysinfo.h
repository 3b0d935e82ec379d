// System values through DosQuerySysInfo: the millisecond counter (the program's clock, so
// tests control it), the time in seconds and the longest path.
#pragma once

#include "os2types.h"

#define ERROR_BUFFER_OVERFLOW 111  // the caller's buffer cannot hold the values asked for

#define QSV_MAX_PATH_LENGTH 1
#define QSV_MS_COUNT 14   // milliseconds since an arbitrary start, wrapping at 2^32
#define QSV_TIME_LOW 15   // seconds since 1970-01-01, low 32 bits
#define QSV_TIME_HIGH 16  // and high 32 bits

// Fills ulLast - ulFirst + 1 ULONG values for the indexes ulFirst..ulLast into pBuf (cbBuf
// bytes). ERROR_INVALID_PARAMETER for an index it does not know or a range the wrong way
// round; ERROR_BUFFER_OVERFLOW when the buffer is too small.
APIRET DosQuerySysInfo(ULONG ulFirst, ULONG ulLast, PVOID pBuf, ULONG cbBuf);
