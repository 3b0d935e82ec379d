// Which pop-up menu a right click opens, by view and by where the pointer is.
#pragma once

#include "mainwindowdata.h"

namespace finance {

// The menu id for a right click at pt (client coordinates) and its default item in
// *pulDefault; 0 (and *pulDefault 0) when the view has no menu there. The view shown decides
// (its PopupChoice hook) and may record what was clicked:
//   SCREEN_ACCOUNTS: the accounts rectangle -> 451 / 463 with an account selected, else
//     452 / 460; the heading strip (the panel's width, InflateY below its top edge up to it)
//     -> 600 / 601; the tab strip -> 610 / 611
//   SCREEN_REGISTER: 401 / 404; SCREEN_WIZARD1: 615 / 407; SCREEN_ADDENTRY: 620 / 412;
//   other views: none
ULONG ChoosePopupMenu(MAINWINDOWDATA* pmwd, POINTL pt, ULONG* pulDefault);

}  // namespace finance
