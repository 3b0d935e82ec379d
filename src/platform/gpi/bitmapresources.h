// The program's bitmap resources, by id, for GpiLoadBitmap.
//
// The resource tables register each bitmap once at start-up (before the first
// GpiLoadBitmap); registering an id again replaces it. Pels are 0x00RRGGBB, rows bottom row
// first (as in Surface).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "os2types.h"
#include "surface.h"

namespace platform::gpi {

// Registers bitmap `id` from width * height pels. False (and nothing registered) for a
// non-positive size or a null pointer.
bool RegisterBitmapResource(ULONG id, LONG width, LONG height, const uint32_t* rgb);
// Registers bitmap `id` from the bytes of a PNG image; false with *error set when the bytes
// are not a readable PNG.
bool RegisterBitmapResourcePng(ULONG id, const unsigned char* data, size_t size,
                               std::string* error = nullptr);
// The registered bitmap, or null.
const Surface* FindBitmapResource(ULONG id);
// Forgets every registered bitmap (tests).
void ClearBitmapResources();

}  // namespace platform::gpi
