// SCREEN_EDITACCOUNT: the form that edits an account's properties.
#pragma once

#include "view.h"

extern const VIEW AccountEditView;
