// SCREEN_OFX over each store: statements posted into an account, their check images stored
// with the entries, real statement files posted, and hostile rows refused with the results
// counting what the store kept.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "datehelpers.h"
#include "ofxviewfixture.h"
#include "teststore.h"

namespace finance {

namespace {

// Three steps run in turn: the first adds the accounts and opens the file, the second checks the
// preview and presses Import, the third checks what was stored. Each check of a result sits in a
// later step than the action that causes it.
TEST_F(OfxView, StatementIsPreviewedAndPostedWithItsCheckImage) {
  const fs::path file = dir_ / "jan.ofx";
  // The four rows cover a withdrawal, a check whose number ends in a blank, a deposit with a time
  // and zone after its date, and a charge of zero. The charge is the only one and the last row, so
  // the default range takes in all four.
  WriteFile(file, BankOfx("555-1", {{"DEBIT", "20240103", "-12.50", "", "Grocer", "Weekly"},
                                    {"CHECK", "20240105", "-100.00", "1001 ", "Landlord", "Rent"},
                                    {"CREDIT", "20240110120000[-5:EST]", "2500.00", "", "Pay", ""},
                                    {"SRVCHG", "20240131", "0", "", "Fee", ""}}));
  // The image is named by the check number without its trailing blank: "1001 " in the statement
  // finds 1001.jpeg beside it.
  WriteFile(dir_ / "1001.jpeg", "JPEG-1001");
  // These stand outside the steps because the lambdas capture them by reference and the last step
  // reads what the first one set.
  USHORT checking = 0, savings = 0;
  RunSteps({
      [&] {
        // A second account that does not match makes the selection mean something: with one
        // account in the list, choosing it would not show that the numbers were compared.
        savings = AddAccount("Ann", "Savings", "777");
        checking = AddAccount("Ann", "Checking", "555-1   ");
        Open(file);
        return true;
      },
      [&] {
        OfxPreviewState& o = O();
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_OFX);
        EXPECT_EQ(o.usSaveScreen, SCREEN_NONE);
        EXPECT_EQ(o.Statement.usStmtCount, 4u);
        EXPECT_STREQ(o.Statement.szFileName, file.c_str());
        const auto dialogs = pmt::FileDialogs();
        EXPECT_EQ(dialogs.back().title, "Open File");
        EXPECT_EQ(dialogs.back().initialFile, "*.OFX");
        EXPECT_TRUE(dialogs.back().hasHook);
        // Default range: first entry to the only service charge.
        EXPECT_EQ(Text(o.hwndEdit[0]), "01-03-2024");
        EXPECT_EQ(Text(o.hwndEdit[1]), "01-31-2024");
        // The account whose number without its blanks is the statement's id is chosen.
        EXPECT_EQ(LONG(LONGFROMMR(WinSendMsg(o.hwndAccountList, LM_QUERYITEMCOUNT, 0, 0))), 2);
        const LONG sel = Selected();
        CHAR item[64] = "";
        WinSendMsg(o.hwndAccountList, LM_QUERYITEMTEXT, MPFROM2SHORT(sel, sizeof item),
                   MPFROMP(item));
        EXPECT_STREQ(item, "Ann-Checking");
        EXPECT_EQ(CellPel(0, 0), 0x2B6B99u) << "rows in range are highlighted";
        EXPECT_EQ(WinWindowFromID(hwndClient, ID_SCROLL_OFX), o.hwndScroll);
        // The scripted MBID_OK answers the results box that ends the import.
        PressImport({MBID_OK});
        return true;
      },
      [&] {
        // The deposit is the pay and the withdrawals are the grocer and the landlord. The fee of 0
        // counts as neither, although it is stored, so these counts add up to 3 while the register
        // holds 4 entries.
        const auto results =
            Results("1 File Imported\r\n1 Deposits\r\n2 Withdrawals\r\n1 Check image(s)");
        if (!results) return false;
        EXPECT_EQ(results->style, ULONG(MB_OK | MB_INFORMATION));
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_NONE);
        EXPECT_TRUE(Released());
        EXPECT_EQ(O().hwndAccountList, NULLHANDLE);

        const auto reg = Register(checking);
        STEP_REQUIRE(EQ, reg.size(), 4u);
        EXPECT_TRUE(Register(savings).empty());
        const ACC_INFO* check = nullptr;
        // check points into reg, so it may be used only while reg lives, which is until this step
        // returns.
        for (const ACC_INFO& e : reg) {
          EXPECT_STREQ(e.Cleared, "X");
          EXPECT_EQ(e.Category, 0u);
          EXPECT_EQ(e.CrossAcc, 0);
          if (Trimmed(e.Payee) == "Landlord") check = &e;
        }
        STEP_REQUIRE(NE, check, nullptr);
        EXPECT_EQ(Trimmed(check->Chk_Num), "1001");
        // Trimmed makes the check above hold for a store that pads its texts; the exact text is
        // compared only where the store says it trims check numbers.
        if (TestStore().trims_check_numbers) EXPECT_STREQ(check->Chk_Num, "1001") << "trailing blanks dropped";
        EXPECT_EQ(Trimmed(check->Memo), "Rent");
        EXPECT_DOUBLE_EQ(double(check->Amount), -100.0);
        // Only the month at 0 and the day at 3 are compared, so the check does not depend on the
        // separator between them.
        EXPECT_EQ(std::string(check->Acc_Date).substr(0, 2), "01");
        EXPECT_EQ(std::string(check->Acc_Date).substr(3, 2), "05");
        USHORT images = 0;
        EXPECT_EQ(DBGetChkCount(check->Record_Number, &images), 0);
        EXPECT_EQ(images, 1);
        ACCOUNT a;
        std::memset(&a, 0, sizeof a);
        a.Record_Number = checking;
        EXPECT_EQ(DBSelectAccountFromNumber(&a), 0);
        // The entries sum to 2500 - 12.50 - 100 + 0 = 2387.50, which is also the balance, as the
        // account starts from nothing.
        EXPECT_NEAR(double(a.Account_Balance), 2500 - 112.5, 0.001);
        return false;
      },
  });
}

// Check images are taken from inside the statement's folder only, as regular files of at
// most 64 MiB reached without a link: a link (inside the folder, out of it to the user's 0600
// secret, to a device), a pipe, a folder and a file too large are refused in the image box
// with the reason, and the entry is stored without an image; a 0600 file of the user's is
// stored; an unsafe check number and a missing file are passed over in silence. Every store.
TEST_F(OfxView, ImagesAreTakenFromInsideTheStatementsFolderOnly) {
  // The statement lies one level below dir_, so a file written to dir_ itself, such as secret or
  // evil.jpeg, is outside the statement's folder.
  const fs::path folder = dir_ / "stmts";
  fs::create_directories(folder / "sub");
  const fs::path file = folder / "apr.ofx";
  // make puts the case's file in place before the statement is opened. stored and refusal are
  // never both set; both null means that the entry is kept without an image and without a box.
  struct Case {
    const char* check;
    std::function<void()> make;
    const char* stored;  // the image's bytes in the store, nullptr for none
    const char* refusal;  // part of the image box's reason, nullptr for no box
  } cases[] = {
      {"7", [&] { WriteFile(folder / "7.jpeg", "seven"); }, "seven", nullptr},
      {"71", [&] {
         // The link's target is a regular file inside the folder, so the refusal comes from the
         // link itself and not from where it leads.
         WriteFile(folder / "sub" / "real.jpg", "real");
         fs::create_symlink("sub/real.jpg", folder / "71.jpeg");
       }, nullptr, "The image path 71.jpeg goes through a link; only a file inside the "
                   "statement's folder reached without a link is taken."},
      {"74", [&] {
         WriteFile(folder / "74.jpeg", "mine");
         fs::permissions(folder / "74.jpeg", fs::perms::owner_read | fs::perms::owner_write);
       }, "mine", nullptr},
      {"1002", [&] {
         // The target is a readable file of the user's own, so file permissions would not stop it
         // from being read; the refusal has to come from the path check.
         WriteFile(dir_ / "secret", "password hashes");
         fs::permissions(dir_ / "secret", fs::perms::owner_read | fs::perms::owner_write);
         fs::create_symlink(dir_ / "secret", folder / "1002.jpeg");
       }, nullptr, "The image path 1002.jpeg goes through a link; only a file inside the "
                   "statement's folder reached without a link is taken."},
      {"73", [&] { fs::create_symlink("/dev/null", folder / "73.jpeg"); }, nullptr,
       "The image path 73.jpeg goes through a link; only a file inside the statement's "
       "folder reached without a link is taken."},
      {"72", [&] { ASSERT_EQ(::mkfifo((folder / "72.jpeg").c_str(), 0600), 0); }, nullptr,
       "Not a regular file: 72.jpeg is a pipe (FIFO)."},
      {"55", [&] { fs::create_directories(folder / "55.jpeg"); }, nullptr,
       "Not a regular file: 55.jpeg is a folder."},
      {"75", [&] {
         // The empty file is grown to 64 * 1024 * 1024 + 1 = 67108865 bytes, one byte over the
         // limit and the size that the reason must quote.
         WriteFile(folder / "75.jpeg", "");
         fs::resize_file(folder / "75.jpeg", 64 * 1024 * 1024 + 1);
       }, nullptr, "Not a regular file of at most 64 MB: 75.jpeg holds 67108865 bytes."},
      {"66", [] {}, nullptr, nullptr},  // missing
      {"../evil", [&] { WriteFile(dir_ / "evil.jpeg", "not for this entry"); }, nullptr,
       nullptr},
  };
  std::vector<Trn> trns;
  int day = 1;
  size_t refusals = 0;
  for (const Case& c : cases) {
    c.make();
    // Eight digits and the NUL fill the nine bytes. The ten cases get 20240401 to 20240410 in
    // order, so the default range from the first entry to the last holds them all.
    char date[9];
    std::snprintf(date, sizeof date, "202404%02d", day++);
    trns.push_back({"CHECK", date, "-1", c.check});
    if (c.refusal) ++refusals;
  }
  WriteFile(file, BankOfx("1", trns));
  USHORT account = 0;
  RunSteps({
      OpenForMainStep("Fa", "1", file, &account),
      [&] {
        // Each refused image brings up its own box before the results box, so six MBID_CANCEL
        // answers are queued ahead of the MBID_OK that PressImport adds. A new refusal case is
        // counted here by itself, but the totals in the results text below are fixed.
        for (size_t i = 0; i < refusals; ++i) pmt::ScriptMessageBox(MBID_CANCEL);
        PressImport({MBID_OK});
        return true;
      },
      [&] {
        // All ten rows are checks of -1, hence ten withdrawals whatever became of their images;
        // only cases 7 and 74 have an image stored.
        const auto results =
            Results("1 File Imported\r\n0 Deposits\r\n10 Withdrawals\r\n2 Check image(s)");
        if (!results) return false;
        std::vector<std::string> shown;
        for (const auto& b : Boxes("Import File Error")) shown.push_back(b.text);
        const auto entries = Register(account);
        EXPECT_EQ(entries.size(), std::size(cases)) << "every entry is stored, image or not";
        for (const Case& c : cases) {
          SCOPED_TRACE(c.check);
          if (c.refusal) {
            const std::string text = std::string("Import of Image failed.\r\nREASON: ") + c.refusal;
            // Each reason must appear exactly once. Together with the total compared after the
            // loop, this shows that the missing file and the unsafe number brought up no box.
            EXPECT_EQ(std::count(shown.begin(), shown.end(), text), 1);
          }
          // The entry is looked up by its trimmed check number, so neither the register's order
          // nor a store's padding matters. This finds "../evil" too, since the number is stored
          // even when no image path is made from it.
          const auto e = std::find_if(entries.begin(), entries.end(), [&](const ACC_INFO& x) {
            return Trimmed(x.Chk_Num) == c.check;
          });
          if (e == entries.end()) {
            ADD_FAILURE() << "the entry is missing";
            continue;
          }
          USHORT n = 0;
          const LONG rc = DBGetChkCount(e->Record_Number, &n);
          if (!c.stored) {
            // Stores may report an entry without images either by the return code 100 or by a
            // count of 0, and both are accepted.
            EXPECT_TRUE(rc == 100 || n == 0) << "an image was stored";
            continue;
          }
          EXPECT_EQ(rc, 0);
          EXPECT_EQ(n, 1);
          // The image is written back out to a file and its bytes compared, which shows that the
          // content was stored and not merely counted. The same file serves each case in turn.
          const fs::path back = dir_ / "back.jpg";
          EXPECT_EQ(DBGetChkImg(e->Record_Number, const_cast<char*>(back.c_str())), 0);
          std::ifstream in(back, std::ios::binary);
          EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.stored);
        }
        EXPECT_EQ(shown.size(), refusals);
        return false;
      },
  });
}

// Every real statement posts into an account: what is stored is what the results count, each
// amount a real one within what a store keeps and each date a real one.
TEST_F(OfxView, RealStatementFilesArePosted) {
  const std::vector<fs::path> files = RealStatementFiles();
  USHORT account = 0;
  size_t before = 0, posted = 0;
  // The account is shared by all files and its number is not meant to match a statement, so the
  // import step selects it by its place in the list. Returning false does not end the run: the
  // steps added below still follow.
  std::vector<std::function<bool()>> steps{[&] {
    account = AddAccount("Re", "Main", "none");
    return false;
  }};
  for (const fs::path& f : files) {
    for (USHORT id : kStatementCommands) {
      // f and id are captured by value because the loops have finished by the time RunSteps calls
      // the lambda. The records are cleared so that a results box found later belongs to this file
      // and command.
      steps.push_back([&, f, id] {
        pmt::ClearDialogRecords();
        Open(f, id);
        return true;
      });
      steps.push_back([&, f] {
        if (MainWindowData->usScreen != SCREEN_OFX) return false;  // no statement in it
        // The account collects the entries of every file, so the count before this import is
        // needed to tell what it added.
        before = Register(account).size();
        WinSendMsg(O().hwndAccountList, LM_SELECTITEM, MPFROMLONG(0), MPFROMLONG(TRUE));
        // More answers are queued than the results box needs, since a file may first bring up
        // boxes about refused rows or images.
        PressImport({MBID_OK, MBID_OK, MBID_OK, MBID_OK});
        return true;
      });
      steps.push_back([&, f] {
        const auto results = Boxes("OFX Import Results");
        if (results.empty()) return false;  // the file was not shown
        ++posted;
        EXPECT_EQ(results.size(), 1u) << f;
        unsigned long deposits = 0, withdrawals = 0;
        // Only the first two counts are read; both stay 0 if the text does not have this form.
        std::sscanf(results[0].text.c_str(), "1 File Imported\r\n%lu Deposits\r\n%lu Withdrawals",
                    &deposits, &withdrawals);
        const auto reg = Register(account);
        // At least, not exactly: a row with an amount of zero is stored but is counted neither as
        // a deposit nor as a withdrawal.
        EXPECT_GE(reg.size(), before + deposits + withdrawals) << f;
        for (const ACC_INFO& e : reg) {
          EXPECT_TRUE(std::isfinite(double(e.Amount)) && std::fabs(double(e.Amount)) <= 9999999.99)
              << f << " " << e.Payee;
          EXPECT_GT(NumberDate(e.Acc_Date), 0) << f << " " << e.Acc_Date;
        }
        return false;
      });
    }
  }
  RunSteps(steps);
  // A file may post through both commands or through one only, so the count can exceed the number
  // of files. A sum below it means that some file was never shown.
  EXPECT_GE(posted, files.size()) << "each file posted at least through one command";
}

// Each row of a statement is posted as meant, or refused whole and named in one report at
// the end; the results box counts what was stored and names the rows left out.
TEST_F(OfxView, HostileRowsAreRefusedAndTheResultsCountWhatWasStored) {
  // reason is the text expected after "row N: " in the report, and amount is compared only for
  // rows that are posted. Payees are unique because the stored entries are traced back to their
  // case by name.
  struct Case {
    Trn trn;
    const char* reason;  // null: posted
    double amount;
  } cases[] = {
      {{"DEBIT", "20240302", "-12.50", "", "Fine"}, nullptr, -12.5},
      {{"CREDIT", "20240303", "+150,00", "", "Comma"}, nullptr, 150},
      {{"DEBIT", "20240304", "0", "", "Zero"}, nullptr, 0},
      {{"DEBIT", "20240305", "inf", "", "Inf"}, "not an amount: inf", 0},
      {{"DEBIT", "20240305", "nan", "", "NaN"}, "not an amount: nan", 0},
      {{"DEBIT", "20240305", "-infinity", "", "MinusInf"}, "not an amount: -infinity", 0},
      {{"DEBIT", "20240305", "9999999999999999999", "", "Huge"},
       "amount beyond 9,999,999.99: 9999999999999999999", 0},
      {{"DEBIT", "20240305", "1e308", "", "Exp"}, "not an amount: 1e308", 0},
      {{"DEBIT", "20240305", "12,50,0", "", "Commas"}, "not an amount: 12,50,0", 0},
      {{"DEBIT", "20240305", "--5", "", "Twice"}, "not an amount: --5", 0},
      {{"DEBIT", "20240305", "$120", "", "Dollar"}, "not an amount: $120", 0},
      {{"DEBIT", "20240305", "", "", "Empty"}, "no amount: ", 0},
      {{"DEBIT", "", "-1", "", "NoDate"}, "no date: ", 0},
      {{"DEBIT", "20240230", "-1", "", "Feb30"}, "not a date from 1980 to 2079: 20240230", 0},
      {{"DEBIT", "21000101", "-1", "", "Late"}, "not a date from 1980 to 2079: 21000101", 0},
      {{"DEBIT", "20241345", "-1", "", "Month13"}, "not a date from 1980 to 2079: 20241345", 0},
  };
  std::vector<Trn> trns;
  for (const Case& c : cases) trns.push_back(c.trn);
  // The last row, outside the range, is left out and only counted.
  trns.push_back({"DEBIT", "20240401", "-7", "", "April"});
  const fs::path file = BankStatement("hostile.ofx", "77", trns);
  USHORT account = 0;
  RunSteps({
      OpenForMainStep("Hu", "77", file, &account),
      [&] {
        // The default range would run to the last entry, April 1, and take that row in. Typing
        // March 1 to 31 leaves it outside, while rows with an unusable date still count as refused
        // and not as outside the dates.
        TypeInto(O().hwndEdit[0], "3/1/2024");
        TypeInto(O().hwndEdit[1], "3/31/2024");
        PressImport({MBID_CANCEL /* the report */, MBID_OK /* the results */});
        return true;
      },
      [&] {
        const auto reports = Boxes("Import Error");
        STEP_REQUIRE(EQ, reports.size(), 1u);
        const std::string& report = reports[0].text;
        EXPECT_NE(report.find("13 records of " + file.string() + " could not be stored"),
                  std::string::npos) << report;
        // The report names the first ten.
        int named = 0;
        for (size_t i = 0; i < std::size(cases); ++i) {
          // The short circuit counts refused cases only, so posted rows do not use up the ten
          // places. Rows 4 to 13 must be named; the last three refusals, rows 14 to 16, appear
          // only in the total of 13.
          if (cases[i].reason == nullptr || ++named > 10) continue;
          const std::string line = "row " + std::to_string(i + 1) + ": " + cases[i].reason;
          EXPECT_NE(report.find(line), std::string::npos) << line;
        }
        // Comma is the deposit and Fine the withdrawal; Zero is stored without being counted as
        // either. With the April row and 13 refusals that accounts for all 17 rows.
        const auto results =
            Results("1 File Imported\r\n1 Deposits\r\n1 Withdrawals\r\n0 Check image(s)\r\n"
                    "1 Rows outside the dates\r\n13 Rows refused");
        if (!results) return false;
        const auto reg = Register(account);
        STEP_REQUIRE(EQ, reg.size(), 3u);
        for (const ACC_INFO& e : reg) {
          const Case* c = nullptr;
          for (const Case& k : cases)
            if (Trimmed(e.Payee) == k.trn.name) c = &k;
          // An entry without a case would be the April row, and one whose case has a reason would
          // be a refused row that was stored after all; either fails here.
          STEP_REQUIRE_TRUE(c != nullptr && c->reason == nullptr);
          EXPECT_DOUBLE_EQ(double(e.Amount), c->amount) << e.Payee;
        }
        ACCOUNT a;
        std::memset(&a, 0, sizeof a);
        a.Record_Number = account;
        EXPECT_EQ(DBSelectAccountFromNumber(&a), 0);
        // 150 - 12.50 + 0 = 137.50: refused rows must leave the balance alone too.
        EXPECT_NEAR(double(a.Account_Balance), 137.5, 0.001);
        return false;
      },
  });
}

}  // namespace

}  // namespace finance
