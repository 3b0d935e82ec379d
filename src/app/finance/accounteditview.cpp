#include "accounteditview.h"

#include "dosmemory.h"
#include "globals.h"

namespace {

// The form's controls, its tax-form list and the form itself go; the accounts list comes back
// with its scroll bar, as when the form is closed.
void Leave(HWND, MAINWINDOWDATA* p) {
  if (p->pAccNew != nullptr) {
    const ULONG n = p->pAccNew->ulNumControls;
    for (ULONG i = 0; i < n && i < sizeof p->pAccNew->hwndControls / sizeof(HWND); ++i) {
      if (p->pAccNew->hwndControls[i] != NULLHANDLE)
        WinDestroyWindow(p->pAccNew->hwndControls[i]);
      p->pAccNew->hwndControls[i] = NULLHANDLE;
    }
    DosFreeMem(p->pAccNew->pTaxForms);
    DosFreeMem(p->pAccNew);
    p->pAccNew = nullptr;
  }
  p->usScreen = SCREEN_ACCOUNTS;
  if (p->AccData.hwndScroll != NULLHANDLE) WinShowWindow(p->AccData.hwndScroll, TRUE);
  WinInvalidateRect(hwndClient, nullptr, TRUE);
}

}  // namespace

const VIEW AccountEditView = {
    .pszName = "SCREEN_EDITACCOUNT",
    .Leave = Leave,
};
