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
// commas inside the quotes do not end it, two double quotes inside stand for one, and a single
// one closes the quotes (another opens them again); the quotes themselves are dropped. A
// double quote inside a field that does not begin with one is an ordinary character. A
// backslash makes the next character ordinary and stays in the text. *pbUnterminated (when
// given) tells whether the line ended inside quotes.
std::vector<std::string> CsvFields(std::string_view line, bool* pbUnterminated = nullptr);

// A payee or memo as a field of a line: in double quotes, with each double quote inside
// doubled, when it holds a comma or a double quote; as it is otherwise.
std::string CsvField(std::string_view text);

}  // namespace exchange
