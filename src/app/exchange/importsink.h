// Where the readers' progress and messages, and the import's own questions, go: the import
// dialog shows them in its window, the batch list on standard error, a test records them. The
// parsers know nothing of it; the steps that store what a parser read report through it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "os2types.h"

namespace exchange {

// How a message is shown: as the information most readers raise, or as an error.
enum class NoteKind { kInformation, kError };

class ImportSink {
 public:
  virtual ~ImportSink() = default;
  // The number of records read so far ("Records = n").
  virtual void Progress(ULONG records) = 0;
  // A line shown where the progress stands (why a file was not read at all).
  virtual void Status(const std::string& text) = 0;
  // A message the user has to see, titled title ("Database Error", "Import File Error" ...).
  virtual void Note(const std::string& text, const std::string& title, NoteKind kind) = 0;
  // A question of the import itself about a file (not of a reader), put to the user over the
  // window the import runs from: true when the answer is OK (go on), false for Cancel.
  virtual bool Ask(const std::string& text, const std::string& title) = 0;
  // A message of the import itself about a file (not of a reader), shown over the window the
  // import runs from.
  virtual void Tell(const std::string& text, const std::string& title, NoteKind kind) = 0;
};

// One message ("Import Error") for every record of the file that was refused and stored
// nothing: how many, and the first ten of them. Nothing is shown for an empty list.
void ReportRefused(ImportSink& sink, PCSZ pszFileName, const std::vector<std::string>& refused);

// The image import's message for a refused image: "Import of Image failed." with the reason,
// titled "Import File Error".
void ReportImageRefused(ImportSink& sink, const std::string& why);

}  // namespace exchange
