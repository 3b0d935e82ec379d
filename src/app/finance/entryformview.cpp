/*
 * Gives the two entry forms their mouse handling and the add form its pop-up menu. Both view
 * records share one mouse routine.
 */
#include "entryformview.h"

#include "commandids.h"
#include "pressfeedback.h"
#include "resources.h"

namespace {

// The drawn Save and Cancel buttons of both forms.
void FormButtonsMouse(HWND hwnd, MAINWINDOWDATA* p, ULONG msg, POINTL pt) {
  // The button rectangles are derived from this record's window rectangle, so without it there is
  // nothing to hit.
  if (p->pAcc_InfoNew == nullptr) return;
  ACC_INFODATA& r = p->Acc_Info;
  const RECTL save = SaveButtonRect(p->pAcc_InfoNew->rWindow);
  const RECTL cancel = CancelButtonRect(p->pAcc_InfoNew->rWindow);
  if (msg == WM_BUTTON1DOWN) {
    PressElement(hwnd, &r.usSaveSel, 1, save, pt);
    PressElement(hwnd, &r.usCancelSel, 1, cancel, pt);
  }
  // Both buttons are released, whichever was pressed, with 0 undoing the 1 set on the press.
  if (msg == WM_BUTTON1UP) {
    ReleaseElement(hwnd, &r.usSaveSel, 0, save);
    ReleaseElement(hwnd, &r.usCancelSel, 0, cancel);
  }
}

ULONG AddFormPopup(MAINWINDOWDATA*, POINTL, ULONG* pulDefault) {
  *pulDefault = IDC_PASTE_ENTRY;
  return IDM_POPUP_ADD_ENTRY;
}

}  // namespace

const VIEW AddEntryView = {
    .pszName = "SCREEN_ADDENTRY",
    .Mouse = FormButtonsMouse,
    .PopupChoice = AddFormPopup,
};

// Unlike the add form, this one names no pop-up choice.
const VIEW EditEntryView = {
    .pszName = "SCREEN_EDITENTRY",
    .Mouse = FormButtonsMouse,
};
