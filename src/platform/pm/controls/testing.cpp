// The controls' test interface (ctltest.h): a dialog watcher that answers message boxes and
// the standard dialogs from the scripted queues and records each one. Linked only into tests.
#include <deque>

#include "ctltest.h"

namespace platform::pm::test {

namespace {

template <class T>
std::optional<T> TakeAnswer(std::deque<T>& queue) {
  if (queue.empty()) return std::nullopt;
  T answer = std::move(queue.front());
  queue.pop_front();
  return answer;
}

struct Recorder final : controls::DialogWatcher {
  std::deque<ULONG> messageBoxAnswers;
  std::deque<FileDialogAnswer> fileAnswers;
  std::deque<FontDialogAnswer> fontAnswers;
  std::vector<MessageBoxRecord> messageBoxes;
  std::vector<FileDialogRecord> fileDialogs;
  std::vector<FontDialogRecord> fontDialogs;

  std::optional<ULONG> MessageBoxShowing(const controls::MessageBoxShown&) override {
    return TakeAnswer(messageBoxAnswers);
  }
  std::optional<FileDialogAnswer> FileDialogShowing(const controls::FileDialogShown&) override {
    return TakeAnswer(fileAnswers);
  }
  std::optional<FontDialogAnswer> FontDialogShowing(const controls::FontDialogShown&) override {
    return TakeAnswer(fontAnswers);
  }
  void MessageBoxAnswered(const controls::MessageBoxShown& box, ULONG answer) override {
    messageBoxes.push_back({box, answer});
  }
  void FileDialogAnswered(const controls::FileDialogShown& dialog, LONG lReturn) override {
    fileDialogs.push_back({dialog, lReturn});
  }
  void FontDialogAnswered(const controls::FontDialogShown& dialog, LONG lReturn) override {
    fontDialogs.push_back({dialog, lReturn});
  }
};

// The recorder, installed as the dialog watcher on first use.
Recorder& R() {
  static Recorder recorder;
  [[maybe_unused]] static const bool installed = (controls::SetDialogWatcher(&recorder), true);
  return recorder;
}

// Installed before main: a test that only reads the records finds every box shown.
[[maybe_unused]] const bool g_installed = (R(), true);

}  // namespace

void ScriptMessageBox(ULONG answer) { R().messageBoxAnswers.push_back(answer); }
void ScriptFileDialog(FileDialogAnswer answer) { R().fileAnswers.push_back(std::move(answer)); }
void ScriptFontDialog(FontDialogAnswer answer) { R().fontAnswers.push_back(std::move(answer)); }
std::vector<MessageBoxRecord> MessageBoxes() { return R().messageBoxes; }
std::vector<FileDialogRecord> FileDialogs() { return R().fileDialogs; }
std::vector<FontDialogRecord> FontDialogs() { return R().fontDialogs; }

void ClearDialogRecords() { R() = Recorder(); }

}  // namespace platform::pm::test
