// Connection functions: start, connect to FINANCE, create it, disconnect, commit, rollback.
#include <cstdio>
#include <cstring>

#include "finsql_frame.h"
#include "finsql_package.h"
#include "store.h"

using namespace finsql;

namespace {

CHAR DBStatement[128];
CHAR DBName[9];
CHAR DBDrive[255];

// "The database FINANCE cannot be opened: <cause> (SQL code n)" into the 256-byte buffer. A
// damaged database's cause names the missing tables or the damaged file; a lock names the
// other program.
void ConnectFailureText(LONG rc, PSZ pszErrorMsg) {
  CHAR szCause[256];
  if ((rc == SQL_RC_UNDEFINED_NAME || rc == SQL_RC_DAMAGED) &&
      sqlaintp(szCause, sizeof szCause, 0, &finsql::sqlca) > 0) {
    std::snprintf(szCause + std::strlen(szCause), sizeof szCause - std::strlen(szCause),
                  " (SQL code %d)", int(rc));
  } else if (rc == SQL_RC_LOCKED) {
    std::snprintf(szCause, sizeof szCause, "another program is using it (SQL code %d)", int(rc));
  } else {
    CauseInWords(rc, szCause, sizeof szCause);
  }
  std::snprintf(pszErrorMsg, 256, "The database FINANCE cannot be opened: %s", szCause);
}

}  // namespace

extern "C" {

LONG DBStart(void) {
  sqlrt_bind_package(&kFinsqlPackage);
  sqleisig_api(&finsql::sqlca);
  return 0;
}

LONG DBConnectFinance(PSZ, PSZ pszErrorMsg) {
  sqlrt_bind_package(&kFinsqlPackage);
  CHAR szDatabase[8] = "FINANCE";
  LONG rc = Exec(SQLA_CONNECT, SQLA_CONNECT_TO, 1, {Text(szDatabase)}, {});
  if (rc != 0) {
    // The cause in words for the "Database Error" box, with the code.
    if (pszErrorMsg != nullptr) ConnectFailureText(rc, pszErrorMsg);
  } else {
    sDBConnected = 1;
    // Balances a program left stale when it ended without disconnecting are made exact now;
    // should that fail, the marks stay and the next read does it.
    if (SettleBalances() == 0) DBCommit();
  }
  return rc;
}

LONG DBMakeFinance(PSZ pszDrive) {
  sqlrt_bind_package(&kFinsqlPackage);
  CopyText(DBDrive, pszDrive);
  CopyText(DBName, "FINANCE");
  // The drive is cut so that the statement fits its 127 characters.
  std::snprintf(DBStatement, sizeof DBStatement, "CREATE DATABASE %s ON %s", DBName, DBDrive);
  // The database left for the new one is left with exact balances (its unit of work is
  // committed when the connection moves).
  if (sDBConnected) SettleBalances();

  sqlastrt(&kFinsqlProgramId, &kFinsqlRuntimeInfo, &finsql::sqlca);
  sqlastls(static_cast<uint32_t>(std::strlen(DBStatement)), DBStatement, nullptr);
  sqlacall(SQLA_PREPARE, 1, 0, 0, nullptr);
  sqlastop(nullptr);
  if (finsql::sqlca.sqlcode == 0) Exec(SQLA_EXECUTE, 1, 2, {}, {});
  if (finsql::sqlca.sqlcode == 0) sDBConnected = 1;
  return finsql::sqlca.sqlcode;
}

LONG DBDisconnect(void) {
  // The database at rest holds exact balances; should the pass fail, its marks are kept with
  // the committed work and the next connect finishes it.
  if (sDBConnected) SettleBalances();
  LONG rc = Exec(SQLA_CONNECT, SQLA_CONNECT_RESET, 3, {}, {});
  sDBConnected = 0;
  return rc;
}

LONG DBCommit(void) { return Exec(SQLA_COMMIT, 0, 4, {}, {}); }

LONG DBRollback(void) { return Exec(SQLA_ROLLBACK, 0, 5, {}, {}); }

SHORT isDBConnected(void) { return sDBConnected; }

}  // extern "C"
