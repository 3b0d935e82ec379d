// Connection and commit.
#include "doserror.h"
#include "findb_internal.h"
#include "store.h"
#include "texthelpers.h"

using namespace findb;

extern "C" {

LONG DBStart(void) { return 0; }

LONG DBConnectFinance(PSZ /*pszHost*/, PSZ pszErrorMsg) {
  APIRET rc;
  try {
    rc = Connect();
  } catch (...) {  // no exception leaves a store function
    Disconnect();
    SetConnectError("The database FLATDB cannot be opened: not enough memory.");
    rc = ERROR_NOT_ENOUGH_MEMORY;
  }
  // The text goes into the caller's 256-byte buffer: the cause in words, so the "Database
  // Error" box tells the user what to mend.
  if (rc && pszErrorMsg) CopyText(pszErrorMsg, 256, ConnectError());
  return LONG(rc);
}

LONG DBMakeFinance(PSZ /*pszDrive*/) { return 0; }

LONG DBDisconnect(void) {
  Disconnect();
  return 0;
}

// Every call's changes are on disk when it returns; there is nothing to commit or undo.
LONG DBCommit(void) { return 0; }
LONG DBRollback(void) { return 0; }

SHORT isDBConnected(void) { return Connected() ? 1 : 0; }

}  // extern "C"
