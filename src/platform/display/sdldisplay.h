// The SDL2 back-end: one resizable host window showing the desktop.
#pragma once

#include <memory>
#include <string>

#include "display.h"

namespace platform::display {

// Opens the host window with a desktop of width x height pels; null with *error set when no
// display can be opened.
std::unique_ptr<Display> OpenSdlDisplay(LONG width, LONG height, std::string* error);

}  // namespace platform::display
