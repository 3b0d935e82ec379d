// Check and receipt images (ChkImg.idx, ChkImg.dat).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "doserror.h"
#include "findb_internal.h"
#include "sortedindex.h"
#include "store.h"

using namespace findb;

namespace {

const uint64_t kMaxImage = uint64_t(64) << 20;  // an image source is at most 64 MiB

ULONG RefOf(const CHKIMG_IDX& e) { return e.Account_Ref; }

// The part of a path after its last '\', ':' or '/'.
const char* BaseName(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == ':' || *p == '/') base = p + 1;
  return base;
}

// Reads up to len bytes of a regular file, opened read-only.
APIRET ReadSource(const char* path, ULONG len, std::vector<uint8_t>* bytes) {
  int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return DosErrorFromErrno(errno);
  struct stat st;
  APIRET rc = NO_ERROR;
  if (fstat(fd, &st) != 0) rc = DosErrorFromErrno(errno);
  else if (!S_ISREG(st.st_mode)) rc = ERROR_ACCESS_DENIED;
  else if (uint64_t(st.st_size) > kMaxImage) rc = ERROR_INVALID_PARAMETER;
  if (!rc) {
    size_t want = size_t(std::min<uint64_t>(len, uint64_t(st.st_size)));
    bytes->resize(want);
    size_t got = 0;
    while (got < want) {
      ssize_t r = read(fd, bytes->data() + got, want - got);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) {
        rc = r < 0 ? DosErrorFromErrno(errno) : ERROR_INVALID_ACCESS;
        break;
      }
      got += size_t(r);
    }
  }
  close(fd);
  return rc;
}

}  // namespace

extern "C" {

static LONG DBInsertChkImgBody(PSZ pszFileName, ULONG ulLen, ULONG Account_Ref) {
  if (!Connected()) return ERROR_INVALID_HANDLE;
  if (!pszFileName || !pszFileName[0]) return ERROR_FILE_NOT_FOUND;
  std::vector<uint8_t> bytes;
  APIRET rc = ReadSource(pszFileName, ulLen, &bytes);
  if (rc) return LONG(rc);
  Call call;
  uint64_t start;
  rc = RawSize(kChkImgDat, &start);
  if (rc) return LONG(call.Fail(rc));
  if (start + bytes.size() > 0xFFFFFFFFull) return LONG(call.Fail(ERROR_FILE_TOO_LARGE));
  CHKIMG_IDX e;
  std::memset(&e, 0, sizeof e);
  e.Account_Ref = Account_Ref;
  CopyField(e.szName, sizeof e.szName, BaseName(pszFileName));
  e.ChkImgStart = ULONG(start);
  e.ChkImgLen = ULONG(bytes.size());
  if (!bytes.empty()) {
    rc = WriteAt(kChkImgDat, start, bytes.data(), bytes.size());
    if (rc) return LONG(call.Fail(rc));
  }
  rc = SortedInsert(kChkImgIdx, e, [](const CHKIMG_IDX& k, const CHKIMG_IDX& x) {
    return RefOf(k) < RefOf(x) ? -1 : RefOf(k) > RefOf(x) ? 1 : 0;
  });
  if (rc) return LONG(call.Fail(rc));
  return 0;
}

LONG DBInsertChkImg(PSZ pszFileName, ULONG ulLen, ULONG Account_Ref) {
  return Guarded([&] { return DBInsertChkImgBody(pszFileName, ulLen, Account_Ref); });
}

static LONG DBGetChkImgBody(ULONG Account_Ref, PSZ pszFileName) {
  if (!Connected()) return ERROR_INVALID_HANDLE;
  IndexView<CHKIMG_IDX> v;
  APIRET rc = LoadIndex(kChkImgIdx, &v);
  if (rc) return LONG(rc);
  // The first image of the entry in index order.
  size_t i = 0;
  while (i < v.size() && v.at(i).Account_Ref != Account_Ref) ++i;
  if (i == v.size()) return 100;
  CHKIMG_IDX e = v.at(i);
  // The length asked for is stored; ChkImg.dat may hold less of it (a source file that was
  // shorter): the image is what the file holds.
  uint64_t held;
  rc = RawSize(kChkImgDat, &held);
  if (rc) return LONG(rc);
  const uint64_t len = e.ChkImgStart >= held ? 0 : std::min<uint64_t>(e.ChkImgLen, held - e.ChkImgStart);
  std::vector<uint8_t> bytes(static_cast<size_t>(len));
  if (!bytes.empty()) {
    rc = ReadRaw(kChkImgDat, e.ChkImgStart, bytes.data(), bytes.size());
    if (rc) return LONG(rc);
  }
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
