// The one place where something outside the graphics layer may watch the lines of text
// WinDrawText draws, with the rectangle each was given and the stretch its characters took.
// The programs install no watcher; the tests' record of drawn texts (gpitest.h) is one.
#pragma once

#include <string>

#include "gpi.h"

namespace platform::gpi {

// One line drawn by WinDrawText, in the coordinates of the surface it was drawn on (for a
// window's space: the desktop's), y upwards.
struct TextLineDrawn {
  std::string text;  // the characters drawn (mnemonic markers removed)
  RECTL box;         // the rectangle the caller gave
  LONG left, right;  // where the characters begin and end (right exclusive)
  LONG bottom, top;  // the line's lowest descender and highest ascender (top exclusive)
};

class TextWatcher {
 public:
  // A line WinDrawText drew (a line with no characters or on no surface is not told).
  virtual void Drawn(const TextLineDrawn& line) = 0;

 protected:
  ~TextWatcher() = default;
};

// Installs the watcher (nullptr: none). It must outlive its installation.
void SetTextWatcher(TextWatcher* watcher);

}  // namespace platform::gpi
