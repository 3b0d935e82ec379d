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
#include <string>
#include <vector>

#include "accounteditview.h"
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

namespace {

namespace fs = std::filesystem;
namespace pmt = platform::pm::test;
using Step = std::function<bool()>;

// One row of the table: files the action reads, the steps that seed the store (committed) and
// do the action, when its confirmation shows, and what the store must hold afterwards.
struct Action {
  // The default does nothing, so the test can call this for each row without asking whether the
  // row has files; only the rows that import a file replace it.
  std::function<void(const fs::path& dir)> files = [](const fs::path&) {};
  // A step answers true to end the idle turn, so that what it posted is handled before the next
  // step, or false to let the next step run in the same turn.
  std::vector<Step> steps;
  // Runs in the child, on idle turns after the last step, and so may look at windows and at
  // MainWindowData.
  std::function<bool()> confirmed;
  // Runs in the parent after the child is dead. The parent never saw the child's windows or
  // memory, so this may look only at the store.
  std::function<void()> check;
  const char* skip = nullptr;  // why the row does not run over this store
};

// ---- reading the store back ------------------------------------------------------------------

std::string Trim(const char* text) {
  // Strips blanks at the end only. A text of nothing but blanks becomes the empty string, and
  // leading blanks stay.
  std::string s = text;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Looks an account up by holder and name, and fills *out in place. The struct is cleared first so
// that no stack garbage goes into the query. Any nonzero code answers false, so a failed query
// looks the same as a missing account.
bool FindAccount(const char* holder, const char* name, ACCOUNT* out) {
  std::memset(out, 0, sizeof *out);
  std::snprintf(out->Account_Holder, sizeof out->Account_Holder, "%s", holder);
  std::snprintf(out->Account_Name, sizeof out->Account_Name, "%s", name);
  return DBSelectAccount(out) == 0;
}

// Reads all entries of an account in the order the cursor gives them; the checks rely on that
// order when they index rows[0] and rows[1]. A missing account or a cursor that does not open
// gives an empty vector, which the checks then see as a wrong row count.
std::vector<ACC_INFO> Register(const char* holder, const char* name) {
  std::vector<ACC_INFO> rows;
  ACCOUNT a;
  if (!FindAccount(holder, name, &a)) return rows;
  ACC_INFO e;
  std::memset(&e, 0, sizeof e);
  e.Account_Ref = a.Record_Number;
  if (DBOpenAccount_InfoCursor(&e) != 0) return rows;
  for (;;) {
    // Cleared before each fetch so that no field keeps a value of the row before.
    std::memset(&e, 0, sizeof e);
    // Any nonzero code ends the loop, the end of the rows as well as an error, so a read that
    // breaks off shows up as too few rows.
    if (DBFetchAccount_InfoCursor(&e) != 0) break;
    rows.push_back(e);
  }
  DBCloseAccount_InfoCursor();
  return rows;
}

// A missing account answers NAN, since no comparison with NAN holds: EXPECT_NEAR then fails
// whatever balance it expects, where a 0 could pass for a real one.
double Balance(const char* holder, const char* name) {
  ACCOUNT a;
  return FindAccount(holder, name, &a) ? double(a.Account_Balance) : NAN;
}

// Adds up the amounts, to be held against the account's stored balance: the two differ when
// entries were written without the balance or the other way round.
double Sum(const std::vector<ACC_INFO>& rows) {
  double sum = 0;
  for (const ACC_INFO& e : rows) sum += e.Amount;
  return sum;
}

// A name is looked up under one parent only, with parent 0 for the top level. To reach a nested
// category, a caller finds the parent first and passes its Record_Number.
bool FindCategory(ULONG parent, const char* name, CATEGORY* out) {
  std::memset(out, 0, sizeof *out);
  out->Parent = parent;
  std::snprintf(out->Name, sizeof out->Name, "%s", name);
  return DBSelectCategoryName(out) == 0;
}

// A month's budget of a category: by year where the store keeps years, else by month alone.
bool BudgetOf(ULONG category, int month, int year, double* amount) {
  // In this branch the year plays no part in the query, and *amount is written only when a row was
  // found. Callers preset it to -1, so a month without a row cannot pass for a budget of 0.
  if (std::string(TestStoreName()) == "pelmont") {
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

// The key is the account together with the full path, so a caller must pass the same path that the
// scripted file dialog answered.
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

USHORT SeedAccount(const char* holder, const char* name, const char* number = "") {
  // Cleared as a whole first, so the fields not set below go to the store as zeros and empty
  // strings.
  ACCOUNT a;
  std::memset(&a, 0, sizeof a);
  std::snprintf(a.Account_Holder, sizeof a.Account_Holder, "%s", holder);
  std::snprintf(a.Account_Name, sizeof a.Account_Name, "%s", name);
  std::snprintf(a.Account_Number, sizeof a.Account_Number, "%s", number);
  std::strcpy(a.Active_From, "01-01-2024");
  std::strcpy(a.Active_To, "01/01/2100");
  std::strcpy(a.Expired, " ");
  a.Account_Type = 1;
  // The expectations here run in the child. A failure does not stop the step, but it is noticed
  // once the steps are done and ends the child with status 3.
  EXPECT_EQ(DBInsertAccount(&a), 0);
  EXPECT_EQ(DBSelectAccountRecNum(&a), 0);
  return a.Record_Number;
}

// Inserts one entry and answers its record number as the insert left it in the struct. Money going
// out is a negative amount.
ULONG SeedEntry(USHORT account, const char* date, const char* payee, double amount) {
  ACC_INFO e;
  std::memset(&e, 0, sizeof e);
  e.Account_Ref = account;
  std::snprintf(e.Acc_Date, sizeof e.Acc_Date, "%s", date);
  std::snprintf(e.Payee, sizeof e.Payee, "%s", payee);
  e.Amount = amount;
  char error[512] = "";
  EXPECT_EQ(DBInsertAccountInfo(&e, 1, error), 0) << error;
  return e.Record_Number;
}

// Seeding is committed on its own, before the action starts. Otherwise the action's commit would
// carry the seed along, and after the kill one could not tell a lost seed from a lost action.
void Committed() { EXPECT_EQ(DBCommit(), 0) << "seeding"; }

// Answers the active window if its title is exactly `title`, else NULLHANDLE. The buffer starts
// empty, so a query that fills in nothing compares as an empty title. It holds 63 characters,
// enough for the titles asked for here.
HWND ActiveTitled(const char* title) {
  HWND active = WinQueryActiveWindow(HWND_DESKTOP);
  CHAR text[64] = "";
  WinQueryWindowText(active, sizeof text, text);
  return std::strcmp(text, title) == 0 ? active : NULLHANDLE;
}

// Mouse input takes desktop coordinates while the views compute their rectangles in the client
// window, so each click on a drawn item goes through this mapping.
POINTL OnDesktop(LONG x, LONG y) {
  POINTL pt{x, y};
  WinMapWindowPoints(hwndClient, HWND_DESKTOP, &pt, 1);
  return pt;
}

void ClickAtClient(LONG x, LONG y) {
  const POINTL pt = OnDesktop(x, y);
  pmt::Click(1, pt.x, pt.y);
}

void ClickMiddle(const RECTL& r) {
  ClickAtClient((r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2);
}

// A window's position is relative to its parent, so the middle is mapped from the parent and not
// from hwndClient. This is for buttons that are windows of their own; items drawn by a view go
// through ClickMiddle.
void ClickWindow(HWND hwnd) {
  SWP swp{};
  WinQueryWindowPos(hwnd, &swp);
  POINTL p{swp.x + swp.cx / 2, swp.y + swp.cy / 2};
  WinMapWindowPoints(WinQueryWindow(hwnd, QW_PARENT), HWND_DESKTOP, &p, 1);
  pmt::Click(1, p.x, p.y);
}

// Posted, not sent: the step returns at once and the command is handled from the message queue. A
// sent command that opens a modal dialog would not return until the dialog closes, and the step
// meant to fill that dialog in would never get its turn.
void Command(USHORT id) {
  WinPostMsg(hwndClient, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
}

CATEGORY_STRUCT& Categories() { return MainWindowData->Category; }

// Opens the categories view and selects its first line.
std::vector<Step> OpenCategoriesOnFirstLine() {
  // Two steps, because the line's rectangle can be asked for only after the posted command has
  // opened the view.
  return {
      [] {
        Command(IDC_CATEGORIES);
        return true;
      },
      [] {
        const RECTL r = CategoryLineRect(Categories(), 0);
        ClickAtClient(r.xLeft + 40, (r.yBottom + r.yTop) / 2);
        return true;
      },
  };
}

// Reads the tree the view holds in memory, not the store, so it tells what the user is shown. The
// index i counts lines from 0 until no record answers; the counter and the level start again at 0
// for each search.
std::vector<std::string> CategoryNames() {
  std::vector<std::string> out;
  for (ULONG i = 0;; ++i) {
    ULONG counter = 0;
    USHORT level = 0;
    CATEGORY c;
    if (!GetCategoryRecord(Categories().Cat_Data, Categories().ulCatCount, i, &counter, &c,
                           &level))
      break;
    out.push_back(Trim(c.Name));
  }
  return out;
}

// Null while no entry form is open.
ACC_INFONEW* Form() { return MainWindowData->pAcc_InfoNew; }

// The click that saves an entry form; the clock moves on first so two clicks are no double
// click.
void ClickFormSave() {
  platform::clock::Advance(1000);
  ClickMiddle(SaveButtonRect(Form()->rWindow));
}

// The import dialog that holds the focus.
HWND ImportDialog() {
  // Climbs from the focus window through its parents to the first one that has a child with id
  // 115, the import button. This finds the dialog whichever of its controls holds the focus, and
  // answers NULLHANDLE when the focus is outside it.
  for (HWND w = WinQueryFocus(HWND_DESKTOP); w != NULLHANDLE; w = WinQueryWindow(w, QW_PARENT))
    if (WinWindowFromID(w, 115) != NULLHANDLE) return w;
  return NULLHANDLE;
}

// Opens an import dialog from the menu with the file dialog answering `files`, and opens the
// account names of holder 0.
std::vector<Step> OpenImportDialog(USHORT command, std::vector<std::string> files) {
  // The lambdas copy `command` and `files`, since they run long after this function has returned.
  return {
      [=] {
        // The answer is laid ready before anything can open the file dialog; it is used when
        // ImportChosenFiles presses button 103.
        pmt::ScriptFileDialog({DID_OK, files});
        Command(command);
        return true;
      },
      [] {
        HWND dlg = ImportDialog();
        EXPECT_NE(dlg, NULLHANDLE);
        // Selecting the line does not open it; the Enter key does that. The key goes to the window
        // with the focus, so the list must get the focus before the press.
        WinSendDlgItemMsg(dlg, 104, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, 104));
        pmt::Press(platform::display::kKeyEnter);
        return true;
      },
  };
}

// Chooses account name 0 and the files, then presses the import button.
std::vector<Step> ImportChosenFiles() {
  return {
      [] {
        // The account is selected before the files are chosen, and the import button waits for a
        // turn of its own so that both choices have been handled by then.
        WinSendDlgItemMsg(ImportDialog(), 106, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
        WinSendDlgItemMsg(ImportDialog(), 103, BM_CLICK, MPFROMSHORT(FALSE), MPVOID);
        return true;
      },
      [] {
        WinSendDlgItemMsg(ImportDialog(), 115, BM_CLICK, MPFROMSHORT(FALSE), MPVOID);
        return true;
      },
  };
}

// Strings the parts together in the order given, so a row can put its own seeding before shared
// steps and its own steps after them.
std::vector<Step> Join(std::vector<std::vector<Step>> parts) {
  std::vector<Step> all;
  for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Binary mode keeps the \r\n line ends as they are written. The stream is a temporary that closes
// at the end of the statement, so the file is complete before the child starts.
void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The heading starts with the UTF-8 byte order mark and names 14 columns. The receipt lines
// written below have 14 fields each, empty ones included.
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
    int ends[2];
    if (::pipe(ends) != 0) return -1;
    // The parent has no store connection of its own at this point; it connects only after the
    // child is gone. The child gets a copy of the row with all its lambdas, and hands back nothing
    // but its wait status and what it left in the store.
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
      ::close(ends[0]);
      // Lives outside the callback so that each idle turn goes on where the last one stopped.
      size_t next = 0;
      Run({}, [&] {
        // No step runs before the main window is ready, since the steps use hwndClient and
        // MainWindowData.
        if (!MainWindowReady()) return false;
        // Runs steps until one answers true. In CategoryEdit, for example, the seeding step
        // answers false, so the command that opens the view is posted in the same turn; the click
        // on the first line then waits for the next one.
        while (next < a.steps.size())
          if (a.steps[next++]()) return true;
        // Reached only when all steps are done. Failures are looked at before the confirmation, so
        // a row with a failed step cannot end as a success. _exit leaves without the exit handlers
        // and destructors that the child copied from the test program.
        if (::testing::Test::HasFailure()) ::_exit(3);
        // SIGKILL cannot be caught: no destructor, exit handler or disconnect gets to run, so only
        // what the store already holds survives. Until the confirmation shows, the callback
        // answers false and asks again on the next idle turn.
        if (a.confirmed()) ::raise(SIGKILL);
        return false;
      });
      ::_exit(4);
    }
    ::close(ends[1]);
    // The pipe's other end closes when the child is gone, however it ends.
    pollfd p{ends[0], POLLIN, 0};
    // Nothing is ever written to the pipe. The parent closed its own write end above, so the
    // child's death closes the last one and poll answers a positive number for the hang-up. It
    // answers 0 after 120000 ms and a negative number on an error, and both count as not ended.
    const int ready = ::poll(&p, 1, 120000);
    ::close(ends[0]);
    if (ready <= 0) ::kill(pid, SIGKILL);
    int status = 0;
    // Waits also after the kill on a timeout, so that no dead child is left behind for the next
    // row.
    if (::waitpid(pid, &status, 0) != pid) return -1;
    // A child killed on the timeout has the same wait status as one that killed itself on the
    // confirmation. Answering -1 keeps the two apart.
    return ready <= 0 ? -1 : status;
  }

  // Right-clicks entry j, counted from 0, in the open register; the edit or delete command posted
  // next acts on that entry.
  static void SelectEntry(ULONG j) { RightClick(ColumnX(2), EntryY(j)); }
};

// Only puts the row together; nothing is run here. The lambdas run after this function has
// returned, so they capture its locals by value.
Action KilledAfterAction::Make(const std::string& name, const fs::path& dir) {
  Action a;
  const bool pelmont = std::string(TestStoreName()) == "pelmont";
  const bool flat = TestStoreIsFlatFiles();

  if (name == "OfxPosting") {
    const fs::path file = dir / "jan.ofx";
    a.files = [file](const fs::path&) {
      std::string trns;
      // Date, amount and payee of each posting. The ids counted up below come out as F1, F2 and
      // F3, so no posting looks like a repeat of another.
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
          // The account number is the same as the ACCTID in the file.
          SeedAccount("Ann", "Checking", "555");
          Committed();
          pmt::ScriptFileDialog({DID_OK, {file.string()}});
          Command(IDC_IMPORT_OFX);
          return true;
        },
        [] {
          EXPECT_EQ(MainWindowData->usScreen, SCREEN_OFX);
          ClickWindow(MainWindowData->ImportOFX.hwndButton[0]);
          return true;
        },
    };
    // The box is still open when the child is killed, so the postings must be in the store before
    // the user answers it.
    a.confirmed = [] { return ActiveTitled("OFX Import Results") != NULLHANDLE; };
    a.check = [] {
      const auto rows = Register("Ann", "Checking");
      EXPECT_EQ(rows.size(), 3u);
      // -12.50 - 100.00 + 2500.00 = 2387.50. The entries and the account's balance must both come
      // to it; one without the other is half a result.
      EXPECT_NEAR(Sum(rows), 2387.5, 1e-6);
      EXPECT_NEAR(Balance("Ann", "Checking"), 2387.5, 1e-6);
    };
  } else if (name == "CategoryNew") {
    a.steps = {
        [] {
          ::AddCategory(0, "Home", 1);
          Committed();
          Command(IDC_CATEGORIES);
          return true;
        },
        [] {
          Command(IDC_CATEGORY_NEW);
          return true;
        },
        [] {
          HWND dlg = ActiveTitled("Categories");
          EXPECT_NE(dlg, NULLHANDLE);
          WinSetDlgItemText(dlg, IDE_CATEGORY_NAME, "Groceries");
          WinSetDlgItemText(dlg, IDE_CATEGORY_DESCRIP, "Food");
          WinSendDlgItemMsg(dlg, IDR_CATEGORY_EXPENSE, BM_CLICK, MPVOID, MPVOID);
          // Posted for the same reason as the menu commands: the step is over before the dialog
          // handles its OK.
          WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPVOID);
          return true;
        },
    };
    // Two names are the seeded Home and the new category, so this holds only once the view has
    // taken the new one in.
    a.confirmed = [] { return CategoryNames().size() == 2u; };
    a.check = [] {
      CATEGORY c;
      // A failed ASSERT leaves only this lambda, so the test body still goes on to disconnect from
      // the store.
      ASSERT_TRUE(FindCategory(0, "Groceries", &c));
      EXPECT_EQ(c.Cat_Type, 1u);
      EXPECT_EQ(Trim(c.Descrip), "Food");
    };
  } else if (name == "CategoryEdit") {
    a.steps = Join({{[] {
                      ::AddCategory(0, "Home", 1);
                      Committed();
                      return false;
                    }},
                    OpenCategoriesOnFirstLine(),
                    {[] {
                       Command(IDC_CATEGORY_EDIT);
                       return true;
                     },
                     [] {
                       HWND dlg = ActiveTitled("Categories");
                       EXPECT_NE(dlg, NULLHANDLE);
                       WinSetDlgItemText(dlg, IDE_CATEGORY_NAME, "House");
                       WinSetDlgItemText(dlg, IDE_CATEGORY_DESCRIP, "Rent and repairs");
                       WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPVOID);
                       return true;
                     }}});
    // The whole list is compared, so the old name must be gone from the view and the new one must
    // stand in its place.
    a.confirmed = [] { return CategoryNames() == std::vector<std::string>{"House"}; };
    a.check = [] {
      CATEGORY c;
      // Tells a rename from a copy: the old name may not remain beside the new one.
      EXPECT_FALSE(FindCategory(0, "Home", &c));
      ASSERT_TRUE(FindCategory(0, "House", &c));
      EXPECT_EQ(Trim(c.Descrip), "Rent and repairs");
    };
  } else if (name == "CategoryDelete") {
    a.steps = Join({{[] {
                      // Builds Alpha > Beta > Gamma, three levels deep, with Delta beside Alpha.
                      // Each call answers the new category's number, which becomes the parent of
                      // the next level. Deleting Alpha has to take its two descendants along and
                      // leave Delta.
                      const ULONG alpha = ::AddCategory(0, "Alpha", 1);
                      ::AddCategory(::AddCategory(alpha, "Beta", 1), "Gamma", 1);
                      ::AddCategory(0, "Delta", 1);
                      Committed();
                      return false;
                    }},
                    OpenCategoriesOnFirstLine(),
                    {[] {
                      // The answer must be waiting before the command is handled, because the
                      // question comes up while the delete runs.
                      pmt::ScriptMessageBox(MBID_OK);  // "Are you Sure?"
                      Command(IDC_CATEGORY_DELETE);
                      return true;
                    }}});
    // The flat-file store deletes no category: its refusal is the confirmation there.
    a.confirmed = [flat] {
      return flat ? ActiveTitled("Database Error") != NULLHANDLE
                  : CategoryNames() == std::vector<std::string>{"Delta"};
    };
    a.check = [flat] {
      CATEGORY c;
      EXPECT_TRUE(FindCategory(0, "Delta", &c));
      // Goes down the tree level by level, each lookup using the number found above it; 0 stands
      // for not found and ends the descent. Where the store refuses the delete, all three must
      // still be there.
      ULONG alpha = 0, beta = 0;
      if (FindCategory(0, "Alpha", &c)) alpha = c.Record_Number;
      if (alpha != 0 && FindCategory(alpha, "Beta", &c)) beta = c.Record_Number;
      const bool gamma = beta != 0 && FindCategory(beta, "Gamma", &c);
      EXPECT_EQ(alpha != 0, flat);
      EXPECT_EQ(beta != 0, flat);
      EXPECT_EQ(gamma, flat);
    };
  } else if (name == "BudgetAdd") {
    a.steps = Join({{[] {
                      ::AddCategory(0, "Food", 1);
                      Committed();
                      return false;
                    }},
                    OpenCategoriesOnFirstLine(),
                    {[] {
                       Command(IDC_CATEGORY_BUDGET);
                       return true;
                     },
                     [] {
                       HWND dlg = ActiveTitled("Category Budget");
                       EXPECT_NE(dlg, NULLHANDLE);
                       WinSetDlgItemText(dlg, IDE_BUDGET_YEAR, "2024");
                       // The month fields have consecutive ids, so the offset is the month less
                       // one: +0 is January, +2 March and +11 December. The nine other fields stay
                       // empty, and the check expects a stored budget of 0 for them.
                       WinSetDlgItemText(dlg, IDE_BUDGET_MONTH_FIRST, "10");
                       WinSetDlgItemText(dlg, IDE_BUDGET_MONTH_FIRST + 2, "30.5");
                       WinSetDlgItemText(dlg, IDE_BUDGET_MONTH_FIRST + 11, "120");
                       WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(IDB_BUDGET_ADD), MPVOID);
                       return true;
                     }}});
    // The dialog stays open: its emptied fields are the confirmation.
    a.confirmed = [] {
      HWND dlg = ActiveTitled("Category Budget");
      // Starts as "x" so that a query that fills in nothing is not taken for an emptied field.
      CHAR year[8] = "x";
      if (dlg != NULLHANDLE) WinQueryDlgItemText(dlg, IDE_BUDGET_YEAR, sizeof year, year);
      return dlg != NULLHANDLE && year[0] == '\0';
    };
    a.check = [] {
      CATEGORY c;
      ASSERT_TRUE(FindCategory(0, "Food", &c));
      for (int m = 1; m <= 12; ++m) {
        double amount = -1;
        EXPECT_TRUE(BudgetOf(c.Record_Number, m, 2024, &amount)) << "month " << m;
        // Exact comparison works here because 10, 30.5 and 120 have exact binary forms.
        EXPECT_EQ(amount, m == 1 ? 10.0 : m == 3 ? 30.5 : m == 12 ? 120.0 : 0.0) << "month " << m;
      }
      EXPECT_EQ(c.Budget, 1u) << "the category shows that it has budgets";
    };
  } else if (name == "BudgetUpdate") {
    if (pelmont) a.skip = "the PostgreSQL store lists no budget years: Update never runs";
    a.steps = Join({{[] {
                      // January is seeded with 10 and February with 20. The action changes
                      // February, adds July and leaves January alone, so the check sees a changed,
                      // a new and an untouched month.
                      AddBudgets(::AddCategory(0, "Food", 1), 2024, {{1, 10}, {2, 20}});
                      Committed();
                      return false;
                    }},
                    OpenCategoriesOnFirstLine(),
                    {[] {
                       Command(IDC_CATEGORY_BUDGET);
                       return true;
                     },
                     [] {
                       HWND dlg = ActiveTitled("Category Budget");
                       EXPECT_NE(dlg, NULLHANDLE);
                       WinSendDlgItemMsg(dlg, IDL_BUDGET_YEARS, LM_SELECTITEM, MPFROMSHORT(0),
                                         MPFROMSHORT(TRUE));
                       // Loads the selected year into the month fields. It gets a turn of its own,
                       // since the next step must overwrite loaded fields and not be overwritten
                       // by the load.
                       WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(IDB_BUDGET_EDIT), MPVOID);
                       return true;
                     },
                     [] {
                       HWND dlg = ActiveTitled("Category Budget");
                       WinSetDlgItemText(dlg, IDE_BUDGET_MONTH_FIRST + 1, "25");
                       WinSetDlgItemText(dlg, IDE_BUDGET_MONTH_FIRST + 6, "70");
                       // The same command that adds a new year also saves a loaded one.
                       WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(IDB_BUDGET_ADD), MPVOID);
                       return true;
                     }}});
    a.confirmed = [] {
      HWND dlg = ActiveTitled("Category Budget");
      // The step before wrote 25 into the February field, so finding it empty means the dialog has
      // dealt with the save.
      CHAR feb[16] = "x";
      if (dlg != NULLHANDLE) WinQueryDlgItemText(dlg, IDE_BUDGET_MONTH_FIRST + 1, sizeof feb, feb);
      return dlg != NULLHANDLE && feb[0] == '\0';
    };
    a.check = [] {
      CATEGORY c;
      ASSERT_TRUE(FindCategory(0, "Food", &c));
      for (int m = 1; m <= 12; ++m) {
        double amount = -1;
        EXPECT_TRUE(BudgetOf(c.Record_Number, m, 2024, &amount)) << "month " << m;
        // February must be 25: the new amount replaces the 20 and is not added to it.
        EXPECT_EQ(amount, m == 1 ? 10.0 : m == 2 ? 25.0 : m == 7 ? 70.0 : 0.0) << "month " << m;
      }
    };
  } else if (name == "EditFormSave") {
    a.steps = {
        [] {
          // The second entry is there to have a running balance after the edited one. The seeded
          // balances are -3.0 and -4.0.
          const USHORT acc = SeedAccount("Sam", "Checking");
          SeedEntry(acc, "01-10-2024", "Typo", -3.0);
          SeedEntry(acc, "01-20-2024", "Later", -1.0);
          Committed();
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
          // Entered without a sign in the money-out field, and stored as -7.5.
          SetFormText(Form(), ID_FORM_MONEY_OUT, "7.50");
          ClickFormSave();
          return true;
        },
    };
    // The register was also on screen before the edit, but this is asked only after all steps are
    // done, when leaving the form is what brings it back.
    a.confirmed = [] { return MainWindowData->usScreen == SCREEN_REGISTER; };
    a.check = [] {
      const auto rows = Register("Sam", "Checking");
      ASSERT_EQ(rows.size(), 2u);
      EXPECT_EQ(Trim(rows[0].Payee), "Corrected");
      EXPECT_DOUBLE_EQ(rows[0].Amount, -7.5);
      // -7.5 - 1.0 = -8.5, so saving the first entry must also have rewritten the second one's
      // balance and the account's.
      EXPECT_DOUBLE_EQ(rows[1].Balance, -8.5) << "the later balance moved with the amount";
      EXPECT_NEAR(Balance("Sam", "Checking"), -8.5, 1e-6);
    };
  } else if (name == "AccountFormSave") {
    a.steps = {
        [] {
          SeedAccount("Dee", "Old name");
          Committed();
          Command(IDC_ACCOUNTS);
          return true;
        },
        [] {
          const ACCOUNT_DATA& d = MainWindowData->AccData;
          platform::clock::Advance(1000);
          // Aims at the middle of the top line; y grows upwards from the bottom edge. With 10
          // lines of height 20, for example, the list is 200 high and the click lands at 190, half
          // a line below the top.
          ClickAtClient(d.rAccount.xLeft + 40,
                        LONG((d.MaxLines - 0.5) * d.dHeight + d.rAccount.yBottom));
          return true;
        },
        [] {
          Command(IDC_EDIT_ACCOUNT);
          return true;
        },
        [] {
          EXPECT_EQ(MainWindowData->usScreen, SCREEN_EDITACCOUNT);
          WinSetWindowText(WinWindowFromID(hwndClient, ID_EDIT_NAME), "New name");
          platform::clock::Advance(1000);
          ClickMiddle(SaveButtonRect(MainWindowData->pAccNew->rWindow));
          return true;
        },
    };
    a.confirmed = [] {
      // Asks for both the change of screen and the release of the form, so the kill does not come
      // halfway through closing it.
      return MainWindowData->usScreen == SCREEN_ACCOUNTS && MainWindowData->pAccNew == nullptr;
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
          Committed();
          OpenRegister(from);
          Command(IDC_ADD_ENTRY);
          return true;
        },
        [] {
          EXPECT_EQ(MainWindowData->usScreen, SCREEN_ADDENTRY);
          const ACCOUNT_DATA& d = MainWindowData->AccData;
          // Finds the line of Savings in the loaded accounts. The same index selects it in the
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
    // The form stays open for the next entry after a save, so the emptied payee is the sign.
    // Form() is tested first because it can be null.
    a.confirmed = [] { return Form() != nullptr && FormText(Form(), ID_FORM_PAYEE, 60).empty(); };
    a.check = [] {
      const auto from = Register("Ivy", "Checking"), to = Register("Ivy", "Savings");
      ASSERT_EQ(from.size(), 1u);
      ASSERT_EQ(to.size(), 1u);
      EXPECT_DOUBLE_EQ(from[0].Amount, -50.0);
      EXPECT_DOUBLE_EQ(to[0].Amount, 50.0);
      // A transfer is two entries that each hold the other's record number. Both entries, the
      // opposite amounts and the links in both directions must be there together.
      EXPECT_EQ(from[0].CrossNum, to[0].Record_Number);
      EXPECT_EQ(to[0].CrossNum, from[0].Record_Number);
      EXPECT_EQ(to[0].CrossRec, 1);
    };
  } else if (name == "RegisterDelete") {
    a.steps = {
        [] {
          const USHORT acc = SeedAccount("Ned", "Checking");
          // The seeded balances are -4.0 and -5.0. With the first entry gone, the second one's
          // balance has to become -1.0, as has the account's.
          SeedEntry(acc, "01-10-2024", "Gone", -4.0);
          SeedEntry(acc, "01-20-2024", "Kept", -1.0);
          Committed();
          OpenRegister(acc);
          return true;
        },
        [] {
          SelectEntry(0);
          pmt::ScriptMessageBox(MBID_OK);  // "Delete ... ?"
          Command(IDC_DELETE_ENTRY);
          return true;
        },
    };
    // The register's count in memory was 2 before the delete.
    a.confirmed = [] { return MainWindowData->Acc_Info.usNumRec == 1u; };
    a.check = [] {
      const auto rows = Register("Ned", "Checking");
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_EQ(Trim(rows[0].Payee), "Kept");
      EXPECT_DOUBLE_EQ(rows[0].Balance, -1.0);
      EXPECT_NEAR(Balance("Ned", "Checking"), -1.0, 1e-6);
    };
  } else if (name == "WizardSave") {
    a.steps = {
        [] {
          Command(IDC_ACCOUNTS);
          return true;
        },
        [] {
          Command(IDC_NEW_ACCOUNT);
          return true;
        },
        [] {
          EXPECT_EQ(MainWindowData->usScreen, SCREEN_WIZARD1);
          ACCOUNT_NEW& f = *MainWindowData->pAccNew;
          // Chooses the first line of the drop-down before the first page is saved.
          WinSendMsg(f.hwndDropDown, LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
          platform::clock::Advance(1000);
          ClickMiddle(SaveButtonRect(f.rWindow));
          return true;
        },
        [] {
          EXPECT_EQ(MainWindowData->usScreen, SCREEN_WIZARD2);
          // The keys go to whichever field has the focus, so the texts stand in tab order. An
          // empty text passes over its field with the Tab key alone.
          for (const char* field : {"Pat", "Wallet", "", "", "", "", "02/03/2024", "75.25"}) {
            if (*field != '\0') pmt::Type(field);
            pmt::Press(platform::display::kKeyTab);
          }
          return true;
        },
        [] {
          platform::clock::Advance(1000);
          ClickMiddle(SaveButtonRect(MainWindowData->pAccNew->rWindow));
          return true;
        },
        [] {
          // The last page is saved as it comes up, with nothing filled in.
          EXPECT_EQ(MainWindowData->usScreen, SCREEN_WIZARD3);
          platform::clock::Advance(1000);
          ClickMiddle(SaveButtonRect(MainWindowData->pAccNew->rWindow));
          return true;
        },
    };
    a.confirmed = [] {
      return MainWindowData->usScreen == SCREEN_ACCOUNTS && MainWindowData->pAccNew == nullptr;
    };
    a.check = [] {
      // Nothing was seeded in this row, so the account and its opening entry both come from the
      // wizard. An account without the entry would be half a result.
      const auto rows = Register("Pat", "Wallet");
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_EQ(Trim(rows[0].Payee), "Initial Balance");
      EXPECT_DOUBLE_EQ(rows[0].Amount, 75.25);
    };
  } else if (name == "CsvImport" || name == "ReceiptsImport" || name == "QifImport") {
    // Three rows share this branch. They differ in the file, the account number, the menu command
    // and the expected figures.
    const bool csv = name == "CsvImport", receipts = name == "ReceiptsImport";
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
    // The receipts file goes in through the same command as a plain CSV file.
    const USHORT command = csv || receipts ? IDC_IMPORT_CSV : IDC_IMPORT_QIF;
    a.steps = Join({{[receipts] {
                      // 777 is also the number in the receipts file's name; the other two files
                      // need no account number.
                      SeedAccount("Home", "Checking", receipts ? "777" : "");
                      Committed();
                      return false;
                    }},
                    OpenImportDialog(command, {file.string()}), ImportChosenFiles()});
    const char* results = csv || receipts ? "CSV Import Results" : "QIF Import Results";
    a.confirmed = [results] { return ActiveTitled(results) != NULLHANDLE; };
    a.check = [=] {
      const auto rows = Register("Home", "Checking");
      // The CSV reader negates the file's amounts; a receipt is a head entry, its item, its
      // tax and a correction where subtotal and tax miss the total.
      EXPECT_EQ(rows.size(), csv ? 3u : receipts ? 4u : 2u);
      // The CSV rows come to -(12.50 - 3.25 + 40) = -49.25, the receipt to -(12.00 + 3.50 + 0.99)
      // = -16.49 and the QIF entries to -12.50 + 100 = 87.50.
      const double sum = csv ? -49.25 : receipts ? -16.49 : 87.5;
      EXPECT_NEAR(Sum(rows), sum, 1e-6);
      EXPECT_NEAR(Balance("Home", "Checking"), sum, 1e-6);
      // A store that keeps an import history knows the file.
      EXPECT_EQ(ImportedBefore("Home", "Checking", file), !flat);
    };
  } else if (name == "ImportDialogAddAccount") {
    a.steps = Join({{[] {
                      SeedAccount("Home", "Checking");
                      Committed();
                      return false;
                    }},
                    OpenImportDialog(IDC_IMPORT_QIF, {}),
                    {[] {
                       // Posts to the dialog a notification that names control 104 as its sender.
                       // It is posted so that the step is over before the box it opens starts to
                       // wait for input.
                       WinPostMsg(ImportDialog(), WM_CONTROL, MPFROM2SHORT(104, 460), MPVOID);
                       return true;
                     },
                     [] {
                       // The new box is the active window by now. Its ids are its own: 104 takes
                       // the account name here, while in the import dialog it is the list of
                       // holders.
                       HWND dlg = WinQueryActiveWindow(HWND_DESKTOP);
                       WinSetDlgItemText(dlg, 102, "Kim");
                       WinSetDlgItemText(dlg, 104, "Savings");
                       WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPVOID);
                       return true;
                     }}});
    a.confirmed = [] {
      HWND dlg = ImportDialog();
      // The list held only Home before, so a count of 2 means Kim has been added. The new box must
      // also have closed, because ImportDialog() finds its dialog through the focus.
      return dlg != NULLHANDLE &&
             LONG(LONGFROMMR(WinSendDlgItemMsg(dlg, 104, LM_QUERYITEMCOUNT, MPVOID, MPVOID))) == 2;
    };
    a.check = [] {
      ACCOUNT acc;
      EXPECT_TRUE(FindAccount("Kim", "Savings", &acc));
    };
  } else {
    // The failure is recorded before the fork, so the child inherits it and exits with status 3
    // before it could call the row's empty `confirmed`.
    ADD_FAILURE() << "no action " << name;
  }
  return a;
}

TEST_P(KilledAfterAction, KeepsTheWholeResultOfTheConfirmedAction) {
  const Action a = Make(GetParam(), dir_);
  if (a.skip != nullptr) GTEST_SKIP() << a.skip;
  // The files are written by the parent, before the fork, so they are there when the program asks
  // for them.
  a.files(dir_);
  const int status = RunAndKill(a);
  ASSERT_NE(status, -1) << "the program did not end within two minutes";
  // Only the child's own SIGKILL passes. A crash ends with another signal and counts as a failed
  // step. The status printed is the raw wait status: on Linux an exit with 3 reads as 768, which
  // is 3 * 256.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << (WIFEXITED(status) && WEXITSTATUS(status) == 4
              ? "the program ended without showing the confirmation"
              : "the program failed a step (status " + std::to_string(status) + ")");

  // The parent's first connection for this row, made after the child is gone, so it sees only what
  // outlived the program.
  DBStart();
  CHAR host[1] = "", error[256] = "";
  ASSERT_EQ(DBConnectFinance(host, error), 0) << error;
  a.check();
  EXPECT_EQ(DBDisconnect(), 0);
}

// Each name here must match a branch of Make; a name without one fails its row.
INSTANTIATE_TEST_SUITE_P(Actions, KilledAfterAction,
                         ::testing::Values("OfxPosting", "CategoryNew", "CategoryEdit",
                                           "CategoryDelete", "BudgetAdd", "BudgetUpdate",
                                           "EditFormSave", "AccountFormSave", "AddFormTransfer",
                                           "RegisterDelete", "WizardSave", "CsvImport",
                                           "ReceiptsImport", "QifImport",
                                           "ImportDialogAddAccount"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           // Used as part of the test's name, so the row names may contain only
                           // letters, digits and underscores.
                           return std::string(info.param);
                         });

}  // namespace
