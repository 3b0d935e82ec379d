/*
 * Lets a test drive the window system without a user: it queues raw input, moves the clock, runs
 * the message loop and reads back the results. Input functions append timed events to the shared
 * raw queue, and nothing reacts to them until a Pump function peeks and dispatches messages.
 * Alarms are collected by a watcher installed during static initialization, while the picture and
 * the window list are read from the window system's state.
 */
#include <algorithm>

#include "../dos/dosclock.h"
#include "../gpi/pngio.h"
#include "alarmwatch.h"
#include "pmtest.h"
#include "pmwin.h"
#include "winstate.h"

using namespace platform::pm::detail;
namespace display = platform::display;

namespace platform::pm::test {

namespace {
// The event is stamped with the clock at the moment of the call, so a test that needs a gap
// between two events must advance the clock between them.
void Push(display::RawEvent ev) {
  S().rawInput.push_back(TimedEvent{std::move(ev), platform::clock::MillisecondCounter()});
}
// Buttons currently down, one bit each, kept between calls because move events report them.
unsigned held = 0;

// The alarms sounded, kept by the alarm watcher this library installs.
struct AlarmRecorder final : AlarmWatcher {
  std::vector<ULONG> alarms;
  void Alarmed(ULONG type) override { alarms.push_back(type); }
};

AlarmRecorder& Alarmed() {
  static AlarmRecorder recorder;
  // The static initializer runs once, so calling Alarmed() again does not reinstall the recorder
  // over a watcher that a test has set since.
  [[maybe_unused]] static const bool installed = (SetAlarmWatcher(&recorder), true);
  return recorder;
}

// Installed before main: a test that only reads the alarms finds every one.
[[maybe_unused]] const bool g_alarmsWatched = (Alarmed(), true);

// A pointer event at desktop (x, y).
display::RawEvent At(display::RawEventType type, LONG x, LONG y) {
  display::RawEvent ev;
  ev.type = type;
  ev.x = x;
  ev.y = y;
  return ev;
}
}  // namespace

void MouseMove(LONG x, LONG y) {
  display::RawEvent ev = At(display::RawEventType::MouseMove, x, y);
  ev.buttons = held;
  Push(ev);
}

// Buttons count from 1: button 3 sets 1u << 2, which is 4. Zero would shift by a negative amount.
void MouseDown(int button, LONG x, LONG y) {
  display::RawEvent ev = At(display::RawEventType::MouseDown, x, y);
  ev.button = button;
  held |= 1u << (button - 1);
  Push(ev);
}

void MouseUp(int button, LONG x, LONG y) {
  display::RawEvent ev = At(display::RawEventType::MouseUp, x, y);
  ev.button = button;
  held &= ~(1u << (button - 1));
  Push(ev);
}

// The move comes first, so the pointer is already at the spot when the button goes down.
void Click(int button, LONG x, LONG y) {
  MouseMove(x, y);
  MouseDown(button, x, y);
  MouseUp(button, x, y);
}

void Wheel(LONG x, LONG y, int steps) {
  display::RawEvent ev = At(display::RawEventType::MouseWheel, x, y);
  ev.wheel = steps;
  Push(ev);
}

void KeyDown(int key, unsigned modifiers, const std::string& text) {
  display::RawEvent ev;
  ev.type = display::RawEventType::KeyDown;
  ev.key = key;
  ev.modifiers = modifiers;
  ev.text = text;
  Push(ev);
}

void KeyUp(int key, unsigned modifiers) {
  display::RawEvent ev;
  ev.type = display::RawEventType::KeyUp;
  ev.key = key;
  ev.modifiers = modifiers;
  Push(ev);
}

void Press(int key, unsigned modifiers, const std::string& text) {
  KeyDown(key, modifiers, text);
  KeyUp(key, modifiers);
}

// A capital is sent as the lower-case key with shift: 'A' becomes key 'a', kModShift and text "A".
// Other characters, shifted symbols included, use their own byte as the key and no modifier.
void Type(const std::string& text) {
  for (char c : text) {
    bool upper = c >= 'A' && c <= 'Z';
    int key = upper ? c - 'A' + 'a' : static_cast<unsigned char>(c);
    Press(key, upper ? static_cast<unsigned>(display::kModShift) : 0u, std::string(1, c));
  }
}

// Records the choice in the shared request; no desktop is created or resized here.
void UseHeadless(LONG cx, LONG cy) {
  HeadlessChoice& c = HeadlessRequest();
  c.use = true;
  c.cx = cx;
  c.cy = cy;
}

void ClearEndRequest() { ForgetEndRequest(); }

void Inject(const display::RawEvent& event) { Push(event); }

void ResizeDesktop(LONG cx, LONG cy) {
  State& s = S();
  if (s.headless == nullptr) return;
  s.headless->Resize(cx, cy);
  // Events waiting on the headless display move to the raw queue now, so they stay ahead of input
  // the test pushes afterwards.
  display::RawEvent ev;
  while (s.headless->PollEvent(&ev)) Push(ev);
}

// Returns true when WM_QUIT was taken from the queue; that message is neither dispatched nor
// counted. The limit stops a chain of handlers that keep posting messages, so false does not prove
// that the queue is empty.
bool PumpUntilIdle(int* dispatched, int limit) {
  State& s = S();
  int n = 0;
  QMSG q;
  bool quit = false;
  while (n < limit && s.initialized && WinPeekMsg(s.hab, &q, NULLHANDLE, 0, 0, PM_REMOVE)) {
    if (q.msg == WM_QUIT) {
      quit = true;
      break;
    }
    WinDispatchMsg(s.hab, &q);
    ++n;
  }
  s.busy = false;  // the queue ran dry, as when a message loop waits
  // Goes out regardless of the present interval, so the test sees all that has been drawn.
  PresentChanges();
  if (dispatched != nullptr) *dispatched = n;
  return quit;
}

// Pumps once before time moves and again after each step. A total of 25 with step 10 advances by
// 10, 10 and 5. The step and the message limit are raised to at least 1, since a zero step would
// loop forever.
bool PumpFor(ULONG total, ULONG step, int perStep) {
  if (step == 0) step = 1;
  if (perStep <= 0) perStep = 1;
  if (PumpUntilIdle(nullptr, perStep)) return true;
  for (ULONG done = 0; done < total;) {
    ULONG d = std::min(step, total - done);
    platform::clock::Advance(d);
    done += d;
    if (PumpUntilIdle(nullptr, perStep)) return true;
  }
  return false;
}

const gpi::Surface& Picture() {
  // Gives the returned reference something to bind to when there is no display.
  static const gpi::Surface empty;
  State& s = S();
  return s.display ? s.display->Desktop() : empty;
}

gpi::Region TakePresented() {
  State& s = S();
  return s.headless != nullptr ? s.headless->TakePresented() : gpi::Region();
}

size_t TakePresentCount() {
  State& s = S();
  return s.headless != nullptr ? s.headless->TakePresentCount() : 0;
}

void SetPresentInterval(ULONG ms) { S().presentInterval = ms; }

bool WritePicture(const std::string& path, std::string* error) {
  return gpi::WritePng(Picture(), path, error);
}

std::vector<ULONG> Alarms() { return Alarmed().alarms; }

std::vector<SWCNTRL> SwitchEntries() {
  std::vector<SWCNTRL> out;
  for (auto& e : S().switchList) out.push_back(e.data);
  return out;
}

void ClearRecords() { Alarmed().alarms.clear(); }

void SetIdleHook(std::function<bool()> hook) { S().idleHook = std::move(hook); }

}  // namespace platform::pm::test
