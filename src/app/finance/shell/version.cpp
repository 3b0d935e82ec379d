/*
 * Formats the version line from fixed numbers into a bounded buffer.
 */
#include "version.h"

#include <cstdio>

namespace finance {

std::string VersionText() {
  char version[40];
  std::snprintf(version, sizeof version, "Version %d.%02d%s", 1, 15, "-201904");
  return version;
}

}  // namespace finance
