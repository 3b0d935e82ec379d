// Check and receipt images, passed to and from the database through a file reference
// (sections 49-52).
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "finsql_frame.h"
#include "store.h"

using namespace finsql;

namespace {

// Names the file in BlobChkImg; false when the path does not fit the reference.
bool NameFile(const CHAR* pszFileName, ULONG ulOption) {
  size_t n = pszFileName ? strnlen(pszFileName, sizeof BlobChkImg.name) : 0;
  if (n == 0 || n >= sizeof BlobChkImg.name) return false;
  std::memset(&BlobChkImg, 0, sizeof BlobChkImg);
  std::memcpy(BlobChkImg.name, pszFileName, n);
  BlobChkImg.name_length = static_cast<uint32_t>(n);
  BlobChkImg.file_options = ulOption;
  return true;
}

// The name under which the process reaches a file it has open: the runtime's file reference
// then reads that very file (the same inode, whatever its path leads to now), and no path of
// the caller's folders is looked up again.
bool NameOpenFile(LONG lFile, char (&name)[32]) {
  struct stat opened, named;
  if (lFile < 0 || ::fstat(lFile, &opened) != 0 || !S_ISREG(opened.st_mode)) return false;
  if (std::uint64_t(opened.st_size) > (std::uint64_t(64) << 20)) return false;
  std::snprintf(name, sizeof name, "/proc/self/fd/%ld", long(lFile));
  return ::stat(name, &named) == 0 && named.st_dev == opened.st_dev &&
         named.st_ino == opened.st_ino;
}

}  // namespace

extern "C" {

LONG DBInsertChkImg(PSZ pszFileName, ULONG ulLen, ULONG Account_Ref) {
  if (!NameFile(pszFileName, SQL_FILE_READ)) return SQL_RC_FILE;
  BlobChkImg.data_length = ulLen;
  BlobAccountRef = static_cast<LONG>(Account_Ref);
  return Exec(SQLA_EXECUTE, 49, 62, {Int(&BlobAccountRef), BlobFile(&BlobChkImg)}, {});
}

LONG DBInsertChkImgFile(PSZ, LONG lFile, ULONG ulLen, ULONG Account_Ref) {
  char name[32];
  if (!NameOpenFile(lFile, name) || !NameFile(name, SQL_FILE_READ)) return SQL_RC_FILE;
  BlobChkImg.data_length = ulLen;
  BlobAccountRef = static_cast<LONG>(Account_Ref);
  return Exec(SQLA_EXECUTE, 49, 62, {Int(&BlobAccountRef), BlobFile(&BlobChkImg)}, {});
}

LONG DBGetChkImg(ULONG Account_Ref, PSZ pszFileName) {
  if (!NameFile(pszFileName, SQL_FILE_OVERWRITE)) return SQL_RC_FILE;
  BlobAccountRef = static_cast<LONG>(Account_Ref);
  lobind = 0;
  return Exec(SQLA_EXECUTE, 50, 63, {Int(&BlobAccountRef)}, {NBlobFile(&BlobChkImg, &lobind)});
}

LONG DBGetChkCount(ULONG Account_Ref, USHORT* usCount) {
  BlobAccountRef = static_cast<LONG>(Account_Ref);
  LONG rc = Exec(SQLA_EXECUTE, 51, 64, {Int(&BlobAccountRef)}, {Int(&sCount)});
  // Read in full; the interface's 16 bits hold at most 65,535 images.
  *usCount = rc == 0 ? static_cast<USHORT>(std::min<LONG>(sCount, 0xFFFF)) : 0;
  return rc;
}

LONG DBDeleteChkImage(ULONG Account_Ref) {
  BlobAccountRef = static_cast<LONG>(Account_Ref);
  return Exec(SQLA_EXECUTE, 52, 65, {Int(&BlobAccountRef)}, {});
}

}  // extern "C"
