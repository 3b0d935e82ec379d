#include "csvfile.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "csvtokens.h"
#include "datedentries.h"
#include "datehelpers.h"
#include "doserror.h"
#include "entryvalues.h"
#include "fieldtext.h"
#include "globals.h"
#include "importui.h"
#include "outputfile.h"
#include "receipts.h"
#include "store.h"
#include "textfile.h"
#include "texthelpers.h"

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
    if (colon == std::string_view::npos ||
        !exchange::EqualsNoCase(lines[i].substr(0, colon), kOwnKeys[i]))
      return false;
  }
  return true;
}

struct CsvReader {
  ACCOUNT Account;  // the account the key lines describe
  ACC_INFO Acc_Info;
  USHORT usAccountRef = 0;  // the account the data lines go to
  bool bAccountChange = false;
  bool bAsWritten = false;  // amounts are taken as written, not negated
  ULONG ulTotRecords = 0;
  ULONG ulLine = 0;  // the number of the line being read, from 1
  USHORT* usDeposits;
  USHORT* usWithdrawals;
  HWND hWnd;
  SHORT sID;
  std::vector<std::string> Refused;  // every line refused, for one report at the end
  // The entries read for the current account, stored in date order when key lines name
  // another account and at the end of the file.
  exchange::DatedEntries Pending;

  // A key line; false when the line is a data line.
  bool KeyLine(std::string_view line) {
    size_t colon = line.find(':');
    size_t comma = line.find(',');
    if (colon == std::string_view::npos || (comma != std::string_view::npos && comma < colon))
      return false;
    std::string_view key = line.substr(0, colon);
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && value[0] == ' ') value.remove_prefix(1);
    if (exchange::EqualsNoCase(key, "Account Holder")) {
      CopyText(Account.Account_Holder, value);
    } else if (exchange::EqualsNoCase(key, "Account Name")) {
      CopyText(Account.Account_Name, value);
      Account.Account_Number[0] = '\0';
      Account.Account_Type = 0;
    } else if (exchange::EqualsNoCase(key, "Account Number")) {
      CopyText(Account.Account_Number, value);
    } else if (exchange::EqualsNoCase(key, "Account Type")) {
      ACCOUNT_TYPES t;
      std::memset(&t, 0, sizeof t);
      CopyText(t.Description, value);
      if (DBSelectAccount_TypeByDescrip(&t) == 0) Account.Account_Type = USHORT(t.Record_Number);
    } else {
      return false;
    }
    bAccountChange = true;
    return true;
  }

  // The account the key lines named: by number, else by holder and name, else a new one.
  void SwitchAccount() {
    StorePending();
    bAccountChange = false;
    ACCOUNT found = Account;
    if (Account.Account_Number[0] && DBSelectAccountNumber(&found) == 0) {
      usAccountRef = found.Record_Number;
      return;
    }
    found = Account;
    if (DBSelectAccount(&found) == 0) {
      usAccountRef = found.Record_Number;
      return;
    }
    ACCOUNT created = Account;
    created.Account_Balance = 0;
    if (created.Account_Type == 0) created.Account_Type = 6;
    CopyText(created.Active_From, GetCurrentDate());
    CopyText(created.Active_To, "01/01/2100");
    CopyText(created.Comments, "Auto Imported");
    DBInsertAccount(&created);
    found = Account;
    if (DBSelectAccount(&found) == 0) usAccountRef = found.Record_Number;
  }

  void Refuse(std::string_view why, std::string_view value) {
    Refused.push_back(exchange::Refusal("line " + std::to_string(ulLine), why, value));
  }

  void DataLine(std::string_view line) {
    std::memset(&Acc_Info, 0, sizeof Acc_Info);
    std::vector<std::string> fields;
    bool unterminated = false;
    size_t colon = line.find(':');
    size_t comma = line.find(',');
    if (colon != std::string_view::npos && (comma == std::string_view::npos || colon < comma)) {
      // An unknown key: its text is the first field, the rest up to the comma is skipped.
      if (comma != std::string_view::npos)
        fields = exchange::CsvFields(line.substr(comma + 1), &unterminated);
      fields.insert(fields.begin(), std::string(line.substr(0, colon)));
    } else {
      fields = exchange::CsvFields(line, &unterminated);
    }
    if (unterminated) return Refuse("a quote is not closed", line);

    if (!ReadDate(fields[0], Acc_Info.Acc_Date)) return Refuse(DATE_REFUSAL, fields[0]);
    if (fields.size() > 1) CopyText(Acc_Info.Payee, fields[1]);
    if (fields.size() > 2) CopyText(Acc_Info.Memo, fields[2]);
    if (fields.size() > 3) {
      double amount = 0;
      const AmountCheck check = ReadAmount(fields[3], &amount);
      if (AmountRefused(check))
        return Refuse(AmountRefusal(check), fields[3]);
      Acc_Info.Amount = bAsWritten ? amount : 0.0 - amount;  // no negative zero
    }

    if (bAccountChange) SwitchAccount();
    Acc_Info.Account_Ref = usAccountRef;
    Pending.Begin(Acc_Info.Acc_Date);
    Pending.PutNumber(ulLine);
    Pending.PutRecord(&Acc_Info, sizeof Acc_Info);
    ++ulTotRecords;
    exchange::ShowRecordCount(hWnd, sID, ulTotRecords);
  }

  // Stores the entries read, oldest first (entries of one day in the file's order): a store
  // keeps its register fastest in date order. Only what the store took is counted; what it
  // refused is named in the report.
  void StorePending() {
    Pending.Drain([&](exchange::DatedEntries::Entry& in) {
      const ULONG line = in.GetNumber();
      ACC_INFO entry;
      in.GetRecord(&entry, sizeof entry);
      char szError[512] = "";
      const LONG rc = DBInsertAccountInfo(&entry, 1, szError);
      if (rc != 0) {
        Refused.push_back(exchange::Refusal("line " + std::to_string(line),
                                            exchange::StoreRefusal(szError, rc), entry.Payee));
        return true;
      }
      if (entry.Amount > 0) ++*usDeposits;
      if (entry.Amount < 0) ++*usWithdrawals;
      return true;
    });
  }
};

std::string Trimmed(const char* text, size_t size) {
  std::string s(text, strnlen(text, size));
  return std::string(exchange::TrimRight(s));
}

template <size_t N>
std::string Trimmed(const char (&field)[N]) {
  return Trimmed(field, N);
}

}  // namespace

LONG ImportCSV(PCSZ pszFileName, ACCOUNT* Account, USHORT* usDeposits, USHORT* usWithdrawals,
               USHORT* /*usChkImgs*/, HWND hWnd, SHORT sID, SHORT /*sCrossPost*/) {
  try {
    if (lDBConnected != 0 || !Account) return 0;
    if (DBSelectAccountRecNum(Account) != 0) return 0;
    if (CheckForSamsClubCSV(pszFileName))
      return ImportSamsClubReceipts(pszFileName, Account, usDeposits, usWithdrawals, hWnd, sID);
    std::string text;
    APIRET rc = exchange::ReadTextFile(pszFileName, &text);
    if (rc) return -LONG(rc);
    std::vector<std::string_view> lines = exchange::CsvLines(text);
    if (lines.empty() || text.find('\0') != std::string::npos) return -LONG(ERROR_OPEN_FAILED);

    USHORT usDummy[2] = {0, 0};
    CsvReader r;
    r.Account = *Account;
    r.usAccountRef = Account->Record_Number;
    r.usDeposits = usDeposits ? usDeposits : &usDummy[0];
    r.usWithdrawals = usWithdrawals ? usWithdrawals : &usDummy[1];
    *r.usDeposits = 0;
    *r.usWithdrawals = 0;
    r.hWnd = hWnd;
    r.sID = sID;
    r.bAsWritten = OwnExport(lines);
    // Lines are numbered as the file numbers them, blank lines included.
    const char* counted = text.data();
    r.ulLine = 1;
    for (std::string_view line : lines) {
      for (; counted < line.data(); ++counted)
        if (*counted == '\n' || (*counted == '\r' && counted[1] != '\n')) ++r.ulLine;
      if (!r.KeyLine(line)) r.DataLine(line);
    }
    r.StorePending();
    // Kept first, so a refused row's report never stands between the user and a kill.
    const bool kept = exchange::KeepImportedEntries(pszFileName);
    exchange::ReportRefused(pszFileName, r.Refused);
    return kept ? 0 : CSV_COMMIT_FAILED;
  } catch (...) {
    return -LONG(ERROR_NOT_ENOUGH_MEMORY);
  }
}

LONG ExportCSV(PCSZ pszFileName, ACCOUNT* Account, PCSZ pszStart, PCSZ pszEnd) {
  if (!pszFileName || !Account) return DB_NOT_FOUND;
  ACCOUNT a;
  std::memset(&a, 0, sizeof a);
  a.Record_Number = Account->Record_Number;
  // Without the account there is nothing to write, and no file is made.
  if (DBSelectAccountFromNumber(&a) != 0) return DB_NOT_FOUND;
  exchange::OutputFile file;
  APIRET rc = file.Open(pszFileName);
  if (rc != 0) return LONG(rc);
  *Account = a;
  ACCOUNT_TYPES t;
  std::memset(&t, 0, sizeof t);
  t.Record_Number = a.Account_Type;
  if (DBSelectAccount_Type(&t) != 0) t.Description[0] = '\0';

  file.Line("Account Holder: " + Trimmed(a.Account_Holder));
  file.Line("Account Name: " + Trimmed(a.Account_Name));
  file.Line("Account Number: " + Trimmed(a.Account_Number));
  file.Line("Account Type: " + Trimmed(t.Description));

  const bool bRange = pszStart && pszStart[0];
  const LONG lStart = bRange ? NumberDate(pszStart) : 0;
  const LONG lEnd = bRange && pszEnd ? NumberDate(pszEnd) : 0;
  ACC_INFO e;
  std::memset(&e, 0, sizeof e);
  e.Account_Ref = a.Record_Number;
  if (DBOpenAccount_InfoCursor(&e) == 0) {
    std::string line;
    while (DBFetchAccount_InfoCursor(&e) == 0) {
      e.Acc_Date[sizeof e.Acc_Date - 1] = '\0';
      if (bRange) {
        LONG day = NumberDate(e.Acc_Date);
        if (day < lStart || day > lEnd) continue;
      }
      char amount[512];
      auto res = std::to_chars(amount, amount + sizeof amount - 1, double(e.Amount),
                               std::chars_format::fixed, 2);
      *res.ptr = '\0';
      line = Trimmed(e.Acc_Date) + "," + exchange::CsvField(Trimmed(e.Payee)) + "," +
             exchange::CsvField(Trimmed(e.Memo)) + "," + amount;
      file.Line(line);
    }
    DBCloseAccount_InfoCursor();
  }
  return LONG(file.Commit());
}
