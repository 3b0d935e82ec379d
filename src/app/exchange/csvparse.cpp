#include "csvparse.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "csvtokens.h"
#include "entryvalues.h"
#include "fieldtext.h"
#include "qifdate.h"
#include "texthelpers.h"

namespace exchange {

namespace {

// The four key lines the program's own export begins with, in their order.
constexpr std::string_view kOwnKeys[] = {"Account Holder", "Account Name", "Account Number",
                                         "Account Type"};

// Whether the lines begin with the program's own four key lines (its export), whose amounts
// are written as stored.
bool OwnExport(const std::vector<std::string_view>& lines) {
  if (lines.size() < 4) return false;
  for (size_t i = 0; i < 4; ++i) {
    const size_t colon = lines[i].find(':');
    if (colon == std::string_view::npos || !EqualsNoCase(lines[i].substr(0, colon), kOwnKeys[i]))
      return false;
  }
  return true;
}

struct CsvParser {
  CsvHandler& handler;
  ACCOUNT Account;  // the account the key lines describe
  bool bAccountChange = false;
  bool bAsWritten = false;  // amounts are taken as written, not negated
  ULONG ulLine = 0;         // the number of the line being read, from 1

  // A key line; false when the line is a data line.
  bool KeyLine(std::string_view line) {
    size_t colon = line.find(':');
    size_t comma = line.find(',');
    if (colon == std::string_view::npos || (comma != std::string_view::npos && comma < colon))
      return false;
    std::string_view key = line.substr(0, colon);
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && value[0] == ' ') value.remove_prefix(1);
    if (EqualsNoCase(key, "Account Holder")) {
      CopyText(Account.Account_Holder, value);
    } else if (EqualsNoCase(key, "Account Name")) {
      CopyText(Account.Account_Name, value);
      Account.Account_Number[0] = '\0';
      Account.Account_Type = 0;
    } else if (EqualsNoCase(key, "Account Number")) {
      CopyText(Account.Account_Number, value);
    } else if (EqualsNoCase(key, "Account Type")) {
      USHORT type = 0;
      if (handler.AccountType(value, &type)) Account.Account_Type = type;
    } else {
      return false;
    }
    bAccountChange = true;
    return true;
  }

  void Refuse(std::string_view why, std::string_view value) {
    handler.Refused(Refusal("line " + std::to_string(ulLine), why, value));
  }

  void DataLine(std::string_view line) {
    ACC_INFO Acc_Info;
    std::memset(&Acc_Info, 0, sizeof Acc_Info);
    std::vector<std::string> fields;
    bool unterminated = false;
    size_t colon = line.find(':');
    size_t comma = line.find(',');
    if (colon != std::string_view::npos && (comma == std::string_view::npos || colon < comma)) {
      // An unknown key: its text is the first field, the rest up to the comma is skipped.
      if (comma != std::string_view::npos)
        fields = CsvFields(line.substr(comma + 1), &unterminated);
      fields.insert(fields.begin(), std::string(line.substr(0, colon)));
    } else {
      fields = CsvFields(line, &unterminated);
    }
    if (unterminated) return Refuse("a quote is not closed", line);

    if (!ReadDate(WindowedYearDate(fields[0]), Acc_Info.Acc_Date))
      return Refuse(DATE_REFUSAL, fields[0]);
    if (fields.size() > 1) CopyText(Acc_Info.Payee, fields[1]);
    if (fields.size() > 2) CopyText(Acc_Info.Memo, fields[2]);
    if (fields.size() > 3) {
      double amount = 0;
      const AmountCheck check = ReadAmount(fields[3], &amount);
      if (AmountRefused(check)) return Refuse(AmountRefusal(check), fields[3]);
      Acc_Info.Amount = bAsWritten ? amount : 0.0 - amount;  // no negative zero
    }

    if (bAccountChange) {
      bAccountChange = false;
      handler.Account(Account);
    }
    handler.Entry(Acc_Info, ulLine);
  }
};

}  // namespace

bool ParseCsv(std::string_view text, const ACCOUNT& account, CsvHandler& handler) {
  std::vector<std::string_view> lines = CsvLines(text);
  if (lines.empty() || text.find('\0') != std::string_view::npos) return false;
  handler.Begin();
  CsvParser p{handler, account};
  p.bAsWritten = OwnExport(lines);
  // Lines are numbered as the file numbers them, blank lines included.
  const char* counted = text.data();
  p.ulLine = 1;
  for (std::string_view line : lines) {
    for (; counted < line.data(); ++counted)
      if (*counted == '\n' || (*counted == '\r' && counted[1] != '\n')) ++p.ulLine;
    if (!p.KeyLine(line)) p.DataLine(line);
  }
  return true;
}

}  // namespace exchange
