#include "qifdate.h"

namespace exchange {

namespace {

std::string BlanksToZeros(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == ' ') c = '0';
  return out;
}

}  // namespace

std::string QifDateText(std::string_view value) {
  size_t slash = value.find('/');
  if (slash == std::string_view::npos) return "//";
  std::string month = BlanksToZeros(value.substr(0, slash));
  std::string_view rest = value.substr(slash + 1);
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
