// The SDL2 back-end: one resizable host window showing the desktop.
#pragma once

#include <memory>
#include <string>

#include "display.h"

namespace platform::display {

// Opens the host window with a desktop of width x height pels; null with *error set when no
// display can be opened.
// Only a real display server counts: SDL is limited to its X11 and Wayland drivers, so a
// DISPLAY that names no running server fails here instead of falling back to a driver that
// shows nothing.
std::unique_ptr<Display> OpenSdlDisplay(LONG width, LONG height, std::string* error);

// Whether a host window could be opened now: connects to the display server and lets go
// again. False with *error saying why.
bool ProbeSdlDisplay(std::string* error);

}  // namespace platform::display
