/*
 * Answers each index of the requested range through Value and stores the results in order in the
 * caller's buffer. The counter and the time follow the program's clock, so a fixed clock fixes
 * both.
 */
#include "dossysinfo.h"

#include <climits>
#include <cstring>
#include <ctime>

#include "dosclock.h"
#include "doserror.h"

namespace {

bool Value(ULONG index, ULONG* out) {
  switch (index) {
    case QSV_MAX_PATH_LENGTH:
      *out = PATH_MAX;
      return true;
    case QSV_MS_COUNT:
      *out = platform::clock::MillisecondCounter();
      return true;
    case QSV_TIME_LOW:
    case QSV_TIME_HIGH: {
      if (!platform::clock::IsFixed()) {
        // The 64-bit count is split over two indexes: 5000000000 seconds gives low 705032704 and
        // high 1.
        unsigned long long now = static_cast<unsigned long long>(std::time(nullptr));
        *out = index == QSV_TIME_LOW ? static_cast<ULONG>(now) : static_cast<ULONG>(now >> 32);
        return true;
      }
      // a fixed clock keeps a zone-free local time: count it as if it were UTC
      DATETIME dt{};
      DosGetDateTime(&dt);
      std::tm tm{};
      // tm counts years from 1900 and months from 0, so 2024 becomes 124 and January 0.
      tm.tm_year = dt.year - 1900;
      tm.tm_mon = dt.month - 1;
      tm.tm_mday = dt.day;
      tm.tm_hour = dt.hours;
      tm.tm_min = dt.minutes;
      tm.tm_sec = dt.seconds;
      unsigned long long t = static_cast<unsigned long long>(timegm(&tm));
      *out = index == QSV_TIME_LOW ? static_cast<ULONG>(t) : static_cast<ULONG>(t >> 32);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

APIRET DosQuerySysInfo(ULONG ulFirst, ULONG ulLast, PVOID pBuf, ULONG cbBuf) {
  if (pBuf == nullptr || ulFirst > ulLast) return ERROR_INVALID_PARAMETER;
  // Widened before the + 1, since the range 0..0xFFFFFFFF would wrap to a need of 0 in 32 bits.
  unsigned long long need = (static_cast<unsigned long long>(ulLast) - ulFirst + 1) * sizeof(ULONG);
  if (need > cbBuf) return ERROR_BUFFER_OVERFLOW;
  auto* out = static_cast<ULONG*>(pBuf);
  for (ULONG i = ulFirst; i <= ulLast; ++i) {
    ULONG v = 0;
    // Values before the unknown index are already in the buffer by then.
    if (!Value(i, &v)) return ERROR_INVALID_PARAMETER;
    out[i - ulFirst] = v;
  }
  return NO_ERROR;
}
