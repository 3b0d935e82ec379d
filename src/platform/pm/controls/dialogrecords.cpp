#include "dialogrecords.h"

namespace platform::pm::controls {

DialogRecords& Records() {
  static DialogRecords records;
  return records;
}

}  // namespace platform::pm::controls

namespace platform::pm::test {

using platform::pm::controls::Records;

void ScriptMessageBox(ULONG answer) { Records().messageBoxAnswers.push_back(answer); }
void ScriptFileDialog(FileDialogAnswer answer) {
  Records().fileAnswers.push_back(std::move(answer));
}
void ScriptFontDialog(FontDialogAnswer answer) {
  Records().fontAnswers.push_back(std::move(answer));
}
std::vector<MessageBoxRecord> MessageBoxes() { return Records().messageBoxes; }
std::vector<FileDialogRecord> FileDialogs() { return Records().fileDialogs; }
std::vector<FontDialogRecord> FontDialogs() { return Records().fontDialogs; }
void ClearDialogRecords() { Records() = {}; }

}  // namespace platform::pm::test
