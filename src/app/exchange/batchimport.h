// The batch import list named on the command line: each CR LF line names a QIF file, an
// account holder, an account name and the QIF reader's two flags. Runs before the window
// system starts, echoing every line on standard output.
#pragma once

#include "os2types.h"

// Imports every line of the list file pszListFile; a list that cannot be opened or is empty
// is skipped without a message. The caller runs it only on a connected store.
void RunBatchImport(PCSZ pszListFile);
