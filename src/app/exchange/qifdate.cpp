/*
 * Cuts imported date texts at their separators and widens two-digit years to four, one function
 * for CSV text and one for QIF values. Both work on the characters alone and do not test whether
 * the month or day exists, so a caller must still check the result as a date.
 */
#include "qifdate.h"

namespace exchange {

namespace {

std::string BlanksToZeros(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == ' ') c = '0';
  return out;
}

bool Digits(std::string_view s, size_t least, size_t most) {
  if (s.size() < least || s.size() > most) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// 19 for 80-99, 20 for 00-79: the program's calendar runs from 1980 to 2079.
const char* Century(std::string_view year) { return year[0] >= '8' ? "19" : "20"; }

}  // namespace

std::string WindowedYearDate(std::string_view text) {
  const size_t first = text.find_first_of("/-");
  if (first == std::string_view::npos) return std::string(text);
  const char sep = text[first];
  // The second separator must be the same character as the first, so "1/5-18" comes back
  // unchanged.
  const size_t second = text.find(sep, first + 1);
  if (second == std::string_view::npos) return std::string(text);
  const std::string_view month = text.substr(0, first);
  const std::string_view day = text.substr(first + 1, second - first - 1);
  const std::string_view year = text.substr(second + 1);
  // Century reads year[0], so the year has to pass this length check first.
  if (!Digits(month, 1, 2) || !Digits(day, 1, 2) || !Digits(year, 2, 2))
    return std::string(text);
  return std::string(text.substr(0, second + 1)) + Century(year) + std::string(year);
}

std::string QifDateText(std::string_view value) {
  size_t slash = value.find('/');
  if (slash == std::string_view::npos) return "//";
  std::string month = BlanksToZeros(value.substr(0, slash));
  std::string_view rest = value.substr(slash + 1);
  // For "1/ 5'18" the rest is " 5'18": the apostrophe ends the day, which becomes "05", and the
  // result is "1/05/2018".
  size_t sep = rest.find_first_of("/\\'");
  if (sep == std::string_view::npos) return month + "//";
  std::string day = BlanksToZeros(rest.substr(0, sep));
  std::string year = BlanksToZeros(rest.substr(sep + 1));
  if (year.size() == 2) {
    const char* century = "20";  // a backslash or an apostrophe: 20xx
    if (rest[sep] == '/') {
      // The program's calendar runs from 1980 to 2079.
      bool digits = year[0] >= '0' && year[0] <= '9' && year[1] >= '0' && year[1] <= '9';
      century = (!digits || year[0] >= '8') ? "19" : "20";
    }
    year = century + year;
  }
  return month + "/" + day + "/" + year;
}

}  // namespace exchange
