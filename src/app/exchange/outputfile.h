// A file the program writes (the exports, the generator's file, the budget report): its text
// goes to a temporary file beside the final name and takes that name only once everything
// was written, so a failed run never leaves half a file (or a truncated old one) under the
// user's name.
//
// What already lies at the name is respected: a regular file is replaced and its permission
// bits are kept; something that is not a regular file (a folder, a device, a pipe, or a link
// to one of these) is refused and left exactly as it is, never opened, so a pipe cannot hold
// the program up. A link to a regular file (or one that leads nowhere) is replaced by the new
// file; what it pointed to is never written.
//
// Errors are sticky: the first failure is kept, later writes do nothing, and Commit answers
// it. An OutputFile that is destroyed without a successful Commit removes its temporary file.
//
// Sizes are counted in size_t: a text of 4 GiB or more is written whole. The bytes go out
// through a write function that may take fewer than it is offered (a short write): writing
// goes on from where it stopped until every byte is written, and a write that takes nothing
// or fails is a failure that keeps the old file.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "dosfile.h"
#include "os2types.h"

namespace exchange {

class OutputFile {
 public:
  // Writes up to cbWrite bytes to the open file, setting *pcbActual to the number it took
  // (which may be fewer: the rest is offered again); answers 0 or the failure's code.
  // DosWrite unless another is given.
  using WriteFunction = APIRET (*)(HFILE hFile, const void* pBuffer, ULONG cbWrite,
                                   PULONG pcbActual);

  explicit OutputFile(WriteFunction write = DosWrite) : write_(write) {}
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Starts the file that will be named pszFileName (a relative name is taken from the
  // current directory). Answers 0 or the operating-system code of the failure:
  // ERROR_ACCESS_DENIED for a name taken by something that is not a regular file,
  // ERROR_FILENAME_EXCED_RANGE for a name the system refuses as too long.
  APIRET Open(PCSZ pszFileName);

  // Appends text; buffered (a large text is written at once, not copied).
  void Write(std::string_view text);
  // Appends text followed by CR LF.
  void Line(std::string_view text) {
    Write(text);
    Write("\r\n");
  }

  // Writes out the rest, puts it on the disk, closes the temporary file and renames it to
  // the final name (replacing an existing regular file). Answers 0 or the code of the first
  // failure; on a failure the temporary file is removed and what lay at the name is left as
  // it was.
  APIRET Commit();

  // Instead of Write and Commit, for a file another writer makes by its name (a store writing
  // an image): fill gets the temporary file's name and answers 0 or its own failure code,
  // passed back in *plFill; the file then takes the final name as Commit does. Answers 0, or
  // the file's own failure code (ERROR_OPEN_FAILED when fill failed).
  APIRET CommitFilledBy(const std::function<LONG(PSZ pszTempName)>& fill, LONG* plFill);

  // The first failure so far, 0 when none.
  APIRET Error() const { return error_; }

 private:
  void Flush();
  void WriteAll(const char* data, size_t size);
  void Discard();

  WriteFunction write_;
  std::string name_;  // the final name
  std::string temp_;  // the temporary file beside it
  int fd_ = -1;
  APIRET error_ = 0;
  std::string buffer_;
};

// What a file that is not a regular file is, from its stat mode, for the user: "a folder",
// "a pipe (FIFO)", "a device", "a socket"; "" for a regular file (or a link).
const char* NotRegularFileKind(unsigned mode);

// "REASON" text of a failure to write pszFileName, for the boxes: the failure in words and
// the code's name ("the disk is full (ERROR_DISK_FULL)"). When the name is taken by
// something that is not a regular file, what it is ("a pipe (FIFO), not a regular file; it
// was left as it is").
std::string FileErrorReason(APIRET code, PCSZ pszFileName = nullptr);

}  // namespace exchange
