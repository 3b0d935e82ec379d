// The program's one clock: today's date, the time of day and a millisecond counter.
//
// Everything that asks for the time goes through here, so tests can fix the clock and move
// it forward instead of waiting.
#pragma once

#include "os2types.h"

#pragma pack(push, 1)
typedef struct _DATETIME {
  UCHAR hours;
  UCHAR minutes;
  UCHAR seconds;
  UCHAR hundredths;
  UCHAR day;
  UCHAR month;
  USHORT year;
  SHORT timezone;
  UCHAR weekday;  // 0 Sunday .. 6 Saturday
} DATETIME, *PDATETIME;
#pragma pack(pop)

// Local date and time into *pdt.
APIRET DosGetDateTime(PDATETIME pdt);

namespace platform::clock {

// Milliseconds since an arbitrary start; wraps at 2^32.
ULONG MillisecondCounter();

// Test interface. SetFixed stops the clock at a local date and time; Advance moves a fixed
// clock (date, time and counter) forward; UseSystem returns to the real clock.
void SetFixed(int year, int month, int day, int hour = 12, int minute = 0, int second = 0);
void Advance(ULONG milliseconds);
void UseSystem();
bool IsFixed();

}  // namespace platform::clock
