// What the readers show while a window system runs: the progress text in the dialog item
// they are given, and message boxes owned by the main frame.
#include <gmock/gmock.h>

#include "csvfile.h"
#include "ctltest.h"
#include "dosclock.h"
#include "exchange_fixture.h"
#include "pmctl.h"
#include "pmdlg.h"
#include "pmtest.h"
#include "pmwin.h"
#include "qifreader.h"

namespace {

MRESULT OwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Runs the readers against a headless desktop, with one window serving both as the dialog that
// shows progress and as the main frame that owns message boxes.
class ReaderUiTest : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    platform::pm::test::UseHeadless(640, 480);
    hab_ = WinInitialize(0);
    ASSERT_NE(hab_, NULLHANDLE);
    hmq_ = WinCreateMsgQueue(hab_, 0);
    ASSERT_TRUE(RegisterControlClasses(hab_));
    ASSERT_TRUE(WinRegisterClass(hab_, "ReaderOwner", OwnerProc, 0, 0));
    dlg_ = WinCreateWindow(HWND_DESKTOP, "ReaderOwner", "", WS_VISIBLE, 0, 0, 400, 300,
                           NULLHANDLE, HWND_TOP, 7, nullptr, nullptr);
    ASSERT_NE(dlg_, NULLHANDLE);
    // The item number 119 must match the one the tests pass to the readers and the one Progress()
    // queries.
    ASSERT_NE(WinCreateWindow(dlg_, WC_STATIC, "", WS_VISIBLE | SS_TEXT, 10, 10, 200, 20, dlg_,
                              HWND_TOP, 119, nullptr, nullptr),
              NULLHANDLE);
    hwndFrame = dlg_;
    // Message box records are kept outside the fixture, so they are cleared here and again in
    // TearDown to let each test count only its own boxes.
    platform::pm::test::ClearDialogRecords();
    account_ = InsertAccount("Home", "Checking");
  }
  void TearDown() override {
    // Reset before the window is destroyed, so the global never holds a dead handle. The store is
    // closed last, by the base class.
    hwndFrame = NULLHANDLE;
    WinDestroyWindow(dlg_);
    WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
    platform::pm::test::ClearDialogRecords();
    ExchangeTest::TearDown();
  }
  // Gives an empty string when the query writes no text, because the buffer starts empty.
  std::string Progress() {
    char text[64] = "";
    WinQueryDlgItemText(dlg_, 119, sizeof text, text);
    return text;
  }
  HAB hab_ = NULLHANDLE;
  HMQ hmq_ = NULLHANDLE;
  HWND dlg_ = NULLHANDLE;
  ACCOUNT account_;
};

TEST_F(ReaderUiTest, QifProgressAndMessages) {
  std::string longImage = "I" + std::string(300, 'x');
  WriteFile("in.qif", CrLf({"!Type:Bank", "D1/5/2003", "T-1", "^", "D1/6/2003", "T-2",
                            longImage.c_str(), "^"}));
  // The answer is queued before the import because the box opens while ImportQIF is still running,
  // when the test cannot press a button.
  platform::pm::test::ScriptMessageBox(MBID_CANCEL);
  ACCOUNT a = AccountKey("Home", "Checking");
  ULONG d = 0, w = 0, i = 0;
  ASSERT_EQ(ImportQIF("in.qif", &a, &d, &w, &i, dlg_, 119, 0, 0), 0);
  // The entry with the refused image still counts as a record, and the register check at the end
  // confirms it was stored.
  EXPECT_EQ(Progress(), "Records = 2");
  auto boxes = platform::pm::test::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "Import File Error");
  EXPECT_EQ(boxes[0].text,
            "Import of Image failed.\r\nREASON: File name greater than 256 characters.");
  EXPECT_EQ(boxes[0].style, ULONG(MB_CANCEL | MB_INFORMATION));
  EXPECT_EQ(boxes[0].owner, dlg_);
  EXPECT_EQ(Register(account_.Record_Number).size(), 2u);
}

TEST_F(ReaderUiTest, CsvProgress) {
  WriteFile("in.csv", "1/5/2003,a,,1\r\n1/6/2003,b,,2\r\n1/7/2003,c,,3\r\n");
  ACCOUNT a = AccountKey("Home", "Checking");
  ULONG d = 0, w = 0, i = 0;
  // The three rows end in progress text counting three records. No box answer is scripted, since a
  // well-formed file should raise none.
  ASSERT_EQ(ImportCSV("in.csv", &a, &d, &w, &i, dlg_, 119, 0), 0);
  EXPECT_EQ(Progress(), "Records = 3");
  EXPECT_TRUE(platform::pm::test::MessageBoxes().empty());
}

}  // namespace
