/*
 * Moves the panel by elapsed time, not by counted steps. Starting saves the clock and the panel's
 * place in rWindowMove. The step functions work out rWindow afresh from these, so late timer
 * messages cause no drift.
 */
#include "accountsslide.h"

#include <algorithm>

#include "accountslayout.h"
#include "appmessages.h"
#include "dosclock.h"
#include "globals.h"
#include "rectl.h"

namespace finance {

namespace {

// Timer period of the slide's steps.
constexpr ULONG kSlideStepMs = 20;

}  // namespace

void StartAccountsSlide(HWND hwnd, AccountsListState& a, POINTL pt) {
  // ClickRow sets bButton1Click, so a double click counts only after a click has chosen a row.
  if (!a.bButton1Click || a.bOnTheMove || !WinPtInRect(hab, &a.rAccount, &pt)) return;
  if (!a.bAccountSelected || a.ulListNum >= a.ulDisplayCount) return;
  a.bOnTheMove = TRUE;
  a.ulMSCount = platform::clock::MillisecondCounter();
  a.rWindowMove = a.rWindow;
  a.dMoveSeconds = 2.5;
  a.ulPostMsg = WM_SLIDE_OPEN_STEP;
  WinStopTimer(hab, hwnd, TID_ACCOUNTS_SHADOW);
  a.bShadowGrowing = FALSE;
  a.usAnimate = 0;
  if (a.hwndScroll != NULLHANDLE) WinShowWindow(a.hwndScroll, FALSE);
  WinStartTimer(hab, hwnd, TID_ACCOUNTS_SLIDE, kSlideStepMs);
  WinPostMsg(hwnd, WM_SLIDE_OPEN_STEP, MPVOID, MPVOID);
}

BOOL AccountsSlideStep(HWND hwnd, AccountsListState& a) {
  // A step message still queued after the end stops here, so the register is not opened twice.
  if (!a.bOnTheMove) return FALSE;
  const ULONG e = platform::clock::MillisecondCounter() - a.ulMSCount;
  const double total = a.dMoveSeconds * 1000;
  if (e > total) {
    WinStopTimer(hab, hwnd, TID_ACCOUNTS_SLIDE);
    a.bOnTheMove = FALSE;
    a.bButton1Click = FALSE;
    return TRUE;
  }
  const double t = e / total;
  // With yTop 450 and yBottom 100, half the time gives m = 225 and a panel from -125 to 225; at t
  // = 1 its top is at 0.
  const LONG m = LONG(a.rWindowMove.yTop * t);
  a.rWindow.yTop = a.rWindowMove.yTop - m;
  a.rWindow.yBottom = a.rWindowMove.yBottom - m;
  a.rAccount = AccountsListArea(a.rWindow);
  WinInvalidateRect(hwnd, nullptr, FALSE);
  return FALSE;
}

void AccountsSlideBackStep(HWND hwnd, AccountsListState& a) {
  const ULONG e = platform::clock::MillisecondCounter() - a.ulMSCount;
  // The cap makes a late step land on the saved place, not above it.
  const double t = std::min(1.0, e / (a.dMoveSeconds * 1000));
  const LONG height = a.rWindowMove.yTop - a.rWindowMove.yBottom;
  a.rWindow.yTop = LONG(a.rWindowMove.yTop * t);
  a.rWindow.yBottom = a.rWindow.yTop - height;
  if (a.hwndScroll != NULLHANDLE) WinShowWindow(a.hwndScroll, TRUE);
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

}  // namespace finance
