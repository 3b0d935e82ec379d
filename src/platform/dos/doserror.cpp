/*
 * Turns C library errors into result codes, and result codes into phrases for the user. The two
 * switches are kept in step: each code the first one gives has a phrase in the second, so a
 * failure that came from errno never ends in the numbered fallback sentence. A code added to the
 * first switch needs its phrase in the second.
 */
#include "doserror.h"

#include <cerrno>
#include <cstdio>

// Several errno values share one code, so the cause cannot be recovered from it: EROFS and EISDIR
// both come out as 5. An err of 0 yields 110, so call this only after a failure.
APIRET DosErrorFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP:
      return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EAGAIN:
      return ERROR_SHARING_VIOLATION;
    case EEXIST:
      return ERROR_CANNOT_MAKE;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case EBUSY:
    case ETXTBSY:
      return ERROR_DEVICE_IN_USE;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case EFBIG:
      return ERROR_FILE_TOO_LARGE;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EPIPE:
      return ERROR_PIPE_BUSY;
    default:
      // EIO and anything unforeseen: a failure all the same.
      return ERROR_OPEN_FAILED;
  }
}

// Code 0 and codes defined elsewhere, such as ERROR_BUFFER_OVERFLOW (111), give nullptr.
const char* DosErrorKnownWords(APIRET rc) {
  switch (rc) {
    case ERROR_FILE_NOT_FOUND: return "a file is missing";
    case ERROR_PATH_NOT_FOUND: return "a folder is missing";
    case ERROR_TOO_MANY_OPEN_FILES: return "too many open files";
    case ERROR_ACCESS_DENIED: return "access denied";
    case ERROR_INVALID_HANDLE: return "the file is not open";
    case ERROR_NOT_ENOUGH_MEMORY: return "not enough memory";
    case ERROR_INVALID_ACCESS: return "the file is too short";
    case ERROR_NOT_DOS_DISK: return "the data is damaged";
    case ERROR_SHARING_VIOLATION: return "in use by another program";
    case ERROR_SHARING_BUFFER_EXCEEDED: return "too many files are shared";
    case ERROR_CANNOT_MAKE: return "the name is taken";
    case ERROR_INVALID_PARAMETER: return "a value the system does not take";
    case ERROR_DEVICE_IN_USE: return "the file or device is busy";
    case ERROR_DRIVE_LOCKED: return "the drive is locked";
    case ERROR_OPEN_FAILED: return "a read or write failed";
    case ERROR_DISK_FULL: return "the disk is full";
    case ERROR_OUT_OF_STRUCTURES: return "the database holds the most records it can number";
    case ERROR_FILENAME_EXCED_RANGE: return "a name is too long";
    case ERROR_FILE_TOO_LARGE: return "the file has reached the largest size allowed";
    case ERROR_PIPE_BUSY: return "the other end of the pipe is closed";
    default: return nullptr;
  }
}

const char* DosErrorWords(APIRET rc) {
  if (const char* words = DosErrorKnownWords(rc)) return words;
  // No code the map above gives reaches here; another program's code still gets a sentence.
  static thread_local char text[48];
  // The longest 32-bit code, 4294967295, makes 39 characters and a NUL, which fits the 48 bytes.
  // Each thread has its own buffer, so a call on another thread leaves this text alone.
  std::snprintf(text, sizeof text, "an unexpected failure (code %lu)",
                static_cast<unsigned long>(rc));
  return text;
}
