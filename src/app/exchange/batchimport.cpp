#include "batchimport.h"

void RunBatchImport(PCSZ /*pszListFile*/) {}
