// Dialog templates 259 "QIF File Import" and 264 "CSV File Import": a file path with its "..."
// button, the account holders and the chosen holder's account names, the chosen account's
// dates, number and balance, the progress line and the buttons. Both share one layout; the
// QIF dialog adds the "No Cross Account Post" box.
#include "pmdlg.h"
#include "resources.h"

namespace {

using platform::pm::DialogItemTemplate;
using platform::pm::DialogTemplate;

DialogTemplate ImportDialog(const char* title, const char* importButton, bool crossPostBox) {
  const ULONG v = WS_VISIBLE;
  const ULONG label = v | SS_TEXT | DT_LEFT | DT_VCENTER;
  DialogTemplate t;
  t.title = title;
  t.cx = 470;
  t.cy = 390;
  t.style = FS_DLGBORDER;
  t.frameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
  t.items = {
      {WC_STATIC, "File Name", 101, 10, 326, 80, 22, label},
      {WC_ENTRYFIELD, "", 102, 95, 326, 310, 22, v | WS_TABSTOP | WS_GROUP | ES_AUTOSCROLL | ES_MARGIN},
      {WC_BUTTON, "...", 103, 412, 324, 40, 26, v | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON},
      {WC_STATIC, "Account Holders", 105, 10, 296, 215, 20, label},
      {WC_LISTBOX, "", 104, 10, 166, 215, 128, v | WS_TABSTOP | WS_GROUP | LS_HORZSCROLL},
      {WC_STATIC, "Account Names", 107, 237, 296, 215, 20, label},
      {WC_LISTBOX, "", 106, 237, 166, 215, 128, v | WS_TABSTOP | WS_GROUP | LS_HORZSCROLL},
      {WC_STATIC, "Valid From Date", 108, 10, 136, 120, 20, label},
      {WC_STATIC, "", 109, 130, 136, 95, 20, label},
      {WC_STATIC, "Valid To Date", 110, 237, 136, 120, 20, label},
      {WC_STATIC, "", 111, 357, 136, 95, 20, label},
      {WC_STATIC, "Account Number", 117, 10, 112, 120, 20, label},
      {WC_STATIC, "", 118, 130, 112, 95, 20, label},
      {WC_STATIC, "Account Balance", 113, 237, 112, 120, 20, label},
      {WC_STATIC, "Text", 114, 357, 112, 95, 20, label},
      {WC_BUTTON, "Expired", 112, 10, 86, 120, 20, v | WS_GROUP | BS_AUTOCHECKBOX},
  };
  if (crossPostBox)
    t.items.push_back({WC_BUTTON, "No Cross Account Post", 120, 237, 86, 215, 20,
                       v | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX});
  const DialogItemTemplate rest[] = {
      {WC_STATIC, "", 119, 10, 52, 442, 22, label},
      {WC_BUTTON, importButton, 115, 10, 10, 110, 28,
       v | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON | BS_DEFAULT},
      {WC_BUTTON, "~Ok", DID_OK, 130, 10, 90, 28, v | WS_TABSTOP | BS_PUSHBUTTON},
      {WC_BUTTON, "~Cancel", DID_CANCEL, 230, 10, 90, 28, v | WS_TABSTOP | BS_PUSHBUTTON},
      {WC_BUTTON, "~No Help", 116, 330, 10, 100, 28, v | WS_TABSTOP | BS_PUSHBUTTON},
      // Hidden: the creation parameter and the file dialog record's address, as decimal text.
      {WC_STATIC, "", 600, 0, 0, 1, 1, SS_TEXT},
      {WC_STATIC, "", 601, 0, 0, 1, 1, SS_TEXT},
  };
  for (const auto& item : rest) t.items.push_back(item);
  return t;
}

}  // namespace

void RegisterImportDialogs() {
  platform::pm::RegisterDialog(IDD_QIF_IMPORT, ImportDialog("QIF File Import", "~Import QIF", true));
  platform::pm::RegisterDialog(IDD_CSV_IMPORT,
                               ImportDialog("CSV File Import", "~Import CSV", false));
}
