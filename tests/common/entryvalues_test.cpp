/*
 * Checks the rules for what a user types into amount and date fields. ReadAmount sorts a text into
 * a check code and a value, and AmountRefusal and AmountEntryError turn that code into the words
 * shown. ReadDate and CalendarDate hold dates to real days from 1980 to 2079. The tables lean
 * towards texts that a looser reader would take in part, such as "12abc".
 */
#include "entryvalues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "datehelpers.h"

namespace {

// The amount rule: the whole text, blanks around it aside, is a plain decimal number within
// what every store keeps; anything else is refused whole, never read as a prefix.
TEST(ReadAmount, TakesPlainDecimalNumbersAndRefusesEverythingElse) {
  // The form is judged before the size: "-10,000,000.00" is no number because of its commas, not
  // too large. The limit is not reached by rounding, so 9999999.995 is refused. A fraction too
  // small for a double is still valid and reads as 0.
  struct Case {
    const char* text;
    AmountCheck check;
    double value;
  } cases[] = {
      {"12", AMOUNT_OK, 12},
      {"-12.50", AMOUNT_OK, -12.5},
      {"+3.25", AMOUNT_OK, 3.25},
      {".5", AMOUNT_OK, 0.5},
      {"7.", AMOUNT_OK, 7},
      {" \t 12.34 \t", AMOUNT_OK, 12.34},
      {"0000012.50", AMOUNT_OK, 12.5},
      {"9999999.99", AMOUNT_OK, 9999999.99},
      {"-9999999.99", AMOUNT_OK, -9999999.99},
      {"0.0000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "000000000000000000000000000000000000000000000000000000000000000000000000000000000000001",
       AMOUNT_OK, 0},
      {"", AMOUNT_EMPTY, 0},
      {"   ", AMOUNT_EMPTY, 0},
      {"10000000", AMOUNT_TOO_LARGE, 0},
      {"9999999.995", AMOUNT_TOO_LARGE, 0},
      {"-10,000,000.00", AMOUNT_NOT_A_NUMBER, 0},
      {"9999999999999999999", AMOUNT_TOO_LARGE, 0},
      {"12,50", AMOUNT_NOT_A_NUMBER, 0},
      {"1,234.56", AMOUNT_NOT_A_NUMBER, 0},
      {"12abc", AMOUNT_NOT_A_NUMBER, 0},
      {"abc", AMOUNT_NOT_A_NUMBER, 0},
      {"1e308", AMOUNT_NOT_A_NUMBER, 0},
      {"1E2", AMOUNT_NOT_A_NUMBER, 0},
      {"inf", AMOUNT_NOT_A_NUMBER, 0},
      {"-infinity", AMOUNT_NOT_A_NUMBER, 0},
      {"nan", AMOUNT_NOT_A_NUMBER, 0},
      {"--5", AMOUNT_NOT_A_NUMBER, 0},
      {"+-5", AMOUNT_NOT_A_NUMBER, 0},
      {"-", AMOUNT_NOT_A_NUMBER, 0},
      {".", AMOUNT_NOT_A_NUMBER, 0},
      {"1.2.3", AMOUNT_NOT_A_NUMBER, 0},
      {"1 000", AMOUNT_NOT_A_NUMBER, 0},
      {"- 5", AMOUNT_NOT_A_NUMBER, 0},
      {"$12", AMOUNT_NOT_A_NUMBER, 0},
      {"0x10", AMOUNT_NOT_A_NUMBER, 0},
      {"12\n", AMOUNT_NOT_A_NUMBER, 0},
  };
  for (const Case& c : cases) {
    // The start value -99 shows whether ReadAmount wrote anything: an empty text must set 0. After
    // a refusal the value is not checked.
    double value = -99;
    EXPECT_EQ(ReadAmount(c.text, &value), c.check) << c.text;
    if (c.check == AMOUNT_OK || c.check == AMOUNT_EMPTY) EXPECT_DOUBLE_EQ(value, c.value) << c.text;
  }
  double value = 1;
  EXPECT_EQ(ReadAmount("-0.00", &value), AMOUNT_OK);
  // Negative zero compares equal to zero, so only the sign bit can tell them apart.
  EXPECT_FALSE(std::signbit(value)) << "no negative zero";
  // The explicit length keeps the NUL and the 5 in the string; read as a C text it would pass as
  // 1. The literal is split because "\05" would be a single octal escape.
  EXPECT_EQ(ReadAmount(std::string("1\0" "5", 3), &value), AMOUNT_NOT_A_NUMBER);
}

TEST(ReadAmount, ADecimalCommaWhenAskedAndTheTextHasNoPeriod) {
  // The third argument allows one comma as the decimal sign. A period still works, but a text with
  // both, or with two commas, is refused, so "1,234.56" is never taken for 1.234 or 1234.56.
  struct Case {
    const char* text;
    AmountCheck check;
    double value;
  } cases[] = {
      {"-19,78", AMOUNT_OK, -19.78},  {"+150,00", AMOUNT_OK, 150},
      {",5", AMOUNT_OK, 0.5},         {"12", AMOUNT_OK, 12},
      {"12.50", AMOUNT_OK, 12.5},     {"1,234.56", AMOUNT_NOT_A_NUMBER, 0},
      {"1,234,56", AMOUNT_NOT_A_NUMBER, 0}, {"12,50.", AMOUNT_NOT_A_NUMBER, 0},
      {"99999999,99", AMOUNT_TOO_LARGE, 0},
  };
  for (const Case& c : cases) {
    double value = -99;
    EXPECT_EQ(ReadAmount(c.text, &value, true), c.check) << c.text;
    if (c.check == AMOUNT_OK) EXPECT_DOUBLE_EQ(value, c.value) << c.text;
  }
}

TEST(ReadAmount, RefusalsInWords) {
  EXPECT_STREQ(AmountRefusal(AMOUNT_NOT_A_NUMBER), "not an amount");
  EXPECT_STREQ(AmountRefusal(AMOUNT_TOO_LARGE), "amount beyond 9,999,999.99");
  EXPECT_EQ(AmountEntryError("Deposit", "abc", AMOUNT_NOT_A_NUMBER),
            "Deposit: \"abc\" is not an amount. Type a number such as 1234.56 or -12.50.");
  EXPECT_EQ(AmountEntryError("March", "10000000", AMOUNT_TOO_LARGE),
            "March: \"10000000\" is beyond 9,999,999.99.");
  EXPECT_EQ(DateEntryError("Active From Date", "99-99-9999"),
            "Active From Date: \"99-99-9999\" is not a date from 1980 to 2079.");
  EXPECT_TRUE(StorableAmount(9999999.99));
  EXPECT_FALSE(StorableAmount(-10000000));
  // Every ordering comparison with NaN is false, so a plain test for "greater than the limit"
  // would let it through.
  EXPECT_FALSE(StorableAmount(NAN));
  EXPECT_FALSE(StorableAmount(INFINITY));
}

// The date rule: what DateFix takes (real calendar dates from 1980 to 2079), written as
// MM-DD-YYYY; anything else leaves the output alone.
TEST(ReadDate, RealCalendarDatesFrom1980To2079) {
  struct Case {
    const char* text;
    const char* date;  // null: refused
  } cases[] = {
      {"1/5/2004", "01-05-2004"},   {"02/29/2004", "02-29-2004"}, {"12-31-2079", "12-31-2079"},
      {"01-01-1980", "01-01-1980"}, {"jan 5 2004", "01-05-2004"}, {"123199", "12-31-1999"},
      {"99-99-9999", nullptr},      {"13-45-2024", nullptr},      {"02-30-2024", nullptr},
      {"02/29/2005", nullptr},      {"12/31/1979", nullptr},      {"01/01/2080", nullptr},
      {"", nullptr},                {"//", nullptr},              {"abc", nullptr},
  };
  for (const Case& c : cases) {
    // Eleven bytes hold MM-DD-YYYY and its NUL exactly. The start text shows that a refusal writes
    // nothing.
    char date[11] = "unchanged";
    EXPECT_EQ(ReadDate(c.text, date), c.date != nullptr) << c.text;
    EXPECT_STREQ(date, c.date ? c.date : "unchanged") << c.text;
  }
  char date[11] = "unchanged";
  // The part before the NUL is a valid date, so only a look at the whole length can refuse this
  // text.
  EXPECT_FALSE(ReadDate(std::string("1/5/2004\0x", 10), date)) << "a NUL inside";
  // A long text does not overrun the buffer DateFix works in.
  EXPECT_FALSE(ReadDate(std::string(500, '1'), date));
}

TEST(CalendarDate, TheDaysOfEachMonthAndTheProgramsYears) {
  EXPECT_TRUE(CalendarDate(2000, 2, 29));
  EXPECT_FALSE(CalendarDate(2023, 2, 29));
  EXPECT_TRUE(CalendarDate(1980, 1, 1));
  EXPECT_TRUE(CalendarDate(2079, 12, 31));
  // Real days, refused only because they lie one day outside the program's years.
  EXPECT_FALSE(CalendarDate(1979, 12, 31));
  EXPECT_FALSE(CalendarDate(2080, 1, 1));
  EXPECT_FALSE(CalendarDate(2024, 4, 31));
  EXPECT_FALSE(CalendarDate(2024, 13, 1));
  EXPECT_FALSE(CalendarDate(2024, 0, 1));
  EXPECT_FALSE(CalendarDate(2024, 1, 0));
}

}  // namespace
