// Dialog templates of the main window: the About dialog.
#include "pmdlg.h"
#include "resources.h"

// Builds the About template and registers it under IDD_ABOUT, then runs the import and add-account
// registrations, so one call covers them too. Positions count from the bottom left: the name at y
// 80 stands above the version at 55.
void RegisterProgramDialogs() {
  platform::pm::DialogTemplate about;
  about.title = "About";
  about.cx = 260;
  about.cy = 150;
  about.style = WS_VISIBLE | FS_DLGBORDER;
  about.frameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
  about.items = {
      {WC_STATIC, "Corvala Finances", 101, 10, 80, 234, 20,
       WS_VISIBLE | SS_TEXT | DT_CENTER | DT_VCENTER},
      {WC_STATIC, "", IDT_ABOUT_VERSION, 10, 55, 234, 20,
       WS_VISIBLE | SS_TEXT | DT_CENTER | DT_VCENTER},
      {WC_BUTTON, "~Ok", DID_OK, 92, 10, 70, 26,
       WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON | BS_DEFAULT},
  };
  platform::pm::RegisterDialog(IDD_ABOUT, about);
  RegisterImportDialogs();
  RegisterAddAccountDialog();
}
