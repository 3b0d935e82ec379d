// SCREEN_OFX: an OFX or QFX statement opened through the file dialog, previewed, trimmed by
// date and posted into an account, with check images found beside the statement file. The
// default date range and the parsing of amounts, dates and image names, and the view's edge
// cases, over the flat files; what is posted into each store is in ofxview_stores_test.cpp.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "childwindows.h"
#include "commandids.h"
#include "ctltest.h"
#include "datehelpers.h"
#include "gpitest.h"
#include "globals.h"
#include "mainwindowdata.h"
#include "ofxreader.h"
#include "ofxstatement.h"
#include "pmctl.h"
#include "pmtest.h"
#include "ofxviewfixture.h"
#include "programfixture.h"
#include "store.h"
#include "view.h"

namespace finance {

namespace {

// ---- the default date range, without a window ------------------------------------------------

struct Preview {
  // The statement starts as zeroed memory, which the import and collect calls then fill. The block
  // belongs to this object, so a Preview is used in place and not copied.
  OfxStatement* o = static_cast<OfxStatement*>(std::calloc(1, sizeof(OfxStatement)));
  // The order matters: the rows are collected from the parsed file, and the default dates are
  // worked out from the collected rows. A constructor cannot use ASSERT, so a failed import is
  // recorded and the remaining calls still run.
  Preview(const fs::path& file, BOOL bQFX) {
    EXPECT_EQ(ImportOFX(file.c_str(), &o->OFX_File), 0);
    EXPECT_TRUE(CollectOfxRows(o, bQFX));
    SetDefaultOfxDates(o, bQFX);
  }
  // What the statement holds is released first, while the struct that points to it still exists;
  // the struct itself is freed after that.
  ~Preview() {
    ReleaseOfxStatement(o);
    std::free(o);
  }
  std::string Begin() const { return o->szDates[OFX_DATE_BEGIN]; }
  std::string End() const { return o->szDates[OFX_DATE_END]; }
};

// Gives each test a directory of its own process, named by the process id, so test programs
// running side by side do not overwrite each other's statements.
class OfxDates : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("cvl_ofxdates_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // With an error code remove_all does not throw, so a directory that cannot be removed does not
    // fail a test that has passed.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

TEST_F(OfxDates, ServiceChargesSetTheDefaultRange) {
  // The letters follow the calendar: a to e are ordinary entries on January 2, 5, 9, 15 and 20.
  const Trn a{"DEBIT", "20240102", "-1"}, b{"DEBIT", "20240105", "-2"},
      c{"CREDIT", "20240109", "3"}, d{"DEBIT", "20240115", "-4"}, e{"DEBIT", "20240120", "-5"};
  // The charges fall between them: s1 on the 7th, s2 on the 18th, and s0 on the 1st, before
  // everything else.
  Trn s1{"SRVCHG", "20240107", "-6"}, s2{"SRVCHG", "20240118", "-7"}, s0{"SRVCHG", "20240101", "-8"};
  struct Case {
    const char* what;
    std::vector<Trn> trns;
    const char* begin;
    const char* end;
  } cases[] = {
      {"no service charge: first to last", {a, b, c, d}, "01-02-2024", "01-15-2024"},
      {"one: first to it", {a, b, s1, c}, "01-02-2024", "01-07-2024"},
      {"two: after the earlier to the later", {a, s1, c, d, s2, e}, "01-09-2024", "01-18-2024"},
      {"a third, earlier one is ignored", {a, s0, b, s1, c, s2}, "01-09-2024", "01-18-2024"},
      {"a first entry plays no part", {s0, a, b, c}, "01-01-2024", "01-09-2024"},
      {"none at all", {}, "", ""},
      {"no date in the last entry", {a, {"DEBIT", "", "-1"}}, "01-02-2024", ""},
  };
  // With two charges the range opens at the entry after the earlier one: a, s1, c, d, s2, e gives
  // c's January 9, not s1's January 7, and ends on s2's January 18. A charge that is the very
  // first entry does not count as one, so s0, a, b, c runs from first to last like a statement
  // without charges.
  for (const Case& k : cases) {
    // Each round rewrites the same file; the Preview below reads it anew and is destroyed before
    // the next round.
    const fs::path file = dir_ / "s.ofx";
    WriteFile(file, BankOfx("1", k.trns));
    Preview p(file, FALSE);
    EXPECT_EQ(p.o->usStmtCount, k.trns.size()) << k.what;
    EXPECT_EQ(p.Begin(), k.begin) << k.what;
    EXPECT_EQ(p.End(), k.end) << k.what;
  }
}

TEST_F(OfxDates, CreditCardStatementsRunFromTheEarliestStartToTheLatestEnd) {
  const fs::path file = dir_ / "cc.qfx";
  // The earliest start belongs to the second statement and the latest end to the first, so taking
  // either one's period whole would fail. The service charge must not shorten the range when
  // periods are given, and CC-3 adds neither a date nor a row.
  WriteFile(file, CcOfx({{"CC-1", "20240201", "20240229", {{"DEBIT", "20240210", "-1"}}},
                         {"CC-2", "20240115", "20240214", {{"DEBIT", "20240120", "-2"},
                                                            {"SRVCHG", "20240125", "-3"}}},
                         {"CC-3", "", "", {}}}));
  Preview qfx(file, TRUE);
  // The rows are indexed up to 2 below, so a smaller count has to stop the test here.
  ASSERT_EQ(qfx.o->usStmtCount, 3u);
  EXPECT_STREQ(qfx.o->StmtTrn[0]->TRNAMT, "-1") << "statement after statement";
  // Row 2 is the second row of CC-2, after the one row of CC-1 and the first of CC-2: file order
  // is kept although CC-2 has the earlier dates.
  EXPECT_STREQ(qfx.o->StmtTrn[2]->TRNAMT, "-3");
  EXPECT_EQ(qfx.Begin(), "01-15-2024");
  EXPECT_EQ(qfx.End(), "02-29-2024");
  // Several cards share one preview, and the id used to find the account is that of the first
  // statement.
  EXPECT_STREQ(OfxStatementAcctID(qfx.o, TRUE), "CC-1");

  // The same file as OFX shows the (missing) bank statement: nothing.
  Preview ofx(file, FALSE);
  EXPECT_EQ(ofx.o->usStmtCount, 0u);
  EXPECT_EQ(ofx.Begin(), "");

  // Without any period the first and last entries stand in.
  WriteFile(file, CcOfx({{"CC-1", "", "", {{"DEBIT", "20240210", "-1"}, {"DEBIT", "20240212", "-1"}}}}));
  Preview bare(file, TRUE);
  EXPECT_EQ(bare.Begin(), "02-10-2024");
  EXPECT_EQ(bare.End(), "02-12-2024");
}

TEST_F(OfxDates, AmountsDatesAndImageNames) {
  // A comma is the decimal point of an amount without a period, as the OFX standard allows.
  struct AmountCase {
    const char* text;
    AmountCheck check;
    double value;
  } amounts[] = {{"-12.50", AMOUNT_OK, -12.5},     {"+3.25", AMOUNT_OK, 3.25},
                 {" 7", AMOUNT_OK, 7},             {"-19,78", AMOUNT_OK, -19.78},
                 {"+150,00", AMOUNT_OK, 150},      {"1,234.50", AMOUNT_NOT_A_NUMBER, 0},
                 {"12,50,1", AMOUNT_NOT_A_NUMBER, 0}, {"", AMOUNT_EMPTY, 0},
                 {"abc", AMOUNT_NOT_A_NUMBER, 0},  {"1e5", AMOUNT_NOT_A_NUMBER, 0},
                 {"$120", AMOUNT_NOT_A_NUMBER, 0}, {"100000.00", AMOUNT_OK, 100000},
                 {"9999999999999999999", AMOUNT_TOO_LARGE, 0}};
  // The value is compared only for AMOUNT_OK. "-19,78" has one comma and no period, so it reads as
  // -19.78; "1,234.50" has both and "12,50,1" has two commas, so neither is a number.
  for (const AmountCase& a : amounts) {
    double value = 0;
    EXPECT_EQ(OfxAmount(a.text, &value), a.check) << a.text;
    if (a.check == AMOUNT_OK) EXPECT_DOUBLE_EQ(value, a.value) << a.text;
  }

  // Ten characters of MM/DD/YYYY and the NUL.
  CHAR date[11];
  // The first eight digits make the date; the time and zone after them are ignored, and no shift
  // to another day is made for the zone.
  OfxRegisterDate("20240105120000.000[-5:EST]", date);
  EXPECT_STREQ(date, "01/05/2024");
  OfxRegisterDate("2024010", date);
  EXPECT_STREQ(date, "") << "fewer than eight digits";
  // Month 13 and day 99 have the right number of digits but give 0, the value that stands for no
  // date.
  EXPECT_EQ(OfxDayNumber("20241399"), 0) << "no calendar date";
  OfxRegisterDate("20240230", date);
  EXPECT_STREQ(date, "") << "February 30";
  OfxRegisterDate("21000101", date);
  EXPECT_STREQ(date, "") << "after 2079";

  // The path is the statement's own path with its last part replaced by the check number and
  // ".jpeg". A drive such as "C:" counts as a folder, but a bare file name and a file directly
  // under "/" give no path. Numbers with a slash, a dot or a blank, and an empty number, give none
  // either.
  struct ImageCase {
    const char* file;
    const char* check;
    const char* path;  // null: no image
  } images[] = {
      {"/data/stmt/jan.ofx", "1001", "/data/stmt/1001.jpeg"},
      {"/data/stmt/jan.ofx", "7", "/data/stmt/7.jpeg"},
      {"C:\\stmt\\jan.ofx", "12", "C:\\stmt\\12.jpeg"},
      {"C:jan.ofx", "A-1_b", "C:A-1_b.jpeg"},
      {"/data/jan.ofx", "../etc/x", nullptr},
      {"/data/jan.ofx", "a b", nullptr},
      {"/data/jan.ofx", "", nullptr},
      {"jan.ofx", "1", nullptr},
      {"/jan.ofx", "1", nullptr},
  };
  for (const ImageCase& c : images) {
    CHAR path[256];
    // The function's answer is compared with whether a path is expected. The buffer is not
    // initialised, so it is read only in the cases that expect a path.
    EXPECT_EQ(OfxCheckImagePath(c.file, c.check, path), c.path != nullptr) << c.check;
    if (c.path) {
      EXPECT_STREQ(path, c.path);
    }
  }
  // The folder part is 1 + 250 + 1 = 252 characters and "12345.jpeg" adds 10. That makes 262, more
  // than the 255 that fit before the NUL, and the function must refuse instead of cutting the
  // name.
  const std::string longDir = "/" + std::string(250, 'd') + "/s.ofx";
  CHAR path[256];
  EXPECT_FALSE(OfxCheckImagePath(longDir.c_str(), "12345", path)) << "would not fit";
}

// ---- the view in the running program ---------------------------------------------------------

TEST_F(OfxView, OutOfRangeRowsAreNeitherHighlightedNorPostedAndATypedDateCountsAtOnce) {
  // Without a service charge the default range is February 1 to 20 and holds all four rows, so any
  // row left out is due to the typed date alone.
  const fs::path file = BankStatement("feb.ofx", "9",
                                       {{"DEBIT", "20240201", "-1"},
                                        {"DEBIT", "20240205", "-2"},
                                        {"CREDIT", "20240210", "3"},
                                        {"DEBIT", "20240220", "-4"}});
  USHORT account = 0;
  RunSteps({
      OpenForMainStep("Bo", "9", file, &account),
      [&] {
        // An end date typed and Import clicked straight away: the focus leaves the field as
        // the button is pressed, and the new range is the one posted.
        TypeInto(O().hwndEdit[1], "2/9/2024");
        // With February 9 as the end, the rows of the 1st and 5th are in the range and those of
        // the 10th and 20th are not.
        PressImport({MBID_OK});
        return true;
      },
      [&] {
        const auto results =
            Results("1 File Imported\r\n0 Deposits\r\n2 Withdrawals\r\n0 Check image(s)\r\n"
                    "2 Rows outside the dates");
        if (!results) return false;
        const auto reg = Register(account);
        STEP_REQUIRE(EQ, reg.size(), 2u);
        // The deposit of the 10th is the only positive amount, so two negative entries mean that
        // it was not posted.
        for (const ACC_INFO& e : reg) EXPECT_LT(double(e.Amount), 0);
        return false;
      },
  });
}

// A typed date is normalised and the highlighting follows it; a text that is no date stays
// as typed, changes nothing, and "~Import" refuses to run with an "Entry Error" naming the
// field until it holds a date.
TEST_F(OfxView, DateFieldsNormaliseOrAreRefusedAndTheHighlightingFollows) {
  // The default range runs from March 1 to 20. The last row is the one that drops out when the end
  // date moves to March 10.
  const fs::path file = BankStatement(
      "mar.ofx", "9",
      {{"DEBIT", "20240301", "-1"}, {"DEBIT", "20240305", "-2"}, {"DEBIT", "20240320", "-4"}});
  // typed is no valid date for one of three reasons: no such month or day, a year past 2079, or an
  // empty field. box is the whole text expected from Import, which quotes what was typed
  // unchanged.
  struct Refused {
    int field;  // 0 begin, 1 end
    const char* typed;
    const char* box;
  } refused[] = {
      {1, "13/45/2024", "End Date: \"13/45/2024\" is not a date from 1980 to 2079."},
      {1, "02-30-2024", "End Date: \"02-30-2024\" is not a date from 1980 to 2079."},
      {1, "12/31/2080", "End Date: \"12/31/2080\" is not a date from 1980 to 2079."},
      {0, "", "Begin Date: \"\" is not a date from 1980 to 2079."},
  };
  USHORT account = 0;
  std::vector<std::function<bool()>> steps = {
      OpenForMainStep("Bo", "9", file, &account),
      [&] {
        // Row 2, the entry of March 20, is highlighted at first; without this the white found
        // later would not show a change.
        EXPECT_EQ(CellPel(2, 0), 0x2B6B99u);
        TypeInto(O().hwndEdit[1], "3/10/2024");
        ClickOn(O().hwndEdit[0]);  // the end date loses the focus
        return true;
      },
      [&] {
        // The field and the statement hold the same rewritten form, MM-DD-YYYY, whatever
        // separators and leading zeros were typed.
        EXPECT_EQ(Text(O().hwndEdit[1]), "03-10-2024");
        EXPECT_STREQ(O().Statement.szDates[OFX_DATE_END], "03-10-2024");
        EXPECT_EQ(CellPel(1, 0), 0x2B6B99u);
        EXPECT_EQ(CellPel(2, 0), 0xFFFFFFu) << "now outside the range";
        return true;
      },
  };
  for (const Refused& r : refused) {
    // r refers to an element of refused, which outlives RunSteps, so the lambda may use it after
    // the loop has ended.
    steps.push_back([&] {
      TypeInto(O().hwndEdit[r.field], r.typed);
      // 1 - r.field is the other date field; clicking it takes the focus away from the one just
      // typed into, which is when the text is checked.
      ClickOn(O().hwndEdit[1 - r.field]);
      return true;
    });
    steps.push_back([&] {
      SCOPED_TRACE(r.typed);
      EXPECT_EQ(Text(O().hwndEdit[r.field]), r.typed) << "kept as typed";
      EXPECT_STREQ(O().Statement.szDates[OFX_DATE_END], "03-10-2024") << "the range is unchanged";
      EXPECT_STREQ(O().Statement.szDates[OFX_DATE_BEGIN], "03-01-2024");
      EXPECT_EQ(CellPel(1, 0), 0x2B6B99u);
      // Clearing the records lets the next step require exactly one box, that of this case.
      pmt::ClearDialogRecords();
      PressImport({MBID_CANCEL});
      return true;
    });
    steps.push_back([&] {
      SCOPED_TRACE(r.typed);
      const auto boxes = Boxes("Entry Error");
      STEP_REQUIRE(EQ, boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, r.box);
      EXPECT_EQ(boxes[0].style, ULONG(MB_CANCEL | MB_ERROR));
      EXPECT_EQ(MainWindowData->usScreen, SCREEN_OFX);
      EXPECT_EQ(O().Statement.usStmtCount, 3u);
      // The focus goes to the field at fault, although the button had just been pressed.
      EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), O().hwndEdit[r.field]);
      EXPECT_TRUE(Register(account).empty()) << "nothing posted";
      EXPECT_TRUE(Boxes("OFX Import Results").empty());
      // The field gets its date back for the next case.
      TypeInto(O().hwndEdit[r.field], r.field == 0 ? "3/1/2024" : "3/10/2024");
      // Leaving the field makes the restored date count. Every case therefore starts from the
      // range March 1 to 10 that the checks above name.
      ClickOn(O().hwndEdit[1 - r.field]);
      return true;
    });
  }
  steps.push_back([&] {
    ClickOn(O().hwndButton[1]);  // ~Exit
    return true;
  });
  // Leaving by Exit must release the statement and the controls just as an import does, but
  // without storing anything.
  steps.push_back([&] {
    EXPECT_EQ(MainWindowData->usScreen, SCREEN_NONE);
    EXPECT_TRUE(Released());
    EXPECT_TRUE(Boxes("OFX Import Results").empty()) << "Exit posts nothing";
    return false;
  });
  RunSteps(steps);
}

// Blanks are dropped from the end of the stored number only: "4444  " matches the id "4444", but
// "4444" does not match the id "4444  ". Letter case counts.
TEST_F(OfxView, AccountIdsMatchNumbersWithoutTheirTrailingBlanksOnly) {
  struct Case {
    const char* number;  // stored account number
    const char* id;      // statement account id
    bool selected;
  } cases[] = {{"4444  ", "4444", true}, {"4444", "4444  ", false}, {"4444", "4445", false},
               {"abc", "ABC", false}};
  // k is shared by all the steps: the first step of a pair names its file by it, and the second
  // moves it on to the next case.
  size_t k = 0;
  std::vector<std::function<bool()>> steps;
  for (const Case& c : cases) {
    // c is captured by value and k by reference: the case must stay the one of this round of the
    // loop, while the counter must be read when the step runs.
    steps.push_back([&, c] {
      // One account serves all cases; after the first its number is changed instead of a new
      // account being added, so the list never holds an earlier case's number.
      if (k == 0) AddAccount("Cy", "Only", c.number);
      const fs::path file = dir_ / ("id" + std::to_string(k) + ".ofx");
      WriteFile(file, BankOfx(c.id, {{"DEBIT", "20240301", "-1"}}));
      Open(file);
      return true;
    });
    steps.push_back([&, c] {
      // Advanced before the update below, so cases[k] is the next case there; after the last case
      // k equals the number of cases and no number is written.
      ++k;
      // Selected gives a row of the list, or LIT_NONE, which is negative, when no account matches.
      EXPECT_EQ(Selected() >= 0, c.selected) << c.number << " / " << c.id;
      // Next case: the account number changes.
      ACCOUNT a;
      std::memset(&a, 0, sizeof a);
      std::strcpy(a.Account_Holder, "Cy");
      std::strcpy(a.Account_Name, "Only");
      // The account is read in full by holder and name first, so the update that follows changes
      // its number and writes the rest back as it was.
      EXPECT_EQ(DBSelectAccount(&a), 0);
      if (k < sizeof cases / sizeof cases[0]) {
        std::strcpy(a.Account_Number, cases[k].number);
        EXPECT_EQ(DBUpdateAccount(&a), 0);
      }
      return false;
    });
  }
  RunSteps(steps);
}

TEST_F(OfxView, CreditCardStatementsThroughQfx) {
  const fs::path file = dir_ / "cards.qfx";
  // CC-2 comes first in the file but its account is added second. The expected selection 1
  // therefore shows that the first statement decides, not the first account in the list.
  WriteFile(file, CcOfx({{"CC-2", "20240301", "20240331", {{"DEBIT", "20240305", "-5"}}},
                         {"CC-1", "20240210", "20240310", {{"DEBIT", "20240215", "-6"},
                                                            {"CREDIT", "20240220", "7"}}}}));
  RunSteps({
      [&] {
        AddAccount("Di", "Card one", "CC-1");
        AddAccount("Di", "Card two", "CC-2");
        Open(file, IDC_IMPORT_QFX);
        return true;
      },
      [&] {
        EXPECT_EQ(pmt::FileDialogs().back().initialFile, "*.QFX");
        // The rows of both cards are shown together: one from CC-2 and two from CC-1.
        EXPECT_EQ(O().Statement.usStmtCount, 3u);
        // The begin date comes from the CC-1 period and the end date from the CC-2 period, so the
        // range spans both statements.
        EXPECT_EQ(Text(O().hwndEdit[0]), "02-10-2024");
        EXPECT_EQ(Text(O().hwndEdit[1]), "03-31-2024");
        EXPECT_EQ(Selected(), 1) << "the first statement's account, Card two";
        // Exit closes the preview before the same file is opened through the other command.
        ClickOn(O().hwndButton[1]);
        return true;
      },
      [&] {
        // The same file through the OFX command shows its (absent) bank statement.
        Open(file, IDC_IMPORT_OFX);
        return true;
      },
      [&] {
        // A valid file without a bank statement still opens the preview, only empty; this differs
        // from a file that holds no OFX at all, which is refused with a box.
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_OFX);
        EXPECT_EQ(O().Statement.usStmtCount, 0u);
        EXPECT_EQ(Text(O().hwndEdit[0]), "");
        EXPECT_EQ(Selected(), LIT_NONE);
        return false;
      },
  });
}

TEST_F(OfxView, RefusalsAndFailuresSayWhyAndChangeNothing) {
  const fs::path file = dir_ / "ok.ofx";
  WriteFile(file, BankOfx("1", {{"DEBIT", "20240301", "-1"}}));
  WriteFile(dir_ / "notofx.ofx", "just text\n");
  USHORT account = 0;
  RunSteps({
      [&] {
        account = AddAccount("Ed", "Main", "1");
        // The flag is set by hand to stand for an open Accounts Window, and it is reset in the
        // next step because every import after that has to get past this check.
        MainWindowData->Session.bAccountOpened = TRUE;
        // The answer is queued before the command is sent, as the box comes up while the command
        // is being handled.
        pmt::ScriptMessageBox(MBID_CANCEL);
        Open(file, IDC_IMPORT_QFX);
        return true;
      },
      [&] {
        const auto refused = Boxes("Import Error");
        STEP_REQUIRE(EQ, refused.size(), 1u);
        EXPECT_EQ(refused[0].text,
                  "It is not possible to import an .QFX while the Accounts Window is open");
        EXPECT_EQ(refused[0].style, ULONG(MB_CANCEL));
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_NONE);
        MainWindowData->Session.bAccountOpened = FALSE;
        // Cleared so that the next step can count a single file dialog, the cancelled one.
        pmt::ClearDialogRecords();
        // The dialog cancelled.
        pmt::ScriptFileDialog({DID_CANCEL, {}});
        // The command is posted directly because the dialog's answer, a cancel without a file, has
        // just been queued.
        WinPostMsg(hwndClient, WM_COMMAND, MPFROMSHORT(IDC_IMPORT_OFX), 0);
        return true;
      },
      [&] {
        // The dialog did come up, and cancelling it leaves neither a box nor a preview behind.
        EXPECT_EQ(pmt::FileDialogs().size(), 1u);
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_NONE);
        // A file that cannot be read, and one that holds no statement.
        pmt::ScriptMessageBox(MBID_CANCEL);
        pmt::ScriptMessageBox(MBID_CANCEL);
        Open(dir_ / "missing.ofx");
        Open(dir_ / "notofx.ofx");
        return true;
      },
      [&] {
        const auto boxes = Boxes("Import Error");
        STEP_REQUIRE(EQ, boxes.size(), 2u);
        // Boxes are listed in the order they came up, so index 0 is the missing file and index 1
        // the plain text.
        EXPECT_NE(boxes[0].text.find("missing.ofx could not be read"), std::string::npos)
            << boxes[0].text;
        EXPECT_NE(boxes[1].text.find("It holds no OFX statement."), std::string::npos);
        EXPECT_EQ(boxes[1].style, ULONG(MB_CANCEL | MB_ERROR));
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_NONE);
        EXPECT_TRUE(Released());
        // A good file must still open after the failures, which shows that they left nothing
        // behind to block it.
        Open(file);
        return true;
      },
      [&] {
        // No account chosen: the box, and the preview stays.
        WinSendMsg(O().hwndAccountList, LM_SELECTITEM, MPFROMLONG(LIT_NONE), MPFROMLONG(FALSE));
        // The account had been chosen by its id, so it has to be deselected before Import can
        // complain that none is.
        PressImport({MBID_CANCEL});
        return true;
      },
      [&] {
        const auto boxes = Boxes("ACCOUNT Select Error!");
        STEP_REQUIRE(EQ, boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "No Account Selected");
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_OFX);
        // The statement is kept after the refusal, so an account can be chosen and Import pressed
        // again.
        EXPECT_EQ(O().Statement.usStmtCount, 1u);
        // The chosen account vanished since the list was filled.
        WinSendMsg(O().hwndAccountList, LM_SELECTITEM, MPFROMLONG(0), MPFROMLONG(TRUE));
        // An item's handle is the record number of its account. 999 belongs to no account here, so
        // the list now points to one that the store does not have.
        WinSendMsg(O().hwndAccountList, LM_SETITEMHANDLE, MPFROMLONG(0), MPFROMLONG(999));
        PressImport({MBID_CANCEL});
        return true;
      },
      [&] {
        const auto boxes = Boxes("ACCOUNT Select Error!");
        // The records were not cleared in between, so the box about no selection is still at index
        // 0 and the new one is at index 1.
        STEP_REQUIRE(EQ, boxes.size(), 2u);
        EXPECT_NE(boxes[1].text.find("no longer exists"), std::string::npos);
        // The list shows the store's accounts again, none chosen.
        EXPECT_EQ(ULONG(LONGFROMMR(WinSendMsg(O().hwndAccountList, LM_QUERYITEMHANDLE,
                                              MPFROMLONG(0), MPVOID))),
                  ULONG(account));
        EXPECT_EQ(Selected(), LIT_NONE);
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_OFX);
        // Neither refused import may have stored an entry in the account that does exist.
        EXPECT_TRUE(Register(account).empty());
        EXPECT_TRUE(Boxes("OFX Import Results").empty());
        return false;
      },
  });
}

TEST_F(OfxView, ScrollRangeIsClampedAndResizingReturnsToTheFirstRow) {
  std::vector<Trn> many;
  // All rows share one date, so the whole list is in the range and only the number of rows affects
  // scrolling.
  for (int i = 0; i < 100; ++i) many.push_back({"DEBIT", "20240501", "-" + std::to_string(i)});
  WriteFile(dir_ / "few.ofx", BankOfx("1", {{"DEBIT", "20240501", "-1"}}));
  WriteFile(dir_ / "many.ofx", BankOfx("1", many));
  // Both ends start at -1, so a query that is not answered cannot pass for the range 0 to 0.
  auto range = [] {
    LONG first = -1, last = -1;
    WinSendMsg(O().hwndScroll, SBM_QUERYRANGE32, MPFROMP(&first), MPFROMP(&last));
    return std::make_pair(first, last);
  };
  RunSteps({
      [&] {
        Open(dir_ / "few.ofx");
        return true;
      },
      [&] {
        EXPECT_EQ(range(), std::make_pair(LONG(0), LONG(0))) << "nothing to scroll";
        // The second statement is opened while the first is still shown, so the range has to be
        // set anew for the longer list.
        Open(dir_ / "many.ofx");
        return true;
      },
      [&] {
        const LONG rows = O().MaxLines;
        EXPECT_GT(rows, 1);
        // The last position puts the final row at the bottom of the pane: with 15 rows in view it
        // would be 100 - 15 = 85.
        EXPECT_EQ(range(), std::make_pair(LONG(0), LONG(100 - rows)));
        WinSendMsg(hwndClient, WM_VSCROLL, MPFROMSHORT(ID_SCROLL_OFX),
                   MPFROM2SHORT(0, SB_PAGEDOWN));
        return true;
      },
      [&] {
        // One page down moves the list by five rows, however many fit the pane.
        EXPECT_EQ(LONG(LONGFROMMR(WinSendMsg(O().hwndScroll, SBM_QUERYPOS, 0, 0))), 5);
        EXPECT_FALSE(O().bSliderUpdate) << "cleared by the paint";
        WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 900, 700, SWP_SIZE);
        return true;
      },
      [&] {
        // The number of rows that fit changes with the size, so the position goes back to 0
        // instead of being carried over.
        EXPECT_EQ(LONG(LONGFROMMR(WinSendMsg(O().hwndScroll, SBM_QUERYPOS, 0, 0))), 0);
        RECTL client{};
        WinQueryWindowRect(hwndClient, &client);
        EXPECT_EQ(O().rWindow.xRight, client.xRight - 30);
        SWP swp{};
        WinQueryWindowPos(O().hwndAccountList, &swp);
        // The list takes 0.4 of the client's width cut to whole pels; a width of 641 would give
        // 256.
        EXPECT_EQ(swp.cx, LONG(0.4 * client.xRight));
        return false;
      },
  });
}

TEST_F(OfxView, LeavingWithAFocusedDateFieldSendsNothingLate) {
  // The default range is May 1 to 9, so the begin date typed below, May 3, would be visible in the
  // statement if it were taken.
  WriteFile(dir_ / "s.ofx", BankOfx("1", {{"DEBIT", "20240501", "-1"}, {"DEBIT", "20240509", "-1"}}));
  RunSteps({
      [&] {
        Open(dir_ / "s.ofx");
        return true;
      },
      [&] {
        // The field keeps the focus, so the typed date has not been taken yet; that would happen
        // only when the focus leaves.
        TypeInto(O().hwndEdit[0], "5/3/2024");
        return true;
      },
      [&] {
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), O().hwndEdit[0]);
        // An import dialog rebuilt the accounts list: the preview's controls go, the view
        // stays, and the field's last notice changes nothing.
        UnRegisterWindow();
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_OFX);
        // Destroying the focused field makes it lose the focus, and that must not bring the typed
        // May 3 into the range.
        EXPECT_STREQ(O().Statement.szDates[OFX_DATE_BEGIN], "05-01-2024");
        EXPECT_FALSE(O().bSliderUpdate);
        // Then another view replaces it; the statement is released by the next opening.
        ShowView(hwndClient, MainWindowData, SCREEN_NONE);
        Open(dir_ / "s.ofx");
        return true;
      },
      [&] {
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_OFX);
        // Two rows, not four: the new opening starts from an empty statement and does not add to
        // the one left behind.
        EXPECT_EQ(O().Statement.usStmtCount, 2u);
        return false;
      },
  });
}

TEST_F(OfxView, RealStatementFilesArePreviewedWithoutACrash) {
  const std::vector<fs::path> files = RealStatementFiles();
  // Without files the loops would add no previews and the test would pass without having tried
  // anything.
  ASSERT_FALSE(files.empty());
  std::vector<std::function<bool()>> steps;
  for (const fs::path& f : files) {
    for (USHORT id : kStatementCommands) {
      steps.push_back([f, id] {
        pmt::ClearDialogRecords();
        // The answers are queued before the file is opened, since it is not known in advance
        // whether it will bring up a box.
        for (int i = 0; i < 4; ++i) pmt::ScriptMessageBox(MBID_CANCEL);
        Open(f, id);
        return true;
      });
      steps.push_back([f] {
        // Either the preview shows, or a box says the file holds no statement.
        const bool shown = MainWindowData->usScreen == SCREEN_OFX;
        EXPECT_TRUE(shown || !Boxes("Import Error").empty()) << f;
        // Returning early skips the scrolling and the Exit button, which exist only while the
        // preview is shown.
        if (!shown) return false;
        // Paging down moves the view to other rows of the real data before the preview is closed.
        WinSendMsg(hwndClient, WM_VSCROLL, MPFROMSHORT(ID_SCROLL_OFX), MPFROM2SHORT(0, SB_PAGEDOWN));
        ClickOn(O().hwndButton[1]);
        return true;
      });
    }
  }
  steps.push_back([] {
    // Checked after the last file, so neither an exit nor a refused file may leave anything held.
    EXPECT_TRUE(Released());
    return false;
  });
  RunSteps(steps);
}

// Values longer than the fields they are read into (a date with its time and zone, a long
// id and name) are shown ending in "...", the rest as they are; the column of dates gives
// the cut date its room, so the dots are drawn whole.
TEST_F(OfxView, ValuesCutToTheirFieldsEndInDots) {
  namespace gt = platform::gpi::test;
  // The date has 26 characters and its field keeps 19, up to and including the "[". The second row
  // is short throughout and must be drawn without dots.
  const fs::path file = BankStatement(
      "LONG.OFX", "L-1",
      {{"DEBIT", "20240105120000.000[-5:EST]", "-9.99", "", "A name far longer than the "
        "fifty-nine characters its field holds, and more", "Memo"},
       {"CREDIT", "20240106", "12.00", "", "Short"}});
  RunSteps({
      OpenForMainStep("Lu", "L-1", file),
      [] {
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_OFX);
        // Recording is switched on before the window is invalidated, so the repaint that comes
        // between this step and the next is recorded in full.
        gt::RecordDrawnTexts(true);
        WinInvalidateRect(hwndClient, nullptr, TRUE);
        return true;
      },
      [] {
        const std::vector<gt::DrawnText> drawn = gt::TakeDrawnTexts();
        gt::RecordDrawnTexts(false);
        // A text counts as shown only if it was drawn whole: the string must be equal and its
        // right edge must lie within its box, so a text cut off by its column does not pass.
        auto shown = [&](const std::string& text) {
          return std::any_of(drawn.begin(), drawn.end(), [&](const gt::DrawnText& d) {
            return d.text == text && d.right <= d.box.xRight;
          });
        };
        EXPECT_TRUE(shown("20240105120000.000[...")) << "the cut date ends in dots";
        EXPECT_FALSE(shown("20240105120000.000[")) << "a cut date without its dots";
        EXPECT_TRUE(shown("20240106"));
        EXPECT_TRUE(shown("Short"));
        EXPECT_TRUE(shown("Memo"));
        // The long name ends in dots whether its column or its field cut it.
        bool name = false;
        for (const gt::DrawnText& d : drawn)
          if (d.text.rfind("A name", 0) == 0) {
            name = true;
            // The text starts with the six characters of "A name", so taking its last three cannot
            // reach before its beginning.
            EXPECT_EQ(d.text.substr(d.text.size() - 3), "...") << d.text;
          }
        // Without this the test would pass if the name had not been drawn at all, since the loop
        // would then check nothing.
        EXPECT_TRUE(name);
        return false;
      },
  });
}

TEST_F(OfxView, DecimalCommaAmountsAreReadWhole) {
  // A bank's file with "-19,78": a comma is the decimal point of an amount without a period.
  USHORT account = 0;
  RunSteps({
      [&] {
        // The account carries the number that the file gives as its account id, so the preview
        // selects it and Import can run without a choice being made.
        account = AddAccount("Gu", "Main", "123456789123");
        Open(RealFixture("actual-data-comma-decimal.ofx"));
        return true;
      },
      [&] {
        EXPECT_GE(Selected(), 0);
        PressImport({MBID_OK});
        return true;
      },
      [&] {
        const auto reg = Register(account);
        STEP_REQUIRE_TRUE(!(reg.empty()));
        bool found = false;
        // The comparison is exact. An amount cut at the comma, -19, or read with the comma
        // dropped, -1978, would not match.
        for (const ACC_INFO& e : reg) found = found || e.Amount == -19.78;
        EXPECT_TRUE(found);
        return false;
      },
  });
}

// Rows without a date are never in the range; posting them reports each and names them in
// the results, instead of "0 Deposits, 0 Withdrawals" with no word of them.
TEST_F(OfxView, RowsWithoutADateAreNamedInTheResults) {
  // No row has a date, so both date fields have nothing to start from, and yet Import has to run
  // and report the rows.
  const fs::path file = BankStatement(
      "nodate.ofx", "5", {{"DEBIT", "", "-1"}, {"DEBIT", "", "-2"}, {"DEBIT", "", "-3"}});
  RunSteps({
      OpenForMainStep("Ny", "5", file),
      [&] {
        // Two answers for two boxes: the one report of all refused rows first, then the results.
        PressImport({MBID_CANCEL, MBID_OK});
        return true;
      },
      [&] {
        const auto reports = Boxes("Import Error");
        STEP_REQUIRE(EQ, reports.size(), 1u);
        // Row 3 is the last one; finding it in the only box shows that the rows are gathered into
        // one report and not reported one by one.
        EXPECT_NE(reports[0].text.find("row 3: no date"), std::string::npos);
        // The rows count as refused and not as outside the dates, although no range could hold
        // them.
        Results("1 File Imported\r\n0 Deposits\r\n0 Withdrawals\r\n0 Check image(s)\r\n"
                "3 Rows refused");
        return false;
      },
  });
}

// A statement that declares code page 1252 or ISO-8859-1 is shown and stored in UTF-8, so
// "Café München" reads as written; a UTF-8 statement is kept as it is.
TEST_F(OfxView, TextIsStoredInUtf8FromTheDeclaredCharacters) {
  // The last character tells the character sets apart: byte 80 is the euro sign in code page 1252,
  // byte A4 is the currency sign in ISO-8859-1, and the UTF-8 file writes the euro sign as the
  // three bytes E2 82 AC.
  struct Case {
    const char* header;
    std::string name;  // as the file writes it
  } cases[] = {
      {"ENCODING:USASCII\nCHARSET:1252\n", "Caf\xE9 M\xFCnchen \x80"},
      {"ENCODING:USASCII\nCHARSET:ISO-8859-1\n", "Caf\xE9 M\xFCnchen \xA4"},
      {"ENCODING:UTF-8\nCHARSET:NONE\n", "Caf\xC3\xA9 M\xC3\xBCnchen \xE2\x82\xAC"},
  };
  const char* const expected[] = {"Café München €", "Café München ¤", "Café München €"};
  std::vector<std::function<bool()>> steps;
  for (size_t k = 0; k < std::size(cases); ++k) {
    // k is captured by value, as the loop variable is gone by the time the step runs.
    steps.push_back([&, k] {
      std::string text = BankOfx("6", {{"DEBIT", "20240301", "-1", "", cases[k].name, "Memo"}});
      // The lines go in after the first of the two newlines, so they end the header and the blank
      // line before <OFX> stays in place.
      text.insert(text.find("\n\n<OFX>") + 1, cases[k].header);
      const fs::path file = dir_ / ("cs" + std::to_string(k) + ".ofx");
      WriteFile(file, text);
      // The account is added once and its number matches the id of all three files, so they are
      // posted into the same register.
      if (k == 0) AddAccount("Cy", "Main", "6");
      Open(file);
      return true;
    });
    steps.push_back([&, k] {
      // Row 0 is read next, so it has to be there.
      STEP_REQUIRE(EQ, O().Statement.usStmtCount, 1u);
      EXPECT_STREQ(O().Statement.StmtTrn[0]->NAME, expected[k]) << "shown";
      PressImport({MBID_OK});
      return true;
    });
  }
  steps.push_back([&] {
    // The record number was not kept when the account was added, so the account is looked up by
    // holder and name.
    ACCOUNT a;
    std::memset(&a, 0, sizeof a);
    std::strcpy(a.Account_Holder, "Cy");
    std::strcpy(a.Account_Name, "Main");
    EXPECT_EQ(DBSelectAccount(&a), 0);
    const auto reg = Register(a.Record_Number);
    STEP_REQUIRE(EQ, reg.size(), 3u);
    // All three entries have the same date, so comparing by index relies on the register listing
    // them in the order they were posted.
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(Trimmed(reg[k].Payee), expected[k]) << "stored";
    return false;
  });
  RunSteps(steps);
}

}  // namespace

}  // namespace finance
