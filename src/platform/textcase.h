// Comparing names the way the window system and the profile do: letters equal whatever
// their case (ASCII), every other byte only to itself.
#pragma once

#include <cctype>
#include <string_view>

namespace platform {

inline bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace platform
