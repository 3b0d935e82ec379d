// Display back-ends: where the emulated desktop is shown and where raw input comes from.
//
// A Display owns the desktop surface (the whole emulated screen). The window system draws
// into it, then calls Present with the areas it changed; the back-end shows them. Input
// arrives as RawEvents, which the window system turns into its own messages.
//
// Two back-ends:
//  - headless: the desktop lives in memory only; tests choose its size, inject events and
//    read the picture. Present only records what was presented.
//  - SDL2: one resizable host window whose inside is the desktop; Present copies only the
//    changed areas to the window.
//
// Calls are meant for one thread (the window system's).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../gpi/region.h"
#include "../gpi/surface.h"
#include "pmtypes.h"

namespace platform::display {

enum class RawEventType {
  None,
  MouseMove,   // x, y; buttons held in `buttons`
  MouseDown,   // x, y, button
  MouseUp,     // x, y, button
  MouseWheel,  // x, y, wheel (positive = away from the user)
  KeyDown,     // key, modifiers, text (may be empty), repeat
  KeyUp,       // key, modifiers
  Resize,      // width, height: the desktop surface already has the new size
  Expose,      // the host lost the picture: present everything again
  Quit,        // the user closed the host window
};

// Mouse buttons: 1 left, 2 right, 3 middle (the window system's numbering).
enum : int { kButton1 = 1, kButton2 = 2, kButton3 = 3 };

// Modifier bits of `modifiers`.
enum : unsigned { kModShift = 1, kModCtrl = 2, kModAlt = 4 };

// Key codes. Printable keys are their unshifted ASCII character ('a'..'z', '0'..'9', ' ',
// '-', ...); the others are below. The character the key produced, if any, is in `text`
// (UTF-8), already shifted and composed.
enum Key : int {
  kKeyNone = 0,
  kKeyBackspace = 8,
  kKeyTab = 9,
  kKeyEnter = 13,
  kKeyEscape = 27,
  kKeyDelete = 127,
  kKeyF1 = 0x101,  // F1..F12 are kKeyF1 + 0 .. kKeyF1 + 11
  kKeyF12 = 0x10C,
  kKeyLeft = 0x120,
  kKeyRight,
  kKeyUp,
  kKeyDown,
  kKeyHome,
  kKeyEnd,
  kKeyPageUp,
  kKeyPageDown,
  kKeyInsert,
  kKeyShift = 0x140,
  kKeyCtrl,
  kKeyAlt,
  kKeyCapsLock,
  kKeyPadEnter,
};

struct RawEvent {
  RawEventType type = RawEventType::None;
  LONG x = 0, y = 0;          // pointer position in desktop pels, y upwards from the bottom
  int button = 0;             // MouseDown / MouseUp
  unsigned buttons = 0;       // MouseMove: bit (1 << (b - 1)) for each button b held
  int wheel = 0;              // MouseWheel
  int key = kKeyNone;         // KeyDown / KeyUp
  unsigned modifiers = 0;     // kMod* bits held at the time of the event
  bool repeat = false;        // KeyDown produced by holding the key
  std::string text;           // KeyDown: UTF-8 text the key produced (may be empty)
  LONG width = 0, height = 0; // Resize
};

class Display {
 public:
  virtual ~Display() = default;
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  // The desktop. Its size changes only on a Resize event (or Resize in tests).
  virtual gpi::Surface& Desktop() = 0;
  // Shows the changed areas of the desktop.
  virtual void Present(const gpi::Region& changed) = 0;
  // Next input event without waiting; false when there is none.
  virtual bool PollEvent(RawEvent* event) = 0;
  // Waits up to timeout_ms (negative: without limit) for an event; false on timeout.
  virtual bool WaitEvent(RawEvent* event, int timeout_ms) = 0;
  // Wakes a WaitEvent from another thread (e.g. a timer).
  virtual void Wake() = 0;
  // "headless" or "sdl2".
  virtual const char* Name() const = 0;

 protected:
  Display() = default;
};

// The headless back-end, with its test interface.
class HeadlessDisplay final : public Display {
 public:
  HeadlessDisplay(LONG width, LONG height);

  gpi::Surface& Desktop() override { return desktop_; }
  void Present(const gpi::Region& changed) override;
  bool PollEvent(RawEvent* event) override;
  bool WaitEvent(RawEvent* event, int timeout_ms) override;  // never blocks
  void Wake() override {}
  const char* Name() const override { return "headless"; }

  // Queues an input event as if the user had made it.
  void Inject(RawEvent event);
  // Resizes the desktop and queues a Resize event.
  void Resize(LONG width, LONG height);
  // Everything presented since the last TakePresented.
  gpi::Region TakePresented();
  // The number of presents that showed something, since the last call.
  size_t TakePresentCount();
  size_t PendingEvents() const { return queue_.size(); }

 private:
  gpi::Surface desktop_;
  gpi::Region presented_;
  size_t presents_ = 0;
  std::vector<RawEvent> queue_;
  size_t head_ = 0;
};

enum class Backend { Auto, Headless, Sdl2 };

// Opens a back-end with a desktop of width x height pels. Auto picks headless when the
// environment variable CVL_DISPLAY is "headless", else SDL2. When SDL2 cannot open a window
// (no display), returns null with *error saying so ("No display could be opened: ...");
// it does not fall back to headless silently.
std::unique_ptr<Display> OpenDisplay(Backend backend, LONG width, LONG height,
                                     std::string* error);

}  // namespace platform::display
