// Check and receipt images of the PostgreSQL store: large objects linked to register
// entries through the table CHECKIMG (entry number, large-object OID). The bytes travel as
// one statement's bytea value (lo_from_bytea, lo_get), so that moving an image waits for the
// server within the store's bounds like every other statement, and an invalid OID is a
// failure. Images are at most 64 MiB.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "imagebytes.h"
#include "pgsession.h"
#include "register_ops.h"
#include "store.h"

namespace pelmont {

namespace {

// Opens path for reading when it is a regular file (a FIFO or device never blocks the open).
int OpenImage(const char* path, struct stat* st) {
  if (!path || !*path) return -1;
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Writes the bytes into path, creating or replacing the file (readable by its owner only, as
// libpq's lo_export makes it).
bool WriteImage(const char* path, const char* data, std::size_t size) {
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) return false;
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  return ::close(fd) == 0 && ok;
}

// Stores the bytes of the open file lFile (up to ulLen) as an image of entry, inside the
// current unit of work.
bool ImportOpenImage(LONG lFile, ULONG ulLen, ULONG entry) {
  std::string bytes;
  if (ReadImageBytes(lFile, ulLen, &bytes) != 0) return false;
  Params p;
  p.Int(entry).Bytes(std::move(bytes));
  Result r = Exec(
      "INSERT INTO CHECKIMG(ACCOUNT_REF, CHKIMG) "
      "VALUES($1::integer, lo_from_bytea(0, $2::bytea))",
      p);
  return CommandOk(r.get());
}

}  // namespace

bool ImageFileUsable(const char* path) {
  struct stat st {};
  const int fd = OpenImage(path, &st);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool ImportImage(const char* path, ULONG entry) {
  struct stat st {};
  const int fd = OpenImage(path, &st);
  if (fd < 0) return false;
  const bool ok = ImportOpenImage(fd, IMAGE_MAX_BYTES, entry);
  ::close(fd);
  return ok;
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

// Stores the bytes of pszFileName as an image of the entry numbered Account_Ref: the file is
// opened once and its whole content read from that open file; ulLen is not needed.
LONG DBInsertChkImg(PSZ pszFileName, ULONG, ULONG Account_Ref) {
  struct stat st {};
  const int fd = OpenImage(pszFileName, &st);
  if (fd < 0) return DB_NOT_FOUND;
  const LONG rc = DBInsertChkImgFile(pszFileName, fd, IMAGE_MAX_BYTES, Account_Ref);
  ::close(fd);
  return rc;
}

// Stores up to ulLen bytes of the open file lFile (never opened by name here).
LONG DBInsertChkImgFile(PSZ, LONG lFile, ULONG ulLen, ULONG Account_Ref) {
  return Guarded([&]() -> LONG {
    Call unit;
    if (!unit.Started()) return DB_NOT_FOUND;
    if (!ImportOpenImage(lFile, ulLen, Account_Ref)) return DB_NOT_FOUND;
    return unit.Keep() ? 0 : DB_NOT_FOUND;
  });
}

// Writes the entry's first image into pszFileName, replacing the file. 100 when the entry
// has no image, its large object is gone, or the file cannot be written; the file is only
// touched once the image's bytes are in.
LONG DBGetChkImg(ULONG Account_Ref, PSZ pszFileName) {
  return Guarded([&]() -> LONG {
    if (!pszFileName || !*pszFileName) return DB_NOT_FOUND;
    Params p;
    p.Int(Account_Ref);
    Result r = Exec(
        "SELECT lo_get(img.CHKIMG) FROM (SELECT CHKIMG FROM CHECKIMG "
        "WHERE ACCOUNT_REF = $1::integer ORDER BY CHKIMG LIMIT 1) img",
        p, Rows::kBinary);
    if (!HasRow(r.get()) || PQgetisnull(r.get(), 0, 0)) return DB_NOT_FOUND;
    const int size = PQgetlength(r.get(), 0, 0);
    return WriteImage(pszFileName, PQgetvalue(r.get(), 0, 0), static_cast<std::size_t>(size))
               ? 0
               : DB_NOT_FOUND;
  });
}

LONG DBGetChkCount(ULONG Account_Ref, USHORT* usCount) {
  return Guarded([&]() -> LONG {
    Params p;
    p.Int(Account_Ref);
    Result r = Exec("SELECT COUNT(*) FROM CHECKIMG WHERE ACCOUNT_REF = $1::integer", p);
    if (!HasRow(r.get())) return DB_NOT_FOUND;
    long long n = GetInt(r.get(), 0, 0);
    *usCount = static_cast<USHORT>(n > 65535 ? 65535 : n);
    return 0;
  });
}

// Removes every image of the entry together with its large object. 100 when it had none.
LONG DBDeleteChkImage(ULONG Account_Ref) {
  return Guarded([&]() -> LONG {
    long n = DeleteImages(Account_Ref);
    return n > 0 ? 0 : DB_NOT_FOUND;
  });
}

}  // extern "C"
