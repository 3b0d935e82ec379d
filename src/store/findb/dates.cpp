// The store's own date calls: thin callers of the shared date helpers.
#include "datehelpers.h"
#include "findb_internal.h"

namespace findb {

LONG DateFix1(PSZ Date, PSZ btrvDate, LONG Days, PSZ NameDate) {
  return DateFix(Date, btrvDate, Days, NameDate);
}

LONG NumberDate1(PCSZ Date1) { return NumberDate(Date1); }

}  // namespace findb
