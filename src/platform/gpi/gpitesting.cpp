// The graphics layer's test interface (gpitest.h): a text watcher that keeps the lines drawn
// while recording is on. Linked only into tests.
#include "gpitest.h"

namespace platform::gpi::test {

namespace {

struct Recorder final : TextWatcher {
  std::vector<DrawnText> texts;
  void Drawn(const TextLineDrawn& line) override { texts.push_back(line); }
};

Recorder& R() {
  static Recorder recorder;
  return recorder;
}

}  // namespace

void RecordDrawnTexts(bool on) {
  R().texts.clear();
  SetTextWatcher(on ? &R() : nullptr);
}

std::vector<DrawnText> TakeDrawnTexts() {
  std::vector<DrawnText> texts;
  texts.swap(R().texts);
  return texts;
}

}  // namespace platform::gpi::test
