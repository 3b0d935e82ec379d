#include "csvfile.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "csvparse.h"
#include "csvtokens.h"
#include "datedentries.h"
#include "datehelpers.h"
#include "doserror.h"
#include "exportopen.h"
#include "fieldtext.h"
#include "globals.h"
#include "importstore.h"
#include "outputfile.h"
#include "receipts.h"
#include "store.h"
#include "textfile.h"
#include "texthelpers.h"

namespace {

// The storing step of the CSV import: finds or creates the accounts the key lines name and
// stores the entries read.
struct CsvStore : exchange::CsvHandler {
  USHORT usAccountRef = 0;  // the account the data lines go to
  ULONG ulTotRecords = 0;
  ULONG* usDeposits;
  ULONG* usWithdrawals;
  exchange::ImportSink* sink;
  std::vector<std::string> Refused_;  // every line refused, for one report at the end
  // The entries read for the current account, stored in date order when key lines name
  // another account and at the end of the file.
  exchange::DatedEntries Pending;

  void Begin() override {
    *usDeposits = 0;
    *usWithdrawals = 0;
  }

  bool AccountType(std::string_view description, USHORT* type) override {
    ACCOUNT_TYPES t;
    std::memset(&t, 0, sizeof t);
    CopyText(t.Description, description);
    if (DBSelectAccount_TypeByDescrip(&t) != 0) return false;
    *type = USHORT(t.Record_Number);
    return true;
  }

  // The account the key lines named: by number, else by holder and name, else a new one.
  void Account(const ACCOUNT& account) override {
    StorePending();
    ACCOUNT found = account;
    if (account.Account_Number[0] && DBSelectAccountNumber(&found) == 0) {
      usAccountRef = found.Record_Number;
      return;
    }
    found = account;
    if (DBSelectAccount(&found) == 0) {
      usAccountRef = found.Record_Number;
      return;
    }
    ACCOUNT created = account;
    created.Account_Balance = 0;
    if (created.Account_Type == 0) created.Account_Type = 6;
    CopyText(created.Active_From, GetCurrentDate());
    CopyText(created.Active_To, "01/01/2100");
    CopyText(created.Comments, "Auto Imported");
    DBInsertAccount(&created);
    found = account;
    if (DBSelectAccount(&found) == 0) usAccountRef = found.Record_Number;
  }

  void Entry(ACC_INFO& entry, ULONG line) override {
    entry.Account_Ref = usAccountRef;
    Pending.Begin(entry.Acc_Date);
    Pending.PutNumber(line);
    Pending.PutRecord(&entry, sizeof entry);
    ++ulTotRecords;
    sink->Progress(ulTotRecords);
  }

  void Refused(const std::string& why) override { Refused_.push_back(why); }

  ULONG ulInserted = 0;  // entries the store took into the file's unit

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
        Refused_.push_back(exchange::Refusal("line " + std::to_string(line),
                                             exchange::StoreRefusal(szError, rc), entry.Payee));
        return true;
      }
      ++ulInserted;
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

namespace exchange {

LONG ImportCSV(PCSZ pszFileName, ACCOUNT* Account, ULONG* usDeposits, ULONG* usWithdrawals,
               ImportSink& sink) {
  try {
    if (lDBConnected != 0 || !Account) return 0;
    if (DBSelectAccountRecNum(Account) != 0) return 0;
    if (CheckForSamsClubCSV(pszFileName))
      return ImportSamsClubReceipts(pszFileName, Account, usDeposits, usWithdrawals, sink);
    std::string text;
    APIRET rc = ReadTextFile(pszFileName, &text);
    if (rc) return -LONG(rc);

    ULONG usDummy[2] = {0, 0};
    CsvStore r;
    r.usAccountRef = Account->Record_Number;
    r.usDeposits = usDeposits ? usDeposits : &usDummy[0];
    r.usWithdrawals = usWithdrawals ? usWithdrawals : &usDummy[1];
    r.sink = &sink;
    if (!ParseCsv(text, *Account, r)) return -LONG(ERROR_OPEN_FAILED);
    r.StorePending();
    // Kept first, so a refused row's report never stands between the user and a kill.
    const bool kept = KeepImportedEntries(sink, pszFileName, r.ulInserted);
    ReportRefused(sink, pszFileName, r.Refused_);
    return kept ? 0 : CSV_COMMIT_FAILED;
  } catch (...) {
    return -LONG(ERROR_NOT_ENOUGH_MEMORY);
  }
}

}  // namespace exchange

LONG ExportCSV(PCSZ pszFileName, ACCOUNT* Account, PCSZ pszStart, PCSZ pszEnd) {
  ACCOUNT a;
  exchange::OutputFile file;
  const LONG rc = exchange::OpenExport(pszFileName, Account, &a, &file);
  if (rc != 0) return rc;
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
