// The graphics layer's test interface: the lines of text WinDrawText drew, with the
// rectangle each was given and the stretch its characters took, so a test can tell whether a
// text fits its box without reading pels.
//
// The record is kept by a text watcher (textwatch.h) installed while recording is on; only
// tests use this header.
#pragma once

#include <string>
#include <vector>

#include "textwatch.h"

namespace platform::gpi::test {

using DrawnText = TextLineDrawn;

// Starts (true) or stops recording; starting forgets what was recorded before.
void RecordDrawnTexts(bool on);
// What was drawn since recording started, oldest first; the record is emptied.
std::vector<DrawnText> TakeDrawnTexts();

}  // namespace platform::gpi::test
