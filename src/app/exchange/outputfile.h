// A file the exporters and the generator write: its text goes to a temporary file beside
// the final name and takes that name only once everything was written, so a failed run
// never leaves half a file (or a truncated old one) under the user's name.
//
// Errors are sticky: the first failure is kept, later writes do nothing, and Commit answers
// it. An OutputFile that is destroyed without a successful Commit removes its temporary file.
#pragma once

#include <string>
#include <string_view>

#include "os2types.h"

namespace exchange {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Starts the file that will be named pszFileName (a relative name is taken from the
  // current directory). Answers 0 or the operating-system code of the failure.
  APIRET Open(PCSZ pszFileName);

  // Appends text; buffered.
  void Write(std::string_view text);
  // Appends text followed by CR LF.
  void Line(std::string_view text) {
    Write(text);
    Write("\r\n");
  }

  // Writes out the rest, closes the temporary file and renames it to the final name
  // (replacing an existing file). Answers 0 or the code of the first failure; on a failure
  // the temporary file is removed and an existing file of that name is left as it was.
  APIRET Commit();

  // The first failure so far, 0 when none.
  APIRET Error() const { return error_; }

 private:
  void Flush();
  void Discard();

  std::string name_;  // the final name
  std::string temp_;  // the temporary file beside it
  int fd_ = -1;
  APIRET error_ = 0;
  std::string buffer_;
};

// "REASON" text of a file failure code for the dialogs' boxes: the failure in words and the
// code's name ("a folder is missing (ERROR_PATH_NOT_FOUND)"), "DOS Error n" for a code
// without a name.
std::string FileErrorReason(APIRET code);

}  // namespace exchange
