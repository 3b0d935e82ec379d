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

}  // namespace exchange
