// SIGTERM and SIGHUP: a flag the message loops read, and a wake-up for a real window's wait.
//
// The handler does only what a handler may: it sets the flag and writes a byte into a pipe.
// While a real window waits for input, a helper thread reads the pipe and wakes the wait
// (Display::Wake), so the loop sees the flag at once instead of at the next input or timer.
// The headless desktop never waits inside the window system.
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "../display/display.h"
#include "pmsignals.h"

namespace {

volatile sig_atomic_t g_endRequested = 0;
int g_wakePipe[2] = {-1, -1};  // [1] written by the handler, [0] read by the waker
std::thread g_waker;

constexpr char kSignalled = 's';
constexpr char kStop = 'q';

void OnEndSignal(int) {
  const int saved = errno;
  g_endRequested = 1;
  if (g_wakePipe[1] >= 0) {
    const ssize_t n = ::write(g_wakePipe[1], &kSignalled, 1);  // a full pipe wakes already
    (void)n;
  }
  errno = saved;
}

void WakeOnSignal(platform::display::Display* display) {
  for (;;) {
    char c = 0;
    const ssize_t n = ::read(g_wakePipe[0], &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || c == kStop) return;
    display->Wake();
  }
}

}  // namespace

namespace platform::pm {

void EndOnTerminationSignals() {
  if (g_wakePipe[0] < 0) {
    if (::pipe2(g_wakePipe, O_CLOEXEC) == 0) {
      // The handler must never block on a full pipe.
      ::fcntl(g_wakePipe[1], F_SETFL, ::fcntl(g_wakePipe[1], F_GETFL) | O_NONBLOCK);
    } else {
      g_wakePipe[0] = g_wakePipe[1] = -1;
    }
  }
  struct sigaction sa {};
  sa.sa_handler = OnEndSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;  // the stores' and libraries' blocking calls go on
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGHUP, &sa, nullptr);
}

bool EndRequested() { return g_endRequested != 0; }

}  // namespace platform::pm

namespace platform::pm::detail {

// While the display is open (a real window), a signal wakes its wait for input.
void StartEndWaker(platform::display::Display* display) {
  if (g_wakePipe[0] < 0 || g_waker.joinable() || display == nullptr) return;
  // The handler runs on the window system's thread, whose waits it interrupts: the helper
  // thread takes no signal.
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTERM);
  sigaddset(&block, SIGHUP);
  ::pthread_sigmask(SIG_BLOCK, &block, &old);
  try {
    g_waker = std::thread(WakeOnSignal, display);
  } catch (...) {
    // Without the helper the loop still sees the flag after its next wait (at most a second).
  }
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

// Before the display closes.
void StopEndWaker() {
  if (!g_waker.joinable()) return;
  const ssize_t n = ::write(g_wakePipe[1], &kStop, 1);
  if (n == 1) {
    g_waker.join();
  } else {
    g_waker.detach();  // cannot happen with an empty pipe; never block the shutdown
  }
}

void ForgetEndRequest() { g_endRequested = 0; }

}  // namespace platform::pm::detail
