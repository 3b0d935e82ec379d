// SCREEN_OFX: the preview of an OFX or QFX statement, whose transactions the user posts into
// an account.
#pragma once

#include "view.h"

extern const VIEW OfxView;
