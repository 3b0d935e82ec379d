#include "version.h"

#include <cstdio>

std::string VersionText() {
  char version[40];
  std::snprintf(version, sizeof version, "Version %d.%02d%s", 1, 15, "-201904");
  return version;
}
