// Where message boxes and the standard dialogs keep the test interface's scripted answers
// and records (ctltest.h). Internal to the controls.
#pragma once

#include <deque>
#include <optional>

#include "ctltest.h"

namespace platform::pm::controls {

struct DialogRecords {
  std::deque<ULONG> messageBoxAnswers;
  std::deque<test::FileDialogAnswer> fileAnswers;
  std::deque<test::FontDialogAnswer> fontAnswers;
  std::vector<test::MessageBoxRecord> messageBoxes;
  std::vector<test::FileDialogRecord> fileDialogs;
  std::vector<test::FontDialogRecord> fontDialogs;
};

DialogRecords& Records();

template <class T>
std::optional<T> TakeAnswer(std::deque<T>& queue) {
  if (queue.empty()) return std::nullopt;
  T answer = std::move(queue.front());
  queue.pop_front();
  return answer;
}

}  // namespace platform::pm::controls
