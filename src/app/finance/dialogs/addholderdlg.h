// Dialog 257 "Add Account": fills the caller's ACCOUNT (the creation parameter) on OK.
#pragma once

#include "pmwin.h"

namespace finance {

// Ends with 1 after OK (holder, name, number, type, active dates and the expired mark read
// into the record) and 0 on Cancel (the record untouched).
MRESULT AddHolderDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace finance
