// Small text tools of the readers: numbers read in the C locale, comparisons without regard to
// case. Bounded copies into fixed fields are CopyText of texthelpers.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "os2types.h"

namespace exchange {

// The longest leading decimal number of text (leading blanks skipped, optional sign, digits,
// decimal point, optional exponent), read in the C locale; 0 when there is none or it is out
// of range.
double LeadingNumber(std::string_view text);

// The leading integer of text as atoi reads it (leading white space, optional sign, digits),
// kept within the range of a 32-bit value.
LONG LeadingInteger(std::string_view text);

// Whether text begins with prefix, ignoring the case of ASCII letters.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
// Whether both texts are equal, ignoring the case of ASCII letters.
bool EqualsNoCase(std::string_view a, std::string_view b);

// The text without the blanks at its end.
std::string_view TrimRight(std::string_view text);
// The text without the blanks and tabs around it.
std::string_view TrimBlanks(std::string_view text);

// The pieces of text between the separators sep (one piece more than separators).
std::vector<std::string_view> CutAt(std::string_view text, char sep);

// One refused record of a file, for the report: "<where>: <why>: <value>", the value cut to
// 80 characters ("line 12: not an amount: 12abc").
std::string Refusal(std::string_view where, std::string_view why, std::string_view value);

}  // namespace exchange
