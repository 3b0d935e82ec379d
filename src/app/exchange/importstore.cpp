#include "importstore.h"

#include <cstring>

#include "store.h"
#include "storewords.h"

namespace exchange {

std::string GroupedCount(ULONG n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string NoneStoredWords(ULONG ulEntries) {
  if (ulEntries == 0) return "";
  if (ulEntries == 1) return " Its one entry is not stored.";
  return " None of its " + GroupedCount(ulEntries) + " entries is stored.";
}

bool KeepImportedEntries(ImportSink& sink, PCSZ pszFileName, ULONG ulEntries) {
  const LONG rc = DBCommit();
  if (rc == 0) return true;
  const std::string text = std::string("The entries read from ") +
                           (pszFileName ? pszFileName : "") + " could not be kept: " +
                           CommitFailureWords(rc) + "." + NoneStoredWords(ulEntries);
  sink.Note(text, "Database Error", NoteKind::kInformation);
  return false;
}

std::string StoreRefusal(const char* pszStoreText, LONG rc) {
  size_t n = pszStoreText != nullptr ? strnlen(pszStoreText, 512) : 0;
  // A store's text is a sentence; in the report the refused value follows it after a colon.
  while (n > 0 && (pszStoreText[n - 1] == '.' || pszStoreText[n - 1] == ' ')) --n;
  if (n > 0) return std::string(pszStoreText, n);
  // The cause in words where the code names one, else the code alone.
  const std::string code = StoreCodeText(rc);
  if (code.rfind("store code", 0) == 0) return "the store refused it (" + code + ")";
  return code;
}

}  // namespace exchange
