// The shell's export and generator commands: Export > "~QIF" / "~CSV" of the accounts pop-up
// open the export dialog for the selected account, Features > Generating > "~QIF..." the
// generator dialog. Runs over every store.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "commandids.h"
#include "display.h"
#include "dlg_export.h"
#include "dosmemory.h"
#include "globals.h"
#include "mainwindowdata.h"
#include "pmctl.h"
#include "pmdlg.h"
#include "pmtest.h"
#include "pmwin.h"
#include "programfixture.h"
#include "store.h"
#include "teststore.h"

namespace finance {

namespace {

namespace pmt = platform::pm::test;

// Global because the accounts list is given a pointer to it in SelectAccount, and the program goes
// on using that pointer in later steps, long after the helper has returned.
ACCOUNT g_account;

// Clicks the middle of a dialog item with mouse input. WinQueryWindowRect answers in the item's
// own coordinates, so the point is mapped to the desktop before the pointer is moved and the
// button pressed.
void ClickItem(HWND dlg, ULONG id) {
  HWND item = WinWindowFromID(dlg, id);
  RECTL r;
  WinQueryWindowRect(item, &r);
  POINTL pt{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
  WinMapWindowPoints(item, HWND_DESKTOP, &pt, 1);
  pmt::MouseMove(pt.x, pt.y);
  pmt::Click(1, pt.x, pt.y);
}

std::string Title(HWND hwnd) {
  char text[64] = "";
  WinQueryWindowText(hwnd, sizeof text, text);
  return text;
}

// An account with two entries, selected in the accounts list as the list view selects it.
void SelectAccount(MAINWINDOWDATA* p) {
  std::memset(&g_account, 0, sizeof g_account);
  std::strcpy(g_account.Account_Holder, "Home");
  std::strcpy(g_account.Account_Name, "Visa");
  g_account.Account_Type = 3;
  std::strcpy(g_account.Active_From, "01-01-2020");
  std::strcpy(g_account.Active_To, "01/01/2100");
  ASSERT_EQ(DBInsertAccount(&g_account), 0);
  DBCommit();
  // Reads the stored record back, so that the entries below refer to the account by its
  // Record_Number in the store.
  ASSERT_EQ(DBSelectAccount(&g_account), 0);
  const char* dates[] = {"03-01-2021", "04-01-2021"};
  for (const char* d : dates) {
    ACC_INFO e;
    std::memset(&e, 0, sizeof e);
    e.Account_Ref = g_account.Record_Number;
    std::strcpy(e.Acc_Date, d);
    e.Amount = -12.5;
    std::strcpy(e.Payee, "Shop");
    char err[512] = "";
    ASSERT_EQ(DBInsertAccountInfo(&e, 1, err), 0);
    DBCommit();
  }
  PVOID list = nullptr;
  // The list's pointer array is released with DosFreeMem, so its replacement has to come from
  // DosAllocMem. The old array is freed only once the new one exists.
  ASSERT_EQ(DosAllocMem(&list, sizeof(ACCOUNT*), fALLOC), 0u);
  DosFreeMem(p->AccountsList.pAccountDisp);
  p->AccountsList.pAccountDisp = static_cast<ACCOUNT**>(list);
  p->AccountsList.pAccountDisp[0] = &g_account;
  p->AccountsList.ulDisplayCount = 1;
  // The index counts from 0: with one account displayed, 0 is the only valid selection.
  p->AccountsList.ulListNum = 0;
  p->AccountsList.bAccountSelected = TRUE;
}

class ExportCommands : public ProgramTest {};

TEST_F(ExportCommands, PopupExportAndGeneratorOpenTheirDialogs) {
  SetLogoTime(nullptr);
  int step = 0;
  std::string qifTitle, csvTitle, genTitle, holder;
  HWND activeWithoutSelection = NULLHANDLE, activeOutsideList = NULLHANDLE, frame = NULLHANDLE;
  HWND dlg = NULLHANDLE;
  // Posting only queues the command, so its effect is looked at in the step after the one that
  // posts it.
  auto post = [](USHORT id) { WinPostMsg(hwndClient, WM_COMMAND, MPFROMSHORT(id), MPVOID); };
  Run({}, [&] {
    if (!MainWindowReady()) return false;
    MAINWINDOWDATA* p = MainWindowData;
    // Each call made once the main window is ready performs one step; calls before that return
    // early and do not advance the counter.
    switch (step++) {
      case 0:
        SelectAccount(p);
        post(IDC_EXPORT_QIF);
        return true;
      case 1:
        dlg = WinQueryActiveWindow(HWND_DESKTOP);
        qifTitle = Title(dlg);
        holder = [&] {
          char t[64] = "";
          WinQueryDlgItemText(dlg, IDT_EXPORT_ACCOUNT_HOLDER, sizeof t, t);
          return std::string(t);
        }();
        ClickItem(dlg, IDC_EXPORT_ALL);
        return true;
      case 2:
        // The click puts the input focus in the file field, so that the typed text lands there.
        ClickItem(dlg, IDE_EXPORT_FILE);
        pmt::Type("visa");
        return true;
      case 3:
        ClickItem(dlg, IDB_EXPORT_RUN);
        return true;
      case 4:
        post(IDC_EXPORT_CSV);
        return true;
      case 5:
        csvTitle = Title(WinQueryActiveWindow(HWND_DESKTOP));
        pmt::Press(platform::display::kKeyEscape);
        return true;
      case 6:
        post(IDC_GENERATE_QIF);
        return true;
      case 7:
        genTitle = Title(WinQueryActiveWindow(HWND_DESKTOP));
        pmt::Press(platform::display::kKeyEscape);
        return true;
      case 8:
        p->AccountsList.bAccountSelected = FALSE;
        post(IDC_EXPORT_QIF);
        return true;
      case 9:
        activeWithoutSelection = WinQueryActiveWindow(HWND_DESKTOP);
        // The handle is taken while the program runs, for the comparisons after Run has returned.
        frame = hwndFrame;
        // A selection outside the list shown opens nothing either.
        p->AccountsList.bAccountSelected = TRUE;
        // Index 1 with one account displayed is just past the end of the list, although an account
        // is still marked as selected.
        p->AccountsList.ulListNum = 1;
        post(IDC_EXPORT_CSV);
        return true;
      case 10:
        activeOutsideList = WinQueryActiveWindow(HWND_DESKTOP);
        PressF3();
        return true;
      default:
        return false;
    }
  });
  // Step 10 leaves the counter at 11, and further calls reach the default case and raise it more.
  // A lower value means the run ended before all steps were done.
  EXPECT_GE(step, 11);
  EXPECT_EQ(qifTitle, "QIF File Export");
  EXPECT_EQ(holder, "Home");
  EXPECT_EQ(csvTitle, "CSV File Export");
  EXPECT_EQ(genTitle, "QIF Generation");
  EXPECT_NE(frame, NULLHANDLE);
  EXPECT_EQ(activeWithoutSelection, frame);
  EXPECT_EQ(activeOutsideList, frame);
  // Only "visa" was typed in the dialog; the file is looked for with the extension .qif in the
  // test's folder.
  std::ifstream in(dir_ / "visa.qif", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // Holder and name are joined by a colon, and account type 3 is written as CCard.
  EXPECT_NE(text.find("!Account\r\nNHome:Visa\r\nTCCard\r\n"), std::string::npos) << text;
  // The entry stored as 03-01-2021 with -12.5 comes out as 03/01'21, its amount with two decimals
  // in both the U and the T line.
  EXPECT_NE(text.find("D03/01'21\r\nU-12.50\r\nT-12.50\r\nPShop\r\n^\r\n"), std::string::npos)
      << TestStoreName();
  EXPECT_NE(text.find("D04/01'21"), std::string::npos);
}

}  // namespace

}  // namespace finance
