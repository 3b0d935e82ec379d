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

// Disconnecting commits the open unit of work, as a commit would, and leaves every file as
// its format says.
LONG DBDisconnect(void) {
  try {
    return LONG(CommitAndClose());
  } catch (...) {  // no exception leaves a store function
    Disconnect();
    return LONG(ERROR_NOT_ENOUGH_MEMORY);
  }
}

// Everything changed since the last commit is kept from here on; a process killed before it
// is undone as a whole by the next connect. A commit that cannot write its changes undoes
// the whole unit and answers the cause.
LONG DBCommit(void) {
  try {
    return LONG(Commit());
  } catch (...) {
    return LONG(ERROR_NOT_ENOUGH_MEMORY);
  }
}

// Changes stay where they are until the next commit keeps them.
LONG DBRollback(void) { return 0; }

SHORT isDBConnected(void) { return Connected() ? 1 : 0; }

}  // extern "C"
