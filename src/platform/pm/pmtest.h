// The window system's test interface: a headless desktop, injected input, pumping the queue
// until it is idle, the composed picture, and what the program asked of the user's senses
// (alarms, the window list). The clock is set through platform::clock (dosclock.h); beeps
// and started programs are recorded by the control-program layer (dostest.h).
//
// Only tests use this header.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "../display/display.h"
#include "../gpi/region.h"
#include "../gpi/surface.h"
#include "pmdefs.h"

namespace platform::pm::test {

// Makes the next WinInitialize open a headless desktop of cx x cy pels (instead of a real
// window). Stays in force for later WinInitialize calls.
void UseHeadless(LONG cx, LONG cy);

// Input, in desktop coordinates (y upwards). Events are queued as the display would deliver
// them and turned into messages when the queue reaches them.
void MouseMove(LONG x, LONG y);
void MouseDown(int button, LONG x, LONG y);
void MouseUp(int button, LONG x, LONG y);
void Click(int button, LONG x, LONG y);  // down and up at the same place
// Wheel steps with the pointer at (x, y): positive away from the user (scrolls up).
void Wheel(LONG x, LONG y, int steps);
// A key: `key` is a display key code (display::kKeyF1, 'a', ...), `modifiers` display::kMod*
// bits, `text` what the key types (empty for none). Press queues KeyDown and KeyUp.
void KeyDown(int key, unsigned modifiers = 0, const std::string& text = "");
void KeyUp(int key, unsigned modifiers = 0);
void Press(int key, unsigned modifiers = 0, const std::string& text = "");
// Types each character of text (printable ASCII) as a press and a release.
void Type(const std::string& text);
// The user resizes the host window: the desktop takes the new size (maximized frames follow).
void ResizeDesktop(LONG cx, LONG cy);
// Any raw event (quit, ...).
void Inject(const display::RawEvent& event);

// Takes and dispatches messages until none is waiting (timers that are not yet due do not
// count). Stops early after taking WM_QUIT, and answers whether it did; stops also after
// `limit` messages (a procedure that keeps posting to itself, e.g. an animation waiting for a
// clock that tests hold still). `dispatched`, when not null, counts the messages dispatched.
bool PumpUntilIdle(int* dispatched = nullptr, int limit = 100000);
// Moves a fixed clock forward by `total` ms in steps of `step` ms, pumping after each step,
// so timers and animations that read the clock run as they would in that time. Each pump
// (the first one before the clock moves too) dispatches at most `perStep` messages, as a
// real session would in that time: an animation that posts its next frame from each paint
// runs a few frames per step instead of spinning on a clock that stands still; what is left
// waits for the next step. Answers whether WM_QUIT was taken (it stops there).
bool PumpFor(ULONG total, ULONG step = 10, int perStep = 100);

// The composed desktop.
const gpi::Surface& Picture();
// The desktop area shown on the display since the last call (drawing reaches the display
// when the queue goes idle, every few milliseconds while messages keep coming, and when the
// program sleeps with DosSleep).
gpi::Region TakePresented();
// How many pictures went to the display since the last call.
size_t TakePresentCount();
// A program that keeps drawing sends the display a picture at most every `ms` milliseconds of
// the window system's clock (a real display: 16; the headless one: 0, every time), until the
// next WinInitialize.
void SetPresentInterval(ULONG ms);
// Writes the desktop as a PNG file; false with *error on failure.
bool WritePicture(const std::string& path, std::string* error = nullptr);

// Alarms sounded with WinAlarm since the last ClearRecords, oldest first (WA_* values).
std::vector<ULONG> Alarms();
// The window list as the program added it.
std::vector<SWCNTRL> SwitchEntries();
void ClearRecords();

// Called when WinGetMsg finds the queue empty on the headless desktop; answering true means
// the hook added something (input, posted messages) and the wait goes on. Without a hook, or
// when it answers false, WinGetMsg first advances a fixed clock to the next timer and
// otherwise gives up with WM_QUIT (a test never hangs).
void SetIdleHook(std::function<bool()> hook);

// Forgets that SIGTERM or SIGHUP asked the program to end (pmsignals.h), so the message loops
// of a later test run again.
void ClearEndRequest();

}  // namespace platform::pm::test
