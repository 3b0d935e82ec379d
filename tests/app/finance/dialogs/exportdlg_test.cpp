// The export dialog (both forms) and the generator dialog on the headless desktop, driven
// with mouse and keys: what they write, the boxes they show, and the fields they normalise.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "csvfile.h"
#include "ctltest.h"
#include "dialogsteps.h"
#include "display.h"
#include "dlg_export.h"
#include "dlg_generate.h"
#include "dosclock.h"
#include "dostest.h"
#include "exchange_fixture.h"
#include "export_fixture.h"
#include "exportdlg.h"
#include "pmctl.h"
#include "pmdlg.h"
#include "pmtest.h"
#include "pmwin.h"
#include "qifgendlg.h"
#include "qifwriter.h"
#include "resources.h"

namespace finance {

namespace {

namespace pmt = platform::pm::test;
namespace display = platform::display;

// Runs the export and generator dialogs on a headless desktop and checks the files, message boxes
// and field texts they leave. WinDlgBox returns only when the dialog has ended, so a test first
// queues its actions with Script and then calls Run. The queued steps are fed one at a time when
// the message queue is idle, and they pass results out through captured locals, which must
// therefore outlive the run. Answers to message boxes are scripted beforehand for the same reason.
// The window that owns the dialogs uses this procedure, which leaves every message to the default
// handling.
MRESULT OwnerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// Common base of the dialog tests. It sets up the desktop, the queue, an owner window and the
// dialog templates for each test and takes them down again, so no window or pending step carries
// over; the derived classes add the Run that opens their dialog.
class DialogTest : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    // A fixed clock keeps anything that depends on the current date or time the same on every run.
    platform::clock::SetFixed(2024, 5, 6, 10, 20, 30);
    pmt::UseHeadless(800, 600);
    hab_ = WinInitialize(0);
    ASSERT_NE(hab_, NULLHANDLE);
    // Presentation Manager needs a message queue on the thread before windows can be created, so
    // this comes ahead of the owner window.
    hmq_ = WinCreateMsgQueue(hab_, 0);
    ASSERT_TRUE(RegisterControlClasses(hab_));
    // The class has to be registered before the window of that class is created below.
    ASSERT_TRUE(WinRegisterClass(hab_, "DlgOwner", OwnerProc, 0, 0));
    owner_ = WinCreateWindow(HWND_DESKTOP, "DlgOwner", "", WS_VISIBLE, 0, 0, 800, 600,
                             NULLHANDLE, HWND_TOP, 7, nullptr, nullptr);
    ASSERT_NE(owner_, NULLHANDLE);
    // TearDown clears the resources, so the templates are registered anew for each test.
    RegisterExportDialog();
    RegisterGenerateDialog();
    pmt::ClearDialogRecords();
    // The step queue is shared between tests; it is emptied before feeding starts, so that a step
    // left by an earlier test cannot run here.
    IdleSteps().clear();
    FeedIdleSteps();
  }
  void TearDown() override {
    // The hook goes first: queued steps hold this fixture's pointer and must not run while its
    // windows are being destroyed.
    pmt::SetIdleHook(nullptr);
    IdleSteps().clear();
    // Taken down in the reverse order of creation: the window needs the queue, and the queue needs
    // the anchor block.
    WinDestroyWindow(owner_);
    WinDestroyMsgQueue(hmq_);
    WinTerminate(hab_);
    platform::pm::ClearResources();
    pmt::ClearDialogRecords();
    platform::clock::UseSystem();
    ExchangeTest::TearDown();
  }

  // Steps fed one per idle queue while the dialog runs; the first one finds the dialog.
  void Script(std::vector<std::function<void()>> steps) {
    IdleSteps().clear();
    // The dialog does not exist yet when Script is called. This step runs inside the dialog's own
    // message loop, where the active window is the dialog, and the later steps depend on the
    // handle it stores.
    IdleSteps().push_back([this] { dlg_ = WinQueryActiveWindow(HWND_DESKTOP); });
    for (auto& s : steps) IdleSteps().push_back(std::move(s));
  }
  // A mouse click in the middle of item id.
  void Click(ULONG id) {
    HWND item = WinWindowFromID(dlg_, id);
    // A failed ASSERT leaves only this function, not the test; the remaining steps still run.
    ASSERT_NE(item, NULLHANDLE) << id;
    RECTL r;
    WinQueryWindowRect(item, &r);
    // The rectangle is in the item's own coordinates, so its middle has to be mapped to the
    // desktop for the mouse. An item of 80 by 20 at desktop position 100, 50 has its middle at 40,
    // 10 and is clicked at 140, 60.
    POINTL p{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
    WinMapWindowPoints(item, HWND_DESKTOP, &p, 1);
    pmt::MouseMove(p.x, p.y);
    pmt::Click(1, p.x, p.y);
  }
  // Clicks into a field, clears it and types text.
  std::vector<std::function<void()>> Fill(ULONG id, std::string text) {
    // Three separate steps, so the click's focus change is processed before the field is emptied
    // and the keys arrive. The id and text are captured by value because the steps run after this
    // function has returned.
    return {[this, id] { Click(id); },
            [this, id] { WinSetDlgItemText(dlg_, id, ""); },
            [text] { pmt::Type(text); }};
  }
  std::string Item(ULONG id) {
    // The size passed includes the terminating zero, so at most 299 characters come back.
    char text[300] = "";
    WinQueryDlgItemText(dlg_, id, sizeof text, text);
    return text;
  }
  // Types `start` and `end` into the date fields `startId` and `endId`, clicks `away` so the
  // end date loses the focus, keeps what the two fields then read in `read` and cancels.
  std::vector<std::function<void()>> DatesOnLeaving(ULONG startId, std::string start,
                                                    ULONG endId, std::string end, ULONG away,
                                                    std::pair<std::string, std::string>& read) {
    // Filling the end field begins with a click on it, which takes the focus from the start field;
    // both dates have thus been left by the time they are read.
    std::vector<std::function<void()>> out = Fill(startId, std::move(start));
    for (auto& step : Fill(endId, std::move(end))) out.push_back(std::move(step));
    out.push_back([this, away] { Click(away); });
    // Reading is a step of its own, so the focus change caused by the click on `away` has been
    // handled first. `read` is captured by reference and must live until Run returns.
    out.push_back([this, startId, endId, &read] {
      read = {Item(startId), Item(endId)};
      Click(DID_CANCEL);
    });
    return out;
  }
  // The step that keeps whether the dialog is still shown in `visible` and cancels it.
  std::function<void()> CancelNotingVisible(bool& visible) {
    // The cancel also ends the modal loop; without it, a dialog that stayed open would keep Run
    // from returning.
    return [this, &visible] {
      visible = WinIsWindowVisible(dlg_);
      Click(DID_CANCEL);
    };
  }

  HAB hab_ = NULLHANDLE;
  HMQ hmq_ = NULLHANDLE;
  HWND owner_ = NULLHANDLE;
  // Null until the first step queued by Script has run, so only steps can use it, not the code
  // before Run.
  HWND dlg_ = NULLHANDLE;
};

// Joins single steps and lists of steps into one list in argument order. Steps(click, Fill(...),
// click) gives 1 + 3 + 1 = 5 steps.
template <typename... V>
std::vector<std::function<void()>> Steps(V... parts) {
  std::vector<std::function<void()>> out;
  (
      [&](auto&& p) {
        // A lambda converts to a step and is appended as it is; the vector from Fill does not
        // convert, so its elements are appended one by one. The comma fold visits the arguments
        // from left to right, which keeps the script in order.
        if constexpr (std::is_convertible_v<decltype(p), std::function<void()>>)
          out.push_back(p);
        else
          out.insert(out.end(), p.begin(), p.end());
      }(parts),
      ...);
  return out;
}

// Adds the stored accounts of the export fixture and keeps the Visa account's record ready to be
// handed to either form.
class ExportDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    f_ = exporttest::BuildFixture();
    // Only the record number is set by hand; the select by number then fills in the remaining
    // fields of the cleared record.
    std::memset(&visa_, 0, sizeof visa_);
    visa_.Record_Number = f_.visa;
    ASSERT_EQ(DBSelectAccountFromNumber(&visa_), 0);
  }
  ULONG Run(PFNWP proc) {
    // The dialog receives the address of visa_, so the record has to stay in place during the run.
    // The tests see 1 after a written export and 0 after a cancel.
    return WinDlgBox(HWND_DESKTOP, owner_, proc, NULLHANDLE, IDD_FILEEXPORT, &visa_);
  }
  exporttest::Fixture f_;
  ACCOUNT visa_;
};

TEST_F(ExportDialogTest, BothFormsShowTheAccountAndTheirOwnTitles) {
  struct Case {
    PFNWP proc;
    const char* title;
    const char* button;
  } cases[] = {{QIFFileExportDlgProc, "QIF File Export", "~Export QIF"},
               {CSVFileExportDlgProc, "CSV File Export", "~Export CSV"}};
  for (const Case& c : cases) {
    std::string title, button, holder, name, record;
    LONG limit = 0;
    // The step only collects values, because the controls are gone once Run returns; the
    // comparisons follow afterwards. The captured locals belong to this pass of the loop, and the
    // run ends within it.
    Script({[&] {
      char t[64] = "";
      WinQueryWindowText(dlg_, sizeof t, t);
      title = t;
      button = Item(IDB_EXPORT_RUN);
      holder = Item(IDT_EXPORT_ACCOUNT_HOLDER);
      name = Item(IDT_EXPORT_ACCOUNT_NAME);
      record = Item(IDT_EXPORT_RECORD);
      // The message returns the limit in the low half of the result.
      limit = LONG(SHORT1FROMMR(
          WinSendDlgItemMsg(dlg_, IDE_EXPORT_FILE, EM_QUERYTEXTLIMIT, MPVOID, MPVOID)));
      Click(DID_CANCEL);
    }});
    EXPECT_EQ(Run(c.proc), 0u);
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(button, c.button);
    EXPECT_EQ(holder, "Home");
    EXPECT_EQ(name, "Visa");
    // The field holds the address of the record passed to the dialog, written as a decimal number,
    // and not the account's Record_Number.
    EXPECT_EQ(record, std::to_string(reinterpret_cast<uintptr_t>(&visa_)));
    EXPECT_GE(limit, 259);
  }
}

// Leaving a field rewrites a readable date, here jan 5 2003 to 01-05-2003. Text that is no date
// remains as typed and brings up no box at that point; it is refused only when the export is
// started.
TEST_F(ExportDialogTest, DatesAreNormalisedOrKeptAsTypedOnLeavingTheField) {
  std::pair<std::string, std::string> read;
  Script(DatesOnLeaving(IDE_EXPORT_START, "jan 5 2003", IDE_EXPORT_END, "hello", IDE_EXPORT_FILE,
                        read));
  EXPECT_EQ(Run(QIFFileExportDlgProc), 0u);
  EXPECT_EQ(read.first, "01-05-2003");
  EXPECT_EQ(read.second, "hello");
}

// Presses Export five times, each time after curing the previous complaint, so the boxes also show
// the order of the checks: the name, then blank dates, then dates that cannot be read. The last
// round makes the end date good and the start date bad.
TEST_F(ExportDialogTest, MissingNameOrDatesAreReportedAndTheDialogStays) {
  // One answer for each of the five boxes; they all come up within a single run of the dialog.
  for (int k = 0; k < 5; ++k) pmt::ScriptMessageBox(MBID_CANCEL);
  bool visibleAfter = false;
  std::string endAfter;
  bool endFocused = false;
  Script(Steps([this] { Click(IDB_EXPORT_RUN); },
               Fill(IDE_EXPORT_FILE, "out"), [this] { Click(IDB_EXPORT_RUN); },
               Fill(IDE_EXPORT_START, "1/1/2000"), [this] { Click(IDB_EXPORT_RUN); },
               Fill(IDE_EXPORT_END, "99/99/2024"), [this] { Click(IDB_EXPORT_RUN); },
               [&] {
                 endAfter = Item(IDE_EXPORT_END);
                 // The refused end date has the focus again, although the last click was on the
                 // button.
                 endFocused = WinQueryFocus(HWND_DESKTOP) == WinWindowFromID(dlg_, IDE_EXPORT_END);
               },
               Fill(IDE_EXPORT_START, "2/30/2001"), Fill(IDE_EXPORT_END, "1/1/2002"),
               [this] { Click(IDB_EXPORT_RUN); }, CancelNotingVisible(visibleAfter)));
  EXPECT_EQ(Run(QIFFileExportDlgProc), 0u);
  EXPECT_TRUE(visibleAfter);
  EXPECT_EQ(endAfter, "99/99/2024") << "the typed date stays";
  EXPECT_TRUE(endFocused);
  auto boxes = pmt::MessageBoxes();
  ASSERT_EQ(boxes.size(), 5u);
  const std::pair<const char*, const char*> expected[] = {
      {"A File name is required.", "File Name Error"},
      {"Starting date can not be blank.", "Date Error"},
      {"Ending date can not be blank.", "Date Error"},
      {"Ending Date: \"99/99/2024\" is not a date from 1980 to 2079.", "Date Error"},
      {"Starting Date: \"2/30/2001\" is not a date from 1980 to 2079.", "Date Error"}};
  for (size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(boxes[k].text, expected[k].first);
    EXPECT_EQ(boxes[k].title, expected[k].second);
    EXPECT_EQ(boxes[k].style, ULONG(MB_CANCEL));
    EXPECT_EQ(boxes[k].parent, HWND_DESKTOP);
    EXPECT_EQ(boxes[k].owner, dlg_);
  }
  // The typed name out would have become out.qif, so that is the name that must not exist.
  EXPECT_FALSE(std::filesystem::exists("out.qif"));
}

// The typed name ends in upper-case .QIF and still gets .qif added. The content is judged against
// a direct call of the writer with the same range, given in the normalised form the dialog
// produces.
TEST_F(ExportDialogTest, ARangeIsExportedUnderTheNameWithQifAdded) {
  Script(Steps(Fill(IDE_EXPORT_START, "12/31/1999"), Fill(IDE_EXPORT_END, "1/1/2000"),
               Fill(IDE_EXPORT_FILE, "Report.QIF"), [this] { Click(IDB_EXPORT_RUN); }));
  EXPECT_EQ(Run(QIFFileExportDlgProc), 1u);
  EXPECT_TRUE(pmt::MessageBoxes().empty());
  ASSERT_TRUE(std::filesystem::exists("Report.QIF.qif"));
  // The writer gets a copy, so the fixture's own record is not touched by the direct call.
  ACCOUNT a = visa_;
  ASSERT_EQ(ExportQIF("direct.qif", &a, "12-31-1999", "01-01-2000"), 0);
  EXPECT_EQ(ReadFile("Report.QIF.qif"), ReadFile("direct.qif"));
  // Two files can be equal and both lack the entries; this makes sure that the entry on the first
  // day of the range was written.
  EXPECT_NE(ReadFile("direct.qif").find("D12/31/99"), std::string::npos);
}

TEST_F(ExportDialogTest, AllTransactionsToAFullPath) {
  // The path has blanks in it and already ends in lower-case .qif. The file is read back below
  // under exactly this name, so nothing is added in this case.
  const std::string path = dir_ + "/exports/all of them.qif";
  std::filesystem::create_directory(dir_ + "/exports");
  // Both locals start with the opposite of what is expected, so the checks fail if the step that
  // sets them never runs.
  bool startEnabled = true;
  std::string start = "x";
  Script(Steps(Fill(IDE_EXPORT_START, "1/1/2000"), [this] { Click(IDC_EXPORT_ALL); },
               [&] {
                 startEnabled = WinIsWindowEnabled(WinWindowFromID(dlg_, IDE_EXPORT_START));
                 start = Item(IDE_EXPORT_START);
               },
               Fill(IDE_EXPORT_FILE, path), [this] { Click(IDB_EXPORT_RUN); }));
  EXPECT_EQ(Run(QIFFileExportDlgProc), 1u);
  EXPECT_FALSE(startEnabled);
  EXPECT_EQ(start, "");
  ACCOUNT a = visa_;
  // Empty dates ask the writer for all entries, which is what the check box means; ticking it also
  // disables and empties the start date typed before.
  ASSERT_EQ(ExportQIF("direct.qif", &a, "", ""), 0);
  EXPECT_EQ(ReadFile(path), ReadFile("direct.qif"));
}

TEST_F(ExportDialogTest, AFileThatCannotBeWrittenIsReportedWithItsReason) {
  pmt::ScriptMessageBox(MBID_CANCEL);
  bool visibleAfter = false;
  // Choosing all transactions takes the dates out of play, so the missing folder is the only thing
  // left to complain about.
  Script(Steps([this] { Click(IDC_EXPORT_ALL); }, Fill(IDE_EXPORT_FILE, "nodir/out"),
               [this] { Click(IDB_EXPORT_RUN); },
               CancelNotingVisible(visibleAfter)));
  EXPECT_EQ(Run(QIFFileExportDlgProc), 0u);
  EXPECT_TRUE(visibleAfter);
  auto boxes = pmt::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "File Error");
  // The message gives the name with its extension, that is the file actually attempted and not the
  // text typed.
  EXPECT_EQ(boxes[0].text,
            "The file nodir/out.qif could not be written.\r\n"
            "REASON: a folder is missing (ERROR_PATH_NOT_FOUND)");
  EXPECT_EQ(boxes[0].style, ULONG(MB_CANCEL | MB_ERROR));
  EXPECT_EQ(boxes[0].owner, dlg_);
}

// What lies at the export's name: a pipe or a link to a device is refused in words and left
// as it is, the dialog staying for another name; a 0600 file is replaced and keeps its
// permissions; a full disk is reported in words and keeps the old file whole. Both forms.
TEST_F(ExportDialogTest, WhatLiesAtTheNameIsRefusedInWordsOrReplacedWhole) {
  // Each row prepares what lies at the file name, names the expected reason and then examines what
  // is left there. The rows run once for each form.
  struct Case {
    const char* name;
    std::function<void(const std::string&)> before;
    const char* reason;  // "" when the export is written
    std::function<void(const std::string&)> after;
  } cases[] = {
      {"a pipe", [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
       "it is a pipe (FIFO), not a regular file; it was left as it is",
       [](const std::string& f) { EXPECT_TRUE(std::filesystem::is_fifo(f)); }},
      {"a link to a device",
       [](const std::string& f) { std::filesystem::create_symlink("/dev/null", f); },
       "it is a link to a device, not a regular file; it was left as it is",
       [](const std::string& f) { EXPECT_TRUE(std::filesystem::is_symlink(f)); }},
      {"a 0600 file",
       [](const std::string& f) {
         WriteFile(f, "old");
         ::chmod(f.c_str(), 0600);
       },
       "",
       [](const std::string& f) {
         EXPECT_NE(ReadFile(f), "old");
         struct stat st {};
         ::stat(f.c_str(), &st);
         // The mode also carries the file type, so it is masked down to the permission bits before
         // the comparison.
         EXPECT_EQ(st.st_mode & 07777, 0600u);
       }},
      {"a full disk",
       [](const std::string& f) {
         WriteFile(f, "old");
         // Switched on only after the old file has been written, or that write would be affected
         // too.
         platform::dos::test::FailWritesAfter(1, ENOSPC);
       },
       "the disk is full (ERROR_DISK_FULL)",
       [](const std::string& f) { EXPECT_EQ(ReadFile(f), "old"); }},
  };
  for (const bool csv : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (csv ? " (CSV)" : " (QIF)"));
      // The row's position in the table goes into the name, giving qif0.qif to qif3.qif and the
      // same for csv, so no row meets a file left by another. This needs c to be a reference into
      // the array; a copy would have an unrelated address.
      const std::string file = std::string(csv ? "csv" : "qif") + std::to_string(&c - cases) +
                               (csv ? ".csv" : ".qif");
      c.before(file);
      pmt::ClearDialogRecords();
      pmt::ScriptMessageBox(MBID_CANCEL);
      // The final cancel is for the refused rows, where the dialog is still open and then returns
      // 0. After a written export the dialog has already ended with 1.
      Script(Steps([this] { Click(IDC_EXPORT_ALL); }, Fill(IDE_EXPORT_FILE, file),
                   [this] { Click(IDB_EXPORT_RUN); }, [this] { Click(DID_CANCEL); }));
      const ULONG result = Run(csv ? CSVFileExportDlgProc : QIFFileExportDlgProc);
      // Write failures are switched off before any check, because an ASSERT may leave the test
      // early and the next row has to write its own files.
      platform::dos::test::FailWritesAfter(0, 0);
      const auto boxes = pmt::MessageBoxes();
      if (c.reason[0] == '\0') {
        EXPECT_EQ(result, 1u);
        EXPECT_TRUE(boxes.empty());
      } else {
        EXPECT_EQ(result, 0u) << "the dialog stays for another name";
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "File Error");
        EXPECT_EQ(boxes[0].text, "The file " + file + " could not be written.\r\nREASON: " +
                                     c.reason);
      }
      c.after(file);
    }
  }
}

// Exports through the CSV form, imports the file into a second account and compares the two
// registers entry by entry, so the writer and the reader are tested against each other.
TEST_F(ExportDialogTest, CsvFormWritesAFileTheCsvReaderReadsBack) {
  Script(Steps([this] { Click(IDC_EXPORT_ALL); }, Fill(IDE_EXPORT_FILE, "visa"),
               [this] { Click(IDB_EXPORT_RUN); }));
  EXPECT_EQ(Run(CSVFileExportDlgProc), 1u);
  std::string text = ReadFile("visa.csv");
  EXPECT_EQ(text.rfind("Account Holder: Home\r\nAccount Name: Visa\r\n", 0), 0u) << text;
  // Read back into another account: the file begins with the program's own key lines, so
  // every amount comes back as it was.
  ACCOUNT copy = InsertAccount("Copy", "Card");
  // Everything before Account Number is the two key lines of the exported account; they are
  // exchanged for those of the new one, and the rest of the file stays as written.
  text.replace(0, text.find("Account Number"), "Account Holder: Copy\r\nAccount Name: Card\r\n");
  WriteFile("back.csv", text);
  ACCOUNT caller = AccountKey("Copy", "Card");
  ULONG d = 0, w = 0, i = 0;
  ASSERT_EQ(ImportCSV("back.csv", &caller, &d, &w, &i, NULLHANDLE, 0, 0), 0);
  auto original = Register(f_.visa);
  auto back = Register(copy.Record_Number);
  // The sizes must agree before the loop, which uses one index for both registers.
  ASSERT_EQ(back.size(), original.size());
  for (size_t k = 0; k < back.size(); ++k) {
    EXPECT_STREQ(back[k].Acc_Date, original[k].Acc_Date);
    EXPECT_STREQ(back[k].Payee, original[k].Payee);
    EXPECT_EQ(double(back[k].Amount), double(original[k].Amount));
  }
}

// ---- the generator dialog -------------------------------------------------------------------

class GenerateDialogTest : public DialogTest {
 protected:
  // Unlike the export forms, this dialog is given no record; all its settings come from its own
  // fields.
  ULONG Run() {
    return WinDlgBox(HWND_DESKTOP, owner_, QIFGenDlgProc, NULLHANDLE, IDD_QIFGEN, nullptr);
  }
};

TEST_F(GenerateDialogTest, StartsWithItsInitialSettings) {
  std::map<ULONG, std::string> texts;
  std::map<ULONG, int> checks;
  const ULONG textIds[] = {IDE_GEN_ENTRIES,   IDE_GEN_FILENAME,  IDE_GEN_PER_CATTRANS,
                           IDE_GEN_PER_TRANS, IDE_GEN_CAT_COUNT, IDE_GEN_CAT_MINLEN,
                           IDE_GEN_ACC_COUNT, IDE_GEN_ACC_MINLEN, IDE_GEN_START,
                           IDE_GEN_END,       IDE_GEN_MINAMT,    IDE_GEN_MAXAMT,
                           IDE_GEN_PER_SPLIT, IDE_GEN_MAXSPLITS, IDE_GEN_MINSPLITS};
  const ULONG checkIds[] = {IDC_GEN_CAT_AUTO, IDC_GEN_CAT_HEADER, IDC_GEN_ACC_AUTO,
                            IDC_GEN_ACC_HEADER, IDC_GEN_SPLITS};
  // Texts and check marks are collected while the dialog is open, since the items no longer exist
  // after Run.
  Script({[&] {
    for (ULONG id : textIds) texts[id] = Item(id);
    for (ULONG id : checkIds)
      checks[id] = SHORT1FROMMR(WinSendDlgItemMsg(dlg_, id, BM_QUERYCHECK, MPVOID, MPVOID));
    Click(DID_CANCEL);
  }});
  EXPECT_EQ(Run(), 0u);
  // The dates still have slashes here: they are rewritten with dashes only when a field is left or
  // Generate is pressed.
  const std::map<ULONG, std::string> expected = {
      {IDE_GEN_ENTRIES, "5000"},     {IDE_GEN_FILENAME, "Generate.QIF"},
      {IDE_GEN_PER_CATTRANS, "80"},  {IDE_GEN_PER_TRANS, "35"},
      {IDE_GEN_CAT_COUNT, "300"},    {IDE_GEN_CAT_MINLEN, "3"},
      {IDE_GEN_ACC_COUNT, "500"},    {IDE_GEN_ACC_MINLEN, "3"},
      {IDE_GEN_START, "01/01/1990"}, {IDE_GEN_END, "12/31/2009"},
      {IDE_GEN_MINAMT, "-1000"},     {IDE_GEN_MAXAMT, "2000"},
      {IDE_GEN_PER_SPLIT, "25"},     {IDE_GEN_MAXSPLITS, "7"},
      {IDE_GEN_MINSPLITS, "3"}};
  EXPECT_EQ(texts, expected);
  for (ULONG id : checkIds) EXPECT_EQ(checks[id], 1) << id;
}

// Generates twice into the same file within one run, first with the category heading and then
// without it. The file read at the end is the second one, which shows that the dialog stayed
// usable and that the old content was replaced.
TEST_F(GenerateDialogTest, GenerateWritesTheFileAndSaysSoThenStays) {
  pmt::ScriptMessageBox(MBID_OK);
  pmt::ScriptMessageBox(MBID_OK);
  const std::string path = dir_ + "/generated/Test Data.QIF";
  std::filesystem::create_directory(dir_ + "/generated");
  bool visibleAfter = false;
  Script(Steps(Fill(IDE_GEN_ENTRIES, "40"), Fill(IDE_GEN_CAT_COUNT, "10"),
               Fill(IDE_GEN_ACC_COUNT, "6"), Fill(IDE_GEN_FILENAME, path),
               [this] { Click(IDB_GEN_GENERATE); },
               [&] { visibleAfter = WinIsWindowVisible(dlg_); },
               [this] { Click(IDC_GEN_CAT_HEADER); }, [this] { Click(IDB_GEN_GENERATE); },
               [this] { Click(DID_OK); }));
  EXPECT_EQ(Run(), 1u);
  EXPECT_TRUE(visibleAfter);
  auto boxes = pmt::MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Complete!");
  EXPECT_EQ(boxes[0].title, "Generation is complete");
  EXPECT_EQ(boxes[0].style, ULONG(MB_OK));
  EXPECT_EQ(boxes[0].parent, HWND_DESKTOP);
  EXPECT_EQ(boxes[0].owner, HWND_DESKTOP);
  // The second run had the category heading switched off.
  std::string text = ReadFile(path);
  EXPECT_EQ(text.find("!Type:Cat"), std::string::npos);
  EXPECT_NE(text.find("!Option:AutoSwitch"), std::string::npos);
  // The last type heading opens the register; starting there keeps the records of the lists before
  // it out of the count.
  size_t reg = text.rfind("!Type:");
  ASSERT_NE(reg, std::string::npos);
  size_t entries = 0;
  // A line holding only a caret ends each entry, so counting these lines counts the entries. The
  // search moves on by one character so as not to find the same place again.
  for (size_t p = text.find("\r\n^\r\n", reg); p != std::string::npos;
       p = text.find("\r\n^\r\n", p + 1))
    ++entries;
  EXPECT_EQ(entries, 40u);
}

// A single box is expected, and it is the error; the completion box must not follow a failed
// write.
TEST_F(GenerateDialogTest, AFileThatCannotBeWrittenIsReportedNotCompleted) {
  pmt::ScriptMessageBox(MBID_CANCEL);
  Script(Steps(Fill(IDE_GEN_ENTRIES, "10"), Fill(IDE_GEN_FILENAME, "nodir/gen.qif"),
               [this] { Click(IDB_GEN_GENERATE); }, [this] { Click(DID_CANCEL); }));
  EXPECT_EQ(Run(), 0u);
  auto boxes = pmt::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, "File Error");
  EXPECT_EQ(boxes[0].text,
            "The file nodir/gen.qif could not be written.\r\n"
            "REASON: a folder is missing (ERROR_PATH_NOT_FOUND)");
  EXPECT_EQ(boxes[0].owner, dlg_);
}

// The generator's file goes the same way: a pipe is refused in words and left, a full disk
// keeps the old file whole, and neither says "Complete!".
TEST_F(GenerateDialogTest, APipeOrAFullDiskIsReportedAndTheOldFileKept) {
  ASSERT_EQ(::mkfifo("pipe.qif", 0600), 0);
  WriteFile("old.qif", "the old file");
  struct Case {
    const char* file;
    int fail;  // errno of the disk, 0 for none
    const char* reason;
  } cases[] = {
      {"pipe.qif", 0, "it is a pipe (FIFO), not a regular file; it was left as it is"},
      {"old.qif", ENOSPC, "the disk is full (ERROR_DISK_FULL)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    pmt::ClearDialogRecords();
    pmt::ScriptMessageBox(MBID_CANCEL);
    // Only the second row makes the disk fail. Both arguments are 0 for the pipe, which must be
    // refused for what it is.
    platform::dos::test::FailWritesAfter(c.fail ? 1 : 0, c.fail);
    Script(Steps(Fill(IDE_GEN_ENTRIES, "10"), Fill(IDE_GEN_FILENAME, c.file),
                 [this] { Click(IDB_GEN_GENERATE); }, [this] { Click(DID_CANCEL); }));
    EXPECT_EQ(Run(), 0u);
    // Reset before the checks, so a failed ASSERT cannot leave failing writes behind for other
    // tests.
    platform::dos::test::FailWritesAfter(0, 0);
    const auto boxes = pmt::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "File Error");
    EXPECT_EQ(boxes[0].text, std::string("The file ") + c.file +
                                 " could not be written.\r\nREASON: " + c.reason);
  }
  EXPECT_TRUE(std::filesystem::is_fifo("pipe.qif"));
  EXPECT_EQ(ReadFile("old.qif"), "the old file");
}

// The click on the entries field takes the focus from the end date, so both dates have been left
// before they are read.
TEST_F(GenerateDialogTest, DatesAreNormalisedWhenReadableAndKeptOtherwise) {
  std::pair<std::string, std::string> read;
  Script(DatesOnLeaving(IDE_GEN_START, "jan 1 1995", IDE_GEN_END, "junk", IDE_GEN_ENTRIES, read));
  EXPECT_EQ(Run(), 0u);
  EXPECT_EQ(read.first, "01-01-1995");
  EXPECT_EQ(read.second, "junk");
}

// "~Generate" checks every number and date first: a refused field gets an "Entry Error" box
// naming it, keeps what was typed, and no file is written (a start date of 99/99/9999 once
// wrote years 252 to 1951).
TEST_F(GenerateDialogTest, RefusedFieldsAreNamedAndNothingIsWritten) {
  // The rows include days that do not exist, a year past the range, an empty date, trailing
  // letters, a sign, a fraction and amounts that are too large or in exponent form. 02/30/2024
  // shows that the day is checked against its month, since February 2024 has 29 days.
  struct Case {
    ULONG id;
    const char* typed;
    const char* box;
  } cases[] = {
      {IDE_GEN_START, "99/99/9999", "Beginning Date: \"99/99/9999\" is not a date from 1980 to 2079."},
      {IDE_GEN_START, "02/30/2024", "Beginning Date: \"02/30/2024\" is not a date from 1980 to 2079."},
      {IDE_GEN_END, "12/31/2099", "Ending Date: \"12/31/2099\" is not a date from 1980 to 2079."},
      {IDE_GEN_END, "", "Ending Date: \"\" is not a date from 1980 to 2079."},
      {IDE_GEN_ENTRIES, "5000abc", "Number of Entries: \"5000abc\" is not a whole number of 0 or more."},
      {IDE_GEN_ENTRIES, "abc", "Number of Entries: \"abc\" is not a whole number of 0 or more."},
      {IDE_GEN_ENTRIES, "-5", "Number of Entries: \"-5\" is not a whole number of 0 or more."},
      {IDE_GEN_CAT_COUNT, "1.5", "Categories # Entries: \"1.5\" is not a whole number of 0 or more."},
      {IDE_GEN_ACC_MINLEN, "x", "Accounts Minimum Name Length: \"x\" is not a whole number of 0 or more."},
      {IDE_GEN_MINAMT, "1e308", "Min Entry Value: \"1e308\" is not an amount. Type a number such as 1234.56 or -12.50."},
      {IDE_GEN_MAXAMT, "99999999", "Max Entry Value: \"99999999\" is beyond 9,999,999.99."},
  };
  const std::string path = dir_ + "/never.qif";
  // All rows run as steps of one dialog session. The file name is set once at the start and keeps
  // its value through every refusal.
  std::vector<std::function<void()>> steps{
      [this, path] { WinSetDlgItemText(dlg_, IDE_GEN_FILENAME, path.c_str()); }};
  for (const Case& c : cases) {
    steps.push_back([this, c] {
      std::map<ULONG, std::string> before;
      // Every other field back at its first text; this one holds the case.
      WinSetDlgItemText(dlg_, IDE_GEN_START, "01/01/1990");
      // Each field that a row may spoil is restored first; otherwise the bad text of the row
      // before would be refused as well.
      WinSetDlgItemText(dlg_, IDE_GEN_END, "12/31/2009");
      WinSetDlgItemText(dlg_, IDE_GEN_ENTRIES, "5");
      WinSetDlgItemText(dlg_, IDE_GEN_CAT_COUNT, "3");
      WinSetDlgItemText(dlg_, IDE_GEN_ACC_MINLEN, "3");
      WinSetDlgItemText(dlg_, IDE_GEN_MINAMT, "-1000");
      WinSetDlgItemText(dlg_, IDE_GEN_MAXAMT, "2000");
      WinSetDlgItemText(dlg_, c.id, c.typed);
      pmt::ClearDialogRecords();
      pmt::ScriptMessageBox(MBID_CANCEL);
      // Sent and not posted, so the box has been answered and the focus has moved by the time the
      // checks below run.
      WinSendMsg(dlg_, WM_COMMAND, MPFROMSHORT(IDB_GEN_GENERATE), MPVOID);
      SCOPED_TRACE(c.typed);
      const auto boxes = pmt::MessageBoxes();
      // Inside a step this leaves only the step; the rows after it are still tried.
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, c.box);
      EXPECT_EQ(boxes[0].title, "Entry Error");
      EXPECT_EQ(Item(c.id), c.typed) << "kept";
      EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), WinWindowFromID(dlg_, c.id));
    });
  }
  steps.push_back([this] {
    // Every field right: the dates are shown normalised and the file is written.
    WinSetDlgItemText(dlg_, IDE_GEN_END, "12/31/2009");
    // The last row left 99999999 in this field, so it has to be corrected before a run that should
    // succeed.
    WinSetDlgItemText(dlg_, IDE_GEN_MAXAMT, "2000");
    pmt::ClearDialogRecords();
    pmt::ScriptMessageBox(MBID_OK);
    WinSendMsg(dlg_, WM_COMMAND, MPFROMSHORT(IDB_GEN_GENERATE), MPVOID);
    EXPECT_EQ(Item(IDE_GEN_START), "01-01-1990");
    const auto boxes = pmt::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Complete!");
  });
  steps.push_back([this] { Click(DID_CANCEL); });
  bool writtenEarly = false;
  // Goes in ahead of the last two steps, the good run and the cancel, so it looks for the file
  // after all refusals but before it is properly written. With eleven rows and the file name step
  // in front, it becomes the thirteenth step.
  steps.insert(steps.end() - 2, [&] { writtenEarly = std::filesystem::exists(path); });
  Script(steps);
  EXPECT_EQ(Run(), 0u);
  EXPECT_FALSE(writtenEarly) << "no file while a field was refused";
  const std::string text = ReadFile(path);
  int dated = 0;
  // A match points at the line break, so in a line such as D01/15/1995 the D is at p + 2, the
  // slashes are at p + 5 and p + 8, and the year starts at p + 9.
  for (size_t p = text.find("\r\nD"); p != std::string::npos; p = text.find("\r\nD", p + 1)) {
    if (text.compare(p + 5, 1, "/") != 0 || text.compare(p + 8, 1, "/") != 0) continue;  // "DQIF Added"
    ++dated;
    // Four characters are read for the year; a year written with two digits would give a value
    // such as 95 and fail the range check.
    const int year = std::atoi(text.substr(p + 9, 4).c_str());
    EXPECT_TRUE(year >= 1990 && year <= 2009) << text.substr(p + 2, 10);
  }
  // The good run still has the 5 entries set by the last row's step, and the count also proves
  // that the loop found dates to check.
  EXPECT_EQ(dated, 5) << "every entry dated within the span";
}

}  // namespace

}  // namespace finance
