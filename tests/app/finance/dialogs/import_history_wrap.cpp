// An import history for the flat-file store, which keeps none: DBSelectImportFile and
// DBInsertImportFile (linked with --wrap) answer from a list the test can fill.
#include "import_history.h"

#include <cstring>

namespace finance {

std::vector<IMPORTFILE> g_history;

extern "C" {
LONG __wrap_DBInsertImportFile(IMPORTFILE* f) {
  IMPORTFILE copy = *f;
  std::strcpy(copy.Import_Date, "03-14-2026");
  std::strcpy(copy.Import_Time, "09.00.00");
  g_history.push_back(copy);
  return 0;
}
LONG __wrap_DBSelectImportFile(IMPORTFILE* f) {
  for (const IMPORTFILE& h : g_history) {
    if (h.Account_Ref == f->Account_Ref && std::strcmp(h.File_Name, f->File_Name) == 0) {
      std::strcpy(f->Import_Date, h.Import_Date);
      std::strcpy(f->Import_Time, h.Import_Time);
      return 0;
    }
  }
  return 100;
}
}

}  // namespace finance
