// Reading a statement or list file whole, and cutting its text into lines.
//
// Files are opened read-only. A UTF-8 byte-order mark at the start is dropped. Lines end at
// CR LF, LF alone or CR alone; a last line without a line end is a line too.
#pragma once

#include <string>
#include <string_view>

#include "os2types.h"

namespace exchange {

// Reads the regular file pszFileName whole into *text (without a leading byte-order mark).
// Returns 0, or the operating-system code of the failure (never 0 or 100).
APIRET ReadTextFile(PCSZ pszFileName, std::string* text);
// The same, keeping every byte as it is in the file (a byte-order mark included).
APIRET ReadFileBytes(PCSZ pszFileName, std::string* text);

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

}  // namespace exchange
