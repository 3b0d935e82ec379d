// The register date of a QIF "D" line.
#pragma once

#include <string>
#include <string_view>

namespace exchange {

// month/day/year from a QIF date value: blanks become zeros; a two-digit year after "/" is
// 19xx for 80-99 and 20xx for 00-79, after a backslash or an apostrophe always 20xx; other
// years are kept as written. A value without "/" gives "//", one without a second
// separator the month followed by "//". The caller cuts the result to its field.
std::string QifDateText(std::string_view value);

// A date of a CSV file with a two-digit year ("1/5/18", "01-05-99": one or two digits of
// month and day, two of year, one separator) with the year in full by the same window:
// "1/5/2018", "01-05-1999". Any other text is given back as it is.
std::string WindowedYearDate(std::string_view text);

}  // namespace exchange
