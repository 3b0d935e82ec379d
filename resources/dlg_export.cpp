// Template of dialog 265, the file export dialog.
#include "dlg_export.h"

#include "pmdlg.h"
#include "resources.h"

// Lays out the export dialog and registers it under IDD_FILEEXPORT. The texts set here are those
// of the QIF form, and the account holder, account name and file name start empty.
void RegisterExportDialog() {
  const ULONG v = WS_VISIBLE;
  const ULONG label = v | SS_TEXT | DT_LEFT | DT_VCENTER;
  const ULONG entry = v | WS_TABSTOP | WS_GROUP | ES_MARGIN | ES_AUTOSCROLL;
  const ULONG check = v | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX;
  // Push buttons get no WS_GROUP here; an item that opens a new group adds it itself. "..." stands
  // alone that way, while OK, Cancel and No Help stay in the group begun by the export button.
  const ULONG push = v | WS_TABSTOP | BS_PUSHBUTTON;
  platform::pm::DialogTemplate t;
  t.title = "QIF File Export";
  t.x = 150;
  t.y = 150;
  t.cx = 470;
  t.cy = 250;
  t.style = FS_DLGBORDER;
  t.frameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
  // Rows are placed from the bottom up, from the buttons at y 12 to the account line at 180.
  // BS_DEFAULT sits on the export button and not on OK, so Enter normally starts the export.
  t.items = {
      {WC_STATIC, "Account Name", IDT_EXPORT_ACCOUNT_LABEL, 10, 180, 110, 20, label},
      {WC_STATIC, "", IDT_EXPORT_ACCOUNT_HOLDER, 125, 180, 150, 20, label},
      {WC_STATIC, "", IDT_EXPORT_ACCOUNT_NAME, 280, 180, 170, 20, label},
      {WC_STATIC, "Starting Date", IDT_EXPORT_START_LABEL, 10, 145, 110, 22, label},
      {WC_ENTRYFIELD, "", IDE_EXPORT_START, 125, 145, 120, 22, entry},
      {WC_STATIC, "Ending Date", IDT_EXPORT_END_LABEL, 10, 115, 110, 22, label},
      {WC_ENTRYFIELD, "", IDE_EXPORT_END, 125, 115, 120, 22, entry},
      {WC_BUTTON, "All Transactions", IDC_EXPORT_ALL, 260, 145, 200, 22, check},
      {WC_BUTTON, "Allow Cross Posted Items", IDC_EXPORT_CROSSPOSTED, 260, 115, 200, 22, check},
      {WC_STATIC, "File Name", IDT_EXPORT_FILE_LABEL, 10, 75, 110, 22, label},
      {WC_ENTRYFIELD, "", IDE_EXPORT_FILE, 125, 75, 290, 22, entry},
      {WC_BUTTON, "...", IDB_EXPORT_BROWSE, 420, 75, 35, 22, push | WS_GROUP},
      {WC_BUTTON, "~Export QIF", IDB_EXPORT_RUN, 10, 12, 110, 28,
       push | WS_GROUP | BS_DEFAULT},
      {WC_BUTTON, "~OK", DID_OK, 130, 12, 90, 28, push},
      {WC_BUTTON, "~Cancel", DID_CANCEL, 230, 12, 90, 28, push},
      {WC_BUTTON, "~No Help", IDB_EXPORT_NOHELP, 330, 12, 100, 28, push},
      {WC_STATIC, "", IDT_EXPORT_RECORD, 0, 0, 1, 1, SS_TEXT},
  };
  platform::pm::RegisterDialog(IDD_FILEEXPORT, t);
}
