#include "exportopen.h"

#include <cstring>

#include "store.h"

namespace exchange {

LONG OpenExport(PCSZ pszFileName, const ACCOUNT* Account, ACCOUNT* pFound, OutputFile* file) {
  if (pszFileName == nullptr || Account == nullptr) return DB_NOT_FOUND;
  // The account first: without it there is nothing to export and no file is made.
  std::memset(pFound, 0, sizeof *pFound);
  pFound->Record_Number = Account->Record_Number;
  if (DBSelectAccountFromNumber(pFound) != 0) return DB_NOT_FOUND;
  return LONG(file->Open(pszFileName));
}

}  // namespace exchange
