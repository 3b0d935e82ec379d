// Dialog 262 "QIF Generation": collects the generator's settings and runs Generate on
// "~Generate" (the dialog stays open for another run); ends with 1 for "~Ok", 0 for
// "~Cancel". No creation parameter.
#pragma once

#include "os2types.h"
#include "pmtypes.h"

namespace finance {

MRESULT QIFGenDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace finance
