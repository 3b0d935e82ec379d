// The first step of every export: the account, then the file.
#pragma once

#include "os2types.h"
#include "outputfile.h"
#include "records.h"

namespace exchange {

// Reads the account whose record number Account carries into *pFound and then starts the
// output file under pszFileName. Answers 0; DB_NOT_FOUND for a missing name or account or an
// account the store does not have (no file is made then); or the file's failure code.
// *Account is left as it is: each export says when the caller gets the account read.
LONG OpenExport(PCSZ pszFileName, const ACCOUNT* Account, ACCOUNT* pFound, OutputFile* file);

}  // namespace exchange
