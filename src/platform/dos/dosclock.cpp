/*
 * Supplies the date, the time and a millisecond counter, either from the system or from a fixed
 * clock that moves only when told to. The global g_fixed holds the mode, and both readers consult
 * it first. SetFixed starts the fixed clock, Advance moves it and UseSystem goes back.
 */
#include "dosclock.h"

#include <chrono>
#include <ctime>

#include "doserror.h"

namespace {

// A fixed clock keeps its local time as seconds and milliseconds of a naive (zone-free)
// calendar, so advancing it never meets daylight-saving jumps.
struct FixedClock {
  bool active = false;
  long long seconds = 0;  // naive local seconds since 1970-01-01
  unsigned millis = 0;  // 0..999
  ULONG counter = 0;  // millisecond counter
};

FixedClock g_fixed;

void FillFromTm(const std::tm& tm, unsigned millis, PDATETIME pdt) {
  pdt->hours = static_cast<UCHAR>(tm.tm_hour);
  pdt->minutes = static_cast<UCHAR>(tm.tm_min);
  pdt->seconds = static_cast<UCHAR>(tm.tm_sec);
  // The last digit is dropped: 987 ms gives 98.
  pdt->hundredths = static_cast<UCHAR>(millis / 10);
  pdt->day = static_cast<UCHAR>(tm.tm_mday);
  pdt->month = static_cast<UCHAR>(tm.tm_mon + 1);
  pdt->year = static_cast<USHORT>(tm.tm_year + 1900);
  pdt->weekday = static_cast<UCHAR>(tm.tm_wday);
  pdt->timezone = 0;
}

}  // namespace

APIRET DosGetDateTime(PDATETIME pdt) {
  if (pdt == nullptr) return ERROR_INVALID_PARAMETER;
  std::tm tm{};
  if (g_fixed.active) {
    std::time_t t = static_cast<std::time_t>(g_fixed.seconds);
    // gmtime_r reverses the timegm in SetFixed, so the host's time zone never shifts the fields.
    gmtime_r(&t, &tm);
    FillFromTm(tm, g_fixed.millis, pdt);
    return NO_ERROR;
  }
  auto now = std::chrono::system_clock::now();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  std::time_t t = static_cast<std::time_t>(ms / 1000);
  localtime_r(&t, &tm);
  FillFromTm(tm, static_cast<unsigned>(ms % 1000), pdt);
  // tm_gmtoff counts seconds east of UTC, this field minutes west: 3600 gives -60.
  pdt->timezone = static_cast<SHORT>(-tm.tm_gmtoff / 60);
  return NO_ERROR;
}

namespace platform::clock {

ULONG MillisecondCounter() {
  if (g_fixed.active) return g_fixed.counter;
  auto now = std::chrono::steady_clock::now();
  // steady_clock starts at an arbitrary point, so only differences between readings carry meaning.
  return static_cast<ULONG>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
}

void SetFixed(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  g_fixed.active = true;
  // timegm normalises out-of-range fields, so 31 April becomes 1 May. The counter keeps its value
  // across this call.
  g_fixed.seconds = static_cast<long long>(timegm(&tm));
  g_fixed.millis = 0;
}

void Advance(ULONG milliseconds) {
  if (!g_fixed.active) return;
  g_fixed.counter += milliseconds;
  // Whole seconds carry over: 900 ms plus 250 makes 1150, which adds one second and leaves 150 ms.
  unsigned long long total = g_fixed.millis + static_cast<unsigned long long>(milliseconds);
  g_fixed.seconds += static_cast<long long>(total / 1000);
  g_fixed.millis = static_cast<unsigned>(total % 1000);
}

// Replacing the whole struct also puts the counter back to 0.
void UseSystem() { g_fixed = FixedClock{}; }

bool IsFixed() { return g_fixed.active; }

}  // namespace platform::clock
