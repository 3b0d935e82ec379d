// Each user action whose commit the store refuses: the box names the cause in words, what the
// user typed stays, nothing of the action is claimed as done, and doing it again once the store
// takes it keeps it once. The flat-file store's commit is wrapped at link time (--wrap): the
// failing commit runs the store's own commit with every write failing as on a full disk, so the
// store undoes the unit and answers the cause itself. Flat-file store only.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "accounteditview.h"
#include "actionsteps.h"
#include "categoriesview.h"
#include "categorydata.h"
#include "categorytree.h"
#include "commandids.h"
#include "ctltest.h"
#include "dlg_category.h"
#include "dlg_categorybudget.h"
#include "dosclock.h"
#include "entryform.h"
#include "flatfiles.h"
#include "pressfeedback.h"
#include "registerfixture.h"
#include "wizardview.h"

namespace finance {

// With the linker's --wrap, a call to DBCommit from another object file lands in __wrap_DBCommit,
// and __real_DBCommit names the store's own function. Both need C linkage, since the linker
// matches the plain symbol names. A call inside the object file that defines DBCommit is not
// redirected.
extern "C" LONG __real_DBCommit(void);

namespace {

// How the next commit fails: kFull runs the store's commit with its writes failing (the unit
// is undone); kRefused answers the disk-full code without committing, for a unit whose commit
// writes nothing.
enum class Fail { kNone, kFull, kRefused };
// Holds for one commit: FailNextCommit sets it and the wrapper clears it.
Fail g_fail = Fail::kNone;
LONG g_failed = 0;  // what the failed commit answered

}  // namespace

extern "C" LONG __wrap_DBCommit(void) {
  const Fail fail = g_fail;
  // Cleared before anything else runs, so the next commit, such as the one of a second try, goes
  // to the store untouched.
  g_fail = Fail::kNone;
  if (fail == Fail::kNone) return __real_DBCommit();
  // The same code a full disk brings, so ExpectOneBox serves both kinds of failure. The store is
  // not called, so nothing is undone and what was written through before stays written.
  if (fail == Fail::kRefused) return g_failed = 112;
  // The write fault is set just around the real commit and taken back before returning. Writes the
  // action made earlier, and those of a later try, are not touched by it.
  findb::SetFailWritesAfter(1, ENOSPC);
  g_failed = __real_DBCommit();
  findb::SetFailWritesAfter(0, 0);
  return g_failed;
}

namespace {

namespace pmt = platform::pm::test;
using namespace actions;

// The words a box must hold for the code 112 that both kinds of failure answer. The checks look
// for the cause in this exact form.
const std::string kFullDisk = "the disk is full (store code 112)";

// Reads at most 63 characters, which is enough for the short values typed here. The buffer starts
// empty, so an item that gives no text compares as "".
std::string ItemText(HWND dlg, ULONG id) {
  CHAR text[64] = "";
  WinQueryDlgItemText(dlg, id, sizeof text, text);
  return text;
}

// Read anew at each call, so no step holds on to a form pointer taken in an earlier step.
EntryFormState* Form() { return MainWindowData->pEntryForm; }

// The one box shown since the records were cleared: its title, and its text holding the
// cause.
void ExpectOneBox(const char* title, const std::string& textHas) {
  const auto boxes = pmt::MessageBoxes();
  // The size must be settled before boxes[0] is read. ASSERT leaves only this helper, and the
  // calling step goes on with its own checks.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].title, title);
  EXPECT_NE(boxes[0].text.find(textHas), std::string::npos) << boxes[0].text;
  EXPECT_NE(boxes[0].text.find(kFullDisk), std::string::npos) << boxes[0].text;
  // FailNextCommit set this to 0, so 112 shows that the commit armed for this action was reached
  // and failed, and that the box does not stem from some other error.
  EXPECT_EQ(g_failed, 112) << "the commit failed";
}

// The next commit fails; the box it brings answers at once.
void FailNextCommit(Fail how = Fail::kFull) {
  // Call this right before the action under test, after all seeding and opening, because the fault
  // strikes the first commit that follows. The answer is scripted ahead since the box comes up
  // while the action runs. Clearing the records first lets ExpectOneBox count just the boxes of
  // this action.
  pmt::ClearDialogRecords();
  pmt::ScriptMessageBox(MBID_CANCEL);
  g_failed = 0;
  g_fail = how;
}

// The parameter is the name of a user action. Make turns it into the steps that prepare the
// action, let its commit fail, check what is left and, for most of them, try again.
class CommitFaults : public RegisterFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    RegisterFixture::SetUp();
    // A test that ended before reaching its commit would otherwise hand its fault to the first
    // commit of the next test.
    g_fail = Fail::kNone;
  }
  std::vector<Step> Make(const std::string& name);
};

// The steps run after Make has returned, so they capture its locals, such as file and edit, by
// value. References would dangle by then.
std::vector<Step> CommitFaults::Make(const std::string& name) {
  if (name == "OfxPosting") {
    const std::filesystem::path file = dir_ / "jan.ofx";
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before a step imports it.
    std::ofstream(file, std::ios::binary)
        << "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX>\n<BANKMSGSRSV1>\n<STMTTRNRS>\n"
           "<TRNUID>1\n<STMTRS>\n<CURDEF>USD\n<BANKACCTFROM>\n<BANKID>1\n<ACCTID>555\n"
           "<ACCTTYPE>CHECKING\n</BANKACCTFROM>\n<BANKTRANLIST>\n<STMTTRN>\n<TRNTYPE>DEBIT\n"
           "<DTPOSTED>20240103\n<TRNAMT>-12.50\n<FITID>1\n<NAME>Grocer\n</STMTTRN>\n"
           "</BANKTRANLIST>\n</STMTRS>\n</STMTTRNRS>\n</BANKMSGSRSV1>\n</OFX>\n";
    return {
        [file] {
          // The account carries the number the statement gives as its ACCTID, 555, so the
          // statement belongs to it.
          SeedAccount("Ann", "Checking", "555");
          pmt::ScriptFileDialog({DID_OK, {file.string()}});
          Command(IDC_IMPORT_OFX);
          return true;
        },
        [] {
          // Armed only now that the account is seeded and the preview is open, so the failing
          // commit is that of the posting.
          FailNextCommit();
          ClickWindow(MainWindowData->OfxPreview.hwndButton[0]);
          return true;
        },
        [file] {
          ExpectOneBox("Database Error", "The entries posted from " + file.string() +
                                             " could not be kept: ");
          EXPECT_NE(pmt::MessageBoxes()[0].text.find(". Its one entry is not stored."),
                    std::string::npos)
              << "the posting's one entry went with its unit";
          // The preview stays, with its statement, so it can be posted again.
          EXPECT_EQ(MainWindowData->usScreen, SCREEN_OFX);
          // Posting again needs the statement still in memory: its one row must not have been
          // freed or cleared with the failure.
          EXPECT_EQ(MainWindowData->OfxPreview.Statement.usStmtCount, 1u);
          EXPECT_TRUE(Stored(1).empty());
          pmt::ScriptMessageBox(MBID_OK);  // the results
          ClickWindow(MainWindowData->OfxPreview.hwndButton[0]);
          return true;
        },
        [] {
          // The records were not cleared before the second try, so the box of the failure is still
          // first in the list and the results are the last one.
          EXPECT_EQ(pmt::MessageBoxes().back().title, "OFX Import Results");
          EXPECT_EQ(Stored(1).size(), 1u);
          return false;
        },
    };
  }
  if (name == "CategoryNew" || name == "CategoryEdit") {
    const bool edit = name == "CategoryEdit";
    // An edit does not click Expense, yet the later check expects it set in both cases. The edit
    // relies on "Home", added with type 1, opening with that button already on.
    auto typed = [edit](HWND dlg) {
      WinSetDlgItemText(dlg, IDE_CATEGORY_NAME, "Groceries");
      WinSetDlgItemText(dlg, IDE_CATEGORY_DESCRIP, "Food");
      if (!edit) WinSendDlgItemMsg(dlg, IDR_CATEGORY_EXPENSE, BM_CLICK, MPVOID, MPVOID);
    };
    return Join({OpenCategoriesOnFirstLine([] { finance::AddCategory(0, "Home", 1); }),
                 {[edit] {
                    Command(edit ? IDC_CATEGORY_EDIT : IDC_CATEGORY_NEW);
                    return true;
                  },
                  [typed] {
                    HWND dlg = ActiveTitled("Categories");
                    EXPECT_NE(dlg, NULLHANDLE);
                    typed(dlg);
                    FailNextCommit();
                    // Posted, not sent: the step returns before the dialog handles OK, and the box
                    // is looked at in the next step.
                    WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPVOID);
                    return true;
                  },
                  [edit] {
                    ExpectOneBox("Database Error", edit ? "The changed category could not be kept: "
                                                        : "The new category could not be kept: ");
                    CATEGORY c;
                    // Looked up in the store and not in the view, so a name left over on the
                    // screen cannot hide that the unit was undone.
                    EXPECT_FALSE(FindCategory(0, "Groceries", &c)) << "nothing of it was kept";
                    // The dialog is back with what was typed.
                    HWND dlg = ActiveTitled("Categories");
                    EXPECT_NE(dlg, NULLHANDLE);
                    EXPECT_EQ(ItemText(dlg, IDE_CATEGORY_NAME), "Groceries");
                    EXPECT_EQ(ItemText(dlg, IDE_CATEGORY_DESCRIP), "Food");
                    EXPECT_EQ(SHORT1FROMMR(WinSendDlgItemMsg(dlg, IDR_CATEGORY_EXPENSE,
                                                             BM_QUERYCHECK, MPVOID, MPVOID)),
                              1);
                    // The same OK with nothing typed again, which works only if the dialog kept
                    // its fields. The fault is spent, so this commit is the store's own.
                    WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPVOID);
                    return true;
                  },
                  [edit] {
                    EXPECT_EQ(ActiveTitled("Categories"), NULLHANDLE);
                    CATEGORY c;
                    EXPECT_TRUE(FindCategory(0, "Groceries", &c));
                    // An edit renames "Home" to "Groceries", leaving one category and no "Home". A
                    // new category stands beside it, which makes two.
                    EXPECT_EQ(FindCategory(0, "Home", &c), !edit);
                    EXPECT_EQ(MainWindowData->Session.ulTotCount, edit ? 1u : 2u);
                    return false;
                  }}});
  }
  if (name == "BudgetAdd") {
    return Join({OpenCategoriesOnFirstLine([] { finance::AddCategory(0, "Food", 1); }),
                 {[] {
                    Command(IDC_CATEGORY_BUDGET);
                    return true;
                  },
                  [] {
                    HWND dlg = ActiveTitled("Category Budget");
                    EXPECT_NE(dlg, NULLHANDLE);
                    WinSetDlgItemText(dlg, IDE_BUDGET_YEAR, "2024");
                    // The month fields have consecutive ids from January on, so + 2 is March, the
                    // month 3 asked for in the checks below.
                    WinSetDlgItemText(dlg, IDE_BUDGET_MONTH_FIRST + 2, "30.5");
                    FailNextCommit();
                    WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(IDB_BUDGET_ADD), MPVOID);
                    return true;
                  },
                  [] {
                    ExpectOneBox("Database Error", "The budgets of 2024 could not be kept: ");
                    HWND dlg = ActiveTitled("Category Budget");
                    EXPECT_EQ(ItemText(dlg, IDE_BUDGET_YEAR), "2024");
                    EXPECT_EQ(ItemText(dlg, IDE_BUDGET_MONTH_FIRST + 2), "30.5");
                    double amount = -1;
                    // A nonzero answer means there is no such budget. Once it is kept the call
                    // answers 0 and fills in 30.5; the starting -1 shows that the amount really
                    // came from the call.
                    EXPECT_NE(DBBudgetMonthYearAmount(1, 3, 2024, &amount), 0) << "nothing kept";
                    CATEGORY c;
                    EXPECT_TRUE(FindCategory(0, "Food", &c));
                    // The category's own Budget must be undone with the month's amount. It turns 1
                    // only after the second try, when both are kept.
                    EXPECT_EQ(c.Budget, 0u);
                    WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(IDB_BUDGET_ADD), MPVOID);
                    return true;
                  },
                  [] {
                    HWND dlg = ActiveTitled("Category Budget");
                    // After a success the dialog empties the year, where the failed try left 2024
                    // standing. That tells the two outcomes apart on the screen.
                    EXPECT_EQ(ItemText(dlg, IDE_BUDGET_YEAR), "");
                    double amount = -1;
                    EXPECT_EQ(DBBudgetMonthYearAmount(1, 3, 2024, &amount), 0);
                    EXPECT_EQ(amount, 30.5);
                    CATEGORY c;
                    EXPECT_TRUE(FindCategory(0, "Food", &c));
                    EXPECT_EQ(c.Budget, 1u);
                    WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID);
                    return true;
                  }}});
  }
  if (name == "AddFormSave" || name == "EditFormSave") {
    // An edit is written through at once: its commit has nothing left to write, so the
    // refusal is answered without committing (and the form is not saved again).
    const bool edit = name == "EditFormSave";
    return {
        [edit] {
          const USHORT acc = AddAccount("Sam", "Checking", 1);
          if (edit) AddEntry(acc, "01-10-2024", "Typo", -3.0);
          OpenRegister(acc);
          if (edit) RightClick(ColumnX(2), EntryY(0));
          Command(edit ? IDC_EDIT_ENTRY : IDC_ADD_ENTRY);
          return true;
        },
        [edit] {
          SetFormText(Form(), ID_FORM_PAYEE, "Typed");
          SetFormText(Form(), ID_FORM_MONEY_OUT, "7.50");
          // A new entry is still to be written at the commit, so failing writes reach it. For an
          // edit they would find nothing to fail, hence the plain refusal.
          FailNextCommit(edit ? Fail::kRefused : Fail::kFull);
          ClickInClient(SaveButtonRect(Form()->rWindow));
          return true;
        },
        [edit] {
          ExpectOneBox("Database Error",
                       edit ? "The changes to the register entry could not be kept: "
                            : "The new register entry could not be kept: ");
          EXPECT_EQ(MainWindowData->usScreen, edit ? SCREEN_EDITENTRY : SCREEN_ADDENTRY);
          EXPECT_EQ(FormText(Form(), ID_FORM_PAYEE, 60), "Typed");
          EXPECT_EQ(FormText(Form(), ID_FORM_MONEY_OUT, 60), "7.50");
          // The check for an empty account and the second save are for a new entry only: the
          // edited one was in the store before the action.
          if (edit) return false;
          EXPECT_TRUE(Stored(1).empty()) << "nothing of it was kept";
          ClickInClient(SaveButtonRect(Form()->rWindow));
          return true;
        },
        [] {
          const auto rows = Stored(1);
          EXPECT_EQ(rows.size(), 1u);
          // EXPECT does not stop the step, so rows[0] is read only when there is a row.
          if (!rows.empty()) {
            EXPECT_EQ(Trimmed(rows[0].Payee), "Typed");
            // 7.50 typed as money out is stored with a minus sign.
            EXPECT_DOUBLE_EQ(rows[0].Amount, -7.5);
          }
          return false;
        },
    };
  }
  if (name == "AccountFormSave") {
    // The account's change is written through at once: its commit has nothing left to write,
    // so the refusal is answered without committing.
    return Join({{[] {
                   // The only account, so the first row opened by the next steps is this one.
                   SeedAccount("Dee", "Old name");
                   return false;
                 }},
                 OpenAccountFormOnFirstRow(),
                 {[] {
                    WinSetWindowText(WinWindowFromID(hwndClient, ID_EDIT_NAME), "New name");
                    FailNextCommit(Fail::kRefused);
                    ClickInClient(SaveButtonRect(MainWindowData->pAccountForm->rWindow));
                    return true;
                  },
                  [] {
                    ExpectOneBox("Update Record Message",
                                 "The changes to the account could not be kept: ");
                    // The form must stay open: its field is read below to see that the new name
                    // was not replaced by the stored one.
                    EXPECT_EQ(MainWindowData->usScreen, SCREEN_EDITACCOUNT);
                    CHAR text[64] = "";
                    WinQueryWindowText(WinWindowFromID(hwndClient, ID_EDIT_NAME), sizeof text,
                                       text);
                    EXPECT_STREQ(text, "New name");
                    return false;
                  }}});
  }
  if (name == "RegisterDelete") {
    return {
        [] {
          const USHORT acc = AddAccount("Ned", "Checking", 1);
          AddEntry(acc, "01-10-2024", "Gone", -4.0);
          AddEntry(acc, "01-20-2024", "Kept", -1.0);
          OpenRegister(acc);
          RightClick(ColumnX(2), EntryY(0));
          FailNextCommit();
          // FailNextCommit has already scripted a Cancel, which would answer the question whether
          // to delete, and the commit would never be reached. The records are cleared and both
          // answers scripted anew, in the order the boxes come.
          pmt::ClearDialogRecords();
          pmt::ScriptMessageBox(MBID_OK);      // "Delete ... ?"
          pmt::ScriptMessageBox(MBID_CANCEL);  // the failure
          Command(IDC_DELETE_ENTRY);
          return true;
        },
        [] {
          const auto boxes = pmt::MessageBoxes();
          // The question is recorded as well as the failure, so ExpectOneBox does not suit here.
          // The failure is the second box.
          EXPECT_EQ(boxes.size(), 2u);
          if (boxes.size() == 2u) {
            EXPECT_EQ(boxes[1].title, "Database Error Message");
            EXPECT_NE(boxes[1].text.find("The deletion could not be kept: " + kFullDisk),
                      std::string::npos)
                << boxes[1].text;
          }
          // The store must hold both entries again, and the register's own count must agree with
          // it: a view that dropped the line before the commit failed would show 1.
          EXPECT_EQ(Stored(1).size(), 2u);
          EXPECT_EQ(MainWindowData->Register.usNumRec, 2u) << "the register shows what is kept";
          return false;
        },
    };
  }
  if (name == "CsvImport") {
    const std::filesystem::path file = dir_ / "in.csv";
    std::ofstream(file, std::ios::binary) << "01-05-2024,Shop,,12.50\r\n";
    return {
        [file] {
          SeedAccount("Home", "Checking");
          pmt::ScriptFileDialog({DID_OK, {file.string()}});
          Command(IDC_IMPORT_CSV);
          return true;
        },
        [] {
          HWND dlg = WinQueryActiveWindow(HWND_DESKTOP);
          WinSendDlgItemMsg(dlg, 104, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
          // A key goes to the window with the focus, so the list must have it before Enter is
          // pressed.
          WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, 104));
          pmt::Press(platform::display::kKeyEnter);
          return true;
        },
        [] {
          HWND dlg = WinQueryActiveWindow(HWND_DESKTOP);
          WinSendDlgItemMsg(dlg, 106, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
          WinSendDlgItemMsg(dlg, 103, BM_CLICK, MPFROMSHORT(FALSE), MPVOID);
          return true;
        },
        [] {
          // Two boxes follow: the failure takes the Cancel scripted by FailNextCommit, then the
          // results take the OK scripted after it.
          FailNextCommit();
          pmt::ScriptMessageBox(MBID_OK);  // the results
          HWND dlg = WinQueryActiveWindow(HWND_DESKTOP);
          WinSendDlgItemMsg(dlg, 115, BM_CLICK, MPFROMSHORT(FALSE), MPVOID);
          return true;
        },
        [file] {
          const auto boxes = pmt::MessageBoxes();
          EXPECT_EQ(boxes.size(), 2u);
          if (boxes.size() == 2u) {
            EXPECT_EQ(boxes[0].title, "Database Error");
            // Compared whole, since the file, the cause and the number of lost entries are all
            // known. With one row in the file the loss is told in the singular.
            EXPECT_EQ(boxes[0].text, "The entries read from " + file.string() +
                                         " could not be kept: " + kFullDisk +
                                         ". Its one entry is not stored.");
            EXPECT_EQ(boxes[1].title, "CSV Import Results");
            // The row was read before the commit failed, but the counts cover only what was kept,
            // so all three are 0.
            EXPECT_EQ(boxes[1].text, "0 Files Imported\r\n0 Deposits\r\n0 Withdrawals")
                << "the file is not counted as imported";
          }
          EXPECT_TRUE(Stored(1).empty());
          HWND dlg = WinQueryActiveWindow(HWND_DESKTOP);
          EXPECT_NE(WinWindowFromID(dlg, 115), NULLHANDLE) << "the dialog stays for another try";
          // Closes the dialog, which the failure left open.
          WinSendDlgItemMsg(dlg, DID_CANCEL, BM_CLICK, MPFROMSHORT(FALSE), MPVOID);
          return true;
        },
    };
  }
  if (name == "WizardSave") {
    // These steps fill in the first pages for Pat's account "Wallet" and end on the third page,
    // where the save commits.
    std::vector<Step> steps = WizardToPageThree();
    std::vector<Step> more = {
        [] {
          EXPECT_EQ(MainWindowData->usScreen, SCREEN_WIZARD3);
          FailNextCommit();
          ClickInClient(SaveButtonRect(MainWindowData->pAccountForm->rWindow));
          return true;
        },
        [] {
          ExpectOneBox("Database Error", "The new account could not be kept: ");
          // Nothing was kept: the second page is back with what was typed.
          EXPECT_EQ(MainWindowData->usScreen, SCREEN_WIZARD2);
          // Read back from the page's first field: the pages must be filled again from what was
          // typed, as the store has no such account.
          CHAR text[60] = "";
          WinQueryWindowText(WinWindowFromID(hwndClient, ID_WIZARD_FIELD0), sizeof text, text);
          EXPECT_STREQ(text, "Pat");
          ACCOUNT a;
          EXPECT_FALSE(FindAccount("Pat", "Wallet", &a));
          // The failure went back one page, so the second try takes two clicks: this one leads on
          // to the third page, and the one in the next step saves.
          ClickInClient(SaveButtonRect(MainWindowData->pAccountForm->rWindow));
          return true;
        },
        [] {
          ClickInClient(SaveButtonRect(MainWindowData->pAccountForm->rWindow));
          return true;
        },
        [] {
          EXPECT_EQ(MainWindowData->usScreen, SCREEN_ACCOUNTS);
          ACCOUNT a;
          EXPECT_TRUE(FindAccount("Pat", "Wallet", &a));
          // The new account comes with one entry of its own. Exactly one shows that the failed try
          // left no second copy behind.
          EXPECT_EQ(Stored(a.Record_Number).size(), 1u);
          return false;
        },
    };
    steps.insert(steps.end(), more.begin(), more.end());
    return steps;
  }
  // A name without steps fails the test. The empty list alone would run nothing and pass.
  ADD_FAILURE() << "no action " << name;
  return {};
}

TEST_P(CommitFaults, ShowTheCauseAndKeepWhatWasTyped) {
  // Make is called here, after SetUp, because it already writes its input files into the test's
  // directory.
  RunSteps(Make(GetParam()));
}

// Each name must match one that Make compares with, letter for letter.
INSTANTIATE_TEST_SUITE_P(Actions, CommitFaults,
                         ::testing::Values("OfxPosting", "CategoryNew", "CategoryEdit",
                                           "BudgetAdd", "AddFormSave", "EditFormSave",
                                           "AccountFormSave", "RegisterDelete", "CsvImport",
                                           "WizardSave"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           // The name also ends the test's name, where GoogleTest takes only
                           // letters, digits and underscores, and no name twice.
                           return std::string(info.param);
                         });

}  // namespace

}  // namespace finance
