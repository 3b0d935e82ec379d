// Files > Import > QIF and CSV in the running program, over each store: the dialogs opened by
// the menu commands, a holder and account chosen, files chosen in the file dialog, the
// entries in the store afterwards, and the import history where the store keeps one.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>

#include "actionsteps.h"
#include "commandids.h"
#include "ctltest.h"
#include "display.h"
#include "globals.h"
#include "mainwindowdata.h"
#include "pmctl.h"
#include "pmdlg.h"
#include "pmtest.h"
#include "pmwin.h"
#include "programfixture.h"
#include "store.h"
#include "teststore.h"
#include "storerecords.h"

namespace finance {

namespace {

namespace pmt = platform::pm::test;

class ImportDialogs : public ProgramTest {
 protected:
  static HWND Dialog() { return actions::ImportDialog(); }
  void Write(const char* name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }
  static std::vector<ACC_INFO> Register(const char* holder, const char* name) {
    return actions::RegisterOf(holder, name);
  }

  // The steps of one import through a dialog: open it from the menu, open holder 0, choose
  // name 0, pick files, press the import button.
  std::vector<std::function<bool()>> ImportSteps(USHORT command, std::vector<std::string> files) {
    return actions::Join(
        {actions::OpenImportDialog(command, std::move(files)), actions::ImportChosenFiles()});
  }
};

TEST_F(ImportDialogs, QifAndCsvFilesGoIntoTheChosenAccount) {
  Write("a.qif", "!Type:Bank\r\nD1/5/2024\r\nT-12.50\r\nPShop\r\n^\r\nD1/6/2024\r\nT100\r\n"
                 "PSalary\r\n^\r\n");
  Write("b.csv", "01-07-2024,Refund,Memo,-3.25\r\n");
  const std::string qif = (dir_ / "a.qif").string(), csv = (dir_ / "b.csv").string();
  const bool history = TestStore().keeps_import_history;

  std::vector<std::function<bool()>> steps{[] {
    ACCOUNT a = MakeAccount("Home", "Checking");
    EXPECT_EQ(DBInsertAccount(&a), 0);
    DBCommit();
    pmt::ClearDialogRecords();
    pmt::ScriptMessageBox(MBID_OK);  // QIF results
    pmt::ScriptMessageBox(MBID_OK);  // CSV results
    return false;
  }};
  for (auto& s : ImportSteps(IDC_IMPORT_QIF, {qif})) steps.push_back(s);
  for (auto& s : actions::OpenImportDialog(IDC_IMPORT_CSV, {csv})) steps.push_back(s);
  steps.push_back([] {
    WinSendDlgItemMsg(actions::ImportDialog(), 106, LM_SELECTITEM, MPFROMSHORT(0),
                      MPFROMSHORT(TRUE));
    return true;
  });
  steps.push_back([&] {
    // The chosen account's balance after the QIF file, as money.
    char balance[40] = "";
    WinQueryDlgItemText(Dialog(), 114, sizeof balance, balance);
    EXPECT_STREQ(balance, "87.50");
    return false;
  });
  for (auto& s : actions::ImportChosenFiles()) steps.push_back(s);
  steps.push_back([&] {
    EXPECT_EQ(Dialog(), NULLHANDLE) << "both dialogs closed after their import";
    auto rows = Register("Home", "Checking");
    EXPECT_EQ(rows.size(), 3u);
    // The same QIF file once more: a store with an import history asks first.
    if (history) pmt::ScriptMessageBox(MBID_CANCEL);
    pmt::ScriptMessageBox(MBID_OK);
    return false;
  });
  for (auto& s : ImportSteps(IDC_IMPORT_QIF, {qif})) steps.push_back(s);
  steps.push_back([&] {
    // Declined: the dialog stays open; otherwise it closed after the import.
    HWND dlg = Dialog();
    EXPECT_EQ(dlg != NULLHANDLE, history);
    if (dlg != NULLHANDLE) WinSendDlgItemMsg(dlg, DID_CANCEL, BM_CLICK, MPFROMSHORT(FALSE), MPVOID);
    return dlg != NULLHANDLE;
  });
  RunSteps(steps);

  auto boxes = pmt::MessageBoxes();
  std::vector<std::string> texts;
  for (const auto& b : boxes) texts.push_back(b.title + ": " + b.text);
  std::vector<std::string> expected{
      "QIF Import Results: 1 File Imported\r\n1 Deposits\r\n1 Withdrawals\r\n0 Check image(s)",
      "CSV Import Results: 1 File Imported\r\n1 Deposits\r\n0 Withdrawals"};
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[0], expected[0]);
  EXPECT_EQ(texts[1], expected[1]);
  if (history) {
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[2].rfind("Import Error: " + qif + "\r\nwas imported on ", 0), 0u) << texts[2];
    EXPECT_EQ(texts[3],
              "QIF Import Results: 0 Files Imported\r\n0 Deposits\r\n0 Withdrawals\r\n0 Check "
              "Image(s)");
  } else {
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[2], expected[0]);
  }
}

}  // namespace

}  // namespace finance
