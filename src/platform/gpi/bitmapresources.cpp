/*
 * Keeps bitmaps in one process-wide map from id to surface, filled by the two register functions
 * and read by the lookup. A surface is complete before it is stored, so a failed call leaves an
 * earlier bitmap of that id in place.
 */
#include "bitmapresources.h"

#include <map>

#include "pngio.h"

namespace platform::gpi {

namespace {
std::map<ULONG, Surface>& Registry() {
  static std::map<ULONG, Surface> registry;
  return registry;
}
}  // namespace

bool RegisterBitmapResource(ULONG id, LONG width, LONG height, const uint32_t* rgb) {
  if (!rgb || width <= 0 || height <= 0) return false;
  Surface s(width, height);
  for (LONG y = 0; y < height; ++y)
    for (LONG x = 0; x < width; ++x) s.SetPel(x, y, rgb[static_cast<size_t>(y) * width + x]);
  Registry()[id] = std::move(s);
  return true;
}

bool RegisterBitmapResourcePng(ULONG id, const unsigned char* data, size_t size, std::string* error) {
  Surface s;
  if (!ReadPng(data, size, &s, error)) return false;
  Registry()[id] = std::move(s);
  return true;
}

// The pointer aims into the map: registering the id again changes the surface behind it, and
// clearing leaves it dangling.
const Surface* FindBitmapResource(ULONG id) {
  auto it = Registry().find(id);
  return it == Registry().end() ? nullptr : &it->second;
}

void ClearBitmapResources() { Registry().clear(); }

}  // namespace platform::gpi
