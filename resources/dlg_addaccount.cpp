// Dialog template 257 "Add Account": holder, name and number of a new account, its type from
// the store's account types, its active dates and the "Expired" mark.
#include "pmdlg.h"
#include "resources.h"

// Fills one template with label and field pairs and registers it under IDD_ADD_ACCOUNT. Item ids
// are bare numbers here, so code that addresses an item by number must change together with this
// table.
void RegisterAddAccountDialog() {
  const ULONG v = WS_VISIBLE;
  const ULONG label = v | SS_TEXT | DT_LEFT | DT_VCENTER;
  const ULONG field = v | WS_TABSTOP | WS_GROUP | ES_AUTOSCROLL | ES_MARGIN;
  platform::pm::DialogTemplate t;
  t.title = "Add Account";
  t.cx = 390;
  t.cy = 380;
  // WS_VISIBLE is left out, so the template alone does not show the dialog, unlike the About
  // template.
  t.style = FS_DLGBORDER;
  t.frameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
  // y is an item's bottom edge, so rows run downwards from 316 in steps of 28 to 232. The list box
  // starts at 150 and is 104 high, so its top, 254, lines up with its label's top, 232 + 22.
  t.items = {
      {WC_STATIC, "Holder Name", 101, 10, 316, 130, 22, label},
      {WC_ENTRYFIELD, "", 102, 145, 316, 225, 22, field},
      {WC_STATIC, "Account Name", 103, 10, 288, 130, 22, label},
      {WC_ENTRYFIELD, "", 104, 145, 288, 225, 22, field},
      {WC_STATIC, "Account Number", 105, 10, 260, 130, 22, label},
      {WC_ENTRYFIELD, "", 106, 145, 260, 225, 22, field},
      {WC_STATIC, "Account Types", 108, 10, 232, 130, 22, label},
      {WC_LISTBOX, "", 107, 145, 150, 225, 104, v | WS_TABSTOP | WS_GROUP},
      {WC_STATIC, "Active From Date", 109, 10, 118, 130, 22, label},
      {WC_ENTRYFIELD, "", 110, 145, 118, 120, 22, field},
      {WC_STATIC, "Active To Date", 111, 10, 90, 130, 22, label},
      {WC_ENTRYFIELD, "", 112, 145, 90, 120, 22, field},
      {WC_BUTTON, "Expired", 113, 145, 60, 120, 22, v | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX},
      {WC_BUTTON, "~Ok", DID_OK, 10, 10, 90, 28,
       v | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON | BS_DEFAULT},
      {WC_BUTTON, "~Cancel", DID_CANCEL, 110, 10, 90, 28, v | WS_TABSTOP | BS_PUSHBUTTON},
      {WC_BUTTON, "~No Help", 114, 210, 10, 100, 28, v | WS_TABSTOP | BS_PUSHBUTTON},
      {WC_STATIC, "", 600, 0, 0, 1, 1, SS_TEXT},  // hidden: the record's address
  };
  platform::pm::RegisterDialog(IDD_ADD_ACCOUNT, t);
}
