/*
 * Feeds typed date texts to DateFix and compares its result code and the MM-DD-YYYY text it writes
 * back, then checks NumberDate, DateNumber and GetCurrentDate on their own. The fixture pins the
 * clock to March 6, 2024, so forms without a year and relative words have one right answer. Most
 * tests are tables run through Check, which calls Fix, and Fix gives DateFix fresh buffers for
 * each row. A test that needs another day sets the clock again itself.
 */
#include "datehelpers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "dosclock.h"

namespace {

// A result below DATE_INVALID means the text was understood, and the code tells which form it had.
// For a refused text the date stays null, because Check compares it only for valid results.
struct DateCase {
  const char* typed;
  LONG result;
  const char* date;  // expected rewritten text when valid
};

class DateFixTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::clock::SetFixed(2024, 3, 6); }  // a Wednesday
  // Gives the clock back even after a test that set its own date, so no fixed day leaks into the
  // tests that follow.
  void TearDown() override { platform::clock::UseSystem(); }

  // DateFix rewrites the text in place, so the literal is first copied into a writable buffer. The
  // sortable form starts as "junk" to show whether DateFix wrote it. Callers that need only the
  // date leave out the last two pointers.
  static LONG Fix(const char* typed, std::string* date, std::string* btrv = nullptr,
                  std::string* name = nullptr) {
    char buffer[64], btrvDate[16] = "junk", nameDate[16] = "";
    std::snprintf(buffer, sizeof buffer, "%s", typed);
    LONG rc = DateFix(buffer, btrvDate, 0, nameDate);
    *date = buffer;
    if (btrv) *btrv = btrvDate;
    if (name) *name = nameDate;
    return rc;
  }

  static void Check(const DateCase& c) {
    std::string date;
    LONG rc = Fix(c.typed, &date);
    EXPECT_EQ(rc, c.result) << "typed \"" << c.typed << "\"";
    if (c.result < DATE_INVALID) {
      EXPECT_EQ(date, c.date) << "typed \"" << c.typed << "\"";
    }
  }
};

TEST_F(DateFixTest, NumberForms) {
  // The code tells the parts given: 5 is month and day with the clock's year, 6 a full date, 7
  // month and year, 8 a month alone. A first number above 12 is read as the day, so 13/5/2004
  // becomes May 13. A missing or zero day becomes the 1st.
  const DateCase cases[] = {
      {"1/5", 5, "01-05-2024"},
      {"5/1", 5, "05-01-2024"},
      {"13/5/2004", 6, "05-13-2004"},
      {"1 0 2004", 6, "01-01-2004"},
      {"5/1/81", 6, "05-01-1981"},
      {"7/2005", 7, "07-01-2005"},
      {"11", 8, "11-01-2024"},
      {"1/1/1980", 6, "01-01-1980"},
      {"12/31/2079", 6, "12-31-2079"},
      {"2-29-2004", 6, "02-29-2004"},
  };
  for (const auto& c : cases) Check(c);
}

TEST_F(DateFixTest, RunTogetherDigits) {
  // The last two digits are the year and the two before them the day: 10504 is 1, 05, 04. Years 80
  // to 99 fall in the 1900s and 00 to 79 in the 2000s. A bad day such as 34 in 123456 gives 262, a
  // bad month such as 13 gives 263.
  const DateCase cases[] = {
      {"10504", 9, "01-05-2004"},  {"123199", 9, "12-31-1999"}, {"12345", 9, "01-23-2045"},
      {"10180", 9, "01-01-1980"},  {"123179", 9, "12-31-2079"}, {"010179", 9, "01-01-2079"},
      {"123456", 262, nullptr},    {"10099", 262, nullptr},     {"130599", 263, nullptr},
      {"22905", 264, nullptr},  // February 29, 2005 does not exist
  };
  for (const auto& c : cases) Check(c);
}

TEST_F(DateFixTest, MonthNamesAndAbbreviations) {
  // A month may be cut to any beginning that fits just one name: "au" is August, while "a" also
  // fits April and gives 259. A word that begins no month gives 258.
  const DateCase cases[] = {
      {"jan 5 2004", 2, "01-05-2004"}, {"june5", 1, "06-05-2024"},  {"jan 2004", 3, "01-01-2004"},
      {"mar", 4, "03-01-2024"},        {"JUL", 4, "07-01-2024"},    {"au 3", 1, "08-03-2024"},
      {"f", 4, "02-01-2024"},          {"d 25 99", 2, "12-25-1999"}, {"Sept 9", 1, "09-09-2024"},
      {"o", 4, "10-01-2024"},          {"n 2", 1, "11-02-2024"},    {"feb 29 2004", 2, "02-29-2004"},
      {"ju 5", 259, nullptr},          {"ma", 259, nullptr},        {"a", 259, nullptr},
      {"j", 259, nullptr},             {"janx", 258, nullptr},      {"jan x", 258, nullptr},
      {"last", 258, nullptr},          {"x 5", 258, nullptr},
  };
  for (const auto& c : cases) Check(c);
}

TEST_F(DateFixTest, ErrorCodes) {
  // February 30 exists in no year and gives 262, while February 29, 2005 fails only because of its
  // year and gives 264, as do dates outside 1980 to 2079. With separators the years 04 and 80 are
  // refused, though run-together digits take them.
  const DateCase cases[] = {
      {"", 257, nullptr},         {"feb 30", 262, nullptr},    {"feb 29 2005", 264, nullptr},
      {"5 2004 2005", 260, nullptr}, {"1 2 3 4", 265, nullptr}, {"1 234", 267, nullptr},
      {"1 23456", 261, nullptr},  {"1/5/04", 266, nullptr},    {"5/1/80", 266, nullptr},
      {"0/5/2004", 266, nullptr}, {"2004", 266, nullptr},      {"/", 266, nullptr},
      {"1/5/1975", 264, nullptr}, {"1/1/2080", 264, nullptr},  {"12/31/1979", 264, nullptr},
      {"4/31/2004", 262, nullptr},
  };
  for (const auto& c : cases) Check(c);
}

TEST_F(DateFixTest, RelativeDatesAgainstTheClock) {
  // The clock stands on a Wednesday, so "next" and "last" with that same weekday move a full seven
  // days, while "this" or the bare name stays on today.
  const DateCase cases[] = {
      {"today", 6, "03-06-2024"},          {"Tomorrow", 6, "03-07-2024"},
      {"yesterday", 6, "03-05-2024"},      {"next wednesday", 6, "03-13-2024"},
      {"last wednesday", 6, "02-28-2024"}, {"this wednesday", 6, "03-06-2024"},
      {"wednesday", 6, "03-06-2024"},      {"friday", 6, "03-08-2024"},
      {"last friday", 6, "03-01-2024"},    {"next monday", 6, "03-11-2024"},
      {"last monday", 6, "03-04-2024"},    {"todays date", 6, "03-06-2024"},
  };
  for (const auto& c : cases) Check(c);
}

TEST_F(DateFixTest, RelativeDatesCrossMonthsAndYears) {
  struct {
    int y, m, d;
    const char* typed;
    const char* date;
  } cases[] = {
      {2023, 12, 31, "tomorrow", "01-01-2024"},
      {2005, 3, 1, "yesterday", "02-28-2005"},
      {2024, 3, 1, "yesterday", "02-29-2024"},
      {2024, 3, 4, "last monday", "02-26-2024"},  // on a Monday: a week before
      {2024, 3, 4, "this monday", "03-04-2024"},
      {2024, 9, 2, "last friday", "08-30-2024"},  // Monday the 2nd
      {2024, 12, 30, "next thursday", "01-02-2025"},
  };
  for (const auto& c : cases) {
    platform::clock::SetFixed(c.y, c.m, c.d);
    std::string date;
    EXPECT_EQ(Fix(c.typed, &date), 6) << c.typed;
    EXPECT_EQ(date, c.date) << c.typed << " on " << c.y << "-" << c.m << "-" << c.d;
  }
}

TEST_F(DateFixTest, SortableAndLongForms) {
  std::string date, btrv, name;
  ASSERT_EQ(Fix("jan 5 2004", &date, &btrv, &name), 2);
  EXPECT_EQ(btrv, "20040105");
  EXPECT_EQ(name, "Jan 05 2004");
  ASSERT_EQ(Fix("9/30/1999", &date, &btrv, &name), 6);
  EXPECT_EQ(name, "Sep 30 1999");
  // A refused text still sets the sortable form, to eight zeros.
  EXPECT_EQ(Fix("", &date, &btrv, &name), 257);
  EXPECT_EQ(btrv, "00000000");
}

TEST_F(DateFixTest, YearlessFormsTakeTheClocksYear) {
  platform::clock::SetFixed(2079, 6, 1);
  std::string date;
  EXPECT_EQ(Fix("2/29", &date), 264);  // 2079 is no leap year
  EXPECT_EQ(Fix("12/31", &date), 5);
  EXPECT_EQ(date, "12-31-2079");
  platform::clock::SetFixed(2090, 1, 1);
  EXPECT_EQ(Fix("today", &date), 264);  // outside the program's calendar
}

TEST(DayNumbers, InverseOverTheWholeCalendar) {
  static const int kLength[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  LONG previous = 0;
  for (int y = 1980; y <= 2079; ++y)
    for (int m = 1; m <= 12; ++m) {
      // Dividing by four is enough here, since 2000, the one century year in the range, is a leap
      // year.
      const int length = (m == 2 && y % 4 == 0) ? 29 : kLength[m - 1];
      for (int d = 1; d <= length; ++d) {
        char text[32], back[16];
        std::snprintf(text, sizeof text, "%02d/%02d/%04d", m, d, y);
        const LONG n = NumberDate(text);
        // Zero stands for "no day yet" and is also what NumberDate returns for a bad text, so a
        // refusal later in the run breaks the chain of consecutive numbers and fails.
        if (previous != 0) {
          ASSERT_EQ(n, previous + 1) << text;
        }
        previous = n;
        ASSERT_STREQ(DateNumber(n, back), text);
      }
    }
}

TEST(DayNumbers, FixedPositionsAndBadTexts) {
  EXPECT_EQ(NumberDate("01/01/2004"), NumberDate("12/31/2003") + 1);
  EXPECT_EQ(NumberDate("01-05-2004"), NumberDate("01/05/2004"));
  EXPECT_EQ(NumberDate(" 1/ 5/2004"), NumberDate("01/05/2004"));  // "%2d/%2d/%4d"
  EXPECT_EQ(NumberDate("1/5/2004"), 0);  // not ten characters
  EXPECT_EQ(NumberDate(""), 0);
  EXPECT_EQ(NumberDate("13/01/2004"), 0);  // month outside the calendar
  EXPECT_EQ(NumberDate("00/01/2004"), 0);
  EXPECT_EQ(NumberDate("02/30/2004"), 0);
  EXPECT_EQ(NumberDate("ab/cd/efgh"), 0);
  char back[16];
  EXPECT_STREQ(DateNumber(NumberDate("02/29/2004"), back), "02/29/2004");
  EXPECT_STREQ(DateNumber(NumberDate("03/01/2004"), back), "03/01/2004");
}

TEST(CurrentDate, MonthDayYearWithoutLeadingZeros) {
  platform::clock::SetFixed(2024, 3, 6);
  EXPECT_STREQ(GetCurrentDate(), "3/6/2024");
  platform::clock::SetFixed(2025, 12, 31);
  EXPECT_STREQ(GetCurrentDate(), "12/31/2025");
  // This test has no fixture to restore the clock. The checks above are EXPECTs, so this line is
  // reached even when one fails.
  platform::clock::UseSystem();
}

}  // namespace
