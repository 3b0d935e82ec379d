/*
 * Reads files whole or line by line through POSIX descriptors; both ways begin with
 * OpenRegularFile, which passes on a descriptor only for a regular file. ReadTextFile is
 * ReadFileBytes with the mark dropped. LineReader cuts a text already in memory, while
 * FileLineReader refills buffer_ in chunks and keeps pos_ at the start of the unread part. A read
 * error ends its lines just as the end of the file does, so Error() has to be asked once Next has
 * returned false.
 */
#include "textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "doserror.h"

namespace exchange {

namespace {

// Opens a regular file read-only into *fd, its status in *st. A directory, FIFO or device is
// no statement file (ERROR_ACCESS_DENIED); O_NONBLOCK keeps a FIFO from blocking the open.
APIRET OpenRegularFile(PCSZ pszFileName, int* fd, struct stat* st) {
  if (!pszFileName || !pszFileName[0]) return ERROR_FILE_NOT_FOUND;
  const int opened = ::open(pszFileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (opened < 0) return DosErrorFromErrno(errno);
  APIRET rc = NO_ERROR;
  // The status comes from the open descriptor, not from the name, so the file checked is the file
  // read even if the name is replaced meanwhile.
  if (::fstat(opened, st) != 0)
    rc = DosErrorFromErrno(errno);
  else if (!S_ISREG(st->st_mode))
    rc = ERROR_ACCESS_DENIED;
  if (rc != NO_ERROR) {
    ::close(opened);
    return rc;
  }
  *fd = opened;
  return NO_ERROR;
}

}  // namespace

APIRET ReadTextFile(PCSZ pszFileName, std::string* text, size_t maxSize) {
  APIRET rc = ReadFileBytes(pszFileName, text, maxSize);
  if (rc != NO_ERROR) return rc;
  if (text->size() >= 3 && std::memcmp(text->data(), "\xEF\xBB\xBF", 3) == 0) text->erase(0, 3);
  return NO_ERROR;
}

APIRET ReadFileBytes(PCSZ pszFileName, std::string* text, size_t maxSize) {
  text->clear();
  int fd = -1;
  struct stat st;
  if (APIRET rc = OpenRegularFile(pszFileName, &fd, &st); rc != NO_ERROR) return rc;
  if (uintmax_t(st.st_size) > maxSize) {
    ::close(fd);
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  try {
    text->resize(size_t(st.st_size));
  } catch (...) {
    ::close(fd);
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  size_t got = 0;
  // One read may return fewer bytes than asked for, so the loop goes on at got until the size
  // taken at the open is filled; bytes appended later are not read.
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

std::string FileErrorText(APIRET rc) {
  switch (rc) {
    case ERROR_FILE_NOT_FOUND: return "the file does not exist";
    case ERROR_PATH_NOT_FOUND: return "its folder does not exist";
    case ERROR_ACCESS_DENIED: return "not a regular file, or no permission to read it";
    case ERROR_NOT_ENOUGH_MEMORY: return "not enough memory";
    case ERROR_OPEN_FAILED: return "the file holds nothing this program reads";
    case ERROR_DISK_FULL: return "the disk is full";
    case ERROR_FILENAME_EXCED_RANGE: return "the file name is too long";
    default: return DosErrorWords(rc);
  }
}

bool LineReader::Next(std::string_view* line) {
  if (pos_ >= text_.size()) return false;
  size_t end = pos_;
  while (end < text_.size() && text_[end] != '\r' && text_[end] != '\n') ++end;
  *line = text_.substr(pos_, end - pos_);
  if (end < text_.size()) {
    // CR LF counts as one line end: the text a CR LF LF b gives "a", an empty line and "b".
    if (text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n') ++end;
    ++end;
  }
  pos_ = end;
  return true;
}

FileLineReader::~FileLineReader() {
  if (fd_ >= 0) ::close(fd_);
}

APIRET FileLineReader::Open(PCSZ pszFileName) {
  struct stat st;
  return OpenRegularFile(pszFileName, &fd_, &st);
}

// Dropping the used text moves the rest to the front and sets pos_ to 0, so positions a caller
// holds in buffer_ are stale afterwards.
bool FileLineReader::Fill() {
  if (fd_ < 0 || eof_) return false;
  constexpr size_t kChunk = 256 * 1024;
  if (pos_ > 0) {  // what was handed out goes
    buffer_.erase(0, pos_);
    pos_ = 0;
  }
  const size_t had = buffer_.size();
  buffer_.resize(had + kChunk);
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_.data() + had, kChunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error_ = DosErrorFromErrno(errno);
    buffer_.resize(had + (n > 0 ? size_t(n) : 0));
    if (n <= 0) eof_ = true;
    return n > 0;
  }
}

bool FileLineReader::Next(std::string_view* line) {
  if (!started_) {
    // A short read may deliver the mark in pieces, so this fills until three bytes are there or
    // the file ends.
    while (buffer_.size() - pos_ < 3 && Fill()) {
    }
    if (buffer_.compare(pos_, 3, "\xEF\xBB\xBF") == 0) pos_ += 3;
    started_ = true;
  }
  size_t end = pos_;
  bool cut = false;
  for (;;) {
    while (end < buffer_.size() && buffer_[end] != '\r' && buffer_[end] != '\n') ++end;
    // A CR as the last byte buffered may be followed by the LF of the same line end.
    if (end < buffer_.size() && !(buffer_[end] == '\r' && end + 1 == buffer_.size() && !eof_))
      break;
    if (end - pos_ >= kMaxLine) {  // an endless line: hand out its start, skip the rest
      cut = true;
      break;
    }
    // Fill may move the text, so end is kept as a distance from pos_: with pos_ 100 and end 130 it
    // is 30, and end becomes 30 once pos_ is 0.
    const size_t offset = end - pos_;
    if (!Fill()) {
      end = pos_ + offset;
      if (end < buffer_.size()) continue;  // the CR after all
      break;
    }
    end = pos_ + offset;
  }
  if (end == pos_ && end >= buffer_.size()) return false;  // nothing left
  // A line whose end is already buffered can be longer than kMaxLine without cut being set, so the
  // length is limited here as well.
  const size_t length = std::min(end - pos_, kMaxLine);
  line_text_.assign(buffer_, pos_, length);
  ++line_number_;
  if (cut) {  // skip to the line end
    // Moving pos_ along lets each Fill drop the skipped text, so an endless line does not grow the
    // buffer.
    pos_ = end;
    for (;;) {
      while (pos_ < buffer_.size() && buffer_[pos_] != '\r' && buffer_[pos_] != '\n') ++pos_;
      if (pos_ < buffer_.size() || !Fill()) break;
    }
    end = pos_;
  }
  if (end < buffer_.size()) {
    if (buffer_[end] == '\r') {
      if (end + 1 >= buffer_.size()) {
        const size_t offset = end - pos_;
        Fill();
        end = pos_ + offset;
      }
      if (end + 1 < buffer_.size() && buffer_[end + 1] == '\n') ++end;
    }
    ++end;
  }
  pos_ = end;
  *line = line_text_;
  return true;
}

}  // namespace exchange
