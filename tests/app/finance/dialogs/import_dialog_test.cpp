// The QIF and CSV import dialogs and the Add Account dialog on the headless desktop over the
// flat-file store: the user's clicks and keys, the scripted file dialog and message boxes,
// what the store holds afterwards and the main window's rebuilt accounts list.
#include <gmock/gmock.h>

#include <deque>
#include <utility>
#include <functional>

#include "ctltest.h"
#include "dialogsteps.h"
#include "display.h"
#include "dosclock.h"
#include "dosmemory.h"
#include "dostest.h"
#include "exchange_fixture.h"
#include "import_history.h"
#include "addholderdlg.h"
#include "importdlg.h"
#include "importfiles.h"
#include "mainwindowdata.h"
#include "pmctl.h"
#include "pmdlg.h"
#include "pmtest.h"
#include "pmwin.h"
#include "resources.h"

namespace finance {

namespace {

namespace pmt = platform::pm::test;
namespace display = platform::display;
using ::testing::ElementsAre;

// Steps fed one by one whenever the queue runs dry (also inside nested modal loops).
void Script(std::vector<std::function<void()>> steps) {
  // Assigning replaces whatever steps were still queued, so the new script starts from its own
  // first step.
  IdleSteps().assign(steps.begin(), steps.end());
  FeedIdleSteps();
}

// The main window of these tests has no behaviour of its own. It is there to be the owner of the
// dialogs and to stand in hwndFrame and hwndClient.
MRESULT MainProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Builds a bank file with one entry dated 1/5/2024. The amount is written with two decimals, so
// Qif("First", -1.5) holds the line T-1.50 and its sign decides between withdrawal and deposit. A
// long payee would be cut by the 160 byte buffer and take the closing ^ line with it.
std::string Qif(const char* payee, double amount) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "!Type:Bank\r\nD1/5/2024\r\nT%.2f\r\nP%s\r\n^\r\n", amount, payee);
  return buf;
}

// Joins the store of ExchangeTest to a headless desktop, a bare main window and one import dialog.
// A test fills the store, scripts the answers of the file dialog and message boxes, calls Open,
// then passes the user's actions to Run. The dialog window outlives Run, so its fields can still
// be read afterwards.
class ImportDialogTest : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    // The history is a global shared by the tests. An entry left by another test could bring up an
    // "imported before" question that nothing here has scripted.
    g_history.clear();
    // With the date fixed, the CSV dialog's "today" can be compared as the text 3/14/2026. Time
    // also stands still between clicks unless a step advances it.
    platform::clock::SetFixed(2026, 3, 14, 9, 0, 0);
    pmt::UseHeadless(1024, 768);
    hab_ = WinInitialize(0);
    ASSERT_NE(hab_, NULLHANDLE);
    hmq_ = WinCreateMsgQueue(hab_, 0);
    ASSERT_TRUE(RegisterControlClasses(hab_));
    RegisterProgramResources();
    ASSERT_TRUE(WinRegisterClass(hab_, "ImportMain", MainProc, 0, 0));
    main_ = WinCreateWindow(HWND_DESKTOP, "ImportMain", "", WS_VISIBLE, 0, 0, 1024, 768,
                            NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
    ASSERT_NE(main_, NULLHANDLE);
    // One window plays both frame and client. The file dialog is expected to be owned by
    // hwndFrame, while the message boxes are owned by the import dialog.
    hwndFrame = main_;
    hwndClient = main_;
    // Zeroed data means no view is up and the account arrays are null. Tests that need the
    // accounts view fill in just the fields they depend on.
    std::memset(&mwd_, 0, sizeof mwd_);
    MainWindowData = &mwd_;
    // Messages from creating the window are worked off first and the records cleared after that,
    // so what a test finds in the records comes from its own actions.
    pmt::PumpUntilIdle();
    pmt::ClearDialogRecords();
    pmt::ClearRecords();
    platform::dos::test::ClearRecords();
  }
  // Undoes SetUp roughly in reverse: the dialog goes before the main window that owns it, and the
  // windows go before their queue and the PM session.
  void TearDown() override {
    // Leftover steps hold references to locals of a test body that has already returned, so the
    // hook and the queue go before anything else here can pump messages.
    pmt::SetIdleHook(nullptr);
    IdleSteps().clear();
    if (dlg_ != NULLHANDLE) WinDestroyWindow(dlg_);
    // These arrays may come from the test or from a rebuild of the accounts view. Both are
    // released here in the same way, which is why tests must allocate them with DosAllocMem and
    // not with new.
    DosFreeMem(mwd_.Session.pAccount);
    DosFreeMem(mwd_.AccountsList.pAccountDisp);
    DosFreeMem(mwd_.Session.pAccount_Types);
    MainWindowData = nullptr;
    hwndFrame = hwndClient = NULLHANDLE;
    WinDestroyWindow(main_);
    WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
    pmt::ClearDialogRecords();
    platform::clock::UseSystem();
    // Zero is the connected state. A test may have left another value behind if it stopped early,
    // so it is put back before the base class cleans up.
    lDBConnected = 0;
    ExchangeTest::TearDown();
  }

  // Loads the dialog without running it, so dlg_ is valid before the first step is built. A test
  // that opens several dialogs must destroy the old one first, because the handle is overwritten
  // here.
  void Open(ImportFormat format) {
    dlg_ = WinLoadDlg(HWND_DESKTOP, main_,
                      format == ImportFormat::QIF ? QIFFileImportDlgProc : CSVFileImportDlgProc,
                      0, format == ImportFormat::QIF ? IDD_QIF_IMPORT : IDD_CSV_IMPORT, &param_);
    ASSERT_NE(dlg_, NULLHANDLE);
  }
  // Runs the open dialog modally with the steps; answers its result.
  ULONG Run(std::vector<std::function<void()>> steps) {
    // The steps run from inside WinProcessDlg, which returns when one of them leads the dialog to
    // dismiss itself. In these tests the result is 1 after an import that read a file and 0 after
    // Cancel. A script without a closing step would leave the loop waiting.
    Script(std::move(steps));
    const ULONG result = WinProcessDlg(dlg_);
    pmt::SetIdleHook(nullptr);
    return result;
  }

  // ---- what the user does ----
  void ClickItem0(ULONG list, bool twice) {
    // PM counts y upward, so the first row lies just under the top edge: in a list 100 pels high
    // the click lands at y 92. The point is then mapped to the desktop because the mouse works in
    // screen coordinates.
    HWND hwnd = WinWindowFromID(dlg_, list);
    RECTL r;
    WinQueryWindowRect(hwnd, &r);
    POINTL p{10, r.yTop - 8};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, &p, 1);
    pmt::MouseMove(p.x, p.y);
    pmt::Click(1, p.x, p.y);
    // The clock is fixed, so no time passes between the two clicks at the same point and they
    // count as a double click.
    if (twice) pmt::Click(1, p.x, p.y);
  }
  // Selects a holder and opens it with Enter, as a double click does.
  void OpenHolder(SHORT index) {
    // Selecting by message alone leaves the name list empty. The Enter key on the focused list is
    // what opens the holder and fills list 106.
    WinSendDlgItemMsg(dlg_, 104, LM_SELECTITEM, MPFROMSHORT(index), MPFROMSHORT(TRUE));
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg_, 104));
    pmt::Press(display::kKeyEnter);
  }
  // List 106 has entries only after a holder was opened, so this step has to follow OpenHolder or
  // a double click.
  void SelectName(SHORT index) {
    WinSendDlgItemMsg(dlg_, 106, LM_SELECTITEM, MPFROMSHORT(index), MPFROMSHORT(TRUE));
  }
  void Push(ULONG id) { WinSendDlgItemMsg(dlg_, id, BM_CLICK, MPFROMSHORT(FALSE), MPVOID); }
  // Reads from the import dialog unless another one is given, as the Add Account tests do. Text
  // beyond 299 characters is cut.
  std::string Item(ULONG id, HWND dlg = NULLHANDLE) {
    char text[300] = "";
    WinQueryDlgItemText(dlg ? dlg : dlg_, id, sizeof text, text);
    return text;
  }
  SHORT Count(ULONG list) {
    return SHORT(SHORT1FROMMR(WinSendDlgItemMsg(dlg_, list, LM_QUERYITEMCOUNT, MPVOID, MPVOID)));
  }
  std::string Path(const char* name) { return dir_ + "/" + name; }
  // Makes the program believe that this account took in the file before. The fixed date and time
  // reappear in the question "was imported on 01-02-2026 at 10.11.12". The path must be the same
  // string the import will use, and it must fit File_Name because strcpy does not check.
  void RememberImport(USHORT account, const std::string& path) {
    IMPORTFILE f;
    std::memset(&f, 0, sizeof f);
    f.Account_Ref = account;
    std::strcpy(f.File_Name, path.c_str());
    std::strcpy(f.Import_Date, "01-02-2026");
    std::strcpy(f.Import_Time, "10.11.12");
    g_history.push_back(f);
  }
  // Payees come in register order, so a comparison with ElementsAre checks the order of the
  // entries as well as their presence.
  std::vector<std::string> Payees(USHORT account) {
    std::vector<std::string> out;
    for (const auto& e : Register(account)) out.push_back(e.Payee);
    return out;
  }

  HAB hab_ = NULLHANDLE;
  HMQ hmq_ = NULLHANDLE;
  HWND main_ = NULLHANDLE;
  HWND dlg_ = NULLHANDLE;
  // Holds no defined values until SetUp clears it. MainWindowData points at this member for the
  // length of a test.
  MAINWINDOWDATA mwd_;
  ACCOUNT param_{};
};

// Declining one file must skip that file alone and not end the run. With b.qif refused, a.qif (-1)
// and c.qif (-3) still go in, which gives 2 of 3 files and two withdrawals.
TEST_F(ImportDialogTest, ThreeFilesWithTheSecondImportedBeforeAndDeclined) {
  ACCOUNT home = InsertAccount("Home", "Checking");
  WriteFile("a.qif", Qif("First", -1));
  WriteFile("b.qif", Qif("Second", -2));
  WriteFile("c.qif", Qif("Third", -3));
  RememberImport(home.Record_Number, Path("b.qif"));
  pmt::ScriptFileDialog({DID_OK, {Path("a.qif"), Path("b.qif"), Path("c.qif")}});
  pmt::ScriptMessageBox(MBID_CANCEL);  // "... was imported on ..., Continue?"
  pmt::ScriptMessageBox(MBID_OK);      // the results

  Open(ImportFormat::QIF);
  // The usual path of a user: open the holder, pick the account name, choose files with button
  // 103, import with button 115. No Cancel step is needed because a successful import closes the
  // dialog.
  const ULONG result = Run({[&] { OpenHolder(0); }, [&] { SelectName(0); }, [&] { Push(103); },
                            [&] { Push(115); }});
  EXPECT_EQ(result, 1u);
  EXPECT_EQ(Item(119), "2 of 3 Imported") << "the declined file is not counted";
  // Of several chosen files the entry field shows the first one.
  EXPECT_EQ(Item(102), Path("a.qif"));
  EXPECT_THAT(Payees(home.Record_Number), ElementsAre("First", "Third"));

  auto boxes = pmt::MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, Path("b.qif") + "\r\nwas imported on 01-02-2026 at 10.11.12, Continue?");
  EXPECT_EQ(boxes[0].title, "Import Error");
  EXPECT_EQ(boxes[0].style, ULONG(MB_OKCANCEL | MB_QUERY));
  EXPECT_EQ(boxes[1].text, "2 Files Imported\r\n0 Deposits\r\n2 Withdrawals\r\n0 Check Image(s)");
  EXPECT_EQ(boxes[1].title, "QIF Import Results");
  EXPECT_EQ(boxes[1].style, ULONG(MB_OK | MB_INFORMATION));
  for (const auto& b : boxes) {
    EXPECT_EQ(b.parent, HWND_DESKTOP);
    EXPECT_EQ(b.owner, dlg_);
  }

  // Only the files read are recorded, once each.
  std::vector<std::string> history;
  // b.qif stands first because RememberImport put it there before the run. It does not appear a
  // second time, since declining it leaves the history as it was.
  for (const auto& h : g_history) history.push_back(h.File_Name);
  EXPECT_THAT(history, ElementsAre(Path("b.qif"), Path("a.qif"), Path("c.qif")));

  auto dialogs = pmt::FileDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].title, "Open File");
  EXPECT_EQ(dialogs[0].initialFile, "*.QIF");
  EXPECT_EQ(dialogs[0].fl, ULONG(FDS_CENTER | FDS_HELPBUTTON | FDS_INCLUDE_EAS |
                                 FDS_OPEN_DIALOG | FDS_MULTIPLESEL));
  EXPECT_TRUE(dialogs[0].hasHook);
  EXPECT_EQ(dialogs[0].owner, hwndFrame);
}

TEST_F(ImportDialogTest, TypedPathImportedBeforeAndDeclinedKeepsTheDialogOpen) {
  ACCOUNT home = InsertAccount("Home", "Checking");
  WriteFile("a.qif", Qif("First", -1));
  RememberImport(home.Record_Number, Path("a.qif"));
  // The accounts view is up: a rebuild would replace its account array.
  mwd_.usScreen = SCREEN_ACCOUNTS;
  // This one record serves as a marker. A rebuild of the view would put another array in its
  // place, so finding the same pointer after the run shows that no rebuild took place.
  PVOID accounts = nullptr;
  ASSERT_EQ(DosAllocMem(&accounts, sizeof(ACCOUNT), fALLOC), 0u);
  mwd_.Session.pAccount = static_cast<ACCOUNT*>(accounts);
  mwd_.Session.ulNumAcct = 1;
  pmt::ScriptMessageBox(MBID_CANCEL);
  pmt::ScriptMessageBox(MBID_OK);

  Open(ImportFormat::QIF);
  bool visibleAfterImport = false;
  // The visibility is taken between the import and the Cancel step. After Run it would say nothing
  // about whether the import itself had closed the dialog.
  const ULONG result = Run({[&] { WinSetDlgItemText(dlg_, 102, Path("a.qif").c_str()); },
                            [&] { OpenHolder(0); }, [&] { SelectName(0); }, [&] { Push(115); },
                            [&] { visibleAfterImport = WinIsWindowVisible(dlg_); },
                            [&] { Push(DID_CANCEL); }});
  EXPECT_EQ(result, 0u);
  EXPECT_TRUE(visibleAfterImport);
  EXPECT_TRUE(Register(home.Record_Number).empty());
  EXPECT_EQ(mwd_.Session.pAccount, accounts);
  auto boxes = pmt::MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "0 Files Imported\r\n0 Deposits\r\n0 Withdrawals\r\n0 Check Image(s)");
  EXPECT_EQ(Item(119), "0 of 1 Imported") << "the status says what the results box says";
  // The single entry is the one remembered at the start, so the declined file added none.
  EXPECT_EQ(g_history.size(), 1u);
}

// One chosen file imported before, the question answered Cancel: the status line counts no
// file, as the results box does, and the dialog stays open.
TEST_F(ImportDialogTest, AChosenFileDeclinedIsNotCountedInTheStatus) {
  ACCOUNT home = InsertAccount("Home", "Checking");
  WriteFile("a.qif", Qif("First", -1));
  RememberImport(home.Record_Number, Path("a.qif"));
  pmt::ScriptFileDialog({DID_OK, {Path("a.qif")}});
  pmt::ScriptMessageBox(MBID_CANCEL);  // "... was imported on ..., Continue?"
  pmt::ScriptMessageBox(MBID_OK);      // the results

  Open(ImportFormat::QIF);
  std::string status;
  // The status is copied while the dialog is still open, before Cancel ends it. The result 0 then
  // comes from Cancel and not from the import.
  const ULONG result = Run({[&] { OpenHolder(0); }, [&] { SelectName(0); }, [&] { Push(103); },
                            [&] { Push(115); }, [&] { status = Item(119); },
                            [&] { Push(DID_CANCEL); }});
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(status, "0 of 1 Imported");
  auto boxes = pmt::MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "0 Files Imported\r\n0 Deposits\r\n0 Withdrawals\r\n0 Check Image(s)");
  EXPECT_TRUE(Register(home.Record_Number).empty());
}

// The account's balance shown in the dialog is read again after an import: the results box
// is shown over the balance the import left, on both paths (chosen and typed).
TEST_F(ImportDialogTest, TheBalanceShownIsReadAgainAfterTheImport) {
  // The two cases build on one another in the same account: 0.00 becomes -1.50 after the first
  // file, and the second starts there and ends at -3.50. Their order therefore matters.
  InsertAccount("Home", "Checking");
  WriteFile("a.qif", Qif("First", -1.5));
  WriteFile("b.qif", Qif("Second", -2));
  struct Case {
    ImportFormat format;
    std::string path;
    bool chosen;  // from the file dialog, else typed
    // Balances as the text of item 114, read before the import and again while the results box is
    // up.
    const char* before;
    const char* after;
  } cases[] = {
      {ImportFormat::QIF, Path("a.qif"), true, "0.00", "-1.50"},
      {ImportFormat::QIF, Path("b.qif"), false, "-1.50", "-3.50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    pmt::ClearDialogRecords();
    if (c.chosen) pmt::ScriptFileDialog({DID_OK, {c.path}});
    std::string before, atResults;
    // The results box is a real one here: its step reads the balance behind it.
    Open(c.format);
    // Steps that do not apply to a case stay in the list and do nothing, so chosen and typed paths
    // share one script. The last step runs in the nested loop of the results box, reads the
    // balance behind it and closes the box with Enter.
    const ULONG result = Run({[&] { if (!c.chosen) WinSetDlgItemText(dlg_, 102, c.path.c_str()); },
                              [&] { OpenHolder(0); }, [&] { SelectName(0); },
                              [&] { before = Item(114); },
                              [&] { if (c.chosen) Push(103); },
                              [&] { Push(115); },
                              [&] {
                                atResults = Item(114);
                                pmt::Press(display::kKeyEnter);
                              }});
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(before, c.before);
    EXPECT_EQ(atResults, c.after);
    const auto boxes = pmt::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "QIF Import Results");
    // Open overwrites dlg_, so the dialog must go before the next case. Clearing the handle keeps
    // TearDown from destroying it twice.
    WinDestroyWindow(dlg_);
    dlg_ = NULLHANDLE;
  }
}

// The list from the file dialog serves a single press of the import button. The first press asks
// about both chosen files, and the second works from the entry field, which still shows a.qif.
TEST_F(ImportDialogTest, AfterAChoiceOfFilesTheNextPressTakesThePathLeftInTheField) {
  ACCOUNT home = InsertAccount("Home", "Checking");
  WriteFile("a.qif", Qif("First", -1));
  WriteFile("b.qif", Qif("Second", -2));
  RememberImport(home.Record_Number, Path("a.qif"));
  RememberImport(home.Record_Number, Path("b.qif"));
  pmt::ScriptFileDialog({DID_OK, {Path("a.qif"), Path("b.qif")}});
  // The first press uses up Cancel, Cancel and OK for two questions and the results. The second
  // uses Cancel and OK, since it has one file to ask about.
  for (ULONG answer : {MBID_CANCEL, MBID_CANCEL, MBID_OK, MBID_CANCEL, MBID_OK})
    pmt::ScriptMessageBox(answer);  // two questions and the results, twice over

  Open(ImportFormat::QIF);
  std::string progress;
  // The progress text is saved between the two presses, because the second one writes a status of
  // its own.
  const ULONG result = Run({[&] { OpenHolder(0); }, [&] { SelectName(0); }, [&] { Push(103); },
                            [&] { Push(115); }, [&] { progress = Item(119); },
                            [&] { Push(115); }, [&] { Push(DID_CANCEL); }});
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(progress, "0 of 2 Imported") << "both files declined";
  std::vector<std::string> questions;
  // The question starts with the path and a line break, so the text up to the first \r is the file
  // asked about. The results boxes have another title and drop out.
  for (const auto& b : pmt::MessageBoxes())
    if (b.title == "Import Error") questions.push_back(b.text.substr(0, b.text.find('\r')));
  // The second press asks only about the path in item 102, the first file chosen.
  EXPECT_THAT(questions, ElementsAre(Path("a.qif"), Path("b.qif"), Path("a.qif")));
  EXPECT_TRUE(Register(home.Record_Number).empty());
}

TEST_F(ImportDialogTest, NoCrossAccountPostTurnsTransfersIntoPlainEntries) {
  ACCOUNT home = InsertAccount("Home", "Checking");
  // The L line with a name in brackets marks a transfer to the account Savings:Box, which is not
  // in the store.
  WriteFile("t.qif", "!Type:Bank\r\nD1/5/2024\r\nT-5\r\nPMove\r\nL[Savings:Box]\r\n^\r\n");
  pmt::ScriptMessageBox(MBID_OK);
  Open(ImportFormat::QIF);
  // Item 120 switches off posting to the other account. The entry must then carry no cross
  // reference, and the missing account must not be created on the way.
  ASSERT_EQ(Run({[&] { WinSetDlgItemText(dlg_, 102, Path("t.qif").c_str()); },
                 [&] { OpenHolder(0); }, [&] { SelectName(0); }, [&] { Push(120); },
                 [&] { Push(115); }}),
            1u);
  auto rows = Register(home.Record_Number);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].CrossAcc, 0u);
  ACCOUNT savings;
  EXPECT_FALSE(FindAccount("Savings", "Box", &savings));
}

TEST_F(ImportDialogTest, SingleClickOnAHolderEmptiesTheNamesAndOnlyADoubleClickFillsThem) {
  ACCOUNT checking = MakeAccount("Home", "Checking", "12-34");
  std::strcpy(checking.Active_From, "01/02/2020");
  std::strcpy(checking.Active_To, "12/31/2030");
  std::strcpy(checking.Expired, "Y");
  checking.Account_Balance = 1234.5;
  ASSERT_EQ(DBInsertAccount(&checking), 0);
  InsertAccount("Home", "Savings");
  InsertAccount("Work", "Card");

  Open(ImportFormat::CSV);
  std::vector<SHORT> names;
  // Notes how many account names are listed at that moment, so the list shows the effect of the
  // action just before it.
  auto record = [&] { names.push_back(Count(106)); };
  std::string from, to, number, balance;
  SHORT expired = -1;
  // The counts follow the steps: a double click on Home lists its 2 accounts, selecting Work by
  // message empties the list (0), a single click on Home keeps it empty (0), and a second double
  // click brings back 2.
  Run({[&] { ClickItem0(104, true); }, record,
       [&] {
         SelectName(0);
         // Choosing a name copies that account into the dialog's fields. They are read in the same
         // step, before the next holder selection can change them.
         from = Item(109), to = Item(111), number = Item(118), balance = Item(114);
         expired = SHORT(SHORT1FROMMR(WinSendDlgItemMsg(dlg_, 112, BM_QUERYCHECK, 0, 0)));
       },
       [&] { WinSendDlgItemMsg(dlg_, 104, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE)); },
       record, [&] { ClickItem0(104, false); }, record, [&] { ClickItem0(104, true); }, record,
       [&] { Push(DID_CANCEL); }});
  EXPECT_THAT(names, ElementsAre(2, 0, 0, 2));
  EXPECT_EQ(from, "01/02/2020");
  EXPECT_EQ(to, "12/31/2030");
  EXPECT_EQ(number, "12-34");
  EXPECT_EQ(balance, "1234.50");
  EXPECT_EQ(expired, 1);
}

struct MissingChoice {
  ImportFormat format;
  // Turned into lDBConnected, where 0 stands for connected and 1 for not connected.
  bool connected;
  int holders;  // accounts in the store
  int step;  // 0 nothing chosen, 1 holder single-clicked, 2 holder opened
  const char* text;
};

// Walks through the choices an import needs, in the order the dialog asks for them: an account to
// choose from, a holder, an opened holder, an account name. The two formats differ when the holder
// list is empty, where QIF points to the quick add menu and CSV asks for a holder.
TEST_F(ImportDialogTest, ImportWithoutAChoiceSaysWhatIsMissing) {
  const MissingChoice cases[] = {
      {ImportFormat::QIF, true, 0, 0,
       "Please right click in the account holder window to Quick add an account"},
      {ImportFormat::QIF, false, 1, 0,
       "Please right click in the account holder window to Quick add an account"},
      {ImportFormat::CSV, false, 1, 0, "Please select an account holder"},
      {ImportFormat::QIF, true, 1, 0, "Please select an account holder"},
      {ImportFormat::QIF, true, 1, 1, "Please double click an account holder to see account names"},
      {ImportFormat::CSV, true, 1, 2, "Please select an account name"},
  };
  for (const MissingChoice& c : cases) {
    SCOPED_TRACE(c.text);
    ACCOUNT a;
    // The store lives through the whole loop, so the account is inserted once and stays. The case
    // with no holders has to come first for that reason.
    if (c.holders > 0 && !FindAccount("Home", "Checking", &a)) InsertAccount("Home", "Checking");
    lDBConnected = c.connected ? 0 : 1;
    pmt::ClearDialogRecords();
    pmt::ScriptMessageBox(MBID_OK);
    Open(c.format);
    std::vector<std::function<void()>> steps;
    if (c.step == 1) steps.push_back([&] { ClickItem0(104, false); });
    if (c.step == 2) steps.push_back([&] { OpenHolder(0); });
    steps.push_back([&] { Push(115); });
    steps.push_back([&] { Push(DID_CANCEL); });
    EXPECT_EQ(Run(steps), 0u);
    // The store does hold an account in these cases, but without a connection the dialog lists no
    // holder.
    if (!c.connected) EXPECT_EQ(Count(104), 0);
    auto boxes = pmt::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].title, c.format == ImportFormat::QIF ? "QIF Import Error" : "CSV Import Error");
    EXPECT_EQ(boxes[0].style, ULONG(MB_OK | MB_ERROR));
    EXPECT_EQ(boxes[0].owner, dlg_);
    WinDestroyWindow(dlg_);
    dlg_ = NULLHANDLE;
    // The next case looks into the store before it sets the flag for itself, so the connected
    // state is restored here.
    lDBConnected = 0;
  }
}

// Right click in the holder list, "~Add" from the menu, the Add Account dialog filled in by
// keys and left with Enter.
std::vector<std::function<void()>> AddAccountSteps(HWND dlg, const std::string& holder,
                                                    const std::string& name) {
  // Each Tab moves on to the next field, so the steps depend on the tab order of the dialog:
  // holder, name, number, type, from date, to date.
  auto type = [](const std::string& text) {
    pmt::Type(text);
    pmt::Press(display::kKeyTab);
  };
  return {
      [dlg] {
        platform::clock::Advance(2000);  // a click of its own, not the second of a double click
        HWND list = WinWindowFromID(dlg, 104);
        POINTL p{20, 20};
        WinMapWindowPoints(list, HWND_DESKTOP, &p, 1);
        pmt::MouseMove(p.x, p.y);
        pmt::Click(2, p.x, p.y);
      },
      [] { pmt::Press(display::kKeyEnter); },  // the menu's only item, "~Add"
      [=] { type(holder); },
      [=] { type(name); },
      [=] { type("777"); },
      [] {
        // The Add Account dialog is created by the program and its handle is not known here. It is
        // found as the parent of the field that has the focus.
        HWND add = WinQueryWindow(WinQueryFocus(HWND_DESKTOP), QW_PARENT);
        // The type is picked by list position and not typed. Position 1 is the second entry and is
        // stored as account type 2.
        WinSendDlgItemMsg(add, 107, LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
        pmt::Press(display::kKeyTab);
      },
      [=] { type("02/03/2021"); },
      [=] { type("04/05/2031"); },
      [] { pmt::Press(display::kKeyEnter); },
  };
}

// The Add Account dialog refuses an empty holder or account name and a date that is no real
// date from 1980 to 2079: an "Entry Error" box naming the field, the dialog staying open with
// what was typed. Accepted dates are written as MM-DD-YYYY; empty ones stay empty.
TEST_F(ImportDialogTest, AddAccountRefusesMissingNamesAndDatesThatAreNone) {
  struct Case {
    const char* holder;
    const char* name;
    const char* from;
    const char* to;
    const char* box;
  } refused[] = {
      {"", "", "", "", "Holder Name: an account needs the name of its holder."},
      {"   ", "Card", "", "", "Holder Name: an account needs the name of its holder."},
      {"Work", "", "", "", "Account Name: an account needs a name."},
      {"Work", "  ", "", "", "Account Name: an account needs a name."},
      {"Work", "Card", "99-99-9999", "", "Active From Date: \"99-99-9999\" is not a date from 1980 to 2079."},
      {"Work", "Card", "02-30-2024", "", "Active From Date: \"02-30-2024\" is not a date from 1980 to 2079."},
      {"Work", "Card", "1/5/2024", "13/45/2024", "Active To Date: \"13/45/2024\" is not a date from 1980 to 2079."},
      {"Work", "Card", "", "1/1/2100", "Active To Date: \"1/1/2100\" is not a date from 1980 to 2079."},
  };
  // The record goes to the dialog as its create parameter and is filled when an entry is accepted.
  // It starts zeroed so that a refused entry writing to it would show.
  ACCOUNT account;
  std::memset(&account, 0, sizeof account);
  HWND add = NULLHANDLE;
  // WinDlgBox loads and runs the dialog in one call, so its handle is first available inside a
  // step. The later steps share it through the captured reference.
  std::vector<std::function<void()>> steps{[&] { add = WinQueryActiveWindow(HWND_DESKTOP); }};
  auto fill = [&](const char* holder, const char* name, const char* from, const char* to) {
    WinSetDlgItemText(add, 102, holder);
    WinSetDlgItemText(add, 104, name);
    WinSetDlgItemText(add, 110, from);
    WinSetDlgItemText(add, 112, to);
  };
  for (const Case& c : refused) {
    // The case is captured by copy because the steps run after this loop has ended. The other
    // captures are locals that live until WinDlgBox returns.
    steps.push_back([&, c] {
      pmt::ClearDialogRecords();
      fill(c.holder, c.name, c.from, c.to);
      pmt::ScriptMessageBox(MBID_CANCEL);
      // The command is sent and not posted, so the box has been shown and answered by the time the
      // checks below run.
      WinSendMsg(add, WM_COMMAND, MPFROMSHORT(DID_OK), MPVOID);
      SCOPED_TRACE(c.box);
      EXPECT_TRUE(WinIsWindow(hab_, add)) << "the dialog stays";
      const auto boxes = pmt::MessageBoxes();
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, c.box);
      EXPECT_EQ(boxes[0].title, "Entry Error");
      EXPECT_EQ(boxes[0].style, ULONG(MB_CANCEL | MB_ERROR));
      // Setting the fields and reading them back after the refusal shows that the dialog neither
      // clears nor reformats what was typed.
      EXPECT_EQ(Item(102, add), c.holder);
      EXPECT_EQ(Item(110, add), c.from);
      EXPECT_EQ(Item(112, add), c.to);
      EXPECT_STREQ(account.Account_Holder, "") << "the record is untouched";
    });
  }
  // The last step enters valid data and ends the dialog. The from date 1/5/2024 must come back as
  // 01-05-2024, and the empty to date must not be refused.
  steps.push_back([&] {
    fill("Work", "Card", "1/5/2024", "");
    WinSendMsg(add, WM_COMMAND, MPFROMSHORT(DID_OK), MPVOID);
  });
  Script(steps);
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, main_, AddHolderDlgProc, 0, IDD_ADD_ACCOUNT, &account), 1u);
  pmt::SetIdleHook(nullptr);
  EXPECT_STREQ(account.Account_Holder, "Work");
  EXPECT_STREQ(account.Account_Name, "Card");
  EXPECT_STREQ(account.Active_From, "01-05-2024");
  EXPECT_STREQ(account.Active_To, "");
}

TEST_F(ImportDialogTest, QifDialogAddsAnAccountOnceAndRefusesTheSameHolderAndName) {
  InsertAccount("Home", "Checking");
  // Sets the count to zero after the fixture's own insert, so it covers just what the dialog
  // inserts.
  g_rec.accountInserts = 0;
  // One answer is scripted, for the refusal of the second entry. The first entry goes in without a
  // box.
  pmt::ScriptMessageBox(MBID_OK);
  Open(ImportFormat::QIF);
  // The steps take the dialog handle by value, so they can be built only after Open.
  auto steps = AddAccountSteps(dlg_, "Work", "Card");
  SHORT holdersAfterFirst = 0;
  steps.push_back([&] { holdersAfterFirst = Count(104); });
  // The same entry a second time, through the same clicks and keys, must meet the check for an
  // existing holder and name.
  for (auto& s : AddAccountSteps(dlg_, "Work", "Card")) steps.push_back(s);
  steps.push_back([&] { Push(DID_CANCEL); });
  EXPECT_EQ(Run(steps), 0u);

  // Home was there before and Work is new, so the holder list was refreshed while the dialog
  // stayed open.
  EXPECT_EQ(holdersAfterFirst, 2);
  ACCOUNT added;
  ASSERT_TRUE(FindAccount("Work", "Card", &added));
  EXPECT_STREQ(added.Account_Number, "777");
  EXPECT_EQ(added.Account_Type, 2);
  EXPECT_STREQ(added.Active_From, "02-03-2021") << "the typed dates, normalised";
  EXPECT_STREQ(added.Active_To, "04-05-2031");
  EXPECT_STREQ(added.Comments, "Quick Insert");
  EXPECT_EQ(g_rec.accountInserts, 1);
  auto boxes = pmt::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Work already exists with name Card");
  EXPECT_EQ(boxes[0].title, "Insert Error");
  EXPECT_EQ(boxes[0].style, ULONG(MB_OKCANCEL | MB_QUERY));
  using B = platform::dos::test::Beep;
  // The same three tones are recorded twice, once for the accepted entry and once for the refused
  // one.
  EXPECT_THAT(platform::dos::test::Beeps(),
              ElementsAre(B{440, 100}, B{2400, 100}, B{2600, 100}, B{440, 100}, B{2400, 100},
                          B{2600, 100}));
}

// The CSV dialog replaces the typed dates, and refuses a second account of the same holder
// and name as the QIF dialog does: both would answer to one holder and name.
TEST_F(ImportDialogTest, CsvDialogAddsWithTodayAndRefusesTheSameHolderAndName) {
  pmt::ScriptMessageBox(MBID_OK);
  Open(ImportFormat::CSV);
  auto steps = AddAccountSteps(dlg_, "Work", "Card");
  for (auto& s : AddAccountSteps(dlg_, "Work", "Card")) steps.push_back(s);
  steps.push_back([&] { Push(DID_CANCEL); });
  EXPECT_EQ(Run(steps), 0u);
  EXPECT_EQ(g_rec.accountInserts, 1);
  auto boxes = pmt::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Work already exists with name Card");
  ACCOUNT added;
  ASSERT_TRUE(FindAccount("Work", "Card", &added));
  // Typed were 02/03/2021 and 04/05/2031. The stored dates are the day of the fixed clock and a
  // far end date instead.
  EXPECT_STREQ(added.Active_From, "3/14/2026");
  EXPECT_STREQ(added.Active_To, "01/01/2100");
  EXPECT_STREQ(added.Comments, "Quick Insert");
  // The list began empty and holds Work once, so the refused entry added no second line.
  EXPECT_EQ(Count(104), 1);
}

// After an import the accounts view must be built anew from the store while keeping the user's tab
// and selection. Account A has type 2 and must be counted but not displayed. B is selected
// although the file goes to C, so the selection cannot simply follow the import target.
TEST_F(ImportDialogTest, ImportRebuildsTheAccountsViewForTheSelectedTab) {
  // The bank register of the file makes C a checking account (type 1), as it already is.
  ACCOUNT a = AccountKey("A", "One");
  a.Account_Type = 2;
  ASSERT_EQ(DBInsertAccount(&a), 0);
  ACCOUNT b = AccountKey("B", "Two");
  b.Account_Type = 1;
  ASSERT_EQ(DBInsertAccount(&b), 0);
  ACCOUNT c = AccountKey("C", "Three");
  c.Account_Type = 1;
  ASSERT_EQ(DBInsertAccount(&c), 0);
  // Reads the accounts back for their record numbers, which the selection below and the checks at
  // the end go by.
  ASSERT_TRUE(FindAccount("B", "Two", &b));
  ASSERT_TRUE(FindAccount("C", "Three", &c));
  WriteFile("c.qif", Qif("Rent", -500));

  // The accounts view with a stale list, the tab of type 1 chosen, account B selected.
  mwd_.usScreen = SCREEN_ACCOUNTS;
  PVOID mem = nullptr;
  ASSERT_EQ(DosAllocMem(&mem, 3 * sizeof(ACCOUNT_TYPES), fALLOC), 0u);
  mwd_.Session.pAccount_Types = static_cast<ACCOUNT_TYPES*>(mem);
  mwd_.Session.ulNumTypes = 2;
  // Marks the tab of type 1 as the chosen one, which is what limits the displayed accounts to B
  // and C.
  mwd_.Session.pAccount_Types[1].Selected = 1;
  ASSERT_EQ(DosAllocMem(&mem, sizeof(ACCOUNT), fALLOC), 0u);
  mwd_.Session.pAccount = static_cast<ACCOUNT*>(mem);
  ASSERT_EQ(DosAllocMem(&mem, sizeof(ACCOUNT*), fALLOC), 0u);
  mwd_.AccountsList.pAccountDisp = static_cast<ACCOUNT**>(mem);
  // The view claims one account while the store has three. A count of 3 after the run can
  // therefore come only from a rebuild.
  mwd_.Session.ulNumAcct = 1;
  mwd_.AccountsList.bAccountSelected = TRUE;
  // The selection is kept by record number and not by list position, since positions can change
  // when the list is rebuilt.
  mwd_.Session.ulRecord_Num = b.Record_Number;

  pmt::ScriptMessageBox(MBID_OK);
  Open(ImportFormat::QIF);
  // Holders are listed as A, B, C, so index 2 opens C.
  ASSERT_EQ(Run({[&] { WinSetDlgItemText(dlg_, 102, Path("c.qif").c_str()); },
                 [&] { OpenHolder(2); }, [&] { SelectName(0); }, [&] { Push(115); }}),
            1u);

  const AccountsListState& d = mwd_.AccountsList;
  EXPECT_EQ(mwd_.usScreen, SCREEN_ACCOUNTS);
  // The session holds the three accounts and the display just the two of type 1. With B at 0 and C
  // at -500 the total is -500, and C shows the one imported entry.
  ASSERT_EQ(mwd_.Session.ulNumAcct, 3u);
  ASSERT_EQ(d.ulDisplayCount, 2u);
  EXPECT_STREQ(d.pAccountDisp[0]->Account_Holder, "B");
  EXPECT_STREQ(d.pAccountDisp[1]->Account_Holder, "C");
  EXPECT_EQ(d.pAccountDisp[1]->Entries, 1u);
  EXPECT_DOUBLE_EQ(d.dTotalBalance, -500);
  ASSERT_TRUE(d.bAccountSelected);
  // The list position must lead back to B in the new array, and the record there must carry the
  // selected mark too.
  EXPECT_EQ(d.pAccountDisp[d.ulListNum]->Record_Number, b.Record_Number);
  EXPECT_TRUE(d.pAccountDisp[d.ulListNum]->bSelected);
}

// The counterpart of the rebuild test: with no view up the import still stores its entry, but the
// main window's account data stays empty.
TEST_F(ImportDialogTest, ImportWithNoViewShownLeavesTheMainWindowAlone) {
  ACCOUNT home = InsertAccount("Home", "Checking");
  WriteFile("a.qif", Qif("First", 10));
  pmt::ScriptMessageBox(MBID_OK);
  Open(ImportFormat::QIF);
  ASSERT_EQ(Run({[&] { WinSetDlgItemText(dlg_, 102, Path("a.qif").c_str()); },
                 [&] { OpenHolder(0); }, [&] { SelectName(0); }, [&] { Push(115); }}),
            1u);
  EXPECT_THAT(Payees(home.Record_Number), ElementsAre("First"));
  EXPECT_EQ(mwd_.usScreen, SCREEN_NONE);
  EXPECT_EQ(mwd_.Session.pAccount, nullptr);
  EXPECT_EQ(mwd_.Session.ulNumAcct, 0u);
  auto boxes = pmt::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  // With a single file the text takes another form than with several: "1 File" in the singular and
  // "image(s)" with a small i.
  EXPECT_EQ(boxes[0].text, "1 File Imported\r\n1 Deposits\r\n0 Withdrawals\r\n0 Check image(s)");
}

// ---- the per-file loop without a window ----

class ImportLoopTest : public ImportDialogTest {
 protected:
  // Runs the loop with no dialog and no window. The account is read again into a copy, so the
  // caller's record stays unchanged. The check is an EXPECT because ASSERT macros cannot be used
  // in a function that returns a value.
  IMPORT_TOTALS Import(ImportFormat format, ACCOUNT* account,
                       const std::vector<std::string>& paths) {
    ACCOUNT a = *account;
    EXPECT_EQ(DBSelectAccountRecNum(&a), 0);
    return ImportFiles(format, &a, paths, true, NULLHANDLE, 0);
  }
};

TEST_F(ImportLoopTest, FailedFilesAreNeitherCountedNorRecorded) {
  ACCOUNT home = InsertAccount("Home", "Checking");
  // The entry is a transfer to an account that does not exist, so the import has to create it and
  // runs into the failure set up below.
  WriteFile("transfer.qif", "!Type:Bank\r\nD1/5/2024\r\nT-5\r\nL[Nobody:Here]\r\n^\r\n");
  g_rec.failAccountInsert = true;  // the transfer's account cannot be made: result 100
  pmt::ScriptMessageBox(MBID_CANCEL);
  // Both files fail in different ways: the first cannot be opened and shows a box, the second
  // fails without one. The file count still covers both, while the imported count and the history
  // stay at nothing.
  IMPORT_TOTALS t = Import(ImportFormat::QIF, &home, {Path("missing.qif"), Path("transfer.qif")});
  EXPECT_EQ(t.usImportedFiles, 0);
  EXPECT_EQ(t.usFileCount, 2);
  EXPECT_TRUE(g_history.empty());
  auto boxes = pmt::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);  // 100 shows nothing
  EXPECT_EQ(boxes[0].text, "DOS Error ERROR_FILE_NOT_FOUND opening file " + Path("missing.qif") +
                               ": the file does not exist");
  EXPECT_EQ(boxes[0].title, "Dos File Error");
  EXPECT_EQ(boxes[0].style, ULONG(MB_CANCEL | MB_ERROR));
}

// A receipt file belongs to the member whose number stands in its name. The import goes to Card
// with number 1111111, so both files must be refused before an entry is stored.
TEST_F(ImportLoopTest, ReceiptsOfAnotherMemberSayWhichWay) {
  ACCOUNT card = AccountKey("Club", "Card");
  std::strcpy(card.Account_Number, "1111111");
  ASSERT_EQ(DBInsertAccount(&card), 0);
  ACCOUNT other = AccountKey("Club", "Other");
  std::strcpy(other.Account_Number, "2222222");
  ASSERT_EQ(DBInsertAccount(&other), 0);
  ASSERT_TRUE(FindAccount("Club", "Card", &card));
  const std::string text =
      "\xEF\xBB\xBF\"Transaction number\",\"Purchase date\",\"Activity date\",\"Club Number\","
      "\"Club Name\",\"Item number\",\"Name\",\"Quantity\",\"Price(includes savings)\","
      "\"Tax flag\",\"Tax rate\",\"Sales tax(per entire order)\","
      "\"SubTotal(per entire order)\",\"Total(per entire order)\"\r\n"
      "\"\",\"2024-03-05\",\"\",\"\",\"\",\"1\",\"Gum\",\"1\",\"1.00\",\"\",\"\",\"\",\"\",\"\"\r\n";
  // Both files have the same content, so the number in the name is the sole difference. 3333333
  // belongs to no account in the store, while 2222222 is the number of Other, and the two
  // situations get different messages.
  WriteFile("inclub-purchases-3333333-2024-03.csv", text);
  WriteFile("inclub-purchases-2222222-2024-03.csv", text);
  pmt::ScriptMessageBox(MBID_CANCEL);
  pmt::ScriptMessageBox(MBID_CANCEL);
  IMPORT_TOTALS t = Import(ImportFormat::CSV, &card,
                           {Path("inclub-purchases-3333333-2024-03.csv"),
                            Path("inclub-purchases-2222222-2024-03.csv")});
  EXPECT_EQ(t.usImportedFiles, 0);
  EXPECT_TRUE(g_history.empty());
  EXPECT_TRUE(Register(card.Record_Number).empty());
  auto boxes = pmt::MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Member Number in .csv does not match Member Number in Account ");
  EXPECT_EQ(boxes[1].text, "Member Number in .csv does not match Account Number");
  for (const auto& b : boxes) {
    EXPECT_EQ(b.title, "CSV Import Error");
    EXPECT_EQ(b.style, ULONG(MB_CANCEL | MB_ERROR));
  }
}

// The loop over its sink alone: the history question, a file's failure and the progress go
// to the sink, in their order, and no box is shown; a declined file is neither read nor
// recorded.
struct ScriptedSink : exchange::ImportSink {
  // Used up from the front, one for each question. Once the list is empty, further questions are
  // answered with no.
  std::vector<bool> answers;       // to the questions, in order
  std::vector<std::string> lines;  // what reached the sink, in order
  // The position within a file is left out of the record, so the expected lines do not depend on
  // how often it is reported.
  void Progress(ULONG) override {}
  void Status(const std::string& text) override { lines.push_back("status: " + text); }
  void Note(const std::string& text, const std::string& title, exchange::NoteKind) override {
    lines.push_back("note " + title + ": " + text);
  }
  bool Ask(const std::string& text, const std::string& title) override {
    lines.push_back("ask " + title + ": " + text);
    const bool answer = !answers.empty() && answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    return answer;
  }
  void Tell(const std::string& text, const std::string& title,
            exchange::NoteKind kind) override {
    // Errors are marked in the recorded line, so a comparison of the text also checks the kind of
    // message.
    lines.push_back("tell " + title + (kind == exchange::NoteKind::kError ? " (error): " : ": ") +
                    text);
  }
};

TEST_F(ImportLoopTest, TheLoopAsksAndTellsThroughItsSinkOnly) {
  ACCOUNT home = InsertAccount("Home", "Checking");
  // Both files are entered in the history beforehand, so the loop has to ask about each of them.
  for (const auto& [name, payee] : {std::pair{"a.qif", "First"}, {"b.qif", "Second"}}) {
    WriteFile(name, Qif(payee, -1));
    RememberImport(home.Record_Number, Path(name));
  }
  ACCOUNT a = home;
  ASSERT_EQ(DBSelectAccountRecNum(&a), 0);
  ScriptedSink sink;
  // The first answer declines a.qif and the second lets b.qif through. The missing file raises no
  // question, so two answers are enough.
  sink.answers = {false, true};
  const IMPORT_TOTALS t = ImportFiles(
      ImportFormat::QIF, &a, {Path("a.qif"), Path("b.qif"), Path("missing.qif")}, true, sink, 0);
  EXPECT_EQ(t.usImportedFiles, 1);
  EXPECT_EQ(t.usFileCount, 3);
  // A declined file and a file that cannot be opened do not stop the run.
  EXPECT_TRUE(t.bGoOn);
  EXPECT_THAT(Payees(home.Record_Number), ElementsAre("Second"));
  // A status follows each file whatever became of it, and the first number moves only when a file
  // was read: 0 after the declined one, 1 after b.qif, still 1 after the missing one.
  EXPECT_THAT(
      sink.lines,
      ElementsAre("ask Import Error: " + Path("a.qif") +
                      "\r\nwas imported on 01-02-2026 at 10.11.12, Continue?",
                  "status: 0 of 3 Imported",
                  "ask Import Error: " + Path("b.qif") +
                      "\r\nwas imported on 01-02-2026 at 10.11.12, Continue?",
                  "status: 1 of 3 Imported",
                  "tell Dos File Error (error): DOS Error ERROR_FILE_NOT_FOUND opening file " +
                      Path("missing.qif") + ": the file does not exist",
                  "status: 1 of 3 Imported"));
  EXPECT_TRUE(pmt::MessageBoxes().empty());
  std::vector<std::string> history;
  for (const auto& h : g_history) history.push_back(h.File_Name);
  EXPECT_THAT(history, ElementsAre(Path("a.qif"), Path("b.qif"), Path("b.qif")))
      << "only the file read is recorded again";
}

TEST_F(ImportLoopTest, RealFilesOfOtherProgramsGoThroughBothLoops) {
  ACCOUNT home = InsertAccount("Home", "Checking");
  std::vector<std::string> qif, all;
  for (const char* sub : {"real/qif", "real/ofx"}) {
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(CVL_FIXTURES) + "/" + sub)) {
      const std::string path = entry.path().string();
      // Text files lying beside the samples are not import data and are passed over.
      if (entry.path().extension() == ".txt") continue;
      all.push_back(path);
      // The QIF files go into both lists: they are imported once as QIF and again as CSV, together
      // with the OFX files.
      if (std::string(sub) == "real/qif") qif.push_back(path);
    }
  }
  // A directory is read in no fixed order, so the paths are sorted to give the same import order
  // on each run.
  std::sort(qif.begin(), qif.end());
  std::sort(all.begin(), all.end());
  // Keeps the test from passing on an empty or nearly empty sample folder, where the counts below
  // would agree without proving much.
  ASSERT_GE(qif.size(), 5u);
  IMPORT_TOTALS t = Import(ImportFormat::QIF, &home, qif);
  EXPECT_EQ(t.usImportedFiles, qif.size());
  EXPECT_FALSE(Register(home.Record_Number).empty());
  // The CSV reading takes any text; none of them fails, and lines that are no entries are
  // named in each file's report. (Another account: the history knows the QIF files for this
  // one.)
  ACCOUNT other = InsertAccount("Home", "Other");
  t = Import(ImportFormat::CSV, &other, all);
  // Boxes are allowed here, but just the report that some lines could not be stored. A box of
  // another kind would point to a file that failed.
  for (const auto& b : pmt::MessageBoxes()) {
    EXPECT_EQ(b.title, "Import Error") << b.text;
    EXPECT_THAT(b.text, ::testing::HasSubstr("could not be stored and")) << b.text;
  }
  EXPECT_EQ(t.usImportedFiles, all.size());
  // Each file is recorded once per run, so the history has the QIF files of the first run plus the
  // full list of the second.
  EXPECT_EQ(g_history.size(), qif.size() + all.size());
}

}  // namespace

}  // namespace finance
