// SCREEN_REGISTER: the register of one account, two drawn lines per entry with running
// balances, opened at the end of the accounts list's slide.
#pragma once

#include "pmwin.h"
#include "records.h"
#include "registerparts.h"

namespace finance {

struct _VIEW;
typedef struct _VIEW VIEW;
struct _MAINWINDOWDATA;
typedef struct _MAINWINDOWDATA MAINWINDOWDATA;

extern const VIEW RegisterView;

// The register's layout for a client of cx by cy pels: the rectangle, the columns (from their
// proportions and what their texts need), the scroll bar and the line count
// (LayOutRegister). Used on entering and on every WM_SIZE; the paint and the clicks only read
// it.
void LayoutRegister(HWND hwnd, MAINWINDOWDATA* p, LONG cx, LONG cy);

// The entry a right click chose for Delete, Edit and Copy, or null when the click fell off
// the drawn entries.
const ACC_INFO* SelectedEntry(const MAINWINDOWDATA* p);

}  // namespace finance
