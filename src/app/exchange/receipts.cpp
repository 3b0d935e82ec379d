#include "receipts.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "csvfile.h"
#include "datedentries.h"
#include "doserror.h"
#include "fieldtext.h"
#include "imagefile.h"
#include "importstore.h"
#include "store.h"
#include "storewords.h"
#include "texthelpers.h"

namespace exchange {

namespace {

// Compares the file's member number with the account's (trimmed in place): 0 when they
// match; else 2 (no account has the file's number) or 3 (another account has it), told
// through the sink.
LONG CheckMember(PCSZ pszFileName, ACCOUNT* Account, ImportSink& sink) {
  char szMemberNum[100];
  SamsClubMemberNumCSV(pszFileName, szMemberNum);
  Account->Account_Number[sizeof Account->Account_Number - 1] = '\0';
  std::string_view number = TrimRight(Account->Account_Number);
  Account->Account_Number[number.size()] = '\0';
  if (std::strcmp(szMemberNum, Account->Account_Number) == 0) return 0;

  ACCOUNT other = *Account;
  CopyText(other.Account_Number, szMemberNum);
  const LONG result = DBSelectAccountNumber(&other) == 0 ? 3 : 2;
  char szText[160];
  if (result == 2)
    std::snprintf(szText, sizeof szText, "Sams Club Member #%s does not match account",
                  szMemberNum);
  else
    std::snprintf(szText, sizeof szText, "Incorrect Sams Club account for .csv file");
  sink.Status(szText);
  return result;
}

// One run of the import: what it counts, what it refused, where it reports.
struct ReceiptRun {
  ULONG* usDeposits;
  ULONG* usWithdrawals;
  ImportSink& sink;
  std::string folder;  // receipt images are looked for beside the file
  ULONG ulTotRecords = 0;
  ULONG ulInserted = 0;  // entries the store took into the file's unit
  std::vector<std::string> refused;  // for one report at the end

  // Stores one entry: counted when the store takes it, named in the report when not.
  bool Insert(ACC_INFO* e, const std::string& where) {
    char szError[512] = "";
    const LONG rc = DBInsertAccountInfo(e, 1, szError);
    if (rc != 0) {
      refused.push_back(Refusal(where, StoreRefusal(szError, rc), e->Payee));
      return false;
    }
    ++ulInserted;
    if (e->Amount > 0) ++*usDeposits;
    if (e->Amount < 0) ++*usWithdrawals;
    return true;
  }

  // The receipt's head entry and its image. The image is opened and checked first; the
  // store takes it from that open file.
  void StoreHead(ReceiptEntries& r, const std::string& where) {
    ImageFile image;
    if (!r.Image.empty() &&
        FindImageInside(folder, r.Image, "the receipts file", &image) == ImageLookup::kRefused)
      ReportImageRefused(sink, image.why);
    if (Insert(&r.Head, where) && image.IsOpen()) {
      std::string why;
      LONG rc = 0;
      switch (StoreImage(&image, r.Head.Record_Number, &why, &rc)) {
        case ImageStore::kStored: break;
        case ImageStore::kChanged: ReportImageRefused(sink, why); break;
        case ImageStore::kFailed:
          refused.push_back(Refusal(where, "the image was not stored: " + StoreCodeText(rc),
                                    r.Image));
          break;
      }
    }
    sink.Progress(++ulTotRecords);
  }

  // One row of the file (line `line`), as one to four entries.
  void StoreRow(const SAMS_CLUB_STRUCT& row, ULONG line, USHORT usAccount) {
    ReceiptEntries r = ReadReceiptRow(row, line, usAccount);
    if (!r.Refusal.empty()) {
      refused.push_back(r.Refusal);
      return;
    }
    const std::string where = "line " + std::to_string(line);
    if (r.bHead) StoreHead(r, where);
    Insert(&r.Item, where);
    sink.Progress(++ulTotRecords);
    if (r.bTax) Insert(&r.Tax, where);
    if (r.bCorrection) Insert(&r.Correction, where);
    sink.Progress(++ulTotRecords);
  }
};

LONG ImportReceipts(PCSZ pszFileName, ACCOUNT* Account, ULONG* usDeposits,
                    ULONG* usWithdrawals, ImportSink& sink) {
  ULONG usDummy[2] = {0, 0};
  if (usDeposits == nullptr) usDeposits = &usDummy[0];
  if (usWithdrawals == nullptr) usWithdrawals = &usDummy[1];
  *usDeposits = 0;
  *usWithdrawals = 0;
  if (const LONG mismatch = CheckMember(pszFileName, Account, sink)) return mismatch;

  ULONG ulLines = 0;
  std::vector<SAMS_CLUB_STRUCT> rows = ImportSamsClubCSV(pszFileName, &ulLines);
  ReceiptRun run{usDeposits, usWithdrawals, sink, FolderOf(pszFileName)};

  // Receipts are stored oldest first (those of one day in the file's order): a store keeps
  // its register fastest in date order. Every entry of a receipt has the receipt's date.
  std::vector<ULONG> days;
  days.reserve(rows.size());
  for (const SAMS_CLUB_STRUCT& row : rows) days.push_back(ReceiptDay(row));
  const std::vector<size_t> order = DateOrder(days);
  days = std::vector<ULONG>();

  for (size_t k : order) {
    if (BlankReceiptRow(rows[k])) continue;  // a blank line of the file
    // The heading is line 1; each row is the line after it.
    run.StoreRow(rows[k], ULONG(k + 2), Account->Record_Number);
  }
  // Kept first, so a refused row's report never stands between the user and a kill.
  const bool kept = KeepImportedEntries(sink, pszFileName, run.ulInserted);
  ReportRefused(sink, pszFileName, run.refused);
  return kept ? 0 : CSV_COMMIT_FAILED;
}

}  // namespace

LONG ImportSamsClubReceipts(PCSZ pszFileName, ACCOUNT* Account, ULONG* usDeposits,
                            ULONG* usWithdrawals, ImportSink& sink) {
  try {
    return ImportReceipts(pszFileName, Account, usDeposits, usWithdrawals, sink);
  } catch (...) {
    return -LONG(ERROR_NOT_ENOUGH_MEMORY);
  }
}

}  // namespace exchange
