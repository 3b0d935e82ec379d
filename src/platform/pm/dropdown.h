// A dropped-down part of a control (the list of a combination box) closes when the user
// presses a mouse button anywhere outside the control, also on a window that takes no focus
// (and so would not take the focus from the control).
#pragma once

#include <functional>

#include "pmdefs.h"

namespace platform::pm {

// From now on, a press outside hwnd and its children calls close() once, before the press
// reaches its window. One control at a time: a newer call replaces the older. The watch
// ends after close() runs, with EndDropDown(hwnd), or when hwnd is destroyed.
void WatchDropDown(HWND hwnd, std::function<void()> close);
void EndDropDown(HWND hwnd);

}  // namespace platform::pm
