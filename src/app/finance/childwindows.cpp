/*
 * Destroys, hides or shows the child windows that belong to the view in usScreen. ChildWindows
 * lists the handles for ShowAll, while UnRegisterWindow has its own teardown for each view and may
 * change usScreen on the way. All of it works on MainWindowData and does nothing while that is
 * null.
 */
#include "childwindows.h"

#include <vector>

#include "dosmemory.h"
#include "pmwin.h"

namespace {

// Takes the handle by reference and clears it, so a second teardown skips the window.
void Destroy(HWND& hwnd) {
  if (hwnd != NULLHANDLE) WinDestroyWindow(hwnd);
  hwnd = NULLHANDLE;
}

std::vector<HWND> ChildWindows(MAINWINDOWDATA* p) {
  switch (p->usScreen) {
    case SCREEN_ACCOUNTS:
      return {p->AccData.hwndScroll};
    case SCREEN_REGISTER:
      return {p->Acc_Info.hwndScroll};
    case SCREEN_OFX: {
      const IMPORT_OFX& o = p->ImportOFX;
      return {o.hwndScroll,  o.hwndAccountList, o.hwndEdit[0],
              o.hwndEdit[1], o.hwndButton[0],   o.hwndButton[1]};
    }
    default:
      return {};
  }
}

void ShowAll(BOOL fShow) {
  MAINWINDOWDATA* p = MainWindowData;
  if (p == nullptr) return;
  for (HWND h : ChildWindows(p))
    if (h != NULLHANDLE) WinShowWindow(h, fShow);
}

}  // namespace

USHORT UnRegisterWindow(void) {
  MAINWINDOWDATA* p = MainWindowData;
  if (p == nullptr) return 0;
  switch (p->usScreen) {
    case SCREEN_OFX: {
      IMPORT_OFX& o = p->ImportOFX;
      Destroy(o.hwndScroll);
      Destroy(o.hwndAccountList);
      Destroy(o.hwndEdit[0]);
      Destroy(o.hwndEdit[1]);
      Destroy(o.hwndButton[0]);
      Destroy(o.hwndButton[1]);
      break;
    }
    case SCREEN_CATEGORIES:
      Destroy(p->Category.hwndButtons[0]);
      // Changed before the repaint is requested, so the frame is drawn for the view returned to.
      p->usScreen = p->Category.usScreenSave;
      WinInvalidateRect(hwndFrame, nullptr, TRUE);
      break;
    case SCREEN_EDITACCOUNT:
      if (p->pAccNew != nullptr) {
        const ULONG n = p->pAccNew->ulNumControls;
        // Bounded by the size of hwndControls as well, in case ulNumControls is larger than the
        // array.
        for (ULONG i = 0; i < n && i < sizeof p->pAccNew->hwndControls / sizeof(HWND); ++i)
          Destroy(p->pAccNew->hwndControls[i]);
        // The tax-form list goes first, because its address is kept in the form freed next.
        DosFreeMem(p->pAccNew->pTaxForms);
        DosFreeMem(p->pAccNew);
        p->pAccNew = nullptr;
      }
      p->usScreen = SCREEN_ACCOUNTS;
      if (p->AccData.hwndScroll != NULLHANDLE) WinShowWindow(p->AccData.hwndScroll, TRUE);
      WinInvalidateRect(hwndClient, nullptr, TRUE);
      break;
    default:
      break;
  }
  return p->usScreen;
}

void HideChildButtons(void) { ShowAll(FALSE); }
void ShowChildButtons(void) { ShowAll(TRUE); }
