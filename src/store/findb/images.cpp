// Check and receipt images (ChkImg.idx, ChkImg.dat).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "doserror.h"
#include "findb_internal.h"
#include "imagebytes.h"
#include "sortedindex.h"
#include "store.h"

using namespace findb;

namespace {

ULONG RefOf(const CHKIMG_IDX& e) { return e.Account_Ref; }

// The part of a path after its last '\', ':' or '/'.
const char* BaseName(const char* path) {
  // "C:\img\a.png" gives "a.png", a name without separators is returned whole, and a path ending
  // in a separator gives an empty string. The result points into the argument.
  const char* base = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == ':' || *p == '/') base = p + 1;
  return base;
}

// Appends the image's bytes to ChkImg.dat and indexes them under the entry's number.
LONG InsertImageBytes(const char* pszFileName, const std::string& bytes, ULONG Account_Ref) {
  // Spans the append and the index entry, so a failed index insertion also takes back the bytes
  // added to ChkImg.dat.
  Call call;
  uint64_t start;
  APIRET rc = RawSize(kChkImgDat, &start);
  if (rc) return LONG(call.Fail(rc));
  // The entry keeps start and length as ULONG, so the end of the image must stay within 32 bits.
  if (start + bytes.size() > 0xFFFFFFFFull) return LONG(call.Fail(ERROR_FILE_TOO_LARGE));
  CHKIMG_IDX e;
  // The entry goes to the index as raw bytes, so none may be left undefined.
  std::memset(&e, 0, sizeof e);
  e.Account_Ref = Account_Ref;
  CopyField(e.szName, sizeof e.szName, BaseName(pszFileName));
  e.ChkImgStart = ULONG(start);
  e.ChkImgLen = ULONG(bytes.size());
  // An empty image is still indexed, with length 0, and is later read back as an empty file.
  if (!bytes.empty()) {
    rc = WriteAt(kChkImgDat, start, bytes.data(), bytes.size());
    if (rc) return LONG(call.Fail(rc));
  }
  rc = SortedInsert(kChkImgIdx, e, [](const CHKIMG_IDX& k, const CHKIMG_IDX& x) {
    // Compares rather than subtracts, because a difference of unsigned values could not be
    // negative. Images of the same Account_Ref compare equal.
    return RefOf(k) < RefOf(x) ? -1 : RefOf(k) > RefOf(x) ? 1 : 0;
  });
  if (rc) return LONG(call.Fail(rc));
  return 0;
}

}  // namespace

extern "C" {

// An image the user named (the entry form's file): opened once, read-only, and stored from
// that open file.
static LONG DBInsertChkImgBody(PSZ pszFileName, ULONG ulLen, ULONG Account_Ref) {
  if (!Connected()) return ERROR_INVALID_HANDLE;
  if (!pszFileName || !pszFileName[0]) return ERROR_FILE_NOT_FOUND;
  // O_NONBLOCK keeps the open from waiting on a FIFO without a writer, and O_NOCTTY keeps a
  // terminal from becoming the controlling one.
  const int fd = open(pszFileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return LONG(DosErrorFromErrno(errno));
  // Goes through the guarded function, which turns exceptions into a code, so the close below is
  // reached even when memory runs out.
  const LONG rc = DBInsertChkImgFile(pszFileName, fd, ulLen, Account_Ref);
  close(fd);
  return rc;
}

LONG DBInsertChkImg(PSZ pszFileName, ULONG ulLen, ULONG Account_Ref) {
  return Guarded([&] { return DBInsertChkImgBody(pszFileName, ulLen, Account_Ref); });
}

static LONG DBInsertChkImgFileBody(PSZ pszFileName, LONG lFile, ULONG ulLen, ULONG Account_Ref) {
  if (!Connected()) return ERROR_INVALID_HANDLE;
  std::string bytes;
  // The image is read completely before InsertImageBytes opens its Call, so a failed read leaves
  // nothing to undo.
  const APIRET rc = ReadImageBytes(lFile, ulLen, &bytes);
  if (rc) return LONG(rc);
  return InsertImageBytes(pszFileName ? pszFileName : "", bytes, Account_Ref);
}

LONG DBInsertChkImgFile(PSZ pszFileName, LONG lFile, ULONG ulLen, ULONG Account_Ref) {
  return Guarded(
      [&] { return DBInsertChkImgFileBody(pszFileName, lFile, ulLen, Account_Ref); });
}

static LONG DBGetChkImgBody(ULONG Account_Ref, PSZ pszFileName) {
  if (!Connected()) return ERROR_INVALID_HANDLE;
  IndexView<CHKIMG_IDX> v;
  APIRET rc = LoadIndex(kChkImgIdx, &v);
  if (rc) return LONG(rc);
  // The first image of the entry in index order.
  size_t i = 0;
  while (i < v.size() && v.at(i).Account_Ref != Account_Ref) ++i;
  // 100 is the answer when no image has this Account_Ref, also for an empty index.
  if (i == v.size()) return 100;
  CHKIMG_IDX e = v.at(i);
  // The length asked for is stored; ChkImg.dat may hold less of it (a source file that was
  // shorter): the image is what the file holds.
  uint64_t held;
  rc = RawSize(kChkImgDat, &held);
  if (rc) return LONG(rc);
  // With 1000 bytes held, an entry at 900 of length 300 yields 100 bytes. A start at or past the
  // end yields 0, which also keeps the unsigned subtraction from wrapping.
  const uint64_t len = e.ChkImgStart >= held ? 0 : std::min<uint64_t>(e.ChkImgLen, held - e.ChkImgStart);
  std::vector<uint8_t> bytes(static_cast<size_t>(len));
  if (!bytes.empty()) {
    rc = ReadRaw(kChkImgDat, e.ChkImgStart, bytes.data(), bytes.size());
    if (rc) return LONG(rc);
  }
  // Opened after the image was found and read, so those failures leave an existing target file as
  // it was.
  int fd = open(pszFileName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return LONG(DosErrorFromErrno(errno));
  size_t put = 0;
  while (put < bytes.size()) {
    ssize_t w = write(fd, bytes.data() + put, bytes.size() - put);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) {
      rc = DosErrorFromErrno(errno);
      break;
    }
    put += size_t(w);
  }
  // The descriptor is closed after a failed write too, and the first error is the one answered. A
  // partly written target stays in place.
  if (close(fd) != 0 && !rc) rc = DosErrorFromErrno(errno);
  return LONG(rc);
}

LONG DBGetChkImg(ULONG Account_Ref, PSZ pszFileName) {
  return Guarded([&] { return DBGetChkImgBody(Account_Ref, pszFileName); });
}

static LONG DBGetChkCountBody(ULONG Account_Ref, USHORT* usCount) {
  *usCount = 0;
  if (!Connected()) return ERROR_INVALID_HANDLE;
  IndexView<CHKIMG_IDX> v;
  APIRET rc = LoadIndex(kChkImgIdx, &v);
  if (rc) return LONG(rc);
  // An empty index answers 0 with a count of 0, while a filled one without this Account_Ref
  // answers 100. The count is never above 1, however many images there are.
  if (v.size() == 0) return 0;
  bool has = false;
  rc = HasImage(Account_Ref, &has);
  if (rc) return LONG(rc);
  if (!has) return 100;
  *usCount = 1;
  return 0;
}

LONG DBGetChkCount(ULONG Account_Ref, USHORT* usCount) {
  return Guarded([&] { return DBGetChkCountBody(Account_Ref, usCount); });
}

LONG DBDeleteChkImage(ULONG /*Account_Ref*/) { return 100; }

}  // extern "C"
