/*
 * Imports a batch of files into one account, then turns the totals into text and reloads the
 * accounts list. Each file passes through the history question, the reader, the history record and
 * a commit before the next one starts, so a failed file does not stop the batch. Messages go
 * through the sink, which lets the same loop run with or without a window. The list rebuild is a
 * separate step that reads the accounts back from the store, so it has to follow the import to
 * show new balances.
 */
#include "importfiles.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "accountsview.h"
#include "csvfile.h"
#include "dosmemory.h"
#include "dosprocess.h"
#include "fieldtext.h"
#include "globals.h"
#include "importui.h"
#include "mainwindowdata.h"
#include "qifreader.h"
#include "store.h"
#include "storewords.h"
#include "textfile.h"
#include "texthelpers.h"

namespace {

// The per-file procedure: asks when the file went into this account before, reads it, and
// records and counts it when the reader took it. Answers whether the file was let go on.
bool ImportOneFile(ImportFormat format, const std::string& path, ACCOUNT* Account,
                   exchange::ImportSink& sink, SHORT sCross, IMPORT_TOTALS* t) {
  IMPORTFILE ImportFile;
  // Zeroing the whole record leaves no stray bytes in the date and time fields or in what is
  // inserted below.
  std::memset(&ImportFile, 0, sizeof ImportFile);
  ImportFile.Account_Ref = Account->Record_Number;
  CopyText(ImportFile.File_Name, path);
  // Zero means the history holds this file for this account; the select then supplies the date and
  // time shown in the question.
  if (DBSelectImportFile(&ImportFile) == 0) {
    // Both fields are read as C strings below, so their last byte is forced to zero in case the
    // store filled the full width.
    ImportFile.Import_Date[sizeof ImportFile.Import_Date - 1] = '\0';
    ImportFile.Import_Time[sizeof ImportFile.Import_Time - 1] = '\0';
    std::string text = std::string(ImportFile.File_Name) + "\r\nwas imported on " +
                       ImportFile.Import_Date + " at " + ImportFile.Import_Time + ", Continue?";
    // Declining leaves before the reader runs: nothing is read, recorded or committed for this
    // file.
    if (!sink.Ask(text, "Import Error")) return false;
  }

  USHORT usDeposits = 0, usWithdrawals = 0, usChkImgs = 0;
  LONG result;
  if (format == ImportFormat::QIF)
    result = exchange::ImportQIF(ImportFile.File_Name, Account, &usDeposits, &usWithdrawals,
                                 &usChkImgs, sink, sCross, 0);
  else
    result = exchange::ImportCSV(ImportFile.File_Name, Account, &usDeposits, &usWithdrawals, sink);

  // Only a file the reader took enters the history, and it does so before the commit so that the
  // record is kept along with the entries.
  if (result == 0) DBInsertImportFile(&ImportFile);
  // Whatever the file left in the store (its history record, the entries of a file that
  // stopped part-way) is kept before the next file; a refusal is shown with its cause.
  if (const LONG lKept = DBCommit(); lKept != 0) {
    const std::string text = "The import of " + path + " could not be kept completely: " +
                             CommitFailureWords(lKept) + ".";
    sink.Tell(text, "Database Error", exchange::NoteKind::kInformation);
  }
  if (result == 0) {
    // The sum is computed as int and cut back to 16 bits: 65535 plus 2 becomes 1.
    t->usTotDeposits = USHORT(t->usTotDeposits + usDeposits);
    t->usTotWithdrawals = USHORT(t->usTotWithdrawals + usWithdrawals);
    t->usTotChkImgs = USHORT(t->usTotChkImgs + usChkImgs);
    ++t->usImportedFiles;
  } else if (result < 0) {
    // Failures arrive negated, so -2 stands for code 2. The decimal number is put in the buffer
    // first, and GetDosError then gets the same buffer for the name.
    char szName[64];
    std::snprintf(szName, sizeof szName, "%ld", long(-result));
    GetDosError(-result, szName);
    // The code's name as the box always gave it, and what it means in words.
    std::string text = std::string("DOS Error ") + szName + " opening file " + path + ": " +
                       exchange::FileErrorText(APIRET(-result));
    sink.Tell(text, "Dos File Error", exchange::NoteKind::kError);
  } else if (format == ImportFormat::CSV && (result == 2 || result == 3)) {
    sink.Tell(result == 2 ? "Member Number in .csv does not match Member Number in Account "
                          : "Member Number in .csv does not match Account Number",
              "CSV Import Error", exchange::NoteKind::kError);
  }
  // A failed read still answers true; false is kept for a file the user declined.
  return true;
}

}  // namespace

IMPORT_TOTALS exchange::ImportFiles(ImportFormat format, ACCOUNT* Account,
                                    const std::vector<std::string>& paths, bool fromFileDialog,
                                    ImportSink& sink, SHORT sCross) {
  IMPORT_TOTALS t;
  std::memset(&t, 0, sizeof t);
  for (size_t i = 0; i < paths.size(); ++i) {
    // One accepted file is enough to set bGoOn, and a later declined one does not clear it.
    if (ImportOneFile(format, paths[i], Account, sink, sCross, &t)) t.bGoOn = TRUE;
    ++t.usFileCount;
    if (!fromFileDialog) continue;
    char szText[64];
    std::snprintf(szText, sizeof szText, "%d of %d Imported", int(t.usFileCount),
                  int(paths.size()));
    sink.Status(szText);
    // A short pause between files lets the count be read; none after the last one.
    if (i + 1 < paths.size()) DosSleep(100);
  }
  return t;
}

IMPORT_TOTALS ImportFiles(ImportFormat format, ACCOUNT* Account,
                          const std::vector<std::string>& paths, bool fromFileDialog, HWND hwndDlg,
                          SHORT sCross) {
  exchange::WindowSink sink(hwndDlg, 119);  // the dialog's progress item
  return exchange::ImportFiles(format, Account, paths, fromFileDialog, sink, sCross);
}

std::string ImportResultsText(ImportFormat format, const IMPORT_TOTALS& t) {
  char szResults[256];
  if (format == ImportFormat::QIF) {
    // Zero files takes the plural form, "0 Files Imported". The counts are 16-bit, at most five
    // digits each, so the text fits the buffer.
    if (t.usImportedFiles == 1)
      std::snprintf(szResults, sizeof szResults,
                    "1 File Imported\r\n%d Deposits\r\n%d Withdrawals\r\n%d Check image(s)",
                    int(t.usTotDeposits), int(t.usTotWithdrawals), int(t.usTotChkImgs));
    else
      std::snprintf(szResults, sizeof szResults,
                    "%d Files Imported\r\n%d Deposits\r\n%d Withdrawals\r\n%d Check Image(s)",
                    int(t.usImportedFiles), int(t.usTotDeposits), int(t.usTotWithdrawals),
                    int(t.usTotChkImgs));
  } else {
    if (t.usImportedFiles == 1)
      std::snprintf(szResults, sizeof szResults, "1 File Imported\r\n%d Deposits\r\n%d Withdrawals",
                    int(t.usTotDeposits), int(t.usTotWithdrawals));
    else
      std::snprintf(szResults, sizeof szResults,
                    "%d Files Imported\r\n%d Deposits\r\n%d Withdrawals", int(t.usImportedFiles),
                    int(t.usTotDeposits), int(t.usTotWithdrawals));
  }
  return szResults;
}

void RebuildAccountsList(MAINWINDOWDATA* p) {
  if (p == nullptr || p->usScreen == SCREEN_NONE) return;
  AccountsListState& a = p->AccountsList;
  // The selection is saved by record number because the pointers and list positions are discarded
  // below.
  const bool wasSelected = a.bAccountSelected;
  const ULONG selectedNumber = a.ulRecord_Num;

  DosFreeMem(a.pAccountDisp);
  DosFreeMem(a.pAccount);
  // Clearing the pointers and counts at once means that an early return below leaves an empty
  // list, not freed memory.
  a.pAccountDisp = nullptr;
  a.pAccount = nullptr;
  a.ulDisplayCount = 0;
  a.dTotalBalance = 0;
  a.bAccountSelected = FALSE;
  ULONG count = 0;
  if (DBNumAccounts(&count) != 0) {
    a.ulNumAcct = 0;
    return;
  }
  a.ulNumAcct = count;
  if (count == 0) return;

  PVOID accounts = nullptr;
  PVOID display = nullptr;
  if (DosAllocMem(&accounts, ULONG(count * sizeof(ACCOUNT)), fALLOC) != 0 ||
      DosAllocMem(&display, ULONG(count * sizeof(ACCOUNT*)), fALLOC) != 0) {
    // The second allocation may be the one that failed, so the first block is given back here;
    // neither pointer has reached the list state yet.
    DosFreeMem(accounts);
    a.ulNumAcct = 0;
    return;
  }
  a.pAccount = static_cast<ACCOUNT*>(accounts);
  a.pAccountDisp = static_cast<ACCOUNT**>(display);

  if (DBOpenAllAccountCursor() != 0) {
    a.ulNumAcct = 0;  // the arrays hold no account
    return;
  }
  // Tab 0 shows all accounts. The loop includes index ulNumTypes, so the array must hold
  // ulNumTypes + 1 elements.
  ULONG selectedTab = 0;
  if (a.pAccount_Types != nullptr) {
    for (ULONG i = 0; i <= a.ulNumTypes; ++i) {
      if (a.pAccount_Types[i].Selected == 1) {
        selectedTab = i;
        break;
      }
    }
  }
  ULONG fetched = 0;
  // The bound is tested before the fetch, so a store that returns more rows than were counted
  // cannot write past the array.
  while (fetched < count && DBFetchAllAccountsCursor(&a.pAccount[fetched]) == 0) {
    ACCOUNT& account = a.pAccount[fetched++];
    account.bSelected = FALSE;
    if (selectedTab == 0 || account.Account_Type == selectedTab) {
      // The display list points into pAccount, so the two blocks must be replaced together. With
      // tab 2 selected, only accounts of type 2 get in and add to the total.
      a.pAccountDisp[a.ulDisplayCount++] = &account;
      a.dTotalBalance += account.Account_Balance;
    }
    ACC_INFO entries;
    std::memset(&entries, 0, sizeof entries);
    entries.Account_Ref = account.Record_Number;
    // The count comes back in Record_Number of the query record, not as a record's number.
    if (DBSelectAccount_InfoCount(&entries) == 0) account.Entries = entries.Record_Number;
  }
  DBCloseAllAccountCursor();
  a.ulNumAcct = fetched;  // only what was fetched is a valid account

  // The records were fetched anew: the selected account is found again by its number.
  if (wasSelected) {
    // Only displayed accounts are searched: a selected account that is not under the current tab
    // ends up unselected.
    for (ULONG i = 0; i < a.ulDisplayCount; ++i) {
      if (a.pAccountDisp[i]->Record_Number == selectedNumber) {
        a.pAccountDisp[i]->bSelected = TRUE;
        a.ulListNum = i;
        a.bAccountSelected = TRUE;
        break;
      }
    }
  }
  if (!a.bAccountSelected) a.ulListNum = 0;

  // Runs last, once the arrays, total and selection agree, since the view is drawn from them.
  ShowRebuiltAccountsList(hwndClient, p);
}
