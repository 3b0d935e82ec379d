// The graphics layer's test interface: the lines of text WinDrawText drew, with the
// rectangle each was given and the stretch its characters took, so a test can tell whether a
// text fits its box without reading pels.
//
// Only tests use this header.
#pragma once

#include <string>
#include <vector>

#include "gpi.h"

namespace platform::gpi::test {

// One line drawn by WinDrawText, in the coordinates of the surface it was drawn on (for a
// window's space: the desktop's), y upwards.
struct DrawnText {
  std::string text;  // the characters drawn (mnemonic markers removed)
  RECTL box;         // the rectangle the caller gave
  LONG left, right;  // where the characters begin and end (right exclusive)
  LONG bottom, top;  // the line's lowest descender and highest ascender (top exclusive)
};

// Starts (true) or stops recording; starting forgets what was recorded before.
void RecordDrawnTexts(bool on);
// What was drawn since recording started, oldest first; the record is emptied.
std::vector<DrawnText> TakeDrawnTexts();

}  // namespace platform::gpi::test
