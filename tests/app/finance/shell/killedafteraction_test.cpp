// Every user action that changes the store keeps its whole result once the program has shown
// that it is done: the program runs on the headless desktop in a child process, does one
// action, and is killed with SIGKILL on the first idle turn after the action's confirmation
// (its box while the box is open, or the repaint that shows the result). The test then
// connects to the store again and finds the whole result of the action and nothing half of
// it. One row per action, over each store the binary is built for.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "accounteditview.h"
#include "actionsteps.h"
#include "categoriesview.h"
#include "categorydata.h"
#include "categorytree.h"
#include "commandids.h"
#include "ctltest.h"
#include "dosclock.h"
#include "dlg_category.h"
#include "dlg_categorybudget.h"
#include "entryform.h"
#include "pmctl.h"
#include "pressfeedback.h"
#include "registerfixture.h"
#include "teststore.h"

namespace finance {

namespace {

namespace fs = std::filesystem;
namespace pmt = platform::pm::test;
using namespace actions;

// One row of the table: files the action reads, the steps that seed the store (committed) and
// do the action, when its confirmation shows, and what the store must hold afterwards.
struct Action {
  // Rows that read no file keep this empty default, so the test can call files() for every row
  // without asking. The other three functions have no default and must be set by the row itself.
  std::function<void(const fs::path& dir)> files = [](const fs::path&) {};
  std::vector<Step> steps;
  std::function<bool()> confirmed;
  std::function<void()> check;
  const char* skip = nullptr;  // why the row does not run over this store
};

// ---- reading the store back ------------------------------------------------------------------

double Balance(const char* holder, const char* name) {
  // A missing account answers NAN, and since no comparison with NAN holds, EXPECT_NEAR on the
  // result fails instead of passing by chance as a balance of 0 might.
  ACCOUNT a;
  return FindAccount(holder, name, &a) ? double(a.Account_Balance) : NAN;
}

// No rows add up to 0, so the checks compare the number of rows as well as the sum.
double Sum(const std::vector<ACC_INFO>& rows) {
  double sum = 0;
  for (const ACC_INFO& e : rows) sum += e.Amount;
  return sum;
}

// A month's budget of a category: by year where the store keeps years, else by month alone.
bool BudgetOf(ULONG category, int month, int year, double* amount) {
  // Without years the record is looked up by category and month, and `year` is ignored. The memset
  // leaves no stray bytes in the fields that are not set. When the lookup fails, *amount keeps the
  // caller's value.
  if (!TestStore().budgets_by_year) {
    BUDGET b;
    std::memset(&b, 0, sizeof b);
    b.Category = category;
    b.Month = SHORT(month);
    if (DBSelectBudget(&b) != 0) return false;
    *amount = b.Amount;
    return true;
  }
  return DBBudgetMonthYearAmount(SHORT(category), SHORT(month), SHORT(year), amount) == 0;
}

// The history is keyed by the account's record number and the file's path, so the path must be the
// very one that was given to the file dialog. snprintf cuts a path longer than the field and still
// terminates it.
bool ImportedBefore(const char* holder, const char* name, const fs::path& file) {
  ACCOUNT a;
  if (!FindAccount(holder, name, &a)) return false;
  IMPORTFILE f;
  std::memset(&f, 0, sizeof f);
  f.Account_Ref = a.Record_Number;
  std::snprintf(f.File_Name, sizeof f.File_Name, "%s", file.c_str());
  return DBSelectImportFile(&f) == 0;
}

// ---- driving the program ---------------------------------------------------------------------

const SessionState& Session() { return MainWindowData->Session; }

// Reads the category list the running program holds in its session, not the store, so it tells
// what the user has been shown. The loop ends at the first index for which GetCategoryRecord finds
// no record; with no categories the answer is empty.
std::vector<std::string> CategoryNames() {
  std::vector<std::string> out;
  for (ULONG i = 0;; ++i) {
    ULONG counter = 0;
    USHORT level = 0;
    CATEGORY c;
    if (!GetCategoryRecord(Session().Cat_Data, Session().ulCatCount, i, &counter, &c, &level))
      break;
    out.push_back(Trim(c.Name));
  }
  return out;
}

// Seeds the store, selects the first category, runs `command` and then, one step each, lets
// every press act on the dialog titled `title` (fill fields, press a button).
std::vector<Step> InCategoryDialog(std::function<void()> seed, USHORT command,
                                   const char* title,
                                   std::vector<std::function<void(HWND)>> presses) {
  // The opening steps come first, then the command, then one step per press. Each of these steps
  // answers true and so ends its idle turn, which gives the program time to handle the messages
  // before the next step looks for the dialog.
  std::vector<Step> steps = OpenCategoriesOnFirstLine(std::move(seed));
  steps.push_back([command] {
    Command(command);
    return true;
  });
  // Each press is copied into its step, because the vector it comes from is gone by the time the
  // steps run. Of the title just the pointer is kept, so callers must pass a string that outlives
  // the steps, such as a literal.
  for (auto& press : presses)
    steps.push_back([title, press] {
      HWND dlg = ActiveTitled(title);
      // EXPECT and not ASSERT: ASSERT returns without a value, which a lambda answering bool
      // cannot do. The failure is acted on later, when RunAndKill has used up the steps and ends
      // the child with status 3.
      EXPECT_NE(dlg, NULLHANDLE) << title;
      press(dlg);
      return true;
    });
  return steps;
}

// The button press is posted, not sent, so the step returns before the dialog handles it. What the
// press does is seen on a later idle turn.
void Press(HWND dlg, USHORT button) {
  WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(button), MPVOID);
}

// The budget dialog is open with field `id` emptied (what it does once an Add or Update is
// done).
bool BudgetFieldEmptied(ULONG id) {
  // The buffer starts as "x" so that a query that writes nothing is not taken for an emptied
  // field. A closed dialog answers false too.
  HWND dlg = ActiveTitled("Category Budget");
  CHAR text[16] = "x";
  if (dlg != NULLHANDLE) WinQueryDlgItemText(dlg, id, sizeof text, text);
  return dlg != NULLHANDLE && text[0] == '\0';
}

// All twelve budgets of the category for the year, the months not named 0.
void ExpectBudgets(const char* category, int year, std::map<int, double> amounts) {
  // The map is taken by value because amounts[m] inserts 0 for a month that is not named: with
  // {{1, 10}, {3, 30.5}}, month 2 must read back as 0. The amount starts at -1, which no row
  // expects, so a failed read cannot look like an empty month. Exact comparison is fine for the
  // amounts used here, as 30.5 and whole numbers have exact binary forms.
  CATEGORY c;
  ASSERT_TRUE(FindCategory(0, category, &c));
  for (int m = 1; m <= 12; ++m) {
    double amount = -1;
    EXPECT_TRUE(BudgetOf(c.Record_Number, m, year, &amount)) << "month " << m;
    EXPECT_EQ(amount, amounts[m]) << "month " << m;
  }
}

// Null while no entry form is open, so a caller that reads through it, as ClickFormSave() does,
// must run on a turn when the form is up.
EntryFormState* Form() { return MainWindowData->pEntryForm; }

// The click that saves an entry form.
void ClickFormSave() { ClickInClient(SaveButtonRect(Form()->rWindow)); }

// Binary mode keeps the \r\n of the samples as written. The stream is a temporary, so the file is
// flushed and closed when the statement ends, before the child is forked.
void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The text starts with the three bytes of the UTF-8 byte order mark, which the import has to cope
// with. The fourteen columns fit the two data lines of the ReceiptsImport row; the last three hold
// sums of the whole order and are empty on the item's line.
const char* const kReceiptsHeading =
    "\xEF\xBB\xBF\"Transaction number\",\"Purchase date\",\"Activity date\",\"Club Number\","
    "\"Club Name\",\"Item number\",\"Name\",\"Quantity\",\"Price(includes savings)\",\"Tax flag\","
    "\"Tax rate\",\"Sales tax(per entire order)\",\"SubTotal(per entire order)\","
    "\"Total(per entire order)\"\r\n";

// ---- the table -------------------------------------------------------------------------------

class KilledAfterAction : public RegisterFixture,
                          public ::testing::WithParamInterface<const char*> {
 protected:
  // The row of the table named `name`; its files go into dir.
  static Action Make(const std::string& name, const fs::path& dir);

  // Runs the program in a child process through the row's steps and kills it (SIGKILL) on
  // the first idle turn after the last step at which the confirmation shows. A failed
  // expectation in the child ends it with status 3 instead; a program that ends without the
  // confirmation exits with status 4. Answers the child's wait status, or -1 when it did not
  // end within two minutes (it is killed then).
  int RunAndKill(const Action& a) {
    SetLogoTime("0");
    // Nothing is ever written to this pipe. It lets the parent wait with a time limit, which
    // waitpid alone does not offer: when the child dies the kernel closes its write end and poll
    // wakes up. That works only because the parent closes its own copy of the write end after the
    // fork.
    int ends[2];
    if (::pipe(ends) != 0) return -1;
    // The child gets a copy of the row and of the test framework's state. Failures recorded in the
    // child do not reach the parent's results; the exit status is all that comes back.
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
      ::close(ends[0]);
      size_t next = 0;
      // The function is called on each idle turn. Once the main window is ready, a turn runs steps
      // until one answers true; a step that answers false, such as one that just seeds the store,
      // lets the next one follow in the same turn.
      Run({}, [&] {
        if (!MainWindowReady()) return false;
        while (next < a.steps.size())
          if (a.steps[next++]()) return true;
        // Failures are looked at once the steps are used up, and before the confirmation, so a row
        // whose step failed ends with status 3 even if the expected box is showing.
        if (::testing::Test::HasFailure()) ::_exit(3);
        // SIGKILL cannot be caught: no destructor, exit handler or disconnect runs, so work the
        // program has not yet committed is lost and the check finds it missing. While the
        // confirmation does not show, the turn answers false and the question is asked again on
        // the next one.
        if (a.confirmed()) ::raise(SIGKILL);
        return false;
      });
      ::_exit(4);
    }
    ::close(ends[1]);
    // The pipe's other end closes when the child is gone, however it ends.
    pollfd p{ends[0], POLLIN, 0};
    // The limit is 120000 ms, two minutes. Poll answers 0 when it runs out and a negative number
    // on an error; both are treated as a child that did not end.
    const int ready = ::poll(&p, 1, 120000);
    ::close(ends[0]);
    // The kill has to come before waitpid, which would otherwise block for as long as the child
    // hangs. The child is then reaped in every case, and the -1 below keeps this kill apart from
    // the one the child gives itself.
    if (ready <= 0) ::kill(pid, SIGKILL);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return ready <= 0 ? -1 : status;
  }

  // Entries count from 0 at the top of the register, which must be open. The click leaves the
  // entry selected for the edit or delete command that follows in the same step.
  static void SelectEntry(ULONG j) { RightClick(ColumnX(2), EntryY(j)); }
};

// The functions of a row run in two processes: files and check in the test, steps and confirmed in
// the forked child. A value that a step assigns is therefore not seen by check; the two can share
// only what was captured here or what went through the store. Captures are by value because the
// locals end with this function.
Action KilledAfterAction::Make(const std::string& name, const fs::path& dir) {
  Action a;
  const bool flat = TestStoreIsFlatFiles();

  if (name == "OfxPosting") {
    const fs::path file = dir / "jan.ofx";
    // Builds one statement of three transactions with the ids F1 to F3. Its ACCTID 555 is also the
    // number of the account seeded in the first step, and no step chooses an account by hand.
    a.files = [file](const fs::path&) {
      std::string trns;
      const char* rows[][3] = {{"20240103", "-12.50", "Grocer"},
                               {"20240105", "-100.00", "Landlord"},
                               {"20240110", "2500.00", "Salary"}};
      int id = 0;
      for (auto& r : rows)
        trns += std::string("<STMTTRN>\n<TRNTYPE>OTHER\n<DTPOSTED>") + r[0] + "\n<TRNAMT>" + r[1] +
                "\n<FITID>F" + std::to_string(++id) + "\n<NAME>" + r[2] + "\n</STMTTRN>\n";
      WriteFile(file,
                "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX>\n<BANKMSGSRSV1>\n"
                "<STMTTRNRS>\n<TRNUID>1\n<STMTRS>\n<CURDEF>USD\n<BANKACCTFROM>\n<BANKID>1\n"
                "<ACCTID>555\n<ACCTTYPE>CHECKING\n</BANKACCTFROM>\n<BANKTRANLIST>\n"
                "<DTSTART>20240101\n<DTEND>20240131\n" +
                    trns +
                    "</BANKTRANLIST>\n</STMTRS>\n</STMTTRNRS>\n</BANKMSGSRSV1>\n</OFX>\n");
    };
    a.steps = {
        [file] {
          SeedAccount("Ann", "Checking", "555");
          // The answer to the file dialog must be in place before the command runs, since the
          // command is what opens the dialog.
          pmt::ScriptFileDialog({DID_OK, {file.string()}});
          Command(IDC_IMPORT_OFX);
          return true;
        },
        [] {
          EXPECT_EQ(MainWindowData->usScreen, SCREEN_OFX);
          ClickWindow(MainWindowData->OfxPreview.hwndButton[0]);
          return true;
        },
    };
    // No answer is scripted for this box, so it stays open and can be found as the active window.
    // The kill thus falls while the user would still be reading the results.
    a.confirmed = [] { return ActiveTitled("OFX Import Results") != NULLHANDLE; };
    a.check = [] {
      const auto rows = RegisterOf("Ann", "Checking");
      EXPECT_EQ(rows.size(), 3u);
      // -12.50 - 100.00 + 2500.00 = 2387.50. The account's own balance must agree with the sum of
      // its entries, or half of the posting was kept.
      EXPECT_NEAR(Sum(rows), 2387.5, 1e-6);
      EXPECT_NEAR(Balance("Ann", "Checking"), 2387.5, 1e-6);
    };
  } else if (name == "CategoryNew") {
    a.steps = InCategoryDialog([] { finance::AddCategory(0, "Home", 1); }, IDC_CATEGORY_NEW,
                               "Categories", {[](HWND dlg) {
                                 WinSetDlgItemText(dlg, IDE_CATEGORY_NAME, "Groceries");
                                 WinSetDlgItemText(dlg, IDE_CATEGORY_DESCRIP, "Food");
                                 WinSendDlgItemMsg(dlg, IDR_CATEGORY_EXPENSE, BM_CLICK, MPVOID,
                                                   MPVOID);
                                 Press(dlg, DID_OK);
                               }});
    // "Home" was seeded, so a second name means that the program's list already holds the new
    // category.
    a.confirmed = [] { return CategoryNames().size() == 2u; };
    a.check = [] {
      CATEGORY c;
      // ASSERT leaves this lambda when the category is missing, so the fields of an unfilled
      // record are not compared.
      ASSERT_TRUE(FindCategory(0, "Groceries", &c));
      EXPECT_EQ(c.Cat_Type, 1u);
      EXPECT_EQ(Trim(c.Descrip), "Food");
    };
  } else if (name == "CategoryEdit") {
    a.steps = InCategoryDialog([] { finance::AddCategory(0, "Home", 1); }, IDC_CATEGORY_EDIT,
                               "Categories", {[](HWND dlg) {
                                 WinSetDlgItemText(dlg, IDE_CATEGORY_NAME, "House");
                                 WinSetDlgItemText(dlg, IDE_CATEGORY_DESCRIP, "Rent and repairs");
                                 Press(dlg, DID_OK);
                               }});
    // Comparing the whole list shows that the new name took the place of the old one and was not
    // added beside it.
    a.confirmed = [] { return CategoryNames() == std::vector<std::string>{"House"}; };
    a.check = [] {
      CATEGORY c;
      EXPECT_FALSE(FindCategory(0, "Home", &c));
      ASSERT_TRUE(FindCategory(0, "House", &c));
      EXPECT_EQ(Trim(c.Descrip), "Rent and repairs");
    };
  } else if (name == "CategoryDelete") {
    a.steps = Join({OpenCategoriesOnFirstLine([] {
                      // Seeds Alpha with Beta under it and Gamma under Beta, and Delta beside
                      // Alpha. AddCategory answers the new record's number, which serves as the
                      // parent of the next. The first line, Alpha, is the one deleted, and two
                      // levels below it have to go with it.
                      const ULONG alpha = finance::AddCategory(0, "Alpha", 1);
                      finance::AddCategory(finance::AddCategory(alpha, "Beta", 1), "Gamma", 1);
                      finance::AddCategory(0, "Delta", 1);
                    }),
                    {[flat] {
                      if (!flat) pmt::ScriptMessageBox(MBID_OK);  // "Are you Sure?"
                      Command(IDC_CATEGORY_DELETE);
                      return true;
                    }}});
    // The flat-file edition deletes no category: its box saying so is the confirmation there.
    a.confirmed = [flat] {
      return flat ? ActiveTitled("Delete Category") != NULLHANDLE
                  : CategoryNames() == std::vector<std::string>{"Delta"};
    };
    a.check = [flat] {
      CATEGORY c;
      EXPECT_TRUE(FindCategory(0, "Delta", &c));
      ULONG alpha = 0, beta = 0;
      if (FindCategory(0, "Alpha", &c)) alpha = c.Record_Number;
      // Parent 0 stands for the top level, so the search below a missing category is skipped; it
      // would otherwise look among the top categories. Over flat files all three must still be
      // there, over the other stores none of them.
      if (alpha != 0 && FindCategory(alpha, "Beta", &c)) beta = c.Record_Number;
      const bool gamma = beta != 0 && FindCategory(beta, "Gamma", &c);
      EXPECT_EQ(alpha != 0, flat);
      EXPECT_EQ(beta != 0, flat);
      EXPECT_EQ(gamma, flat);
    };
  } else if (name == "BudgetAdd") {
    a.steps = InCategoryDialog([] { finance::AddCategory(0, "Food", 1); }, IDC_CATEGORY_BUDGET,
                               "Category Budget", {[](HWND dlg) {
                                 WinSetDlgItemText(dlg, IDE_BUDGET_YEAR, "2024");
                                 // The month fields have consecutive ids, so the month is the
                                 // offset plus one: + 2 is March and + 11 is December. The nine
                                 // months left empty must read back as 0.
                                 WinSetDlgItemText(dlg, IDE_BUDGET_MONTH_FIRST, "10");
                                 WinSetDlgItemText(dlg, IDE_BUDGET_MONTH_FIRST + 2, "30.5");
                                 WinSetDlgItemText(dlg, IDE_BUDGET_MONTH_FIRST + 11, "120");
                                 Press(dlg, IDB_BUDGET_ADD);
                               }});
    // The dialog stays open: its emptied fields are the confirmation.
    a.confirmed = [] { return BudgetFieldEmptied(IDE_BUDGET_YEAR); };
    a.check = [] {
      ExpectBudgets("Food", 2024, {{1, 10.0}, {3, 30.5}, {12, 120.0}});
      CATEGORY c;
      ASSERT_TRUE(FindCategory(0, "Food", &c));
      EXPECT_EQ(c.Budget, 1u) << "the category shows that it has budgets";
    };
  } else if (name == "BudgetUpdate") {
    // The row is still built in full; the test skips it before it writes files or starts the
    // child.
    if (!TestStore().budgets_by_year) a.skip = "the store lists no budget years: Update never runs";
    a.steps = InCategoryDialog(
        [] { AddBudgets(finance::AddCategory(0, "Food", 1), 2024, {{1, 10}, {2, 20}}); },
        IDC_CATEGORY_BUDGET, "Category Budget",
        {[](HWND dlg) {
           // Selects the first listed year and asks to edit it. The fields are changed one step
           // later, after the dialog has handled the posted press.
           WinSendDlgItemMsg(dlg, IDL_BUDGET_YEARS, LM_SELECTITEM, MPFROMSHORT(0),
                             MPFROMSHORT(TRUE));
           Press(dlg, IDB_BUDGET_EDIT);
         },
         [](HWND dlg) {
           // February goes from 20 to 25, July is new at 70, and January is left alone and must
           // keep its 10. The same button id serves for Add and for Update.
           WinSetDlgItemText(dlg, IDE_BUDGET_MONTH_FIRST + 1, "25");
           WinSetDlgItemText(dlg, IDE_BUDGET_MONTH_FIRST + 6, "70");
           Press(dlg, IDB_BUDGET_ADD);
         }});
    // The February field held "25" when the button was pressed. It is asked about only after the
    // last step, so its state before the edit cannot be mistaken for the confirmation.
    a.confirmed = [] { return BudgetFieldEmptied(IDE_BUDGET_MONTH_FIRST + 1); };
    a.check = [] { ExpectBudgets("Food", 2024, {{1, 10.0}, {2, 25.0}, {7, 70.0}}); };
  } else if (name == "EditFormSave") {
    a.steps = {
        [] {
          const USHORT acc = SeedAccount("Sam", "Checking");
          AddEntry(acc, "01-10-2024", "Typo", -3.0);
          AddEntry(acc, "01-20-2024", "Later", -1.0);
          OpenRegister(acc);
          return true;
        },
        [] {
          SelectEntry(0);
          Command(IDC_EDIT_ENTRY);
          return true;
        },
        [] {
          EXPECT_EQ(MainWindowData->usScreen, SCREEN_EDITENTRY);
          SetFormText(Form(), ID_FORM_PAYEE, "Corrected");
          // Money out is typed without a sign and stored as a negative amount: 7.50 becomes -7.5.
          SetFormText(Form(), ID_FORM_MONEY_OUT, "7.50");
          ClickFormSave();
          return true;
        },
    };
    a.confirmed = [] { return MainWindowData->usScreen == SCREEN_REGISTER; };
    a.check = [] {
      const auto rows = RegisterOf("Sam", "Checking");
      ASSERT_EQ(rows.size(), 2u);
      EXPECT_EQ(Trim(rows[0].Payee), "Corrected");
      EXPECT_DOUBLE_EQ(rows[0].Amount, -7.5);
      // The first entry went from -3 to -7.5, so the running balance of the second goes from -4 to
      // -7.5 - 1 = -8.5. An edit that kept the amount but not the balances after it would fail
      // here.
      EXPECT_DOUBLE_EQ(rows[1].Balance, -8.5) << "the later balance moved with the amount";
      EXPECT_NEAR(Balance("Sam", "Checking"), -8.5, 1e-6);
    };
  } else if (name == "AccountFormSave") {
    // This step answers false, so the first step that opens the form runs in the same idle turn,
    // with the account already in the store.
    a.steps = Join({{[] {
                      SeedAccount("Dee", "Old name");
                      return false;
                    }},
                    OpenAccountFormOnFirstRow(),
                    {[] {
                      EXPECT_EQ(MainWindowData->usScreen, SCREEN_EDITACCOUNT);
                      WinSetWindowText(WinWindowFromID(hwndClient, ID_EDIT_NAME), "New name");
                      ClickInClient(SaveButtonRect(MainWindowData->pAccountForm->rWindow));
                      return true;
                    }}});
    a.confirmed = [] {
      // Both conditions are needed: the accounts screen must be back and the form must be gone.
      return MainWindowData->usScreen == SCREEN_ACCOUNTS && MainWindowData->pAccountForm == nullptr;
    };
    a.check = [] {
      ACCOUNT acc;
      EXPECT_FALSE(FindAccount("Dee", "Old name", &acc));
      EXPECT_TRUE(FindAccount("Dee", "New name", &acc));
    };
  } else if (name == "AddFormTransfer") {
    a.steps = {
        [] {
          const USHORT from = SeedAccount("Ivy", "Checking");
          SeedAccount("Ivy", "Savings");
          OpenRegister(from);
          Command(IDC_ADD_ENTRY);
          return true;
        },
        [] {
          EXPECT_EQ(MainWindowData->usScreen, SCREEN_ADDENTRY);
          const SessionState& d = MainWindowData->Session;
          // The position in the session's account array is used as the position in the form's
          // transfer list, so the two must be in the same order.
          for (ULONG k = 0; k < d.ulNumAcct; ++k)
            if (Trim(d.pAccount[k].Account_Name) == "Savings")
              WinSendMsg(FormControl(Form(), ID_FORM_TRANSFER), LM_SELECTITEM,
                         MPFROMSHORT(SHORT(k)), MPFROMSHORT(TRUE));
          SetFormText(Form(), ID_FORM_PAYEE, "Move");
          SetFormText(Form(), ID_FORM_MONEY_OUT, "50.00");
          ClickFormSave();
          return true;
        },
    };
    // The form stays open after saving. The payee read "Move" before the click, so an empty field
    // is the sign that the entry was taken.
    a.confirmed = [] { return Form() != nullptr && FormText(Form(), ID_FORM_PAYEE, 60).empty(); };
    a.check = [] {
      // A transfer is two entries, one in each account, and each names the other's record number
      // in CrossNum. A single entry, or two that do not point at each other, would be half a
      // result.
      const auto from = RegisterOf("Ivy", "Checking"), to = RegisterOf("Ivy", "Savings");
      ASSERT_EQ(from.size(), 1u);
      ASSERT_EQ(to.size(), 1u);
      EXPECT_DOUBLE_EQ(from[0].Amount, -50.0);
      EXPECT_DOUBLE_EQ(to[0].Amount, 50.0);
      EXPECT_EQ(from[0].CrossNum, to[0].Record_Number);
      EXPECT_EQ(to[0].CrossNum, from[0].Record_Number);
      EXPECT_EQ(to[0].CrossRec, 1);
    };
  } else if (name == "RegisterDelete") {
    a.steps = {
        [] {
          const USHORT acc = SeedAccount("Ned", "Checking");
          AddEntry(acc, "01-10-2024", "Gone", -4.0);
          AddEntry(acc, "01-20-2024", "Kept", -1.0);
          OpenRegister(acc);
          return true;
        },
        [] {
          SelectEntry(0);
          // The question is answered by a script set before the command, so the deletion goes on
          // without stopping at the box.
          pmt::ScriptMessageBox(MBID_OK);  // "Delete ... ?"
          Command(IDC_DELETE_ENTRY);
          return true;
        },
    };
    a.confirmed = [] { return MainWindowData->Register.usNumRec == 1u; };
    a.check = [] {
      const auto rows = RegisterOf("Ned", "Checking");
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_EQ(Trim(rows[0].Payee), "Kept");
      // With both entries the last balance was -4 - 1 = -5. After the deletion it must be -1, in
      // the remaining entry as well as in the account.
      EXPECT_DOUBLE_EQ(rows[0].Balance, -1.0);
      EXPECT_NEAR(Balance("Ned", "Checking"), -1.0, 1e-6);
    };
  } else if (name == "WizardSave") {
    // This row's own step just saves; the owner, the account name and the amount checked below
    // were entered by the steps of WizardToPageThree(). Saving has to keep both the account and
    // its opening entry.
    a.steps = Join({WizardToPageThree(),
                    {[] {
                      EXPECT_EQ(MainWindowData->usScreen, SCREEN_WIZARD3);
                      ClickInClient(SaveButtonRect(MainWindowData->pAccountForm->rWindow));
                      return true;
                    }}});
    a.confirmed = [] {
      return MainWindowData->usScreen == SCREEN_ACCOUNTS && MainWindowData->pAccountForm == nullptr;
    };
    a.check = [] {
      const auto rows = RegisterOf("Pat", "Wallet");
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_EQ(Trim(rows[0].Payee), "Initial Balance");
      EXPECT_DOUBLE_EQ(rows[0].Amount, 75.25);
    };
  } else if (name == "CsvImport" || name == "ReceiptsImport" || name == "QifImport") {
    const bool csv = name == "CsvImport", receipts = name == "ReceiptsImport";
    // The receipts file has 777 in its name, and the account seeded for that row has the number
    // 777; the other two rows seed an account without a number.
    const fs::path file = dir / (csv        ? "statement.csv"
                                 : receipts ? "inclub-purchases-777-2024-03.csv"
                                            : "statement.qif");
    a.files = [=](const fs::path&) {
      if (csv) {
        WriteFile(file, "01-05-2024,Shop,Food,12.50\r\n01-06-2024,Refund,,-3.25\r\n"
                        "01-07-2024,Fuel,,40\r\n");
      } else if (receipts) {
        const std::string head =
            "\"T0001\",\"2024-03-05\",\"2024-03-06\",\"4711\",\"Club Town\",\"990001\","
            "\"Towels\",\"1\",\"$12.00\",\"Y\",\"8.25%\",\"0.99\",\"12.00\",\"12.99\"";
        const std::string item =
            "\"\",\"2024-03-05\",\"\",\"\",\"\",\"990002\",\"Milk\",\"1\",\"$3.50\",\"N\","
            "\"\",\"\",\"\",\"\"";
        WriteFile(file, std::string(kReceiptsHeading) + head + "\r\n" + item + "\r\n");
      } else {
        WriteFile(file, "!Type:Bank\r\nD1/5/2024\r\nT-12.50\r\nPShop\r\n^\r\nD1/6/2024\r\n"
                        "T100\r\nPSalary\r\n^\r\n");
      }
    };
    // Statements and receipts go in through the same command and report in a box of the same
    // title, so the program has to tell them apart by the file itself.
    const USHORT command = csv || receipts ? IDC_IMPORT_CSV : IDC_IMPORT_QIF;
    a.steps = Join({{[receipts] {
                      SeedAccount("Home", "Checking", receipts ? "777" : "");
                      return false;
                    }},
                    OpenImportDialog(command, {file.string()}), ImportChosenFiles()});
    const char* results = csv || receipts ? "CSV Import Results" : "QIF Import Results";
    a.confirmed = [results] { return ActiveTitled(results) != NULLHANDLE; };
    a.check = [=] {
      const auto rows = RegisterOf("Home", "Checking");
      // The CSV reader negates the file's amounts; a receipt is a head entry, its item, its
      // tax and a correction where subtotal and tax miss the total.
      EXPECT_EQ(rows.size(), csv ? 3u : receipts ? 4u : 2u);
      // The statement's amounts are 12.50 - 3.25 + 40 = 49.25, negated to -49.25. For the receipts
      // 12.00 + 3.50 + 0.99 tax makes 16.49, spent and so negative. The QIF file keeps its signs:
      // -12.50 + 100 = 87.50.
      const double sum = csv ? -49.25 : receipts ? -16.49 : 87.5;
      EXPECT_NEAR(Sum(rows), sum, 1e-6);
      EXPECT_NEAR(Balance("Home", "Checking"), sum, 1e-6);
      // A store that keeps an import history knows the file.
      EXPECT_EQ(ImportedBefore("Home", "Checking", file), !flat);
    };
  } else if (name == "ImportDialogAddAccount") {
    a.steps = Join({{[] {
                      SeedAccount("Home", "Checking");
                      return false;
                    }},
                    OpenImportDialog(IDC_IMPORT_QIF, {}),
                    {[] {
                       // The notification is posted so that this step ends before the import
                       // dialog acts on it. The next step then finds the dialog for the new
                       // account as the active window.
                       WinPostMsg(ImportDialog(), WM_CONTROL, MPFROM2SHORT(104, 460), MPVOID);
                       return true;
                     },
                     [] {
                       HWND dlg = WinQueryActiveWindow(HWND_DESKTOP);
                       // Control ids belong to their own dialog: 104 here is the account name's
                       // field, while 104 in the import dialog is the list counted below.
                       WinSetDlgItemText(dlg, 102, "Kim");
                       WinSetDlgItemText(dlg, 104, "Savings");
                       WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPVOID);
                       return true;
                     }}});
    // One account was seeded, so a count of 2 means that the import dialog's list already shows
    // the new one.
    a.confirmed = [] {
      HWND dlg = ImportDialog();
      return dlg != NULLHANDLE &&
             LONG(LONGFROMMR(WinSendDlgItemMsg(dlg, 104, LM_QUERYITEMCOUNT, MPVOID, MPVOID))) == 2;
    };
    a.check = [] {
      ACCOUNT acc;
      EXPECT_TRUE(FindAccount("Kim", "Savings", &acc));
    };
  } else {
    // The failure is recorded before the fork and so is copied into the child, where it ends the
    // run with status 3 before the unset confirmation could be called.
    ADD_FAILURE() << "no action " << name;
  }
  return a;
}

TEST_P(KilledAfterAction, KeepsTheWholeResultOfTheConfirmedAction) {
  const Action a = Make(GetParam(), dir_);
  if (a.skip != nullptr) GTEST_SKIP() << a.skip;
  a.files(dir_);
  const int status = RunAndKill(a);
  ASSERT_NE(status, -1) << "the program did not end within two minutes";
  // A timeout was reported as -1 and dealt with above, so SIGKILL here is the child's own, raised
  // with the confirmation showing. Any other end means that the action was not carried through,
  // and the store is not examined.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << (WIFEXITED(status) && WEXITSTATUS(status) == 4
              ? "the program ended without showing the confirmation"
              : "the program failed a step (status " + std::to_string(status) + ")");

  // The check reads over a new connection made after the child's death, so it finds what was
  // committed and nothing that lived only in the program.
  ASSERT_TRUE(ConnectAgain());
  a.check();
  // An ASSERT inside check() returns from that lambda alone, so the disconnect is reached even
  // when the check stops early.
  EXPECT_EQ(DBDisconnect(), 0);
}

// Each name must have a branch in Make(); one without fails as an unknown action.
INSTANTIATE_TEST_SUITE_P(Actions, KilledAfterAction,
                         ::testing::Values("OfxPosting", "CategoryNew", "CategoryEdit",
                                           "CategoryDelete", "BudgetAdd", "BudgetUpdate",
                                           "EditFormSave", "AccountFormSave", "AddFormTransfer",
                                           "RegisterDelete", "WizardSave", "CsvImport",
                                           "ReceiptsImport", "QifImport",
                                           "ImportDialogAddAccount"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           // The action's name becomes part of the test's name, so it must be
                           // unique in the list and made of letters and digits.
                           return std::string(info.param);
                         });

}  // namespace

}  // namespace finance
