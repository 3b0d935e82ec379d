// Reading a statement or list file whole, and cutting its text into lines.
//
// Files are opened read-only. A UTF-8 byte-order mark at the start is dropped. Lines end at
// CR LF, LF alone or CR alone; a last line without a line end is a line too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "os2types.h"

namespace exchange {

// Reads the regular file pszFileName whole into *text (without a leading byte-order mark).
// Returns 0, or the operating-system code of the failure (never 0 or 100); a file larger
// than maxSize bytes is not read at all (ERROR_NOT_ENOUGH_MEMORY).
APIRET ReadTextFile(PCSZ pszFileName, std::string* text, size_t maxSize = SIZE_MAX);
// The same, keeping every byte as it is in the file (a byte-order mark included).
APIRET ReadFileBytes(PCSZ pszFileName, std::string* text, size_t maxSize = SIZE_MAX);

// Words for an operating-system code ReadTextFile answered, for the user.
std::string FileErrorText(APIRET rc);

// Hands out the lines of a text one by one, without their line ends.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}
  // The next line into *line; false once the text is used up. A line end at the very end of
  // the text ends the last line and starts no further one.
  bool Next(std::string_view* line);

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// Reads the lines of a file as it goes, so memory stays bounded whatever the file's size:
// the lines of a regular file opened read-only, without their line ends (CR LF, LF or CR
// alone), a UTF-8 byte-order mark at the start dropped, a last line without a line end a line
// too. A line longer than kMaxLine bytes is handed out cut to kMaxLine; the rest of it is
// skipped.
class FileLineReader {
 public:
  static constexpr size_t kMaxLine = 1024 * 1024;

  FileLineReader() = default;
  ~FileLineReader();
  FileLineReader(const FileLineReader&) = delete;
  FileLineReader& operator=(const FileLineReader&) = delete;

  // Opens the regular file pszFileName. Returns 0, or the operating-system code of the
  // failure (never 0 or 100), as ReadTextFile does.
  APIRET Open(PCSZ pszFileName);
  // The next line into *line (valid until the next call); false at the end of the file or
  // after a read error (Error() tells).
  bool Next(std::string_view* line);
  // The number of the line Next handed out last, from 1.
  ULONG LineNumber() const { return line_number_; }
  // The operating-system code of a read error met, 0 when none.
  APIRET Error() const { return error_; }

 private:
  // Reads more of the file behind what is buffered; false at the end or on an error.
  bool Fill();

  int fd_ = -1;
  std::string buffer_;
  size_t pos_ = 0;  // start of the unread text in buffer_
  bool eof_ = false;
  bool started_ = false;  // the byte-order mark has been looked at
  ULONG line_number_ = 0;
  APIRET error_ = 0;
  std::string line_text_;  // the line handed out last
};

}  // namespace exchange
