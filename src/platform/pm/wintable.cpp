// The window table: handles are (generation << 16) | slot, so a handle whose window was
// destroyed stops matching as soon as its slot is reused, and never matches before.
#include "winstate.h"

namespace platform::pm::detail {

namespace {
constexpr size_t kFirstSlot = 16;  // keeps handles clear of HWND_DESKTOP .. HWND_BOTTOM
}

State& S() {
  static State state;
  return state;
}

Window* Find(HWND hwnd) {
  State& s = S();
  if (hwnd == HWND_DESKTOP) return &s.desktop;
  if (hwnd == HWND_OBJECT) return &s.object;
  size_t slot = hwnd & 0xFFFF;
  USHORT gen = static_cast<USHORT>(hwnd >> 16);
  if (slot >= s.slots.size() || gen == 0) return nullptr;
  Window* w = s.slots[slot].get();
  if (w == nullptr || s.generations[slot] != gen) return nullptr;
  return w;
}

HWND NewHandle(std::unique_ptr<Window> w) {
  State& s = S();
  size_t slot;
  if (!s.freeSlots.empty()) {
    slot = s.freeSlots.back();
    s.freeSlots.pop_back();
  } else {
    if (s.slots.size() < kFirstSlot) {
      s.slots.resize(kFirstSlot);
      s.generations.resize(kFirstSlot, 0);
    }
    if (s.slots.size() > 0xFFFF) return NULLHANDLE;
    slot = s.slots.size();
    s.slots.emplace_back();
    s.generations.push_back(0);
  }
  USHORT gen = static_cast<USHORT>(s.generations[slot] + 1);
  if (gen == 0) gen = 1;
  s.generations[slot] = gen;
  HWND h = (static_cast<ULONG>(gen) << 16) | static_cast<ULONG>(slot);
  w->hwnd = h;
  s.slots[slot] = std::move(w);
  return h;
}

void FreeHandle(HWND hwnd) {
  State& s = S();
  if (Find(hwnd) == nullptr || hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT) return;
  size_t slot = hwnd & 0xFFFF;
  s.slots[slot].reset();
  s.freeSlots.insert(s.freeSlots.begin(), slot);  // reuse the oldest free slot last
}

std::vector<HWND> AllWindows() {
  std::vector<HWND> out;
  for (auto& w : S().slots)
    if (w) out.push_back(w->hwnd);
  return out;
}

}  // namespace platform::pm::detail
