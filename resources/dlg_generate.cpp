// Template of dialog 262, the QIF test-data generator.
#include "dlg_generate.h"

#include "pmdlg.h"
#include "resources.h"

// Fills a local template and hands it over in one call at the end, so nothing half filled is
// registered. Positions count from the lower left corner, so a larger y sits higher: the entry
// count at y 380 is the top row, the buttons at y 12 the bottom one.
void RegisterGenerateDialog() {
  const ULONG v = WS_VISIBLE;
  const ULONG label = v | SS_TEXT | DT_LEFT | DT_VCENTER;
  const ULONG group = v | SS_GROUPBOX;
  // WS_GROUP makes each field a group of its own, so the arrow keys do not carry the focus to the
  // next field; Tab does. ES_AUTOSCROLL lets text wider than the box scroll, such as a long path.
  const ULONG entry = v | WS_TABSTOP | WS_GROUP | ES_MARGIN | ES_AUTOSCROLL;
  // An automatic check box flips its own mark when clicked, so no code has to do it.
  const ULONG check = v | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX;
  // WS_GROUP is left out because only the first button adds it: the four buttons then form one
  // group that the arrow keys walk through.
  const ULONG push = v | WS_TABSTOP | BS_PUSHBUTTON;
  platform::pm::DialogTemplate t;
  t.title = "QIF Generation";
  t.x = 80;
  t.y = 60;
  t.cx = 640;
  t.cy = 450;
  t.style = FS_DLGBORDER;
  t.frameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
  // The order of the items is the Tab order, so a new field belongs next to its neighbours in the
  // list. The frames leave no slack: Splits spans y 41 to 140 (41 + 99), where Accounts begins,
  // and the buttons end at 40 (12 + 28).
  t.items = {
      // General settings, top left.
      {WC_STATIC, "Number of Entries", 150, 10, 380, 200, 22, label},
      {WC_ENTRYFIELD, "", IDE_GEN_ENTRIES, 215, 380, 90, 22, entry},
      {WC_STATIC, "QIF Filename:", 151, 10, 350, 200, 22, label},
      {WC_ENTRYFIELD, "", IDE_GEN_FILENAME, 215, 350, 400, 22, entry},
      {WC_STATIC, "% Entries w/Cat or Transfer", 152, 10, 320, 200, 22, label},
      {WC_ENTRYFIELD, "", IDE_GEN_PER_CATTRANS, 215, 320, 90, 22, entry},
      {WC_STATIC, "% Categories to Transfers", 153, 10, 290, 200, 22, label},
      {WC_ENTRYFIELD, "", IDE_GEN_PER_TRANS, 215, 290, 90, 22, entry},
      {WC_STATIC, "Beginning Date:", 154, 330, 320, 120, 22, label},
      {WC_ENTRYFIELD, "", IDE_GEN_START, 455, 320, 160, 22, entry},
      {WC_STATIC, "Ending Date:", 155, 330, 290, 120, 22, label},
      {WC_ENTRYFIELD, "", IDE_GEN_END, 455, 290, 160, 22, entry},
      // Categories.
      {WC_STATIC, "Categories", 156, 10, 140, 300, 140, group},
      {WC_BUTTON, "Auto Generate", IDC_GEN_CAT_AUTO, 20, 235, 200, 22, check},
      {WC_STATIC, "# Entries:", 157, 20, 205, 170, 22, label},
      {WC_ENTRYFIELD, "", IDE_GEN_CAT_COUNT, 195, 205, 90, 22, entry},
      {WC_STATIC, "Minimum Name Length:", 158, 20, 175, 170, 22, label},
      {WC_ENTRYFIELD, "", IDE_GEN_CAT_MINLEN, 195, 175, 90, 22, entry},
      {WC_BUTTON, "Define in QIF Heading", IDC_GEN_CAT_HEADER, 20, 148, 250, 22, check},
      // Accounts.
      {WC_STATIC, "Accounts", 159, 325, 140, 300, 140, group},
      {WC_BUTTON, "Auto Generate", IDC_GEN_ACC_AUTO, 335, 235, 200, 22, check},
      {WC_STATIC, "# Entries:", 160, 335, 205, 170, 22, label},
      {WC_ENTRYFIELD, "", IDE_GEN_ACC_COUNT, 510, 205, 90, 22, entry},
      {WC_STATIC, "Minimum Name Length:", 161, 335, 175, 170, 22, label},
      {WC_ENTRYFIELD, "", IDE_GEN_ACC_MINLEN, 510, 175, 90, 22, entry},
      {WC_BUTTON, "Define in QIF Heading", IDC_GEN_ACC_HEADER, 335, 148, 250, 22, check},
      // Amounts.
      {WC_STATIC, "Min Entry Value:", 162, 10, 105, 130, 22, label},
      {WC_ENTRYFIELD, "", IDE_GEN_MINAMT, 145, 105, 90, 22, entry},
      {WC_STATIC, "Max Entry Value:", 163, 10, 75, 130, 22, label},
      {WC_ENTRYFIELD, "", IDE_GEN_MAXAMT, 145, 75, 90, 22, entry},
      // Splits: each field of the group stands clear of its frame.
      {WC_STATIC, "Splits", 164, 250, 41, 375, 99, group},
      {WC_BUTTON, "Include Splits", IDC_GEN_SPLITS, 260, 101, 150, 22, check},
      {WC_STATIC, "% Splits /wo Cat or Transfers:", 165, 260, 76, 230, 22, label},
      {WC_ENTRYFIELD, "", IDE_GEN_PER_SPLIT, 495, 76, 60, 22, entry},
      {WC_STATIC, "Max Splits:", 166, 415, 101, 80, 22, label},
      {WC_ENTRYFIELD, "", IDE_GEN_MAXSPLITS, 495, 101, 40, 22, entry},
      {WC_STATIC, "Min Splits:", 167, 260, 51, 80, 22, label},
      {WC_ENTRYFIELD, "", IDE_GEN_MINSPLITS, 345, 51, 40, 22, entry},
      // Buttons.
      {WC_BUTTON, "~Generate", IDB_GEN_GENERATE, 10, 12, 110, 28,
       push | WS_GROUP | BS_DEFAULT},
      {WC_BUTTON, "~Ok", DID_OK, 130, 12, 90, 28, push},
      {WC_BUTTON, "~Cancel", DID_CANCEL, 230, 12, 90, 28, push},
      {WC_BUTTON, "~Help", IDB_GEN_HELP, 330, 12, 90, 28, push},
  };
  platform::pm::RegisterDialog(IDD_QIFGEN, t);
}
