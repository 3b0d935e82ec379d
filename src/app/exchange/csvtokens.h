// Cutting the program's CSV layout into lines and fields.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace exchange {

// The lines of a CSV text: a line ends at CR or LF, and every CR, LF and blank after a line
// end is skipped, so blank lines and the leading blanks of a line vanish.
std::vector<std::string_view> CsvLines(std::string_view text);

// The comma-separated fields of one line. A field that begins with a double quote is quoted:
// commas inside it do not end it, each further double quote switches between inside and
// outside, and its first and last characters (the quotes) are dropped. A backslash makes the
// next character ordinary and stays in the text.
std::vector<std::string> CsvFields(std::string_view line);

}  // namespace exchange
