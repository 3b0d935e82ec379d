/*
 * Keeps menus, accelerator tables, strings and dialogs in one process-wide registry, with a map
 * for each kind keyed by resource id. The Register functions move their argument into a map,
 * replacing an earlier entry with the same id, and the Find functions hand back a pointer into it,
 * or null for an unknown id. Bitmaps are passed on to the gpi layer instead. WinLoadString copies
 * a registered string into a caller's buffer.
 */
#include <algorithm>
#include <cstring>
#include <map>

#include "../gpi/bitmapresources.h"
#include "pmresources.h"
#include "pmwin.h"

namespace platform::pm {

namespace {

struct Registry {
  std::map<ULONG, MenuTemplate> menus;
  std::map<ULONG, std::vector<ACCEL>> accels;
  std::map<ULONG, std::string> strings;
  std::map<ULONG, DialogTemplate> dialogs;
};

// Built on first use, so code that registers resources during static initialization finds it
// ready.
Registry& R() {
  static Registry registry;
  return registry;
}

// The pointer leads to the map's own element: adding other ids leaves it valid, registering the
// same id changes what it points at, and ClearResources leaves it dangling.
template <typename Map>
const typename Map::mapped_type* Lookup(const Map& map, ULONG id) {
  auto it = map.find(id);
  return it == map.end() ? nullptr : &it->second;
}

}  // namespace

void RegisterMenu(ULONG id, MenuTemplate menu) { R().menus[id] = std::move(menu); }
void RegisterAccelTable(ULONG id, std::vector<ACCEL> table) { R().accels[id] = std::move(table); }
void RegisterString(ULONG id, std::string text) { R().strings[id] = std::move(text); }
void RegisterStringTable(std::vector<std::pair<ULONG, std::string>> strings) {
  for (auto& [id, text] : strings) R().strings[id] = std::move(text);
}
void RegisterDialog(ULONG id, DialogTemplate dialog) { R().dialogs[id] = std::move(dialog); }

bool RegisterBitmap(ULONG id, LONG width, LONG height, const uint32_t* rgb) {
  return gpi::RegisterBitmapResource(id, width, height, rgb);
}
bool RegisterBitmapPng(ULONG id, const unsigned char* data, size_t size) {
  return gpi::RegisterBitmapResourcePng(id, data, size);
}

const MenuTemplate* FindMenu(ULONG id) { return Lookup(R().menus, id); }
const std::vector<ACCEL>* FindAccelTable(ULONG id) { return Lookup(R().accels, id); }
const std::string* FindString(ULONG id) { return Lookup(R().strings, id); }
const DialogTemplate* FindDialog(ULONG id) { return Lookup(R().dialogs, id); }

void ClearResources() {
  R() = Registry{};
  gpi::ClearBitmapResources();
}

}  // namespace platform::pm

// Returns the length copied without the terminator. With cchMax 4, "Hello" gives "Hel" and 3. The
// buffer is emptied before the lookup, so an unknown id leaves an empty string.
LONG WinLoadString(HAB, HMODULE, ULONG idString, LONG cchMax, PSZ pchBuffer) {
  if (pchBuffer == nullptr || cchMax <= 0) return 0;
  pchBuffer[0] = '\0';
  const std::string* text = platform::pm::FindString(idString);
  if (text == nullptr) return 0;
  size_t n = std::min<size_t>(text->size(), static_cast<size_t>(cchMax - 1));
  std::memcpy(pchBuffer, text->data(), n);
  pchBuffer[n] = '\0';
  return static_cast<LONG>(n);
}
