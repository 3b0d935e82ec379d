// Date texts: parse a typed date, turn date texts into day numbers and back, today's date.
//
// A date text holds the month in characters 1-2, the day in 4-5 and the year in 7-10,
// separated by '-' (as DateFix writes it) or '/' (as importers and the program write it).
#pragma once

#include "os2types.h"

// Result codes of DateFix: 1..9 name the form recognised; 10 and above mean invalid.
enum DateFixResult : LONG {
  DATE_NAME_DAY = 1,  // month name and day, this year
  DATE_NAME_DAY_YEAR = 2,  // month name, day and year
  DATE_NAME_YEAR = 3,  // month name and year, the 1st
  DATE_NAME = 4,  // month name alone: its 1st, this year
  DATE_MONTH_DAY = 5,  // numbers: month and day, this year
  DATE_MONTH_DAY_YEAR = 6,  // numbers: month, day and year; every relative date
  DATE_MONTH_YEAR = 7,  // numbers: month and year, the 1st
  DATE_MONTH = 8,  // a number for the month alone
  DATE_RUN_TOGETHER = 9,  // five or six digits run together
  DATE_INVALID = 10,  // first invalid code; callers test >= this
  DATE_ERR_EMPTY = 257,
  DATE_ERR_WORD = 258,  // a word that is not a month name, or a second word
  DATE_ERR_SHORT_ABBREV = 259,  // shorter than the month's shortest abbreviation
  DATE_ERR_TWO_YEARS = 260,
  DATE_ERR_LONG_NUMBER = 261,  // five or more digits
  DATE_ERR_DAY = 262,  // day 0 run together, or above the month's largest day
  DATE_ERR_MONTH = 263,  // month outside 1..12 run together
  DATE_ERR_CALENDAR = 264,  // not a real date from 1980 to 2079
  DATE_ERR_TOO_MANY = 265,  // more than three numbers
  DATE_ERR_LEFT_OVER = 266,  // a number left over, or no month
  DATE_ERR_THREE_DIGITS = 267,
};

// Parses the typed text in Date (a buffer of at least 11 bytes) and, when it is a date from
// 1980 to 2079, rewrites it as MM-DD-YYYY, sets btrvDate (9 bytes) to YYYYMMDD and NameDate
// (12 bytes) to "Mon DD YYYY". Days is unused (0). Returns a DateFixResult. Letters in Date
// are turned into upper case even when the text is refused; an empty text sets btrvDate to
// "00000000".
LONG DateFix(PSZ Date, PSZ btrvDate, LONG Days, PSZ NameDate);

// Whether year, month and day make a real calendar date from 1980 to 2079, the dates the
// program keeps (DateFix takes no other).
BOOL CalendarDate(LONG year, LONG month, LONG day);

// The day number of a ten-character date text: differences of day numbers are differences
// in days. 0 for a text of another length or with a month or day outside the calendar.
LONG NumberDate(PCSZ Date1);

// The exact inverse of NumberDate: writes MM/DD/YYYY into DateStr (11 bytes) and returns it.
PSZ DateNumber(LONG Date1, PSZ DateStr);

// Today as month/day/year without leading zeros, in a buffer of the function's own that
// stays valid until the next call.
PSZ GetCurrentDate(void);
