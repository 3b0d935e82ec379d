// A window procedure that records what it receives, for tests on the headless desktop: the
// window-system and control tests and the views' tests register it for their own windows
// (owners of controls, stand-in clients) and check the log.
#pragma once

#include <functional>
#include <vector>

#include "pmwin.h"

namespace wintest {

struct Seen {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
};

// Messages the recorder received, in order (except those left out, see LeaveOut).
std::vector<Seen>& Log();

// Extra handling (runs after the message is logged); answer true when handled, with *result
// set.
using Hook = std::function<bool(HWND, ULONG, MPARAM, MPARAM, MRESULT*)>;
void SetHook(Hook hook);
// Messages not written to the log (e.g. WM_PAINT and WM_MOUSEMOVE for a quieter log).
void LeaveOut(std::vector<ULONG> messages);
// Messages the recorder answers TRUE to without the default procedure (e.g. WM_CHAR, so a
// control's key does not travel on up the owner chain).
void AnswerTrue(std::vector<ULONG> messages);
// Forgets the log, the hook, the script and both lists (and the idle hook a script set).
void Reset();

MRESULT RecorderProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// Registers RecorderProc under `className` with 16 bytes of window words.
bool RegisterRecorder(HAB hab, PCSZ className);

// Only the messages in `which`, in order; only those of hwnd unless it is 0.
std::vector<ULONG> Messages(const std::vector<ULONG>& which, HWND hwnd = NULLHANDLE);
// WM_CONTROL notification codes from control `id`, in order.
std::vector<USHORT> Notifications(USHORT id);
// WM_COMMAND ids, in order.
std::vector<USHORT> Commands();

// Steps of input that the idle hook feeds, one per empty queue, while a modal loop runs.
void Script(std::vector<std::function<void()>> steps);

}  // namespace wintest
