// The program's version line, shown by the splash and the About dialog.
#pragma once

#include <string>

namespace finance {

// "Version 1.15-201904".
std::string VersionText();

}  // namespace finance
