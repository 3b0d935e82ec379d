// SCREEN_OFX: the preview of an OFX or QFX statement, whose transactions the user posts into
// an account.
#pragma once

#include "view.h"

extern const VIEW OfxView;

// Commands IDC_IMPORT_OFX and IDC_IMPORT_QFX: asks for a statement file, reads it and shows
// the preview.
void OpenOfxPreview(HWND hwnd, MAINWINDOWDATA* p, USHORT idCommand);
