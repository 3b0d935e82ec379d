// The CSV parser: the program's CSV layout (key lines naming an account, then one line per
// entry: date, payee, memo, amount) into entries, without a store or a window. Key lines
// name the account the data lines after them go to; the handler finds or creates it and
// stores the entries.
#pragma once

#include <string>
#include <string_view>

#include "os2types.h"
#include "records.h"

namespace exchange {

class CsvHandler {
 public:
  virtual ~CsvHandler() = default;
  // The text is one the parser reads: its lines follow.
  virtual void Begin() {}
  // The "Account Type" key line: the number of the account type described, false when
  // there is none.
  virtual bool AccountType(std::string_view description, USHORT* type) = 0;
  // Key lines named an account (holder, name, number and type as they gave them); the data
  // lines from here on go to it. Comes just before the first entry after those key lines.
  virtual void Account(const ACCOUNT& account) = 0;
  // An entry read from line (date, payee, memo, amount; Account_Ref is the handler's).
  virtual void Entry(ACC_INFO& entry, ULONG line) = 0;
  // A line that stores nothing, in words ("line 4: not an amount: 12abc").
  virtual void Refused(const std::string& why) = 0;
};

// Parses a CSV text into handler. account is the account the data lines go to until key
// lines name another (its holder, name, number and type are where the key lines start from).
// A text that begins with the program's own four key lines (its export) gives its amounts as
// written; any other gives them negated (a bank's withdrawals come in as deposits). A line
// whose date is no date from 1980 to 2079, whose amount is no amount a store keeps, or whose
// quote is not closed is refused. Lines are numbered as the text numbers them, blank lines
// included. Answers false, handing out nothing, for a text without lines or holding a NUL
// character (no text file).
bool ParseCsv(std::string_view text, const ACCOUNT& account, CsvHandler& handler);

}  // namespace exchange
