// The rules every value from outside passes before it is stored or used: amounts and dates
// read from statement files or typed into dialogs. A value that fails is refused whole, with
// the reason in words, never cut to a part that passes.
#pragma once

#include <string>
#include <string_view>

#include "os2types.h"

// The largest amount, either way, that every store keeps (the SQL stores' DECIMAL(9,2)).
constexpr double MAX_ENTRY_AMOUNT = 9999999.99;

enum AmountCheck {
  AMOUNT_OK = 0,
  AMOUNT_EMPTY,         // blanks only: the value is 0; the caller decides whether that is allowed
  AMOUNT_NOT_A_NUMBER,  // anything but a plain decimal number
  AMOUNT_TOO_LARGE,     // a decimal number beyond MAX_ENTRY_AMOUNT either way
};

// Reads text as an amount. The whole text, blanks (spaces and tabs) around it aside, must be
// a decimal number: an optional sign, digits with at most one decimal point, at least one
// digit (12, -12.50, +.5, 7.). Exponents, thousands separators, currency signs, "inf" and
// "nan" are not numbers. With bDecimalComma a ',' is the decimal point when the text holds
// no '.'. *pdAmount is set only for AMOUNT_OK (the value, never -0) and AMOUNT_EMPTY (0).
AmountCheck ReadAmount(std::string_view text, double* pdAmount, bool bDecimalComma = false);

// Whether the rule refuses the text (AMOUNT_NOT_A_NUMBER or AMOUNT_TOO_LARGE); an empty
// text is not refused here: where it stands for 0 is the caller's to say.
inline bool AmountRefused(AmountCheck check) {
  return check == AMOUNT_NOT_A_NUMBER || check == AMOUNT_TOO_LARGE;
}

// Whether a value is within what every store keeps.
bool StorableAmount(double dAmount);

// The reason a refused amount gives, in words: "not an amount" or "amount beyond
// 9,999,999.99" (empty for AMOUNT_OK and AMOUNT_EMPTY).
const char* AmountRefusal(AmountCheck check);

// Reads text as a date the way the entry forms do (DateFix: a real calendar date from 1980 to
// 2079 in any of the forms it takes). On success writes it as MM-DD-YYYY into szDate (at
// least 11 bytes) and answers true; otherwise szDate is left unchanged.
bool ReadDate(std::string_view text, PSZ szDate);

// The reason a refused date gives: "not a date from 1980 to 2079".
extern const char* const DATE_REFUSAL;

// Texts of the "Entry Error" box for a refused dialog field named pszField: the typed text
// and why it is refused.
std::string AmountEntryError(PCSZ pszField, std::string_view typed, AmountCheck check);
std::string DateEntryError(PCSZ pszField, std::string_view typed);
