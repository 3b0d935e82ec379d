#include "outputfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "doserror.h"
#include "texthelpers.h"

namespace exchange {

namespace {

constexpr size_t kFlushAt = 1 << 16;

// The permissions a newly created file gets under the process's umask.
mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

OutputFile::~OutputFile() { Discard(); }

APIRET OutputFile::Open(PCSZ pszFileName) {
  Discard();
  error_ = 0;
  buffer_.clear();
  if (pszFileName == nullptr || pszFileName[0] == '\0') return error_ = ERROR_INVALID_PARAMETER;
  name_ = pszFileName;
  // A file name that is a directory would only fail at the rename; say so at once.
  struct stat st;
  if (stat(pszFileName, &st) == 0 && S_ISDIR(st.st_mode)) return error_ = ERROR_ACCESS_DENIED;
  temp_ = name_ + ".XXXXXX";
  fd_ = mkstemp(temp_.data());
  if (fd_ < 0) {
    // A file being made cannot be missing: what is missing is a folder of its path.
    error_ = errno == ENOENT ? ERROR_PATH_NOT_FOUND : DosErrorFromErrno(errno);
    temp_.clear();
    return error_;
  }
  fcntl(fd_, F_SETFD, FD_CLOEXEC);
  fchmod(fd_, NewFileMode());
  buffer_.reserve(kFlushAt + 4096);
  return 0;
}

void OutputFile::Write(std::string_view text) {
  if (error_ != 0 || fd_ < 0) return;
  buffer_.append(text);
  if (buffer_.size() >= kFlushAt) Flush();
}

void OutputFile::Flush() {
  size_t done = 0;
  while (error_ == 0 && done < buffer_.size()) {
    ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = DosErrorFromErrno(errno);
    } else {
      done += size_t(n);
    }
  }
  buffer_.clear();
}

APIRET OutputFile::Commit() {
  if (fd_ < 0) return error_ != 0 ? error_ : ERROR_INVALID_HANDLE;
  if (error_ == 0) Flush();
  if (error_ == 0 && ::fsync(fd_) != 0 && errno != EINVAL) error_ = DosErrorFromErrno(errno);
  if (::close(fd_) != 0 && error_ == 0) error_ = DosErrorFromErrno(errno);
  fd_ = -1;
  if (error_ == 0 && std::rename(temp_.c_str(), name_.c_str()) != 0)
    error_ = DosErrorFromErrno(errno);
  if (error_ == 0) temp_.clear();
  Discard();
  return error_;
}

void OutputFile::Discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  buffer_.clear();
}

std::string FileErrorReason(APIRET code) {
  char name[64] = "";
  GetDosError(LONG(code), name);
  if (name[0] == '\0')
    std::snprintf(name, sizeof name, "DOS Error %lu", static_cast<unsigned long>(code));
  return std::string(DosErrorWords(code)) + " (" + name + ")";
}

}  // namespace exchange
