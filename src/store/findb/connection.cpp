// Connection, commit and the account counter read.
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

LONG DBNumAccounts(ULONG* ulCount) {
  if (!Connected()) return ERROR_INVALID_HANDLE;
  Call call;
  ULONG v = 0;
  const std::vector<uint8_t>* c;
  APIRET rc = Load(kAccNum, &c);
  if (rc) return call.Fail(rc);
  if (c->size() < 4) {
    // A new counter starts at 0; the first account then gets 1.
    ULONG slot = ULONG(DataSize());
    uint64_t at;
    rc = DataAppend(&v, 4, &at);
    if (!rc) rc = WriteAt(kAccNum, 0, &slot, 4);
  } else {
    ULONG slot;
    std::memcpy(&slot, c->data(), 4);
    rc = DataRead(slot, &v, 4);
  }
  if (rc) return call.Fail(rc);
  *ulCount = v;
  return 0;
}

}  // extern "C"
