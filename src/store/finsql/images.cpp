// Check and receipt images, passed to and from the database through a file reference
// (sections 49-52).
#include <algorithm>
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

}  // namespace

extern "C" {

LONG DBInsertChkImg(PSZ pszFileName, ULONG ulLen, ULONG Account_Ref) {
  if (!NameFile(pszFileName, SQL_FILE_READ)) return SQL_RC_FILE;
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
