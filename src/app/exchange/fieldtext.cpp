/*
 * Stateless helpers that read numbers, compare, trim and cut text, and word a refused record. The
 * number readers take the longest leading number and ignore what follows, so "12abc" reads as 12;
 * they answer 0 for text without a number, which a caller cannot tell from a written 0. The
 * trimming and cutting functions return views into their argument, which must outlive them.
 */
#include "fieldtext.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace exchange {

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

double LeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  size_t start = i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  size_t digitsStart = i;
  // Counts digits on both sides of the point, so ".5" and "5." are numbers while "." and "-" give
  // 0.
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0.0;
  size_t end = i;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    // The exponent counts only when a digit follows: "12e+x" ends before the e and reads as 12.
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) ++j;
      end = j;
    }
  }
  (void)start;
  double value = 0.0;
  // Starts after the sign because from_chars takes no leading plus; the minus is put back at the
  // end.
  auto r = std::from_chars(text.data() + digitsStart, text.data() + end, value,
                           std::chars_format::general);
  // A number too large for a double, such as 1e999, gives 0 and not infinity.
  if (r.ec != std::errc() || !std::isfinite(value)) return 0.0;
  return negative ? -value : value;
}

LONG LeadingInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  while (i < text.size() && IsDigit(text[i])) {
    value = value * 10 + (text[i++] - '0');
    // Holding the value at one above the largest LONG keeps the next multiplication far from
    // overflow, however many digits follow. Negated, it is exactly the lowest 32-bit value;
    // without a minus it is lowered to 0x7FFFFFFF below.
    if (value > 0x7FFFFFFFLL) value = 0x80000000LL;
  }
  if (negative) value = -value;
  if (value > 0x7FFFFFFFLL) value = 0x7FFFFFFFLL;
  return LONG(value);
}

// Changes ASCII letters only, whatever the locale; other bytes must match exactly.
static char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (Lower(text[i]) != Lower(prefix[i])) return false;
  return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && StartsWithNoCase(a, b);
}

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

std::vector<std::string_view> CutAt(std::string_view text, char sep) {
  // An empty text gives one empty piece, and "a,,b" cut at commas gives three, the middle one
  // empty.
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(sep, start);
    if (end == std::string_view::npos) {
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

std::string Refusal(std::string_view where, std::string_view why, std::string_view value) {
  return std::string(where) + ": " + std::string(why) + ": " + std::string(value.substr(0, 80));
}

}  // namespace exchange
