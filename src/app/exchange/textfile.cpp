#include "textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "doserror.h"

namespace exchange {

APIRET ReadTextFile(PCSZ pszFileName, std::string* text) {
  APIRET rc = ReadFileBytes(pszFileName, text);
  if (rc != NO_ERROR) return rc;
  if (text->size() >= 3 && std::memcmp(text->data(), "\xEF\xBB\xBF", 3) == 0) text->erase(0, 3);
  return NO_ERROR;
}

APIRET ReadFileBytes(PCSZ pszFileName, std::string* text) {
  text->clear();
  if (!pszFileName || !pszFileName[0]) return ERROR_FILE_NOT_FOUND;
  int fd = ::open(pszFileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return DosErrorFromErrno(errno);
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    APIRET rc = DosErrorFromErrno(errno);
    ::close(fd);
    return rc;
  }
  if (!S_ISREG(st.st_mode)) {  // a directory, FIFO or device is no statement file
    ::close(fd);
    return ERROR_ACCESS_DENIED;
  }
  try {
    text->resize(size_t(st.st_size));
  } catch (...) {
    ::close(fd);
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  size_t got = 0;
  while (got < text->size()) {
    ssize_t n = ::read(fd, text->data() + got, text->size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      APIRET rc = DosErrorFromErrno(errno);
      ::close(fd);
      text->clear();
      return rc;
    }
    if (n == 0) break;  // the file shrank meanwhile: keep what was there
    got += size_t(n);
  }
  ::close(fd);
  text->resize(got);
  return NO_ERROR;
}

bool LineReader::Next(std::string_view* line) {
  if (pos_ >= text_.size()) return false;
  size_t end = pos_;
  while (end < text_.size() && text_[end] != '\r' && text_[end] != '\n') ++end;
  *line = text_.substr(pos_, end - pos_);
  if (end < text_.size()) {
    if (text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n') ++end;
    ++end;
  }
  pos_ = end;
  return true;
}

}  // namespace exchange
