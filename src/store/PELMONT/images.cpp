// Check and receipt images of the PostgreSQL store: large objects linked to register
// entries through the table CHECKIMG (entry number, large-object OID). Large objects are
// only moved inside a transaction, and an invalid OID is a failure.
#include <sys/stat.h>

#include <cstdio>

#include "pgsession.h"
#include "register_ops.h"
#include "store.h"

namespace pelmont {

bool ImageFileUsable(const char* path) {
  struct stat st {};
  if (!path || !*path || stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

bool ImportImage(const char* path, ULONG entry) {
  if (!ImageFileUsable(path)) return false;
  if (!BeforeLargeObjects(true)) return false;
  Oid oid = lo_import(Conn(), path);
  if (oid == InvalidOid) return false;
  Params p;
  p.Int(entry).Int(static_cast<long long>(oid));
  Result r = Exec("INSERT INTO CHECKIMG(ACCOUNT_REF, CHKIMG) VALUES($1::integer, $2::oid)", p);
  return CommandOk(r.get());
}

long DeleteImages(ULONG entry) {
  Params p;
  p.Int(entry);
  // Unlinks each large object that still exists; an OID shared with another entry's row
  // (which the store never makes) is kept for that row.
  Result r = Exec(
      "WITH gone AS (DELETE FROM CHECKIMG WHERE ACCOUNT_REF = $1::integer RETURNING CHKIMG),"
      " unlinked AS (SELECT lo_unlink(m.oid) FROM pg_catalog.pg_largeobject_metadata m"
      "  WHERE m.oid IN (SELECT CHKIMG FROM gone)"
      "  AND NOT EXISTS (SELECT 1 FROM CHECKIMG c WHERE c.CHKIMG = m.oid"
      "  AND c.ACCOUNT_REF <> $1::integer))"
      " SELECT (SELECT COUNT(*) FROM gone), (SELECT COUNT(*) FROM unlinked)",
      p);
  if (!OneRow(r.get())) return -1;
  return static_cast<long>(GetInt(r.get(), 0, 0));
}

}  // namespace pelmont

using namespace pelmont;

extern "C" {

// Stores the bytes of pszFileName as an image of the entry numbered Account_Ref. The whole
// file is read; ulLen is not needed.
LONG DBInsertChkImg(PSZ pszFileName, ULONG, ULONG Account_Ref) {
  Call unit;
  if (!unit.Started()) return DB_NOT_FOUND;
  if (!ImportImage(pszFileName, Account_Ref)) return DB_NOT_FOUND;
  return unit.Keep() ? 0 : DB_NOT_FOUND;
}

// Writes the entry's first image into pszFileName, replacing the file. 100 when the entry
// has no image or the file cannot be written.
LONG DBGetChkImg(ULONG Account_Ref, PSZ pszFileName) {
  if (!pszFileName || !*pszFileName) return DB_NOT_FOUND;
  Call unit(Access::kOwnBlock);
  if (!unit.Started()) return DB_NOT_FOUND;
  Params p;
  p.Int(Account_Ref);
  Result r = Exec(
      "SELECT CHKIMG FROM CHECKIMG WHERE ACCOUNT_REF = $1::integer ORDER BY CHKIMG LIMIT 1", p);
  if (!HasRow(r.get())) return DB_NOT_FOUND;
  Oid oid = static_cast<Oid>(GetInt(r.get(), 0, 0));
  if (oid == InvalidOid || !BeforeLargeObjects(false) ||
      lo_export(Conn(), oid, pszFileName) != 1) {
    return DB_NOT_FOUND;
  }
  return unit.Keep() ? 0 : DB_NOT_FOUND;
}

LONG DBGetChkCount(ULONG Account_Ref, USHORT* usCount) {
  Params p;
  p.Int(Account_Ref);
  Result r = Exec("SELECT COUNT(*) FROM CHECKIMG WHERE ACCOUNT_REF = $1::integer", p);
  if (!HasRow(r.get())) return DB_NOT_FOUND;
  long long n = GetInt(r.get(), 0, 0);
  *usCount = static_cast<USHORT>(n > 65535 ? 65535 : n);
  return 0;
}

// Removes every image of the entry together with its large object. 100 when it had none.
LONG DBDeleteChkImage(ULONG Account_Ref) {
  long n = DeleteImages(Account_Ref);
  return n > 0 ? 0 : DB_NOT_FOUND;
}

}  // extern "C"
