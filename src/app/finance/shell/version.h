// The program's version line, shown by the splash and the About dialog.
#pragma once

#include <string>

// "Version 1.15-201904".
std::string VersionText();
