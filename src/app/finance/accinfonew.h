// ACC_INFONEW: the record of the add and edit entry forms (SCREEN_ADDENTRY and
// SCREEN_EDITENTRY). The entry forms complete it.
#pragma once

#include "pmtypes.h"
#include "records.h"

typedef struct _ACC_INFONEW {
  RECTL rWindow;                   // the form rectangle
  ACC_INFO Acc_Info;               // the entry being typed
} ACC_INFONEW;
