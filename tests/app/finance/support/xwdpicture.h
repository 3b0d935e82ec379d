// Reads a screen dump in the X window dump format (what `xwd -root` writes) into a surface,
// for the end-to-end tests that take pictures of a virtual X display. Only the direct-colour
// 24- and 32-bit-per-pel dumps an Xvfb screen of depth 24 gives are read.
#pragma once

#include <string>

#include "surface.h"

namespace finance {

// False with *error set when the file cannot be read or is in another form.
bool ReadXwdFile(const std::string& path, platform::gpi::Surface* out, std::string* error);

}  // namespace finance
