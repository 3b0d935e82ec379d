/*
 * Checks an open file's type and size before allocating, then reads from offset 0 in a loop, since
 * one pread may return fewer bytes than asked for.
 */
#include "imagebytes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>

#include "doserror.h"

APIRET ReadImageBytes(LONG lFile, ULONG ulLen, std::string* bytes) {
  bytes->clear();
  struct stat st;
  if (lFile < 0) return ERROR_INVALID_HANDLE;
  if (::fstat(lFile, &st) != 0) return DosErrorFromErrno(errno);
  if (!S_ISREG(st.st_mode)) return ERROR_ACCESS_DENIED;
  if (std::uint64_t(st.st_size) > IMAGE_MAX_BYTES) return ERROR_INVALID_PARAMETER;
  const size_t want = size_t(std::min<std::uint64_t>(ulLen, std::uint64_t(st.st_size)));
  try {
    bytes->resize(want);
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  size_t got = 0;
  while (got < want) {
    const ssize_t n = ::pread(lFile, bytes->data() + got, want - got, off_t(got));
    // A signal interrupted the read before any bytes moved, so the same range is asked for again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return DosErrorFromErrno(errno);
    if (n == 0) break;  // shorter than when it was checked: what it holds now
    got += size_t(n);
  }
  // Drops the zero bytes left behind the last byte read.
  bytes->resize(got);
  return NO_ERROR;
}
