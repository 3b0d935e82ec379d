#include "datehelpers.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dosclock.h"

namespace {

const char* const kRelativeDays[] = {"YESTERDAY", "TODAY", "TOMORROW"};
const char* const kSpecifiers[] = {"LAST", "THIS", "NEXT"};
const char* const kWeekdays[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY",
                                 "THURSDAY", "FRIDAY", "SATURDAY"};
const char* const kMonths[] = {"JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE",
                               "JULY", "AUGUST", "SEPTEMBER", "OCTOBER", "NOVEMBER",
                               "DECEMBER"};
const int kShortestAbbrev[] = {2, 1, 3, 2, 3, 3, 3, 2, 1, 1, 1, 1};
const int kLargestDay[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool IsGregorianLeap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int GregorianMonthLength(int year, int month) {
  if (month == 2) return IsGregorianLeap(year) ? 29 : 28;
  return kLargestDay[month - 1];
}

// Days from 1970-01-01 of a proleptic Gregorian date, and back.
long long DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(long long z, int* y, int* m, int* d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = static_cast<int>(era * 400 + yoe + (*m <= 2));
}

bool WordAt(const std::string& text, size_t pos, const char* word) {
  return text.compare(pos, std::strlen(word), word) == 0;
}

// The days from today to the relative day the text names (yesterday, today, tomorrow, or a
// weekday with last, this or next), or false when it names none.
bool RelativeDays(const std::string& text, int todayWeekday, int* days) {
  int target = -1;
  int direction = 1;  // +1 forward, -1 backward
  int specifier = -1;  // 0 LAST, 1 THIS, 2 NEXT
  for (size_t pos = 0; pos < text.size() && target < 0; ++pos) {
    for (int w = 0; w < 3; ++w) {
      if (!WordAt(text, pos, kRelativeDays[w])) continue;
      if (w == 0) {
        target = (todayWeekday + 6) % 7;
        direction = -1;
      } else if (w == 1) {
        target = todayWeekday;
      } else {
        target = (todayWeekday + 1) % 7;
      }
      break;
    }
  }
  if (target < 0) {
    for (size_t pos = 0; pos < text.size() && specifier < 0; ++pos)
      for (int s = 0; s < 3; ++s)
        if (WordAt(text, pos, kSpecifiers[s])) {
          specifier = s;
          break;
        }
    for (size_t pos = 0; pos < text.size() && target < 0; ++pos)
      for (int w = 0; w < 7; ++w)
        if (WordAt(text, pos, kWeekdays[w])) {
          target = w;
          break;
        }
    if (target < 0) return false;
    if (specifier == 0) direction = -1;
  }
  int steps = 0;
  int weekday = todayWeekday;
  while (weekday != target) {
    weekday = (weekday + direction + 7) % 7;
    steps += direction;
  }
  if (steps == 0) {
    if (specifier == 0) steps = -7;
    if (specifier == 2) steps = 7;
  }
  *days = steps;
  return true;
}

void CopyOut(PSZ dest, size_t size, const std::string& text) {
  std::snprintf(dest, size, "%s", text.c_str());
}

// The parts of a typed date as the parsers find them.
struct DateParts {
  int month = 0;  // 1..12; 0 none yet
  int day = -1;  // -1 none given
  int year = 0;
};

// A text naming a relative day (yesterday, today, tomorrow, or a weekday with last, this or
// next) becomes that day as "M D YYYY"; other texts stay as they are.
void ExpandRelativeDay(const DATETIME& now, std::string* text) {
  int relative = 0;
  if (!RelativeDays(*text, now.weekday, &relative)) return;
  int y, m, d;
  CivilFromDays(DaysFromCivil(now.year, now.month, now.day) + relative, &y, &m, &d);
  *text = std::to_string(m) + " " + std::to_string(d) + " " + std::to_string(y);
}

// Month name: the first run of letters must begin a month's name, at least as long as the
// month's shortest abbreviation, and no other letters may follow. Sets *month (1..12) when
// there is a name; answers 0 or the error code.
LONG ParseMonthName(const std::string& text, int* month) {
  size_t firstLetter = 0;
  while (firstLetter < text.size() && !std::isalpha(static_cast<unsigned char>(text[firstLetter])))
    ++firstLetter;
  if (firstLetter == text.size()) return 0;
  size_t end = firstLetter;
  while (end < text.size() && std::isalpha(static_cast<unsigned char>(text[end]))) ++end;
  const std::string run = text.substr(firstLetter, end - firstLetter);
  int found = -1;
  for (int i = 0; i < 12 && found < 0; ++i)
    if (run.size() <= std::strlen(kMonths[i]) && std::strncmp(kMonths[i], run.c_str(), run.size()) == 0)
      found = i;
  if (found < 0) return DATE_ERR_WORD;
  if (static_cast<int>(run.size()) < kShortestAbbrev[found]) return DATE_ERR_SHORT_ABBREV;
  for (size_t i = end; i < text.size(); ++i)
    if (std::isalpha(static_cast<unsigned char>(text[i]))) return DATE_ERR_WORD;
  *month = found + 1;
  return 0;
}

// Five or six digits alone, with no month name: MDDYY or MMDDYY.
bool IsRunTogether(const std::string& text, int namedMonth) {
  if (namedMonth != 0 || (text.size() != 5 && text.size() != 6)) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Reads MDDYY or MMDDYY; a two-digit year above 79 is of the 1900s, else of the 2000s.
LONG ParseRunTogether(const std::string& text, DateParts* date) {
  const size_t monthDigits = text.size() - 4;
  date->month = std::stoi(text.substr(0, monthDigits));
  date->day = std::stoi(text.substr(monthDigits, 2));
  const int yy = std::stoi(text.substr(monthDigits + 2, 2));
  if (date->month < 1 || date->month > 12) return DATE_ERR_MONTH;
  if (date->day == 0 || date->day > kLargestDay[date->month - 1]) return DATE_ERR_DAY;
  date->year = yy > 79 ? 1900 + yy : 2000 + yy;
  return DATE_RUN_TOGETHER;
}

// Runs of digits, at most three, none of three or of five and more digits: a four-digit run
// or a two-digit one above 80 is the year (this year when there is none), then the first run
// below 13 the month unless a name gave it, then the first run below 32 the day. Answers the
// form recognised or the error code.
LONG ParseNumberRuns(const std::string& text, int thisYear, DateParts* date) {
  std::vector<std::string> runs;
  for (size_t i = 0; i < text.size();) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    if (runs.size() == 3) return DATE_ERR_TOO_MANY;
    const size_t len = end - i;
    if (len >= 5) return DATE_ERR_LONG_NUMBER;
    if (len == 3) return DATE_ERR_THREE_DIGITS;
    runs.push_back(text.substr(i, len));
    i = end;
  }
  std::vector<bool> used(runs.size(), false);
  bool haveYear = false;
  for (size_t i = 0; i < runs.size(); ++i) {
    const int value = std::stoi(runs[i]);
    const bool isYear = runs[i].size() == 4 || (runs[i].size() == 2 && value > 80);
    if (!isYear) continue;
    if (haveYear) return DATE_ERR_TWO_YEARS;
    date->year = runs[i].size() == 4 ? value : 1900 + value;
    haveYear = true;
    used[i] = true;
  }
  if (!haveYear) date->year = thisYear;
  const bool namedMonth = date->month != 0;
  if (!namedMonth) {
    for (size_t i = 0; i < runs.size(); ++i)
      if (!used[i] && std::stoi(runs[i]) < 13) {
        date->month = std::stoi(runs[i]);
        used[i] = true;
        date->month = date->month == 0 ? -1 : date->month;  // a month of 0 is refused below
        break;
      }
  }
  for (size_t i = 0; i < runs.size(); ++i)
    if (!used[i] && std::stoi(runs[i]) < 32) {
      date->day = std::stoi(runs[i]);
      used[i] = true;
      break;
    }
  for (size_t i = 0; i < runs.size(); ++i)
    if (!used[i]) return DATE_ERR_LEFT_OVER;
  if (date->month < 1) return DATE_ERR_LEFT_OVER;
  const bool haveDay = date->day >= 0;
  if (namedMonth)
    return haveDay ? (haveYear ? DATE_NAME_DAY_YEAR : DATE_NAME_DAY)
                   : (haveYear ? DATE_NAME_YEAR : DATE_NAME);
  return haveDay ? (haveYear ? DATE_MONTH_DAY_YEAR : DATE_MONTH_DAY)
                 : (haveYear ? DATE_MONTH_YEAR : DATE_MONTH);
}

// A real date from 1980 to 2079; a date without a day is the month's 1st. 0 or the error code.
LONG CheckCalendar(DateParts* date) {
  if (date->day > kLargestDay[date->month - 1]) return DATE_ERR_DAY;
  if (date->day <= 0) date->day = 1;
  return CalendarDate(date->year, date->month, date->day) ? 0 : DATE_ERR_CALENDAR;
}

// Writes the date as MM-DD-YYYY, YYYYMMDD and "Mon DD YYYY".
void WriteDate(const DateParts& date, PSZ Date, PSZ btrvDate, PSZ NameDate) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d-%02d-%04d", date.month, date.day, date.year);
  CopyOut(Date, 11, buffer);
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", date.year, date.month, date.day);
  CopyOut(btrvDate, 9, buffer);
  const char* name = kMonths[date.month - 1];
  std::snprintf(buffer, sizeof buffer, "%c%c%c %02d %04d", name[0],
                static_cast<char>(std::tolower(static_cast<unsigned char>(name[1]))),
                static_cast<char>(std::tolower(static_cast<unsigned char>(name[2]))), date.day,
                date.year);
  CopyOut(NameDate, 12, buffer);
}

}  // namespace

BOOL CalendarDate(LONG year, LONG month, LONG day) {
  return year >= 1980 && year <= 2079 && month >= 1 && month <= 12 && day >= 1 &&
         day <= GregorianMonthLength(int(year), int(month));
}

LONG DateFix(PSZ Date, PSZ btrvDate, LONG /*Days*/, PSZ NameDate) {
  DATETIME now{};
  DosGetDateTime(&now);
  btrvDate[0] = '\0';
  if (Date[0] == '\0') {
    std::strcpy(btrvDate, "00000000");
    return DATE_ERR_EMPTY;
  }

  // Letters are compared in upper case; the caller's text is upper-cased in place.
  for (char* p = Date; *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  std::string text = Date;
  ExpandRelativeDay(now, &text);

  DateParts date;
  LONG rc = ParseMonthName(text, &date.month);
  if (rc != 0) return rc;
  const LONG form = IsRunTogether(text, date.month) ? ParseRunTogether(text, &date)
                                                    : ParseNumberRuns(text, now.year, &date);
  if (form >= DATE_INVALID) return form;
  if ((rc = CheckCalendar(&date)) != 0) return rc;
  WriteDate(date, Date, btrvDate, NameDate);
  return form;
}

namespace {

// Reads a decimal number of a fixed-position field: leading blanks skipped, stops at the
// first non-digit.
int FieldNumber(const char* p, size_t width) {
  size_t i = 0;
  while (i < width && p[i] == ' ') ++i;
  int value = 0;
  for (; i < width && p[i] >= '0' && p[i] <= '9'; ++i) value = value * 10 + (p[i] - '0');
  return value;
}

int DayNumberMonthLength(int year, int month) {
  if (month == 2) return year % 4 == 0 ? 29 : 28;
  return kLargestDay[month - 1];
}

}  // namespace

LONG NumberDate(PCSZ Date1) {
  if (Date1 == nullptr || std::strlen(Date1) != 10) return 0;
  const int year = FieldNumber(Date1 + 6, 4);
  const int month = FieldNumber(Date1, 2);
  const int day = FieldNumber(Date1 + 3, 2);
  if (month < 1 || month > 12 || day < 1 || day > DayNumberMonthLength(year, month)) return 0;
  LONG number = 365 * year + (year > 0 ? (year - 1) / 4 + 1 : 0);
  for (int m = 1; m < month; ++m) number += DayNumberMonthLength(year, m);
  return number + day;
}

PSZ DateNumber(LONG Date1, PSZ DateStr) {
  const LONG block = (Date1 - 1) / 1461;
  int year = static_cast<int>(4 * block);
  LONG rest = Date1 - 1461 * block;
  LONG dayOfYear;
  if (rest <= 366) {
    dayOfYear = rest;
  } else {
    rest -= 366;
    year += 1;
    const LONG whole = (rest - 1) / 365;
    year += static_cast<int>(whole);
    dayOfYear = rest - 365 * whole;
  }
  int month = 1;
  while (month < 12 && DayNumberMonthLength(year, month) < dayOfYear) {
    dayOfYear -= DayNumberMonthLength(year, month);
    ++month;
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", month, static_cast<int>(dayOfYear), year);
  std::snprintf(DateStr, 11, "%s", buffer);
  return DateStr;
}

PSZ GetCurrentDate(void) {
  static char today[16];
  DATETIME now{};
  DosGetDateTime(&now);
  std::snprintf(today, sizeof today, "%d/%d/%d", now.month, now.day, now.year);
  return today;
}
