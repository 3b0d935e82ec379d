// The graphics layer's test interface (gpitest.h), linked only into tests.
#include "gpitest.h"
#include "textrecords.h"

namespace platform::gpi::test {

void RecordDrawnTexts(bool on) {
  detail::DrawnTexts().on = on;
  detail::DrawnTexts().texts.clear();
}

std::vector<DrawnText> TakeDrawnTexts() {
  std::vector<DrawnText> texts;
  texts.swap(detail::DrawnTexts().texts);
  return texts;
}

}  // namespace platform::gpi::test
