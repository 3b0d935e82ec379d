/*
 * Turns text from outside into a checked amount or date, and words the refusal when the text
 * fails. ReadAmount strips blanks and sign, checks the shape by hand, and only then lets
 * std::from_chars compute the value, which StorableAmount holds to the limit. ReadDate leaves the
 * parsing to DateFix and works on a copy. The functions share no changing state, so the order of
 * calls is free.
 */
#include "entryvalues.h"

#include <charconv>
#include <string>

#include "datehelpers.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

const char* const DATE_REFUSAL = "not a date from 1980 to 2079";

AmountCheck ReadAmount(std::string_view text, double* pdAmount, bool bDecimalComma) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  if (text.empty()) {
    *pdAmount = 0.0;
    return AMOUNT_EMPTY;
  }
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // With bDecimalComma, "1.234,56" still takes '.' as the point, so the scan stops at the comma
  // and the text is refused.
  const char point =
      bDecimalComma && text.find('.') == std::string_view::npos ? ',' : '.';
  size_t intDigits = 0, fracDigits = 0, significant = 0;
  size_t i = 0;
  // "007.50" gives intDigits 3 but significant 1, so leading zeros do not count toward the size
  // limit.
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    if (significant > 0 || text[i] != '0') ++significant;  // digits after leading zeros
    ++intDigits;
  }
  if (i < text.size() && text[i] == point)
    for (++i; i < text.size() && IsDigit(text[i]); ++i) ++fracDigits;
  // Stopping short of the end means a stray character; the digit count catches a lone "." or sign.
  if (i != text.size() || intDigits + fracDigits == 0) return AMOUNT_NOT_A_NUMBER;
  // Eight whole digits are beyond every store, however many there are.
  if (significant > 7) return AMOUNT_TOO_LARGE;

  std::string plain(text);
  // With the sign gone, intDigits is the index of the comma: 2 in "12,50". std::from_chars accepts
  // only '.'.
  if (point == ',' && intDigits < plain.size()) plain[intDigits] = '.';
  double value = 0.0;
  const auto [end, ec] =
      std::from_chars(plain.data(), plain.data() + plain.size(), value, std::chars_format::fixed);
  // At most seven significant whole digits get this far, so out of range can only mean too small.
  if (ec == std::errc::result_out_of_range) value = 0.0;  // a fraction too small to hold
  else if (ec != std::errc() || end != plain.data() + plain.size()) return AMOUNT_NOT_A_NUMBER;
  // Seven digits can still exceed the limit through the fraction, as 9999999.995 does.
  if (!StorableAmount(value)) return AMOUNT_TOO_LARGE;
  *pdAmount = negative && value != 0.0 ? -value : value;
  return AMOUNT_OK;
}

bool StorableAmount(double dAmount) {
  return dAmount >= -MAX_ENTRY_AMOUNT && dAmount <= MAX_ENTRY_AMOUNT;
}

const char* AmountRefusal(AmountCheck check) {
  switch (check) {
    case AMOUNT_NOT_A_NUMBER: return "not an amount";
    case AMOUNT_TOO_LARGE: return "amount beyond 9,999,999.99";
    default: return "";
  }
}

bool ReadDate(std::string_view text, PSZ szDate) {
  // DateFix takes a NUL-terminated string, so it would judge only the part before an embedded NUL.
  if (text.find('\0') != std::string_view::npos) return false;
  // DateFix rewrites its text in place and writes at most ten characters and the NUL.
  std::string date(text);
  // A short text such as "1/5" is padded to give DateFix the 11 bytes it may write.
  if (date.size() < 11) date.resize(11, '\0');
  char sortable[9] = "", named[12] = "";
  if (DateFix(date.data(), sortable, 0, named) >= DATE_INVALID) return false;
  date.resize(10);
  date.copy(szDate, 10);
  szDate[10] = '\0';
  return true;
}

std::string AmountEntryError(PCSZ pszField, std::string_view typed, AmountCheck check) {
  const std::string shown = std::string(pszField) + ": \"" + std::string(typed) + "\" ";
  if (check == AMOUNT_TOO_LARGE) return shown + "is beyond 9,999,999.99.";
  return shown + "is not an amount. Type a number such as 1234.56 or -12.50.";
}

std::string DateEntryError(PCSZ pszField, std::string_view typed) {
  return std::string(pszField) + ": \"" + std::string(typed) + "\" is " + DATE_REFUSAL + ".";
}
