// Dialog 263 "Category Budget" run from SCREEN_CATEGORIES, over the flat files: loading a year
// with Enter and updating it, refused amounts (a caption typed as an amount among them) and
// refused years. Adding a year over each store is in categorybudgetdlg_stores_test.cpp.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "budgetdialogfixture.h"
#include "categoriesview.h"
#include "categorybudgetdlg.h"
#include "categorydata.h"
#include "commandids.h"
#include "ctltest.h"
#include "dlg_categorybudget.h"
#include "globals.h"
#include "mainwindowdata.h"
#include "pmctl.h"
#include "pmdlg.h"
#include "pmtest.h"
#include "store.h"

namespace finance {

namespace {

using platform::pm::test::MessageBoxes;

// Takes the budget dialog through loading, updating and refusing years, and checks the store as
// well as the fields after each action. The steps given to Run share the test's locals by
// reference, so the category number that OpenOn fills in is available inside them. A command that
// is posted takes effect between two steps, while one that is sent has finished, message box
// included, by the next line; the refusal tests rely on the latter to try many inputs within one
// step.
TEST_F(BudgetDialog, EnterLoadsAYearAndUpdateRewritesIt) {
  ULONG cat = 0;
  // The callback gets the category's number and stores two years before the dialog is used. 2021
  // is added without amounts, so it must still appear in the list and later shows whether updating
  // 2019 touches another year.
  Run(OpenOn(&cat, "Home",
             [](ULONG c) {
               AddBudgets(c, 2019, {{1, 10}, {12, 120.5}});
               AddBudgets(c, 2021, {});
             }),
      {
          [&] {
            HWND dlg = Dialog();
            EXPECT_EQ(Years(dlg), (std::vector<std::string>{"2019", "2021"}));
            // Item 0 is 2019, the earlier year. The list also needs the focus, because the key
            // goes to the focused window and Enter elsewhere would not test loading from the list.
            WinSendDlgItemMsg(dlg, IDL_BUDGET_YEARS, LM_SELECTITEM, MPFROMSHORT(0),
                              MPFROMSHORT(TRUE));
            WinSetFocus(HWND_DESKTOP, WinWindowFromID(dlg, IDL_BUDGET_YEARS));
            platform::pm::test::Press(platform::display::kKeyEnter);
            return true;
          },
          [&] {
            HWND dlg = Dialog();
            EXPECT_NE(dlg, NULLHANDLE) << "Enter in the list does not end the dialog";
            EXPECT_EQ(Text(dlg, IDE_BUDGET_YEAR), "2019");
            EXPECT_EQ(Text(dlg, IDB_BUDGET_ADD), "Update");
            EXPECT_EQ(Text(dlg, IDE_BUDGET_MONTH_FIRST), "10.00");
            // The format pads to five characters: 0.00 has four and gains a leading blank, while
            // 10.00 and 120.50 already fill the width.
            EXPECT_EQ(Text(dlg, IDE_BUDGET_MONTH_FIRST + 1), " 0.00") << "%5.2f";
            EXPECT_EQ(Text(dlg, IDE_BUDGET_MONTH_FIRST + 11), "120.50");
            // Only February is changed. The update submits all the loaded fields, so January's 10
            // and December's 120.5 must survive the round trip through their text form.
            Month(dlg, 2, "7");
            WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(IDB_BUDGET_ADD), MPVOID);
            return true;
          },
          [&] {
            HWND dlg = Dialog();
            EXPECT_EQ(Stored(cat, 1, 2019), 10.0);
            EXPECT_EQ(Stored(cat, 2, 2019), 7.0);
            EXPECT_EQ(Stored(cat, 12, 2019), 120.5);
            EXPECT_EQ(Stored(cat, 2, 2021), 0.0) << "other years untouched";
            EXPECT_EQ(Text(dlg, IDE_BUDGET_MONTH_FIRST), "");
            // The months are cleared after an update, but the year and the Update caption stay, so
            // the same year can be entered again.
            EXPECT_EQ(Text(dlg, IDE_BUDGET_YEAR), "2019");
            EXPECT_EQ(Text(dlg, IDB_BUDGET_ADD), "Update");
            EXPECT_TRUE(MessageBoxes().empty());
            WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID);
            return true;
          },
      });
}

// Each month's field by the amount rule: an empty month is 0; a month holding anything but
// an amount a store keeps is refused with an "Entry Error" naming the month, and nothing of
// the year is stored while every typed value stays.
TEST_F(BudgetDialog, MonthsAreStoredAsMeantOrRefusedNamingTheMonth) {
  // The table covers texts a plain number parser could accept, such as 1e308 and nan, as well as
  // digit grouping, words and an amount over the limit. The last two rows show that surrounding
  // blanks and a minus sign are accepted.
  struct Case {
    int month;
    const char* typed;
    const char* refusal;  // null: taken
  } cases[] = {
      {1, "1,234.56", "January: \"1,234.56\" is not an amount. Type a number such as 1234.56 or -12.50."},
      {2, "abc", "February: \"abc\" is not an amount. Type a number such as 1234.56 or -12.50."},
      {3, "1e308", "March: \"1e308\" is not an amount. Type a number such as 1234.56 or -12.50."},
      {4, "nan", "April: \"nan\" is not an amount. Type a number such as 1234.56 or -12.50."},
      {5, "Update", "May: \"Update\" is not an amount. Type a number such as 1234.56 or -12.50."},
      {6, "10000000", "June: \"10000000\" is beyond 9,999,999.99."},
      {7, " 12.5 ", nullptr},
      {8, "-3", nullptr},
  };
  ULONG cat = 0;
  Run(OpenOn(&cat, "Home"),
      {
          [&] {
            HWND dlg = Dialog();
            WinSetDlgItemText(dlg, IDE_BUDGET_YEAR, "2020");
            for (const Case& c : cases) {
              // The accepted rows get no round of their own here; they are typed beside each
              // refused month and stored together after the loop.
              if (c.refusal == nullptr) continue;
              // The bad month alone, the good ones beside it.
              for (const Case& other : cases) Month(dlg, other.month, other.refusal ? "" : other.typed);
              // Replaces the blank that the loop above has just put into this month's field.
              Month(dlg, c.month, c.typed);
              // Emptying the records each round makes the count of one below refer to this month's
              // box alone. The answer is scripted before the command is sent, since the box comes
              // up while WinSendMsg is still running.
              platform::pm::test::ClearDialogRecords();
              platform::pm::test::ScriptMessageBox(MBID_CANCEL);
              WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(IDB_BUDGET_ADD), MPVOID);
              const auto boxes = MessageBoxes();
              EXPECT_EQ(boxes.size(), 1u) << c.typed;
              if (!boxes.empty()) {
                EXPECT_EQ(boxes[0].text, c.refusal);
                EXPECT_EQ(boxes[0].title, "Entry Error");
              }
              EXPECT_EQ(Text(dlg, IDE_BUDGET_MONTH_FIRST + c.month - 1), c.typed) << "kept";
              // This is July, whose amount is valid in every round; its blanks must remain, so a
              // refusal does not rewrite the accepted fields either.
              EXPECT_EQ(Text(dlg, IDE_BUDGET_MONTH_FIRST + 6), " 12.5 ");
              EXPECT_EQ(Text(dlg, IDE_BUDGET_YEAR), "2020");
              // The focus goes to the refused month, so the user can correct it at once.
              EXPECT_EQ(WinQueryFocus(HWND_DESKTOP),
                        WinWindowFromID(dlg, IDE_BUDGET_MONTH_FIRST + c.month - 1));
              LONG rc = -1;
              // July is the month to look up because its own amount is good: it can be absent only
              // if the whole year was held back.
              Stored(cat, 7, 2020, &rc);
              EXPECT_NE(rc, 0) << "nothing of the year stored";
            }
            // With the refused months blank, only July and August carry amounts, and the year goes
            // in without a box.
            for (const Case& c : cases) Month(dlg, c.month, c.refusal ? "" : c.typed);
            platform::pm::test::ClearDialogRecords();
            WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(IDB_BUDGET_ADD), MPVOID);
            EXPECT_TRUE(MessageBoxes().empty());
            EXPECT_EQ(Stored(cat, 7, 2020), 12.5);
            EXPECT_EQ(Stored(cat, 8, 2020), -3.0);
            // January was blank in this last round, and a blank month is stored as 0.
            EXPECT_EQ(Stored(cat, 1, 2020), 0.0);
            WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPVOID);
            return true;
          },
      });
}

// Sends Add once for each bad year within a single step, so the boxes accumulate in the records;
// the second step then checks them all together and the third looks at the category after the
// dialog has closed.
TEST_F(BudgetDialog, AYearThatIsNotFourDigitsInTheCalendarIsRefused) {
  ULONG cat = 0;
  // The entries are empty, too short, one year before and one year after the accepted range, not
  // all digits, and five digits long although the value 2020 would be in range.
  const char* const bad[] = {"", "20", "1979", "2080", "20x1", "02020"};
  Run(OpenOn(&cat, "Home"),
      {
          [&] {
            HWND dlg = Dialog();
            for (const char* year : bad) {
              platform::pm::test::ScriptMessageBox(MBID_CANCEL);
              WinSetDlgItemText(dlg, IDE_BUDGET_YEAR, year);
              // A valid amount leaves the year as the only reason for refusal.
              Month(dlg, 4, "12.5");
              WinSendMsg(dlg, WM_COMMAND, MPFROMSHORT(IDB_BUDGET_ADD), MPVOID);
              EXPECT_EQ(Text(dlg, IDE_BUDGET_MONTH_FIRST + 3), "12.5") << "kept, year " << year;
              EXPECT_EQ(Text(dlg, IDE_BUDGET_YEAR), year);
            }
            return true;
          },
          [&] {
            HWND dlg = Dialog();
            EXPECT_TRUE(Years(dlg).empty()) << "nothing stored";
            const auto boxes = MessageBoxes();
            EXPECT_EQ(boxes.size(), std::size(bad));
            for (const auto& b : boxes) EXPECT_EQ(b.title, "Entry Error");
            // Index 2 is the 1979 entry. Searching backwards from position 0 can match only at the
            // start of the text, so this tests the prefix and leaves the rest of the message open.
            if (!boxes.empty()) EXPECT_EQ(boxes[2].text.rfind("Invalid Year - 1979", 0), 0u);
            // The edges of the calendar are taken.
            SHORT year = 0;
            EXPECT_TRUE(ParseBudgetYear("1980", &year));
            EXPECT_EQ(year, 1980);
            // Blanks around the four digits are ignored.
            EXPECT_TRUE(ParseBudgetYear(" 2079 ", &year));
            EXPECT_EQ(year, 2079);
            WinPostMsg(dlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPVOID);
            return true;
          },
          [&] {
            CATEGORY c;
            EXPECT_TRUE(ReadCategory(cat, &c));
            EXPECT_EQ(c.Budget, 0u) << "no budget was added";
            return false;
          },
      });
}

}  // namespace

}  // namespace finance
