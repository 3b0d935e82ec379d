/*
 * Carries out the control-program file calls on POSIX descriptors. Each call that takes a handle
 * first turns it back into a descriptor with AsFd. Failures leave as result codes through
 * DosErrorFromErrno; reads and writes pass through IoError first, to tell a wrong access mode from
 * a bad handle. Nothing is remembered here between calls: the file position belongs to the
 * kernel's open file, so DosRead, DosWrite and DosSetFilePtr on one handle all move the same
 * position.
 */
#include "dosfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <limits>

#include "doserror.h"
#include "doswatch.h"

namespace {

// The errno a watcher makes this write fail with, 0 for none.
int InjectedWriteError() {
  platform::dos::DosWatcher* watcher = platform::dos::InstalledDosWatcher();
  return watcher != nullptr ? watcher->WriteError() : 0;
}

// A call the handle's access mode does not allow (writing a file opened for reading) fails
// with EBADF although the handle is good: that is an access error, not a bad handle.
APIRET IoError(int fd, int err) {
  // err was passed by value, so the fcntl probe may overwrite errno without changing the code
  // given.
  if (err == EBADF && ::fcntl(fd, F_GETFL) != -1) return ERROR_ACCESS_DENIED;
  return DosErrorFromErrno(err);
}

// A handle too large for an int, such as 0xFFFFFFFF, becomes -1, which the callers answer with
// ERROR_INVALID_HANDLE.
int AsFd(HFILE h) {
  return h > static_cast<HFILE>(std::numeric_limits<int>::max()) ? -1 : static_cast<int>(h);
}

void FillStatus(const struct stat& st, FILESTATUS3* out) {
  unsigned long long size = static_cast<unsigned long long>(st.st_size);
  // st_blocks counts units of 512 bytes whatever the file system's block size.
  unsigned long long alloc = static_cast<unsigned long long>(st.st_blocks) * 512ull;
  // A plain cast would report a 5 GiB file as 1 GiB, so larger sizes stop at 0xFFFFFFFF.
  out->cbFile = size > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<ULONG>(size);
  out->cbFileAlloc = alloc > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<ULONG>(alloc);
  out->attrFile = FILE_NORMAL;
  if (S_ISDIR(st.st_mode)) out->attrFile |= FILE_DIRECTORY;
  // Only the owner's write bit counts, whoever the caller is.
  if (!(st.st_mode & S_IWUSR)) out->attrFile |= FILE_READONLY;
}

}  // namespace

APIRET DosOpen(PCSZ pszFileName, PHFILE phf, PULONG pulAction, ULONG cbFile, ULONG ulAttribute,
               ULONG fsOpenFlags, ULONG fsOpenMode, PVOID) {
  if (pszFileName == nullptr || phf == nullptr || *pszFileName == '\0')
    return ERROR_INVALID_PARAMETER;
  *phf = 0;
  if (pulAction != nullptr) *pulAction = 0;
  int flags = O_CLOEXEC;
  // The low three bits hold the access mode: 0x0042 gives 2, read-write, and the share bit 0x0040
  // drops out.
  switch (fsOpenMode & 0x7) {
    case OPEN_ACCESS_READONLY:
      flags |= O_RDONLY;
      break;
    case OPEN_ACCESS_WRITEONLY:
      flags |= O_WRONLY;
      break;
    case OPEN_ACCESS_READWRITE:
      flags |= O_RDWR;
      break;
    default:
      return ERROR_INVALID_ACCESS;
  }
  // Flags of 0x12 split into 0x02, replace if it exists, and 0x10, create if it does not.
  ULONG ifExists = fsOpenFlags & 0x0F, ifNew = fsOpenFlags & 0xF0;
  struct stat st {};
  bool exists = ::stat(pszFileName, &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return ERROR_ACCESS_DENIED;
  if (exists && ifExists == OPEN_ACTION_FAIL_IF_EXISTS) return ERROR_OPEN_FAILED;
  if (!exists && ifNew != OPEN_ACTION_CREATE_IF_NEW) {
    // errno still holds the error of the stat above. A missing file is the refusal the caller
    // asked for; other causes keep their own code.
    if (errno == ENOENT) return ERROR_OPEN_FAILED;
    return DosErrorFromErrno(errno);
  }
  ULONG action = FILE_EXISTED;
  if (!exists) {
    // With O_EXCL the open fails with ERROR_CANNOT_MAKE if the file appeared after the stat, so
    // FILE_CREATED is reported only for a file this call made.
    flags |= O_CREAT | O_EXCL;
    action = FILE_CREATED;
  } else if (ifExists == OPEN_ACTION_REPLACE_IF_EXISTS) {
    flags |= O_TRUNC;
    action = FILE_TRUNCATED;
  }
  // POSIX leaves O_TRUNC together with O_RDONLY unspecified, so a replaced file is opened
  // read-write even when only reading was asked for.
  if ((flags & O_TRUNC) && (fsOpenMode & 0x7) == OPEN_ACCESS_READONLY)
    flags = (flags & ~O_RDONLY) | O_RDWR;
  mode_t mode = (ulAttribute & FILE_READONLY) ? 0444 : 0666;
  int fd = ::open(pszFileName, flags, mode);
  if (fd < 0) return DosErrorFromErrno(errno);
  if ((action == FILE_CREATED || action == FILE_TRUNCATED) && cbFile > 0 &&
      ::ftruncate(fd, static_cast<off_t>(cbFile)) != 0) {
    // close may overwrite errno, so the cause is saved first.
    int err = errno;
    ::close(fd);
    return DosErrorFromErrno(err);
  }
  *phf = static_cast<HFILE>(fd);
  if (pulAction != nullptr) *pulAction = action;
  return NO_ERROR;
}

APIRET DosClose(HFILE hFile) {
  int fd = AsFd(hFile);
  if (fd < 0) return ERROR_INVALID_HANDLE;
  // Not repeated on EINTR: Linux has released the descriptor by then, and its number may already
  // belong to another file.
  if (::close(fd) != 0) return errno == EBADF ? ERROR_INVALID_HANDLE : DosErrorFromErrno(errno);
  return NO_ERROR;
}

APIRET DosRead(HFILE hFile, PVOID pBuffer, ULONG cbRead, PULONG pcbActual) {
  if (pcbActual != nullptr) *pcbActual = 0;
  int fd = AsFd(hFile);
  if (fd < 0) return ERROR_INVALID_HANDLE;
  if (pBuffer == nullptr && cbRead > 0) return ERROR_INVALID_PARAMETER;
  ULONG done = 0;
  auto* p = static_cast<char*>(pBuffer);
  // One read may return less than asked, so the loop goes on until the buffer is full or the file
  // ends. Asking for 100 bytes with 60 left gives 60 and NO_ERROR.
  while (done < cbRead) {
    ssize_t n = ::read(fd, p + done, cbRead - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return IoError(fd, errno);
    }
    if (n == 0) break;
    done += static_cast<ULONG>(n);
  }
  if (pcbActual != nullptr) *pcbActual = done;
  return NO_ERROR;
}

APIRET DosWrite(HFILE hFile, const void* pBuffer, ULONG cbWrite, PULONG pcbActual) {
  if (pcbActual != nullptr) *pcbActual = 0;
  int fd = AsFd(hFile);
  if (fd < 0) return ERROR_INVALID_HANDLE;
  if (pBuffer == nullptr && cbWrite > 0) return ERROR_INVALID_PARAMETER;
  // Asked once per call and before any byte goes out, so *pcbActual stays 0 on an injected
  // failure.
  if (const int injected = InjectedWriteError(); injected != 0) return IoError(fd, injected);
  ULONG done = 0;
  const auto* p = static_cast<const char*>(pBuffer);
  while (done < cbWrite) {
    ssize_t n = ::write(fd, p + done, cbWrite - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Bytes already written are counted even on failure, whereas DosRead leaves the count at 0
      // after an error.
      if (pcbActual != nullptr) *pcbActual = done;
      return IoError(fd, errno);
    }
    if (n == 0) {
      if (pcbActual != nullptr) *pcbActual = done;
      return ERROR_DISK_FULL;
    }
    done += static_cast<ULONG>(n);
  }
  if (pcbActual != nullptr) *pcbActual = done;
  return NO_ERROR;
}

APIRET DosSetFilePtr(HFILE hFile, LONG ib, ULONG method, PULONG ibActual) {
  int fd = AsFd(hFile);
  if (fd < 0) return ERROR_INVALID_HANDLE;
  int whence = method == FILE_BEGIN     ? SEEK_SET
               : method == FILE_CURRENT ? SEEK_CUR
               : method == FILE_END     ? SEEK_END
                                        : -1;
  if (whence < 0) return ERROR_INVALID_PARAMETER;
  // ib is signed: FILE_END with -10 in a 100-byte file lands on 90. A position before the start
  // fails with EINVAL.
  off_t pos = ::lseek(fd, static_cast<off_t>(ib), whence);
  if (pos < 0) return errno == EINVAL ? ERROR_INVALID_PARAMETER : DosErrorFromErrno(errno);
  if (ibActual != nullptr) *ibActual = static_cast<ULONG>(pos);
  return NO_ERROR;
}

APIRET DosSetFileSize(HFILE hFile, ULONG cbSize) {
  int fd = AsFd(hFile);
  if (fd < 0) return ERROR_INVALID_HANDLE;
  // Growing a file adds bytes that read as zero; the file pointer does not move.
  if (::ftruncate(fd, static_cast<off_t>(cbSize)) != 0) return DosErrorFromErrno(errno);
  return NO_ERROR;
}

APIRET DosResetBuffer(HFILE hFile) {
  int fd = AsFd(hFile);
  if (fd < 0) return ERROR_INVALID_HANDLE;
  // fsync gives EINVAL for a descriptor that cannot be synced, such as a pipe; that counts as
  // success.
  if (::fsync(fd) != 0 && errno != EINVAL) return DosErrorFromErrno(errno);
  return NO_ERROR;
}

APIRET DosQueryFileInfo(HFILE hf, ULONG ulInfoLevel, PVOID pInfo, ULONG cbInfoBuf) {
  int fd = AsFd(hf);
  if (fd < 0) return ERROR_INVALID_HANDLE;
  if (ulInfoLevel != FIL_STANDARD || pInfo == nullptr || cbInfoBuf < sizeof(FILESTATUS3))
    return ERROR_INVALID_PARAMETER;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return DosErrorFromErrno(errno);
  FillStatus(st, static_cast<FILESTATUS3*>(pInfo));
  return NO_ERROR;
}

APIRET DosQueryPathInfo(PCSZ pszPathName, ULONG ulInfoLevel, PVOID pInfo, ULONG cbInfoBuf) {
  if (pszPathName == nullptr || ulInfoLevel != FIL_STANDARD || pInfo == nullptr ||
      cbInfoBuf < sizeof(FILESTATUS3))
    return ERROR_INVALID_PARAMETER;
  struct stat st {};
  if (::stat(pszPathName, &st) != 0) return DosErrorFromErrno(errno);
  FillStatus(st, static_cast<FILESTATUS3*>(pInfo));
  return NO_ERROR;
}

APIRET DosDelete(PCSZ pszFile) {
  if (pszFile == nullptr) return ERROR_INVALID_PARAMETER;
  struct stat st {};
  // stat follows symbolic links, so a link to a directory is refused too; for other links, unlink
  // removes the link and not its target.
  if (::stat(pszFile, &st) == 0 && S_ISDIR(st.st_mode)) return ERROR_ACCESS_DENIED;
  if (::unlink(pszFile) != 0) return DosErrorFromErrno(errno);
  return NO_ERROR;
}

APIRET DosMove(PCSZ pszOld, PCSZ pszNew) {
  if (pszOld == nullptr || pszNew == nullptr) return ERROR_INVALID_PARAMETER;
  // rename replaces an existing file at pszNew. It cannot cross file systems: EXDEV falls to the
  // map's default, ERROR_OPEN_FAILED.
  if (::rename(pszOld, pszNew) != 0) return DosErrorFromErrno(errno);
  return NO_ERROR;
}

APIRET DosCreateDir(PCSZ pszDirName, PVOID) {
  if (pszDirName == nullptr) return ERROR_INVALID_PARAMETER;
  // Makes one level only: a missing parent gives ERROR_FILE_NOT_FOUND, a name already there
  // ERROR_CANNOT_MAKE.
  if (::mkdir(pszDirName, 0777) != 0) return DosErrorFromErrno(errno);
  return NO_ERROR;
}
