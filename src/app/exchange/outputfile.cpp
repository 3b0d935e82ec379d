#include "outputfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "doserror.h"
#include "dosfile.h"
#include "texthelpers.h"

namespace exchange {

namespace {

constexpr size_t kFlushAt = 1 << 16;
// The temporary file's name holds at most this much of the final name: a name as long as the
// system takes still leaves room for the temporary one's.
constexpr size_t kTempNamePart = 40;

// The permissions a newly created file gets under the process's umask.
mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// What lies at the name, looked at without opening it: 0 when the name may be written, with
// *keepMode the permission bits of the regular file there (-1 when there is none), or the
// code that refuses it. A link is judged by what it leads to.
APIRET CheckTarget(const std::string& name, int* keepMode) {
  *keepMode = -1;
  struct stat st;
  if (::lstat(name.c_str(), &st) != 0) {
    // Missing: a new file (a missing folder shows when the temporary file is made).
    return errno == ENOENT ? NO_ERROR : DosErrorFromErrno(errno);
  }
  if (S_ISLNK(st.st_mode)) {
    struct stat target;
    // A link that leads nowhere is replaced like one to a regular file.
    if (::stat(name.c_str(), &target) != 0) return NO_ERROR;
    return S_ISREG(target.st_mode) ? NO_ERROR : ERROR_ACCESS_DENIED;
  }
  if (!S_ISREG(st.st_mode)) return ERROR_ACCESS_DENIED;
  *keepMode = int(st.st_mode & 07777);
  return NO_ERROR;
}

// Puts the folder's new entry on the disk; a folder that cannot be synced is no failure of
// the file.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

OutputFile::~OutputFile() { Discard(); }

APIRET OutputFile::Open(PCSZ pszFileName) {
  Discard();
  error_ = 0;
  buffer_.clear();
  if (pszFileName == nullptr || pszFileName[0] == '\0') return error_ = ERROR_INVALID_PARAMETER;
  name_ = pszFileName;
  int keepMode = -1;
  if (APIRET rc = CheckTarget(name_, &keepMode); rc != NO_ERROR) return error_ = rc;
  const size_t slash = name_.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : name_.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? name_ : name_.substr(slash + 1);
  temp_ = folder + "." + base.substr(0, kTempNamePart) + ".~XXXXXX";
  fd_ = mkstemp(temp_.data());
  if (fd_ < 0) {
    // A file being made cannot be missing: what is missing is a folder of its path.
    error_ = errno == ENOENT ? ERROR_PATH_NOT_FOUND : DosErrorFromErrno(errno);
    temp_.clear();
    return error_;
  }
  fcntl(fd_, F_SETFD, FD_CLOEXEC);
  fchmod(fd_, keepMode >= 0 ? mode_t(keepMode) : NewFileMode());
  buffer_.reserve(kFlushAt + 4096);
  return 0;
}

void OutputFile::Write(std::string_view text) {
  if (error_ != 0 || fd_ < 0) return;
  if (text.size() >= kFlushAt) {
    Flush();
    WriteAll(text.data(), text.size());
    return;
  }
  buffer_.append(text);
  if (buffer_.size() >= kFlushAt) Flush();
}

void OutputFile::Flush() {
  WriteAll(buffer_.data(), buffer_.size());
  buffer_.clear();
}

void OutputFile::WriteAll(const char* data, size_t size) {
  // One call is offered at most 1 GiB: its count fits the 32-bit size a write takes.
  constexpr size_t kMostAtOnce = size_t(1) << 30;
  size_t done = 0;
  while (error_ == 0 && done < size) {
    ULONG written = 0;
    const ULONG offered = ULONG(std::min(size - done, kMostAtOnce));
    const APIRET rc = write_(HFILE(fd_), data + done, offered, &written);
    done += std::min<size_t>(written, offered);
    if (rc != 0)
      error_ = rc;
    else if (written == 0)
      error_ = ERROR_DISK_FULL;  // a write that takes nothing would never end
  }
}

APIRET OutputFile::Commit() {
  if (fd_ < 0) return error_ != 0 ? error_ : ERROR_INVALID_HANDLE;
  if (error_ == 0) Flush();
  if (error_ == 0) error_ = DosResetBuffer(HFILE(fd_));
  if (::close(fd_) != 0 && error_ == 0) error_ = DosErrorFromErrno(errno);
  fd_ = -1;
  // Something else may have taken the name meanwhile: it is left alone all the same.
  int keepMode = -1;
  if (error_ == 0) error_ = CheckTarget(name_, &keepMode);
  if (error_ == 0 && std::rename(temp_.c_str(), name_.c_str()) != 0)
    error_ = DosErrorFromErrno(errno);
  if (error_ == 0) {
    temp_.clear();
    const size_t slash = name_.find_last_of('/');
    SyncFolder(slash == std::string::npos ? "." : name_.substr(0, slash + 1));
  }
  Discard();
  return error_;
}

APIRET OutputFile::CommitFilledBy(const std::function<LONG(PSZ pszTempName)>& fill,
                                  LONG* plFill) {
  *plFill = 0;
  if (fd_ < 0) return error_ != 0 ? error_ : ERROR_INVALID_HANDLE;
  buffer_.clear();
  *plFill = fill(temp_.data());
  if (*plFill != 0) {
    Discard();
    return error_ = ERROR_OPEN_FAILED;
  }
  return Commit();
}

void OutputFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  buffer_.clear();
}

const char* NotRegularFileKind(unsigned mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a pipe (FIFO)";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "";
}

std::string FileErrorReason(APIRET code, PCSZ pszFileName) {
  if (code == ERROR_ACCESS_DENIED && pszFileName != nullptr) {
    struct stat st;
    if (::lstat(pszFileName, &st) == 0) {
      std::string kind = NotRegularFileKind(st.st_mode);
      if (S_ISLNK(st.st_mode)) {
        struct stat target;
        if (::stat(pszFileName, &target) == 0 && *NotRegularFileKind(target.st_mode) != '\0')
          kind = std::string("a link to ") + NotRegularFileKind(target.st_mode);
      }
      if (!kind.empty()) return "it is " + kind + ", not a regular file; it was left as it is";
    }
  }
  char name[64] = "";
  GetDosError(LONG(code), name);
  if (name[0] == '\0') return DosErrorWords(code);
  return std::string(DosErrorWords(code)) + " (" + name + ")";
}

}  // namespace exchange
