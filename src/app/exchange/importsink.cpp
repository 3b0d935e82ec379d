/*
 * Builds the texts for refused records and refused images and hands them to the sink's Note,
 * leaving it to the sink how they are shown.
 */
#include "importsink.h"

#include <algorithm>

namespace exchange {

void ReportRefused(ImportSink& sink, PCSZ pszFileName, const std::vector<std::string>& refused) {
  if (refused.empty()) return;
  const bool one = refused.size() == 1;
  std::string text = std::to_string(refused.size()) + (one ? " record" : " records") + " of " +
                     pszFileName + " could not be stored and " + (one ? "was" : "were") +
                     " skipped:";
  // The heading gives the full count while the list stops at ten: 12 refusals give "12 records",
  // ten lines and a closing "...".
  const size_t shown = std::min<size_t>(refused.size(), 10);
  for (size_t i = 0; i < shown; ++i) text += "\r\n" + refused[i];
  if (shown < refused.size()) text += "\r\n...";
  sink.Note(text, "Import Error", NoteKind::kInformation);
}

void ReportImageRefused(ImportSink& sink, const std::string& why) {
  sink.Note("Import of Image failed.\r\nREASON: " + why, "Import File Error",
            NoteKind::kInformation);
}

}  // namespace exchange
