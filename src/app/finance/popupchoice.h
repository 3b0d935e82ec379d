// Which pop-up menu a right click opens, by view and by where the pointer is.
#pragma once

#include "mainwindowdata.h"

// The menu id for a right click at pt (client coordinates) and its default item in
// *pulDefault; 0 (and *pulDefault 0) when the view has no menu there.
//   view 1: the accounts rectangle -> 451 / 463 with an account selected, else 452 / 460;
//           the heading strip (the panel's width, InflateY below its top edge up to it)
//           -> 600 / 601; the tab strip -> 610 / 611
//   view 2: 401 / 404; view 3: 615 / 407; view 6: 620 / 412; other views: none
ULONG ChoosePopupMenu(const MAINWINDOWDATA* pmwd, POINTL pt, ULONG* pulDefault);
