// The lines WinDrawText drew while recording is on, kept for the graphics layer's test
// interface (gpitest.h, built apart in gpitesting.cpp). Internal to the layer.
#pragma once

#include <vector>

#include "gpitest.h"

namespace platform::gpi::detail {

struct DrawnTextRecords {
  bool on = false;
  std::vector<test::DrawnText> texts;
};
DrawnTextRecords& DrawnTexts();  // text.cpp

}  // namespace platform::gpi::detail
