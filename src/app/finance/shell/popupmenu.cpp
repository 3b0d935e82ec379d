/*
 * Keeps one loaded menu per handle slot, destroying it on the next call rather than after the
 * popup.
 */
#include "popupmenu.h"

#include "globals.h"

namespace finance {

void ShowPopupMenu(HWND hwnd, HWND* phwndMenu, ULONG idMenu, POINTL pt, ULONG idDefault) {
  // The handle may outlive its window, hence the WinIsWindow test.
  if (*phwndMenu != NULLHANDLE && WinIsWindow(hab, *phwndMenu)) WinDestroyWindow(*phwndMenu);
  *phwndMenu = WinLoadMenu(hwnd, 0, idMenu);
  if (*phwndMenu == NULLHANDLE) return;
  WinPopupMenu(hwnd, hwnd, *phwndMenu, pt.x, pt.y, LONG(idDefault),
               PU_POSITIONONITEM | PU_HCONSTRAIN | PU_VCONSTRAIN | PU_MOUSEBUTTON1 | PU_KEYBOARD);
}

}  // namespace finance
