// What the readers show: the progress text in a dialog item and their message boxes.
#pragma once

#include "os2types.h"
#include "pmtypes.h"

namespace exchange {

// Writes "Records = n" into item sID of hWnd; a null hWnd shows nothing.
void ShowRecordCount(HWND hWnd, SHORT sID, ULONG ulRecords);

// A message box owned by the main frame (on standard error while no window system runs).
void ShowImportMessage(PCSZ pszText, PCSZ pszTitle, ULONG flStyle);

}  // namespace exchange
