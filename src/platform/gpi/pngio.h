// Reading and writing surfaces as PNG files (8-bit RGB, no alpha).
#pragma once

#include <cstddef>
#include <string>

#include "surface.h"

namespace platform::gpi {

// Writes `surface` to `path` (replacing it). False with *error set on failure.
bool WritePng(const Surface& surface, const std::string& path, std::string* error = nullptr);
// Decodes PNG bytes (any bit depth or colour type; alpha is dropped) into *out.
bool ReadPng(const unsigned char* data, size_t size, Surface* out, std::string* error = nullptr);
bool ReadPngFile(const std::string& path, Surface* out, std::string* error = nullptr);

}  // namespace platform::gpi
