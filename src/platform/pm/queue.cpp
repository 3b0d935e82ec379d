// The message queue, sending and posting, the default window procedure,
// timers and the order in which the queue hands out messages: posted messages first (in the
// order they were posted), then input, then WM_PAINT for invalid windows (parents before
// children), then WM_TIMER for timers that are due (at most one waiting per timer, the one
// longest overdue first).
#include <algorithm>
#include <cstdio>
#include <string>

#include "../dos/dosclock.h"
#include "pmsignals.h"
#include "pmwin.h"
#include "winstate.h"

using namespace platform::pm::detail;

namespace {

constexpr HMQ kHmq = 0x00020001;

bool Matches(const QMSG& m, HWND filt, ULONG first, ULONG last) {
  if (filt != NULLHANDLE && m.hwnd != filt && !WinIsChild(m.hwnd, filt)) return false;
  if (first == 0 && last == 0) return true;
  if (first <= last) return m.msg >= first && m.msg <= last;
  return m.msg >= first || m.msg <= last;  // a wrapped range excludes the middle
}

bool Deliverable(const QMSG& m) {
  if (m.msg == WM_QUIT || m.hwnd == NULLHANDLE) return true;
  Window* w = Find(m.hwnd);
  return w != nullptr && !w->destroying;
}

QMSG Make(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return QueueMessage(hwnd, msg, mp1, mp2, platform::clock::MillisecondCounter());
}

void PullRawEvents() {
  State& s = S();
  if (!s.display) return;
  platform::display::RawEvent ev;
  while (s.display->PollEvent(&ev))
    s.rawInput.push_back(TimedEvent{ev, platform::clock::MillisecondCounter()});
}

// First window (pre-order: parents before children, lower siblings before upper ones) that
// has something to paint and whose WM_PAINT the caller's filter takes.
Window* FindInvalid(Window* w, HWND filt, ULONG first, ULONG last) {
  if (!IsShown(w)) return nullptr;
  if (!w->invalid.IsEmpty()) {
    QMSG m{};
    m.hwnd = w->hwnd;
    m.msg = WM_PAINT;
    if (Matches(m, filt, first, last)) return w;
  }
  for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
    Window* cw = Find(*it);
    if (cw == nullptr) continue;
    if (Window* found = FindInvalid(cw, filt, first, last)) return found;
  }
  return nullptr;
}

bool TakePosted(QMSG* out, HWND filt, ULONG first, ULONG last, bool remove) {
  auto& q = S().posted;
  for (auto it = q.begin(); it != q.end();) {
    if (!Deliverable(*it)) {
      it = q.erase(it);
      continue;
    }
    if (Matches(*it, filt, first, last)) {
      *out = *it;
      if (remove) q.erase(it);
      return true;
    }
    ++it;
  }
  return false;
}

bool TakeInput(QMSG* out, HWND filt, ULONG first, ULONG last, bool remove) {
  State& s = S();
  PullRawEvents();
  const size_t postedBefore = s.posted.size();
  while (true) {
    while (!s.input.empty() && !Deliverable(s.input.front())) s.input.pop_front();
    if (!s.input.empty()) break;
    // An event that posted a message (a menu item chosen from the keyboard) has it handled
    // before the next event is translated: what that message starts (a frame's keyboard
    // move) decides where the next key goes.
    if (s.posted.size() > postedBefore) return false;
    if (!TranslateNextInput()) return false;
  }
  if (!Matches(s.input.front(), filt, first, last)) return false;
  *out = s.input.front();
  if (remove) s.input.pop_front();
  return true;
}

bool TakePaint(QMSG* out, HWND filt, ULONG first, ULONG last) {
  Window* w = FindInvalid(&S().desktop, filt, first, last);
  if (w == nullptr) return false;
  *out = Make(w->hwnd, WM_PAINT, nullptr, nullptr);
  return true;
}

// Of the timers that are due, the one that has waited longest past its interval goes first
// (the first started on a tie), so a timer whose handler takes longer than its interval cannot
// keep the others from ever firing.
bool TakeTimer(QMSG* out, HWND filt, ULONG first, ULONG last, bool remove) {
  ULONG now = platform::clock::MillisecondCounter();
  Timer* best = nullptr;
  ULONG bestLate = 0;
  for (Timer& t : S().timers) {
    if (t.interval == 0 && t.hwnd == NULLHANDLE) continue;  // an id reserved, never fires
    const ULONG interval = std::max<ULONG>(t.interval, 1);  // at most once per ms
    const ULONG elapsed = now - t.last;
    if (elapsed < interval) continue;
    if (!Matches(Make(t.hwnd, WM_TIMER, MPFROMSHORT(t.id), nullptr), filt, first, last)) continue;
    const ULONG late = elapsed - interval;
    if (best == nullptr || late > bestLate) {
      best = &t;
      bestLate = late;
    }
  }
  if (best == nullptr) return false;
  *out = Make(best->hwnd, WM_TIMER, MPFROMSHORT(best->id), nullptr);
  if (remove) best->last = now;
  return true;
}

// Milliseconds until a busy program's next picture may go out; 0 when it may go now.
ULONG PresentWait() {
  const State& s = S();
  if (s.presentInterval == 0 || !s.presentedOnce) return 0;
  const ULONG since = platform::clock::MillisecondCounter() - s.lastPresent;
  return since >= s.presentInterval ? 0 : s.presentInterval - since;
}

bool NextMessage(QMSG* out, HWND filt, ULONG first, ULONG last, bool remove) {
  // Messages that keep coming (an animation runs as a chain of posted messages and never lets
  // the queue go idle) show what they drew at the display's rate. What a short chain of
  // messages draws (a key, its paint, the paint of what it changed) goes out in one picture
  // when the queue runs dry.
  State& s = S();
  const ULONG now = platform::clock::MillisecondCounter();
  if (!s.busy) {
    s.busy = true;
    s.busySince = now;
  }
  if (now - s.busySince >= s.presentInterval) PresentIfDue();
  while (true) {
    if (TakePosted(out, filt, first, last, remove)) return true;
    const size_t postedBefore = s.posted.size();
    if (TakeInput(out, filt, first, last, remove)) return true;
    // Input that stopped at a message it posted: that message comes first, then more input.
    if (s.posted.size() <= postedBefore) break;
  }
  return TakePaint(out, filt, first, last) || TakeTimer(out, filt, first, last, remove);
}

// Milliseconds until the next timer is due; -1 when none will ever be.
long long NextTimerDelay() {
  ULONG now = platform::clock::MillisecondCounter();
  long long best = -1;
  for (const Timer& t : S().timers) {
    if (t.interval == 0 && t.hwnd == NULLHANDLE) continue;
    ULONG elapsed = now - t.last;
    ULONG interval = std::max<ULONG>(t.interval, 1);
    long long wait = elapsed >= interval ? 0 : static_cast<long long>(interval - elapsed);
    if (best < 0 || wait < best) best = wait;
  }
  return best;
}

// Waits until something may have arrived. False when nothing ever will (headless, idle).
bool WaitForSomething() {
  State& s = S();
  s.busy = false;
  if (s.headless != nullptr) {
    PresentChanges();
    if (s.idleHook && s.idleHook()) return true;
    long long delay = NextTimerDelay();
    if (delay >= 0 && delay < 0x7FFFFFFF && platform::clock::IsFixed()) {
      platform::clock::Advance(static_cast<ULONG>(delay));
      return true;
    }
    return false;
  }
  long long delay = NextTimerDelay();
  int timeout = delay < 0 || delay > 1000 ? 1000 : static_cast<int>(delay);
  // Idle: what was drawn goes out now, or, right after a picture, once the rate allows (input
  // that comes meanwhile is taken first and its drawing goes out with the rest).
  if (!PresentIfDue()) timeout = std::min<int>(timeout, static_cast<int>(PresentWait()));
  platform::display::RawEvent ev;
  if (s.display && s.display->WaitEvent(&ev, timeout))
    s.rawInput.push_back(TimedEvent{ev, platform::clock::MillisecondCounter()});
  return true;
}

}  // namespace

namespace platform::pm::detail {

QMSG QueueMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, ULONG time) {
  QMSG q{};
  q.hwnd = hwnd;
  q.msg = msg;
  q.mp1 = mp1;
  q.mp2 = mp2;
  q.time = time;
  q.ptl = POINTL{S().mouse.x, S().mouse.y};
  return q;
}

void DropMessagesFor(HWND hwnd) {
  State& s = S();
  auto drop = [&](std::deque<QMSG>& q) {
    q.erase(std::remove_if(q.begin(), q.end(),
                           [&](const QMSG& m) { return m.hwnd == hwnd && m.msg != WM_QUIT; }),
            q.end());
  };
  drop(s.posted);
  drop(s.input);
}

void PresentChanges() {
  State& s = S();
  if (!s.display || s.changed.IsEmpty()) return;
  s.display->Present(s.changed);
  s.changed.Clear();
  s.lastPresent = platform::clock::MillisecondCounter();
  s.presentedOnce = true;
}

}  // namespace platform::pm::detail

BOOL platform::pm::PictureDue() { return PresentWait() == 0 ? TRUE : FALSE; }

namespace platform::pm::detail {

bool PresentIfDue() {
  if (S().changed.IsEmpty()) return true;
  if (PresentWait() != 0) return false;
  PresentChanges();
  return true;
}

}  // namespace platform::pm::detail

// ---- the queue ----------------------------------------------------------------

HMQ WinCreateMsgQueue(HAB hab, LONG) {
  State& s = S();
  if (!s.initialized || hab != s.hab) return NULLHANDLE;
  s.hmq = kHmq;
  return s.hmq;
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
  State& s = S();
  if (hmq == NULLHANDLE || hmq != s.hmq) return FALSE;
  s.posted.clear();
  s.input.clear();
  s.hmq = NULLHANDLE;
  return TRUE;
}

BOOL WinGetMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG msgFirst, ULONG msgLast) {
  State& s = S();
  if (pqmsg == nullptr || !s.initialized) return FALSE;
  while (true) {
    // SIGTERM or SIGHUP: this loop and every one after it ends, modal ones included, as after
    // the main window's close.
    if (platform::pm::EndRequested()) {
      *pqmsg = Make(NULLHANDLE, WM_QUIT, nullptr, nullptr);
      return FALSE;
    }
    size_t postedBefore = s.posted.size();
    if (NextMessage(pqmsg, hwndFilter, msgFirst, msgLast, true)) return pqmsg->msg != WM_QUIT;
    if (s.posted.size() > postedBefore) continue;  // input just turned into a posted message
    if (!WaitForSomething()) {
      std::fprintf(stderr, "window system: nothing left to wait for on the headless desktop\n");
      *pqmsg = Make(NULLHANDLE, WM_QUIT, nullptr, nullptr);
      return FALSE;
    }
  }
}

BOOL WinPeekMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG msgFirst, ULONG msgLast, ULONG fl) {
  if (pqmsg == nullptr || !S().initialized) return FALSE;
  return NextMessage(pqmsg, hwndFilter, msgFirst, msgLast, (fl & PM_REMOVE) != 0) ? TRUE : FALSE;
}

MRESULT WinDispatchMsg(HAB, PQMSG pqmsg) {
  if (pqmsg == nullptr || pqmsg->hwnd == NULLHANDLE) return nullptr;
  Window* w = Find(pqmsg->hwnd);
  if (w == nullptr || w->destroying) return nullptr;
  MRESULT r = w->proc(pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2);
  if (pqmsg->msg == WM_PAINT) {
    // a procedure that ignored WM_PAINT must not make the queue hand it out forever
    Window* again = Find(pqmsg->hwnd);
    if (again != nullptr) again->invalid.Clear();
  }
  return r;
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  State& s = S();
  if (!s.initialized) return FALSE;
  if (hwnd != NULLHANDLE) {
    Window* w = Find(hwnd);
    if (w == nullptr || w->destroying) return FALSE;
  }
  s.posted.push_back(Make(hwnd, msg, mp1, mp2));
  return TRUE;
}

BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (hmq == NULLHANDLE || hmq != S().hmq) return FALSE;
  return WinPostMsg(NULLHANDLE, msg, mp1, mp2);
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window* w = Find(hwnd);
  if (w == nullptr || w->proc == nullptr) return nullptr;
  return w->proc(hwnd, msg, mp1, mp2);
}

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Window* w = Find(hwnd);
  if (w == nullptr) return nullptr;
  switch (msg) {
    case WM_CLOSE:
      WinPostMsg(hwnd, WM_QUIT, nullptr, nullptr);
      return nullptr;
    case WM_PAINT: {
      RECTL r;
      HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &r);
      WinEndPaint(hps);
      return nullptr;
    }
    case WM_CHAR:
      if (w->owner != NULLHANDLE) return WinSendMsg(w->owner, msg, mp1, mp2);
      return MRFROMLONG(FALSE);
    case WM_SYSCOMMAND: {
      Window* f = FrameOf(w);
      if (f != nullptr && f != w) return WinSendMsg(f->hwnd, msg, mp1, mp2);
      return nullptr;
    }
    default:
      return nullptr;
  }
}

// ---- timers ------------------------------------------------------------------------------------

ULONG WinStartTimer(HAB, HWND hwnd, ULONG idTimer, ULONG dtTimeout) {
  State& s = S();
  if (!s.initialized) return 0;
  if (hwnd != NULLHANDLE && Find(hwnd) == nullptr) return 0;
  if (hwnd == NULLHANDLE) {
    // a fresh id above the program's own range
    for (int tries = 0; tries < 0x10000; ++tries) {
      ULONG id = s.nextSystemTimer++;
      if (s.nextSystemTimer > 0xFFFF) s.nextSystemTimer = TID_USERMAX + 1;
      bool used =
          std::any_of(s.timers.begin(), s.timers.end(), [&](const Timer& t) { return t.id == id; });
      if (!used) {
        idTimer = id;
        break;
      }
    }
    if (idTimer <= TID_USERMAX) return 0;
  } else if (idTimer == 0 || idTimer > 0xFFFF) {
    return 0;
  }
  ULONG now = platform::clock::MillisecondCounter();
  for (Timer& t : s.timers) {
    if (t.hwnd == hwnd && t.id == idTimer) {
      t.interval = dtTimeout;
      t.last = now;
      return idTimer;
    }
  }
  s.timers.push_back(Timer{hwnd, idTimer, dtTimeout, now});
  return idTimer;
}

BOOL WinStopTimer(HAB, HWND hwnd, ULONG idTimer) {
  auto& t = S().timers;
  auto it = std::find_if(t.begin(), t.end(),
                         [&](const Timer& x) { return x.hwnd == hwnd && x.id == idTimer; });
  if (it == t.end()) return FALSE;
  t.erase(it);
  return TRUE;
}

ULONG WinGetCurrentTime(HAB) { return platform::clock::MillisecondCounter(); }
