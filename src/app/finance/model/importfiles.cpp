#include "importfiles.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "csvfile.h"
#include "dosmemory.h"
#include "dosprocess.h"
#include "fieldtext.h"
#include "qifreader.h"
#include "store.h"
#include "storewords.h"
#include "textfile.h"
#include "texthelpers.h"

namespace finance {

namespace {

// The per-file procedure: asks when the file went into this account before, reads it, and
// records and counts it when the reader took it. Answers whether the file was let go on.
bool ImportOneFile(ImportFormat format, const std::string& path, ACCOUNT* Account,
                   exchange::ImportSink& sink, SHORT sCross, IMPORT_TOTALS* t) {
  IMPORTFILE ImportFile;
  std::memset(&ImportFile, 0, sizeof ImportFile);
  ImportFile.Account_Ref = Account->Record_Number;
  CopyText(ImportFile.File_Name, path);
  if (DBSelectImportFile(&ImportFile) == 0) {
    ImportFile.Import_Date[sizeof ImportFile.Import_Date - 1] = '\0';
    ImportFile.Import_Time[sizeof ImportFile.Import_Time - 1] = '\0';
    std::string text = std::string(ImportFile.File_Name) + "\r\nwas imported on " +
                       ImportFile.Import_Date + " at " + ImportFile.Import_Time + ", Continue?";
    if (!sink.Ask(text, "Import Error")) return false;
  }

  ULONG usDeposits = 0, usWithdrawals = 0, usChkImgs = 0;
  LONG result;
  if (format == ImportFormat::QIF)
    result = exchange::ImportQIF(ImportFile.File_Name, Account, &usDeposits, &usWithdrawals,
                                 &usChkImgs, sink, sCross, 0);
  else
    result = exchange::ImportCSV(ImportFile.File_Name, Account, &usDeposits, &usWithdrawals, sink);

  if (result == 0) DBInsertImportFile(&ImportFile);
  // Whatever the file left in the store (its history record, the entries of a file that
  // stopped part-way) is kept before the next file; a refusal is shown with its cause.
  if (const LONG lKept = DBCommit(); lKept != 0) {
    const std::string text = "The import of " + path + " could not be kept completely: " +
                             CommitFailureWords(lKept) + ".";
    sink.Tell(text, "Database Error", exchange::NoteKind::kInformation);
  }
  if (result == 0) {
    t->usTotDeposits += usDeposits;
    t->usTotWithdrawals += usWithdrawals;
    t->usTotChkImgs += usChkImgs;
    ++t->usImportedFiles;
  } else if (result < 0) {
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
  return true;
}

}  // namespace

IMPORT_TOTALS ImportFiles(ImportFormat format, ACCOUNT* Account,
                          const std::vector<std::string>& paths, bool fromFileDialog,
                          exchange::ImportSink& sink, SHORT sCross) {
  IMPORT_TOTALS t;
  std::memset(&t, 0, sizeof t);
  for (size_t i = 0; i < paths.size(); ++i) {
    if (ImportOneFile(format, paths[i], Account, sink, sCross, &t)) t.bGoOn = TRUE;
    ++t.usFileCount;
    // The files that went in so far: a declined or failed file is not counted, as the
    // results box does not count it. A typed path gets the line too, so no earlier press's
    // count stays in the dialog.
    char szText[64];
    std::snprintf(szText, sizeof szText, "%lu of %lu Imported",
                  static_cast<unsigned long>(t.usImportedFiles),
                  static_cast<unsigned long>(paths.size()));
    sink.Status(szText);
    // A short pause between chosen files lets the count be read; none after the last one.
    if (fromFileDialog && i + 1 < paths.size()) DosSleep(100);
  }
  return t;
}

std::string ImportResultsText(ImportFormat format, const IMPORT_TOTALS& t) {
  char szResults[256];
  const auto files = static_cast<unsigned long>(t.usImportedFiles);
  const auto deposits = static_cast<unsigned long>(t.usTotDeposits);
  const auto withdrawals = static_cast<unsigned long>(t.usTotWithdrawals);
  const auto images = static_cast<unsigned long>(t.usTotChkImgs);
  if (format == ImportFormat::QIF) {
    if (files == 1)
      std::snprintf(szResults, sizeof szResults,
                    "1 File Imported\r\n%lu Deposits\r\n%lu Withdrawals\r\n%lu Check image(s)",
                    deposits, withdrawals, images);
    else
      std::snprintf(szResults, sizeof szResults,
                    "%lu Files Imported\r\n%lu Deposits\r\n%lu Withdrawals\r\n%lu Check Image(s)",
                    files, deposits, withdrawals, images);
  } else {
    if (files == 1)
      std::snprintf(szResults, sizeof szResults,
                    "1 File Imported\r\n%lu Deposits\r\n%lu Withdrawals", deposits, withdrawals);
    else
      std::snprintf(szResults, sizeof szResults,
                    "%lu Files Imported\r\n%lu Deposits\r\n%lu Withdrawals", files, deposits,
                    withdrawals);
  }
  return szResults;
}

}  // namespace finance
