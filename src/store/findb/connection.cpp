// Connection and commit.
#include "doserror.h"
#include "findb_internal.h"
#include "store.h"

using namespace findb;

extern "C" {

LONG DBStart(void) { return 0; }

LONG DBConnectFinance(PSZ /*pszHost*/, PSZ pszErrorMsg) {
  APIRET rc = Connect();
  if (rc && pszErrorMsg) pszErrorMsg[0] = '\0';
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
