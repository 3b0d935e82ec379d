// Pressed-element feedback of the drawn buttons and close boxes: while mouse button 1 is down
// over an element it shows pressed; the release shows it normal again wherever the pointer is.
// The command itself comes from the click, in the view.
#pragma once

#include "pmwin.h"

namespace finance {

// The close box of a list panel: 20 pels wide at the panel's top right corner, from
// inflateY (negative) below the top edge up to the edge.
RECTL CloseBoxRect(const RECTL& rclPanel, SHORT inflateY);
// The drawn Save (and the wizard's Next) button of a form: right - 130 .. right - 30,
// bottom + 10 .. bottom + 50.
RECTL SaveButtonRect(const RECTL& rclForm);
// The drawn Cancel button of a form: left + 10 .. left + 110, bottom + 10 .. bottom + 50.
RECTL CancelButtonRect(const RECTL& rclForm);

// Sets *pusState to usPressed and repaints r when pt lies inside r.
void PressElement(HWND hwnd, USHORT* pusState, USHORT usPressed, const RECTL& r, POINTL pt);
// Sets *pusState to usNormal and repaints r.
void ReleaseElement(HWND hwnd, USHORT* pusState, USHORT usNormal, const RECTL& r);

// r grown by dx, dy on each side (negative values shrink it).
RECTL InflatedRect(RECTL r, LONG dx, LONG dy);

}  // namespace finance
