/*
 * Keeps one process-wide record that the window procedure fills and the query functions filter. A
 * message is logged unless left out, then offered to the hook, then painted or answered TRUE, and
 * otherwise passed to the default procedure. Scripted steps live in the same record and are run
 * one at a time from the idle hook.
 */
#include "msgrecorder.h"

#include <algorithm>
#include <deque>

#include "pmtest.h"

namespace wintest {

namespace {

struct Recorder {
  std::vector<Seen> log;
  Hook hook;
  std::vector<ULONG> leftOut;
  std::vector<ULONG> answered;
  std::deque<std::function<void()>> steps;
};

Recorder& R() {
  static Recorder r;
  return r;
}

bool In(const std::vector<ULONG>& list, ULONG msg) {
  return std::find(list.begin(), list.end(), msg) != list.end();
}

}  // namespace

std::vector<Seen>& Log() { return R().log; }

void SetHook(Hook hook) { R().hook = std::move(hook); }

void LeaveOut(std::vector<ULONG> messages) { R().leftOut = std::move(messages); }

void AnswerTrue(std::vector<ULONG> messages) { R().answered = std::move(messages); }

void Reset() {
  if (!R().steps.empty()) platform::pm::test::SetIdleHook(nullptr);
  R() = Recorder{};
}

MRESULT RecorderProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  Recorder& r = R();
  // Logging comes first, so messages that the hook handles appear in the log too.
  if (!In(r.leftOut, msg)) r.log.push_back({hwnd, msg, mp1, mp2});
  if (r.hook) {
    MRESULT result = nullptr;
    if (r.hook(hwnd, msg, mp1, mp2, &result)) return result;
  }
  if (msg == WM_PAINT) {
    RECTL rect;
    // Begin and end paint mark the window as valid; without them WM_PAINT would keep coming back.
    HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rect);
    WinEndPaint(hps);
    return nullptr;
  }
  if (In(r.answered, msg)) return MRFROMLONG(TRUE);
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

bool RegisterRecorder(HAB hab, PCSZ className) {
  return WinRegisterClass(hab, className, RecorderProc, 0, 16) != FALSE;
}

std::vector<ULONG> Messages(const std::vector<ULONG>& which, HWND hwnd) {
  std::vector<ULONG> out;
  for (const auto& s : Log()) {
    if (hwnd != NULLHANDLE && s.hwnd != hwnd) continue;
    if (In(which, s.msg)) out.push_back(s.msg);
  }
  return out;
}

std::vector<USHORT> Notifications(USHORT id) {
  std::vector<USHORT> out;
  for (const auto& s : Log())
    if (s.msg == WM_CONTROL && SHORT1FROMMP(s.mp1) == id) out.push_back(SHORT2FROMMP(s.mp1));
  return out;
}

std::vector<USHORT> Commands() {
  std::vector<USHORT> out;
  for (const auto& s : Log())
    if (s.msg == WM_COMMAND) out.push_back(SHORT1FROMMP(s.mp1));
  return out;
}

void Script(std::vector<std::function<void()>> steps) {
  R().steps.assign(steps.begin(), steps.end());
  platform::pm::test::SetIdleHook([] {
    auto& pending = R().steps;
    if (pending.empty()) return false;
    // The step leaves the queue before it runs, because it may start a modal loop that calls this
    // hook again and must then get the next step.
    auto step = std::move(pending.front());
    pending.pop_front();
    step();
    return true;
  });
}

}  // namespace wintest
