// The controls' test interface (ctltest.h): scripted answers of message boxes and the standard
// dialogs, and what they were asked. Linked only into tests.
#include "dialogrecords.h"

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
