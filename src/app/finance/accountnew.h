// ACCOUNT_NEW: the form of the new-account wizard and of account editing, allocated while the
// wizard's pages (SCREEN_WIZARD1-3) or SCREEN_EDITACCOUNT are shown. The account views
// complete it.
#pragma once

#include "pmtypes.h"

typedef struct _ACCOUNT_NEW {
  RECTL rWindow;                   // the form rectangle
  HWND hwndControls[40];           // the form's grid of controls (0 where none)
  ULONG ulNumControls;
  void* pTaxForms;                 // the account's tax-form list (allocated with DosAllocMem)
} ACCOUNT_NEW;
