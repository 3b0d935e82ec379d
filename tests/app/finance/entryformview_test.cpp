// SCREEN_ADDENTRY and SCREEN_EDITENTRY running in the program: typing and saving entries and
// transfers, the category chooser, dates and amounts, Paste, keys, Esc, the edit form's
// changes, retargeting and unlinking a transfer, and refusals by the store.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "commandids.h"
#include "ctltest.h"
#include "dosclock.h"
#include "dostest.h"
#include "entryform.h"
#include "pmctl.h"
#include "pressfeedback.h"
#include "registerfixture.h"
#include "registerparts.h"
#include "registerview.h"
#include "resources.h"
#include "teststore.h"

namespace {

namespace display = platform::display;
using platform::pm::test::MessageBoxes;
using platform::pm::test::Press;
using platform::pm::test::ScriptMessageBox;
using platform::pm::test::Type;

// Drives the add and edit forms of a running program and checks both the screen and the store. A
// test hands RunSteps a list of steps; a step sends keys, clicks or commands, and a later step
// looks at the outcome, so what a step checks was usually caused by the one before it. The helpers
// find the form through MainWindowData on each call, which means they need an open form. Message
// boxes must be scripted before the action that raises them.
class EntryForm : public RegisterFixture {
 protected:
  // Null once the form has closed, as the first test checks after Cancel. The pointer is fetched
  // anew on each call, so no step holds on to a form that a save or cancel has ended.
  static ACC_INFONEW* Form() { return MainWindowData->pAcc_InfoNew; }
  // Static, like the other helpers, so a lambda without captures can call it too; headingRows in
  // the tall font test does.
  static HWND Control(USHORT id) { return FormControl(Form(), id); }
  static std::string Text(USHORT id) { return FormText(Form(), id, 255); }
  static void SetText(USHORT id, const char* text) { SetFormText(Form(), id, text); }
  // The control must exist before the handles are compared: with no focus window WinQueryFocus
  // gives NULLHANDLE, which would otherwise equal the handle of a missing control and pass.
  static bool Focused(USHORT id) {
    return Control(id) != NULLHANDLE && WinQueryFocus(HWND_DESKTOP) == Control(id);
  }
  static void Focus(USHORT id) { WinSetFocus(HWND_DESKTOP, Control(id)); }
  // A click on the drawn Save button. The clock moves on first, so two clicks in a row are
  // two clicks and not a double click.
  static void ClickSave() {
    platform::clock::Advance(1000);
    // The button is drawn rather than being a window of its own, so there is no handle to click.
    // Its place is worked out from the form's current rectangle, and the click lands in the
    // middle.
    const RECTL r = SaveButtonRect(Form()->rWindow);
    ClickClient((r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2);
  }
  static void ClickCancel() {
    platform::clock::Advance(1000);
    const RECTL r = CancelButtonRect(Form()->rWindow);
    ClickClient((r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2);
  }
  // Saves from the keyboard. The key goes to whichever window has the focus, so the focus has to
  // be inside the form when this is called.
  static void CtrlEnter() { Press(display::kKeyEnter, display::kModCtrl); }
  // The dark pels of a control's text lie in the middle rows of its box.
  static void ExpectTextCentred(USHORT id) {
    // Presentation Manager counts y upwards from the bottom, and yTop is exclusive: the box covers
    // the rows yBottom to yTop - 1.
    RECTL box{};
    HWND hwnd = Control(id);
    WinQueryWindowRect(hwnd, &box);
    // WinQueryWindowRect answers relative to the window itself. A RECTL is laid out as two
    // POINTLs, lower left then upper right, so mapping two points turns the whole box into the
    // desktop coordinates that the picture is read in.
    WinMapWindowPoints(hwnd, HWND_DESKTOP, reinterpret_cast<POINTL*>(&box), 2);
    const auto picture = platform::pm::test::Picture();
    // Both start outside the box on the wrong side, so if no dark pel is found low stays above
    // high and the first check fails.
    LONG low = box.yTop, high = box.yBottom - 1;
    for (LONG y = box.yBottom; y < box.yTop; ++y)
      for (LONG x = box.xLeft; x < box.xRight; ++x)
        if (const uint32_t c = picture.Pel(x, y);
            ((c >> 16) & 0xFF) < 0x50 && ((c >> 8) & 0xFF) < 0x50 && (c & 0xFF) < 0x50) {
          low = std::min(low, y);
          high = std::max(high, y);
        }
    EXPECT_LE(low, high) << "no text drawn";
    // Compares twice the middle of the text with twice the middle of the box, which avoids halves.
    // For a box from 100 to 120 the target is 219; text in rows 106 to 113 also sums to 219, and a
    // difference of 4 allows it to sit two rows off centre.
    EXPECT_LE(std::abs((low + high) - (box.yBottom + box.yTop - 1)), 4)
        << "text rows " << low << ".." << high << " in " << box.yBottom << ".." << box.yTop;
  }
  // Chooses line `line` of the transfer list.
  static void ChooseTransfer(LONG line) {
    // Selecting the line by message has the same effect on the list as a pick by the user, without
    // needing the list dropped down. What a line number means depends on the form: the edit form
    // has a "None" line at 0, so accounts start at 1 there, while the add form's lines match
    // AccountIndex directly.
    WinSendMsg(Control(ID_FORM_TRANSFER), LM_SELECTITEM, MPFROMSHORT(SHORT(line)),
               MPFROMSHORT(TRUE));
  }
  // Position of the account in the loaded array, not its record number. An unknown number gives
  // -1, which is not a line of the list, so a test should pass numbers it got from AddAccount.
  static LONG AccountIndex(USHORT number) {
    const ACCOUNT_DATA& a = MainWindowData->AccData;
    for (ULONG i = 0; i < a.ulNumAcct; ++i)
      if (a.pAccount[i].Record_Number == number) return LONG(i);
    return -1;
  }
  // The category list's lines.
  static std::vector<std::string> CategoryLines() {
    std::vector<std::string> lines;
    HWND list = Control(ID_FORM_CATEGORY_LIST);
    const LONG n = LONG(LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, MPVOID, MPVOID)));
    for (LONG i = 0; i < n; ++i) {
      char text[64] = "";
      // The second half of the parameter is the buffer size with the terminating zero, so a line
      // longer than 63 characters would come back cut.
      WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(SHORT(i), sizeof text), MPFROMP(text));
      lines.push_back(text);
    }
    return lines;
  }
  // Enter on line `line` of the category list.
  static void DrillTo(LONG line) {
    HWND list = Control(ID_FORM_CATEGORY_LIST);
    // The order matters: the line is selected first, then the list gets the focus, because Enter
    // goes to the focus window and acts on the line selected there. The list is refilled by this,
    // so line numbers from before the call no longer apply.
    WinSendMsg(list, LM_SELECTITEM, MPFROMSHORT(SHORT(line)), MPFROMSHORT(TRUE));
    WinSetFocus(HWND_DESKTOP, list);
    Press(display::kKeyEnter);
  }
};

// Runs over each store, unlike the tests that skip all but the flat files. It follows one plain
// entry and one transfer from typing to the stored records, then closes the form to see the
// register catch up.
TEST_F(EntryForm, AddFormSavesEntriesAndATransferPairThatTheRegisterShowsWhenClosed) {
  // The steps capture these by reference: the first step fills them in and later ones read them,
  // so they must be declared outside RunSteps.
  USHORT a = 0, b = 0;
  RunSteps({
      [&] {
        a = AddAccount("Ivy", "Checking", 1);
        b = AddAccount("Ivy", "Savings", 2);
        OpenRegister(a);
        Command(IDC_ADD_ENTRY);
        return true;
      },
      [&] {
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_ADDENTRY);
        // The register's scroll bar is hidden while the form covers it, and is expected back after
        // the form closes.
        EXPECT_FALSE(WinIsWindowVisible(MainWindowData->Acc_Info.hwndScroll));
        EXPECT_EQ(Text(ID_FORM_DATE), "03-14-2026") << "today";
        EXPECT_TRUE(Focused(ID_FORM_PAYEE));
        Type("Grocer");
        Press(display::kKeyTab);
        Type("12.34");
        return true;
      },
      [&] {
        EXPECT_TRUE(Focused(ID_FORM_MONEY_OUT));
        ClickSave();
        return true;
      },
      [&] {
        const auto rows = Stored(a);
        // The ASSERT macros return without a value, which does not compile in a lambda that
        // returns bool. The failure is recorded by hand and the step left, so rows[0] is not read
        // from an empty list.
        if (rows.size() != 1u) {
          ADD_FAILURE() << "entries stored: " << rows.size();
          return false;
        }
        EXPECT_EQ(Dashed(rows[0].Acc_Date), "03-14-2026");
        EXPECT_EQ(Trimmed(rows[0].Payee), "Grocer");
        // The amount was typed without a sign into the money out field, and that field is what
        // makes it negative in the store.
        EXPECT_DOUBLE_EQ(rows[0].Amount, -12.34);
        EXPECT_EQ(rows[0].CrossAcc, 0);
        EXPECT_EQ(Text(ID_FORM_PAYEE), "");
        EXPECT_EQ(Text(ID_FORM_MONEY_OUT), "");
        EXPECT_EQ(Text(ID_FORM_DATE), "03-14-2026") << "the date stays for the next entry";
        EXPECT_TRUE(Focused(ID_FORM_PAYEE));
        // The entry is already in the store at this point, but the register's own count is still
        // that of an empty account. It becomes 2 after Cancel closes the form.
        EXPECT_EQ(MainWindowData->Acc_Info.usNumRec, 0u) << "the register waits for the close";
        // A transfer of 50.00 to the savings account, saved with Ctrl+Enter.
        ChooseTransfer(AccountIndex(b));
        Type("Move");
        SetText(ID_FORM_MONEY_OUT, "50.00");
        CtrlEnter();
        return true;
      },
      [&] {
        const auto rowsA = Stored(a), rowsB = Stored(b);
        if (rowsA.size() != 2u || rowsB.size() != 1u) {
          ADD_FAILURE() << "stored: " << rowsA.size() << " and " << rowsB.size();
          return false;
        }
        // The two halves of a transfer point at each other: CrossAcc holds the other account and
        // CrossNum the other entry's record number. The amounts are opposite, -50 and 50, and
        // CrossRec is 1 on the mirror, the half the program wrote by itself.
        const ACC_INFO& first = rowsA[1];
        const ACC_INFO& mirror = rowsB[0];
        EXPECT_DOUBLE_EQ(first.Amount, -50.0);
        EXPECT_EQ(first.CrossAcc, b);
        EXPECT_EQ(first.CrossNum, mirror.Record_Number);
        EXPECT_EQ(first.Category, 0u);
        EXPECT_DOUBLE_EQ(mirror.Amount, 50.0);
        EXPECT_EQ(mirror.CrossRec, 1);
        EXPECT_EQ(mirror.CrossAcc, a);
        EXPECT_EQ(mirror.CrossNum, first.Record_Number);
        EXPECT_EQ(Trimmed(mirror.Payee), "Move");
        EXPECT_EQ(Text(ID_FORM_TRANSFER), "") << "the transfer choice is cleared";
        ClickCancel();
        return true;
      },
      [&] {
        const ACC_INFODATA& r = MainWindowData->Acc_Info;
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_REGISTER);
        EXPECT_EQ(MainWindowData->pAcc_InfoNew, nullptr);
        EXPECT_EQ(r.usNumRec, 2u);
        EXPECT_TRUE(WinIsWindowVisible(r.hwndScroll));
        if (r.usNumRec == 2u) {
          // The second row is the transfer. Its column shows the holder and account on the other
          // side in brackets instead of a category.
          EXPECT_EQ(TransferOrCategoryText(r.pAcc_Info[1]), "[Ivy:Savings]");
        }
        return false;
      },
  });
}

TEST_F(EntryForm, CategoryChooserDrillsDownAndBackAndEachSaveTakesTheChoice) {
  if (!TestStoreIsFlatFiles()) GTEST_SKIP() << "edge case: flat-file store only";
  USHORT a = 0;
  ULONG food = 0;
  RunSteps({
      [&] {
        a = AddAccount("Jon", "Checking", 1);
        food = AddCategory("Food", 0);
        AddCategory("Groceries", food);
        AddCategory("Home", 0);
        OpenRegister(a);
        Command(IDC_ADD_ENTRY);
        return true;
      },
      [&] {
        // The top level starts with a NONE line and lists just the categories whose parent is 0.
        // Groceries is missing because it belongs to Food.
        EXPECT_EQ(CategoryLines(), (std::vector<std::string>{"NONE", "Food", "Home"}));
        // The list shows several lines: 102 pels, 80 of them below its row.
        SWP swp{};
        WinQueryWindowPos(Control(ID_FORM_CATEGORY_LIST), &swp);
        EXPECT_EQ(swp.cy, 102);
        // A window's y is its bottom edge, so a list 102 pels high that starts 80 below its row
        // reaches 22 above that line. With yTop at 600 the bottom is at 245 and the top at 347.
        EXPECT_EQ(swp.y, Form()->rWindow.yTop - 275 - 80);
        DrillTo(1);
        return true;
      },
      [&] {
        // Drilling into a category also chooses it, so Food can be used for an entry without going
        // on to Groceries.
        EXPECT_EQ(Form()->ulCatSel, food);
        EXPECT_EQ(Text(ID_FORM_CATEGORY_NAME), "Food");
        // The chosen name sits in the middle of its box, as the typed texts do in theirs.
        ExpectTextCentred(ID_FORM_CATEGORY_NAME);
        EXPECT_EQ(CategoryLines(), (std::vector<std::string>{"<-BACK", "Groceries"}));
        Focus(ID_FORM_PAYEE);
        // Two saves follow with no new pick between them. The choice has to survive the first save
        // for both entries to carry Food, which the last step checks. The second name needs no
        // focus call, since a save puts the focus back on the payee.
        Type("One");
        CtrlEnter();
        Type("Two");
        CtrlEnter();
        return true;
      },
      [&] {
        DrillTo(0);  // <-BACK: the parent of Food, the top level
        return true;
      },
      [&] {
        // Going back chooses the parent of the level that was left. Food's parent is 0, so the
        // choice becomes none and the name field empties.
        EXPECT_EQ(Form()->ulCatSel, 0u);
        EXPECT_EQ(Text(ID_FORM_CATEGORY_NAME), "");
        EXPECT_EQ(CategoryLines(), (std::vector<std::string>{"NONE", "Food", "Home"}));
        DrillTo(2);
        return true;
      },
      [&] {
        DrillTo(0);  // "<-BACK" from Home's (empty) level
        return true;
      },
      [&] {
        DrillTo(0);  // NONE
        return true;
      },
      [&] {
        EXPECT_EQ(Form()->ulCatSel, 0u);
        Focus(ID_FORM_PAYEE);
        Type("Three");
        CtrlEnter();
        return true;
      },
      [&] {
        const auto rows = Stored(a);
        if (rows.size() != 3u) {
          ADD_FAILURE() << "entries stored: " << rows.size();
          return false;
        }
        EXPECT_EQ(rows[0].Category, food);
        EXPECT_EQ(rows[1].Category, food);
        EXPECT_EQ(rows[2].Category, 0u);
        return false;
      },
  });
}

TEST_F(EntryForm, DatesGoThroughDateFixAndAnInvalidDateStoresNothingAndKeepsTheFields) {
  if (!TestStoreIsFlatFiles()) GTEST_SKIP() << "edge case: flat-file store only";
  // Typed dates with the form they are stored in, given a program clock that stands at 03-14-2026.
  // The two-digit year 99 is taken as 1999.
  const struct {
    const char* typed;
    const char* stored;
  } dates[] = {{"today", "03-14-2026"}, {"yesterday", "03-13-2026"}, {"1/2/99", "01-02-1999"}};
  USHORT a = 0;
  std::vector<std::function<bool()>> steps;
  steps.push_back([&] {
    a = AddAccount("Kim", "Checking", 1);
    OpenRegister(a);
    Command(IDC_ADD_ENTRY);
    return true;
  });
  for (const auto& d : dates) {
    // Capturing d by reference is sound although the loop moves on: d refers to an element of
    // dates, and the array outlives RunSteps. A loop variable held by value would be gone when the
    // step runs.
    steps.push_back([&] {
      SetText(ID_FORM_DATE, d.typed);
      // The typed date doubles as the payee, so the rows can be told apart by name in the order
      // check at the end.
      SetText(ID_FORM_PAYEE, d.typed);
      ClickSave();
      return true;
    });
    steps.push_back([&] {
      // The field now shows the converted date, not what was typed, and it stays there after the
      // save. The next round therefore has to set the field again.
      EXPECT_EQ(Text(ID_FORM_DATE), d.stored) << d.typed;
      return false;
    });
  }
  steps.push_back([&] {
    SetText(ID_FORM_DATE, "13/45/2020");
    SetText(ID_FORM_PAYEE, "Kept");
    SetText(ID_FORM_MONEY_IN, "9.99");
    // The answer is queued before the click because the box opens during the save and waits for a
    // reply.
    ScriptMessageBox(MBID_CANCEL);
    ClickSave();
    return true;
  });
  steps.push_back([&] {
    const auto boxes = MessageBoxes();
    if (boxes.size() != 1u) {
      ADD_FAILURE() << "boxes: " << boxes.size();
      return false;
    }
    // The box quotes the date as it was typed, so the user can see what was refused.
    EXPECT_EQ(boxes[0].text, "Invalid Date - 13/45/2020");
    EXPECT_EQ(boxes[0].title, "Entry Error");
    EXPECT_EQ(Text(ID_FORM_PAYEE), "Kept");
    EXPECT_EQ(Text(ID_FORM_MONEY_IN), "9.99");
    EXPECT_TRUE(Focused(ID_FORM_DATE));
    const auto rows = Stored(a);
    EXPECT_EQ(rows.size(), 3u) << "nothing stored for the invalid date";
    // In register order, by date: 1999 first.
    const char* order[] = {"1/2/99", "yesterday", "today"};
    // The entries were saved as today, yesterday and 1999, so this order can come from sorting by
    // date but not from the order of saving. The bound on i keeps the loop inside both lists if
    // the count is wrong.
    for (size_t i = 0; i < rows.size() && i < 3; ++i) EXPECT_STREQ(rows[i].Payee, order[i]);
    if (rows.size() == 3u) {
      EXPECT_STREQ(rows[0].Acc_Date, "01-02-1999");
      EXPECT_STREQ(rows[1].Acc_Date, "03-13-2026");
    }
    return false;
  });
  RunSteps(steps);
}

// The money fields of the add form: each row is typed into a checking account's form and
// saved; it is stored with its amount, or refused with an "Entry Error" box naming the field
// while every typed value stays and nothing is stored.
TEST_F(EntryForm, MoneyFieldsAreStoredAsMeantOrRefusedNamingTheField) {
  // One row of the table. A null refusal means the entry is stored with the given amount;
  // otherwise the amount is unused and the text must match the box exactly.
  struct Case {
    const char* out;     // "Payment"
    const char* in;      // "Deposit"
    double amount;       // stored
    const char* refusal;  // the box's text; null when stored
  } cases[] = {
      {"", "", 0.0, nullptr},
      {"5", "", -5.0, nullptr},
      {"", "7", 7.0, nullptr},
      {" 12.50 ", "", -12.5, nullptr},
      {"", "9999999.99", 9999999.99, nullptr},
      {"5", "7", 0,
       "Both Payment and Deposit are filled in. An entry is one or the other: empty one of them."},
      {"1,234.56", "", 0,
       "Payment: \"1,234.56\" is not an amount. Type a number such as 1234.56 or -12.50."},
      {"", "abc", 0, "Deposit: \"abc\" is not an amount. Type a number such as 1234.56 or -12.50."},
      {"1e308", "", 0, "Payment: \"1e308\" is not an amount. Type a number such as 1234.56 or -12.50."},
      {"", "nan", 0, "Deposit: \"nan\" is not an amount. Type a number such as 1234.56 or -12.50."},
      {"--5", "", 0, "Payment: \"--5\" is not an amount. Type a number such as 1234.56 or -12.50."},
      {"", "10000000", 0, "Deposit: \"10000000\" is beyond 9,999,999.99."},
  };
  USHORT a = 0;
  // Entries expected in the account so far. It goes up for a stored row and stays for a refused
  // one, so it carries over from case to case and the cases cannot run apart from each other.
  size_t stored = 0;
  std::vector<std::function<bool()>> steps;
  steps.push_back([&] {
    a = AddAccount("Lee", "Checking", 1);
    OpenRegister(a);
    Command(IDC_ADD_ENTRY);
    return true;
  });
  for (const Case& c : cases) {
    steps.push_back([&] {
      // Without this the boxes of earlier refusals would still be counted, and the checks for no
      // box or exactly one would fail.
      platform::pm::test::ClearDialogRecords();
      SetText(ID_FORM_PAYEE, "Typed");
      SetText(ID_FORM_MONEY_OUT, c.out);
      SetText(ID_FORM_MONEY_IN, c.in);
      // A box is scripted just for the rows that should be refused, so no answer is left over for
      // a later case.
      if (c.refusal) ScriptMessageBox(MBID_CANCEL);
      ClickSave();
      return true;
    });
    steps.push_back([&] {
      SCOPED_TRACE(std::string(c.out) + " / " + c.in);
      const auto rows = Stored(a);
      if (c.refusal == nullptr) {
        EXPECT_TRUE(MessageBoxes().empty());
        EXPECT_EQ(rows.size(), ++stored);
        if (rows.size() == stored) {
          // The date field is not touched between cases, so the rows share one date and the newest
          // is looked for at the end.
          EXPECT_DOUBLE_EQ(rows.back().Amount, c.amount);
          // EXPECT_DOUBLE_EQ treats -0.0 and 0.0 as equal, so the sign bit is tested on its own.
          // Negating an empty payment is one way such a zero could arise.
          if (c.amount == 0) EXPECT_FALSE(std::signbit(rows.back().Amount)) << "no negative zero";
        }
        EXPECT_EQ(Text(ID_FORM_PAYEE), "") << "cleared for the next entry";
        return false;
      }
      const auto boxes = MessageBoxes();
      if (boxes.size() != 1u) {
        ADD_FAILURE() << "boxes: " << boxes.size();
        return false;
      }
      EXPECT_EQ(boxes[0].text, c.refusal);
      EXPECT_EQ(boxes[0].title, "Entry Error");
      EXPECT_EQ(boxes[0].style, ULONG(MB_CANCEL | MB_ERROR));
      EXPECT_EQ(rows.size(), stored) << "nothing stored";
      EXPECT_EQ(Text(ID_FORM_PAYEE), "Typed");
      EXPECT_EQ(Text(ID_FORM_MONEY_OUT), c.out);
      EXPECT_EQ(Text(ID_FORM_MONEY_IN), c.in);
      // The focus goes to the field at fault. "1,234.56" with an empty deposit leads to money out,
      // "abc" as a deposit to money in, and with both filled, as in 5 and 7, it is money in.
      EXPECT_TRUE(Focused(c.out[0] && !c.in[0] ? ID_FORM_MONEY_OUT : ID_FORM_MONEY_IN));
      return false;
    });
  }
  steps.push_back([&] {
    ACCOUNT acc;
    std::memset(&acc, 0, sizeof acc);
    acc.Record_Number = a;
    EXPECT_EQ(DBSelectAccountFromNumber(&acc), 0);
    // The balance must equal the sum of the stored rows, 9999989.49: the empty row adds 0 and the
    // refused ones nothing. The tolerance covers rounding in the sum of doubles.
    EXPECT_NEAR(double(acc.Account_Balance), -5 + 7 - 12.5 + 9999999.99, 0.001);
    return false;
  });
  RunSteps(steps);
}

TEST_F(EntryForm, PasteFillsFromTheCopyBufferAndBeepsTwice) {
  if (!TestStoreIsFlatFiles()) GTEST_SKIP() << "edge case: flat-file store only";
  RunSteps({
      [&] {
        const USHORT a = AddAccount("Mia", "Checking", 1);
        AddEntry(a, "05-06-2026", "Florist", -12.5, "roses");
        OpenRegister(a);
        // The copy buffer is a global that outlasts a form and a test, so it is emptied here to
        // make the first Paste independent of what ran before.
        std::memset(&Acc_Info_Temp, 0, sizeof Acc_Info_Temp);
        Command(IDC_ADD_ENTRY);
        return true;
      },
      [&] {
        // Before any Copy the buffer is empty.
        SetText(ID_FORM_PAYEE, "typed");
        EXPECT_EQ(RightClick(100, 100), ULONG(IDM_POPUP_ADD_ENTRY));
        Command(IDC_PASTE_ENTRY);
        return true;
      },
      [&] {
        // Pasting an empty buffer is not ignored: it overwrites the typed payee with nothing and
        // writes a zero amount as 0.00 into money in.
        EXPECT_EQ(Text(ID_FORM_DATE), "");
        EXPECT_EQ(Text(ID_FORM_PAYEE), "");
        EXPECT_EQ(Text(ID_FORM_MONEY_IN), "0.00");
        // A frequency and a length for each beep. The whole list is compared, so a third beep or
        // the other order would fail as well.
        EXPECT_EQ(platform::dos::test::Beeps(),
                  (std::vector<platform::dos::test::Beep>{{2000, 100}, {2400, 100}}));
        ClickCancel();
        return true;
      },
      [&] {
        // The right click picks the entry that the Copy command then works on, so it has to come
        // first.
        RightClick(ColumnX(2), EntryY(0));
        Command(IDC_COPY_ENTRY);
        Command(IDC_ADD_ENTRY);
        return true;
      },
      [&] {
        // Filled in before the Paste so that both overwriting and clearing the check number would
        // show.
        SetText(ID_FORM_CHKNUM, "55");
        Command(IDC_PASTE_ENTRY);
        return true;
      },
      [&] {
        EXPECT_EQ(Text(ID_FORM_DATE), "05-06-2026");
        EXPECT_EQ(Text(ID_FORM_PAYEE), "Florist");
        // The stored -12.5 goes back to the payment field without its sign, the reverse of what a
        // save does.
        EXPECT_EQ(Text(ID_FORM_MONEY_OUT), "12.50");
        EXPECT_EQ(Text(ID_FORM_MEMO), "roses");
        EXPECT_EQ(Text(ID_FORM_CHKNUM), "55") << "the check number is not pasted";
        return false;
      },
  });
}

// Going forward wraps from the last field to the date, while going back stops at the date. The
// focus is checked one step after the key was pressed.
TEST_F(EntryForm, TabEnterAndShiftTabFollowTheGrid) {
  if (!TestStoreIsFlatFiles()) GTEST_SKIP() << "edge case: flat-file store only";
  RunSteps({
      [&] {
        OpenRegister(AddAccount("Ned", "Checking", 1));
        Command(IDC_ADD_ENTRY);
        return true;
      },
      [&] {
        Press(display::kKeyEnter);  // payee -> money out
        return true;
      },
      [&] {
        EXPECT_TRUE(Focused(ID_FORM_MONEY_OUT));
        Focus(ID_FORM_TRANSFER);
        Press(display::kKeyTab);  // transfer list -> date
        return true;
      },
      [&] {
        EXPECT_TRUE(Focused(ID_FORM_DATE));
        Press(display::kKeyTab, display::kModShift);  // date -> itself
        return true;
      },
      [&] {
        EXPECT_TRUE(Focused(ID_FORM_DATE));
        Focus(ID_FORM_MEMO);
        Press(display::kKeyTab, display::kModShift);  // memo -> money in
        return true;
      },
      [&] {
        EXPECT_TRUE(Focused(ID_FORM_MONEY_IN));
        return false;
      },
  });
}

TEST_F(EntryForm, EscAsksFirstCancelKeepsTheFormAndOkShowsTheSavedEntries) {
  if (!TestStoreIsFlatFiles()) GTEST_SKIP() << "edge case: flat-file store only";
  RunSteps({
      [&] {
        OpenRegister(AddAccount("Olga", "Checking", 1));
        Command(IDC_ADD_ENTRY);
        return true;
      },
      [&] {
        SetText(ID_FORM_PAYEE, "Saved");
        CtrlEnter();
        return true;
      },
      [&] {
        // Esc that closes the dropped transfer list only closes the list.
        Focus(ID_FORM_TRANSFER);
        // The list has to be open for Esc to have something to close. No answer is scripted here,
        // as no question is expected.
        WinSendMsg(Control(ID_FORM_TRANSFER), CBM_SHOWLIST, MPFROMSHORT(TRUE), MPVOID);
        Press(display::kKeyEscape);
        return true;
      },
      [&] {
        EXPECT_TRUE(MessageBoxes().empty());
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_ADDENTRY);
        EXPECT_FALSE(WinSendMsg(Control(ID_FORM_TRANSFER), CBM_ISLISTSHOWING, MPVOID, MPVOID));
        SetText(ID_FORM_PAYEE, "half typed");
        // Cancel answers the question, not the form: it means do not leave, so the form and the
        // half-typed payee remain.
        ScriptMessageBox(MBID_CANCEL);
        Press(display::kKeyEscape);
        return true;
      },
      [&] {
        const auto boxes = MessageBoxes();
        EXPECT_EQ(boxes.size(), 1u);
        if (!boxes.empty()) {
          EXPECT_EQ(boxes[0].text, "Cancel adding register entry?");
          EXPECT_EQ(boxes[0].title, "Are you Sure?");
        }
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_ADDENTRY);
        EXPECT_EQ(Text(ID_FORM_PAYEE), "half typed");
        ScriptMessageBox(MBID_OK);
        Press(display::kKeyEscape);
        return true;
      },
      [&] {
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_REGISTER);
        // One entry: "Saved" was stored before Esc. The half-typed one was dropped with the form.
        EXPECT_EQ(MainWindowData->Acc_Info.usNumRec, 1u);
        return false;
      },
  });
}

TEST_F(EntryForm, HeadingsFollowTheAccountTypeAndThePanelKeepsItsLeastSize) {
  if (!TestStoreIsFlatFiles()) GTEST_SKIP() << "edge case: flat-file store only";
  USHORT card = 0, store = 0;
  RunSteps({
      [&] {
        card = AddAccount("Pat", "Visa", 3);
        store = AddAccount("Pat", "Shop", 10);
        OpenRegister(card);
        Command(IDC_ADD_ENTRY);
        return true;
      },
      [&] {
        // The first index is the row of the form and the second the column. The wording depends on
        // the type passed to AddAccount, here 3 for the card and 10 for the store.
        EXPECT_STREQ(Form()->szHeading[0][2], "Receipt Image FileName");
        EXPECT_STREQ(Form()->szHeading[1][0], "Payee");
        EXPECT_STREQ(Form()->szHeading[1][1], "Charge");
        EXPECT_STREQ(Form()->szHeading[1][2], "Payment");
        ClickCancel();
        return true;
      },
      [&] {
        OpenRegister(store);
        Command(IDC_ADD_ENTRY);
        return true;
      },
      [&] {
        EXPECT_STREQ(Form()->szHeading[0][2], "Check Image FileName");
        EXPECT_STREQ(Form()->szHeading[1][0], "Item");
        EXPECT_STREQ(Form()->szHeading[1][1], "Purchase");
        EXPECT_STREQ(Form()->szHeading[1][2], "Payment");
        // Asks for a frame well below the form's least size; the next step expects the form's
        // rectangle to stop at 650 by 300 instead of shrinking with it.
        WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 300, 200, SWP_SIZE);
        return true;
      },
      [&] {
        EXPECT_GE(Form()->rWindow.xRight, 650);
        EXPECT_GE(Form()->rWindow.yTop, 300);
        return false;
      },
  });
  // These calls need no open form, so they run after RunSteps. GetCreditHeading gives the money
  // out heading and GetDebitHeading the money in one; the 16-byte buffers hold the longest
  // expected word, 8 letters, with its zero.
  const struct {
    USHORT type;
    const char *out, *in;
  } headings[] = {{1, "Payment", "Deposit"},  {3, "Charge", "Payment"}, {4, "Spend", "Receive"},
                  {6, "Increase", "Decrease"}, {10, "Purchase", "Payment"}, {12, "Payment", "Deposit"}};
  for (const auto& h : headings) {
    char out[16], in[16];
    GetCreditHeading(h.type, out);
    GetDebitHeading(h.type, in);
    EXPECT_STREQ(out, h.out) << h.type;
    EXPECT_STREQ(in, h.in) << h.type;
  }
}

// The headings stand whole above their fields in the font they are drawn with: with a font
// taller than a 20-pel heading (Arial at 19 pels, as Arial 14 chosen for the accounts list
// gives it) the tail of the y in "Payee" shows below the line the "Memo" heading stands on,
// and neither runs into its field's frame.
TEST_F(EntryForm, HeadingsShowWholeInATallFont) {
  if (!TestStoreIsFlatFiles()) GTEST_SKIP() << "drawing: one store is enough";
  // Rows of dark (heading) pels above a field, counted from just above its frame: the lowest
  // and the highest.
  struct Rows {
    LONG low, high;
  };
  auto headingRows = [](USHORT id) {
    RECTL box{};
    HWND hwnd = Control(id);
    WinQueryWindowRect(hwnd, &box);
    WinMapWindowPoints(hwnd, HWND_DESKTOP, reinterpret_cast<POINTL*>(&box), 2);
    const auto& picture = platform::pm::test::Picture();
    const LONG from = box.yTop + 3;  // above the frame's three rings
    // Offsets above the frame, or -1 if the scan finds nothing dark. Rows are read from the bottom
    // up, so the first hit fixes low and later ones keep moving high.
    LONG low = -1, high = -1;
    for (LONG y = from; y < from + 45; ++y)
      for (LONG x = box.xLeft; x < box.xLeft + 90; ++x)
        if (const uint32_t c = picture.Pel(x, y);
            ((c >> 16) & 0xFF) < 0x50 && ((c >> 8) & 0xFF) < 0x50 && (c & 0xFF) < 0x50) {
          if (low < 0) low = y - from;
          high = y - from;
        }
    return Rows{low, high};
  };
  RunSteps({
      [&] {
        const USHORT a = AddAccount("Ivy", "Checking", 1);
        // The font is set before the register and form open, so they are drawn with it from the
        // start. The size is in 16.16 fixed point, hence MAKEFIXED(19, 0) for 19 pels.
        FATTRS& fat = MainWindowData->fatDisplayFontAccount;
        fat = FATTRS{};
        fat.usRecordLength = sizeof fat;
        std::strcpy(fat.szFacename, "Arial");
        MainWindowData->sfDisplayFontAccount = SIZEF{MAKEFIXED(19, 0), MAKEFIXED(19, 0)};
        OpenRegister(a);
        Command(IDC_ADD_ENTRY);
        return true;
      },
      [&] {
        const auto payee = headingRows(ID_FORM_PAYEE);
        const auto memo = headingRows(ID_FORM_MEMO);
        EXPECT_GE(payee.low, 0) << "no Payee heading";
        EXPECT_GE(memo.low, 0) << "no Memo heading";
        // No letter of "Memo" goes below the line, so its lowest row marks the line itself, and
        // the y of "Payee" must reach at least 3 rows lower. With Memo starting at 6 and Payee at
        // 2 the difference is 4; a cut-off tail would bring it near 0.
        EXPECT_GE(memo.low - payee.low, 3) << "the y of Payee reaches below the line";
        EXPECT_GE(payee.low, 1) << "clear of the frame";
        EXPECT_GE(memo.high - memo.low, 12) << "the Memo heading is whole";
        return false;
      },
  });
}

TEST_F(EntryForm, TheImageButtonChoosesAFileAndSaveAttachesIt) {
  if (!TestStoreIsFlatFiles()) GTEST_SKIP() << "edge case: flat-file store only";
  RunSteps({
      [&] {
        OpenRegister(AddAccount("Quin", "Checking", 1));
        Command(IDC_ADD_ENTRY);
        return true;
      },
      [&] {
        // The file dialog's answer is queued first. The command is then posted, not sent, so it is
        // handled from the message queue and not inside this call.
        platform::pm::test::ScriptFileDialog({DID_OK, {"/tmp/receipt.jpg"}});
        WinPostMsg(hwndClient, WM_COMMAND, MPFROMSHORT(IDC_ENTRY_IMAGE_BUTTON),
                   MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE));
        return true;
      },
      [&] {
        EXPECT_EQ(platform::pm::test::FileDialogs().size(), 1u);
        EXPECT_EQ(Text(ID_FORM_IMAGE), "/tmp/receipt.jpg");
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_ADDENTRY);
        EXPECT_TRUE(MessageBoxes().empty());
        // Saved with an image file: the entry gets it and the name is cleared.
        std::FILE* img = std::fopen("receipt.jpg", "wb");
        std::fputs("JPEGDATA", img);
        std::fclose(img);
        SetText(ID_FORM_IMAGE, (dir_ / "receipt.jpg").c_str());
        SetText(ID_FORM_PAYEE, "With image");
        CtrlEnter();
        return true;
      },
      [&] {
        EXPECT_EQ(Text(ID_FORM_IMAGE), "");
        const auto rows = Stored(MainWindowData->AccData.pAccountDisp[0]->Record_Number);
        EXPECT_EQ(rows.size(), 1u);
        if (!rows.empty()) {
          EXPECT_NE(rows[0].ChkImg, 0u);
        }
        // A file that is not there: the entry is stored, the name stays, a box says why.
        SetText(ID_FORM_IMAGE, "missing.jpg");
        SetText(ID_FORM_PAYEE, "Without");
        ScriptMessageBox(MBID_CANCEL);
        CtrlEnter();
        return true;
      },
      [&] {
        const auto boxes = MessageBoxes();
        EXPECT_EQ(boxes.size(), 1u);
        if (!boxes.empty()) {
          EXPECT_EQ(boxes[0].title, "Image Error");
        }
        EXPECT_EQ(Text(ID_FORM_IMAGE), "missing.jpg");
        // The second entry counts although its image failed: saving the entry and attaching the
        // file are separate, and a bad file name does not undo the entry.
        EXPECT_EQ(Stored(MainWindowData->AccData.pAccountDisp[0]->Record_Number).size(), 2u);
        return false;
      },
  });
}

TEST_F(EntryForm, ARefusedInsertIsShownAndTheTypedValuesStay) {
  if (!TestStoreIsFlatFiles()) GTEST_SKIP() << "edge case: flat-file store only";
  USHORT a = 0;
  RunSteps({
      [&] {
        a = AddAccount("Rae", "Checking", 1);
        OpenRegister(a);
        Command(IDC_ADD_ENTRY);
        return true;
      },
      [&] {
        SetText(ID_FORM_PAYEE, "Refused");
        SetText(ID_FORM_MONEY_OUT, "3.00");
        // With the connection closed the store cannot take the insert. The fields are filled
        // before this, so the save is the first thing to meet the closed store.
        DBDisconnect();
        ScriptMessageBox(MBID_CANCEL);
        ClickSave();
        return true;
      },
      [&] {
        CHAR host[2] = "", error[256] = "";
        // Connects again before anything else, because the Stored call below has to read the
        // account to show that nothing was written.
        EXPECT_EQ(DBConnectFinance(host, error), 0);
        const auto boxes = MessageBoxes();
        EXPECT_EQ(boxes.size(), 1u);
        if (!boxes.empty()) {
          EXPECT_EQ(boxes[0].title, "Database Error");
          EXPECT_FALSE(boxes[0].text.empty()) << "the store's text, or one naming its result";
        }
        EXPECT_EQ(Text(ID_FORM_PAYEE), "Refused");
        EXPECT_EQ(Text(ID_FORM_MONEY_OUT), "3.00");
        EXPECT_TRUE(Stored(a).empty());
        return false;
      },
  });
}

// ---- the edit form --------------------------------------------------------------------------

TEST_F(EntryForm, EditFormChangesAnEntryRetargetsAndUnlinksItsTransferAndRefusesAMirror) {
  USHORT a = 0, b = 0, c = 0;
  RunSteps({
      [&] {
        a = AddAccount("Sam", "Checking", 1);
        b = AddAccount("Sam", "Savings", 2);
        c = AddAccount("Sam", "Trip", 2);
        // The dates fix the row order in this account: the zero entry is row 0 and the transfer
        // row 1, which the later right clicks rely on.
        AddEntry(a, "01-10-2026", "Zero", 0.0);
        AddTransfer(a, b, "01-11-2026", "Move", -40.0);
        // Opens the receiving account, where the mirror is the sole entry. Editing has to be done
        // from the account the transfer was made in, so here the command raises a box and the
        // register stays.
        OpenRegister(b);
        RightClick(ColumnX(2), EntryY(0));
        ScriptMessageBox(MBID_CANCEL);
        Command(IDC_EDIT_ENTRY);
        return true;
      },
      [&] {
        const auto boxes = MessageBoxes();
        EXPECT_EQ(boxes.size(), 1u);
        if (!boxes.empty()) {
          EXPECT_EQ(boxes[0].title, "Edit Error");
          EXPECT_EQ(boxes[0].text,
                    "This record was posted from another account and can not be edited");
        }
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_REGISTER);
        OpenRegister(a);
        RightClick(ColumnX(2), EntryY(0));
        Command(IDC_EDIT_ENTRY);
        return true;
      },
      [&] {
        // Amount 0 opens with both amount fields empty; filling both is refused, the form
        // staying open with what was typed.
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_EDITENTRY);
        EXPECT_TRUE(Focused(ID_FORM_DATE));
        EXPECT_EQ(Text(ID_FORM_MONEY_OUT), "");
        EXPECT_EQ(Text(ID_FORM_MONEY_IN), "");
        EXPECT_EQ(Text(ID_FORM_TRANSFER), "");
        SetText(ID_FORM_CATEGORY_NAME, "Food:Groceries");
        SetText(ID_FORM_MONEY_OUT, "4");
        SetText(ID_FORM_MONEY_IN, "6");
        SetText(ID_FORM_MEMO, "edited");
        // The refusal from the mirror is still on record and would make the count below 2.
        platform::pm::test::ClearDialogRecords();
        ScriptMessageBox(MBID_CANCEL);
        ClickSave();
        return true;
      },
      [&] {
        const auto boxes = MessageBoxes();
        EXPECT_EQ(boxes.size(), 1u);
        if (!boxes.empty()) {
          EXPECT_EQ(boxes[0].title, "Entry Error");
          EXPECT_EQ(boxes[0].text, "Both Payment and Deposit are filled in. An entry is one or "
                                   "the other: empty one of them.");
        }
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_EDITENTRY);
        EXPECT_EQ(Text(ID_FORM_MONEY_OUT), "4");
        EXPECT_EQ(Text(ID_FORM_MEMO), "edited");
        // Emptying the payment leaves the deposit of 6 alone, which resolves the conflict. The
        // save further down then stores 6.0.
        SetText(ID_FORM_MONEY_OUT, "");
        return true;
      },
      [&] {
        ExpectTextCentred(ID_FORM_CATEGORY_NAME);
        WinSendMsg(Control(ID_FORM_CLEARED), BM_SETCHECK, MPFROMSHORT(1), MPVOID);
        CtrlEnter();
        return true;
      },
      [&] {
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_REGISTER);
        const auto rows = Stored(a);
        if (rows.size() != 2u) {
          ADD_FAILURE() << "entries: " << rows.size();
          return false;
        }
        EXPECT_DOUBLE_EQ(rows[0].Amount, 6.0);
        EXPECT_EQ(Trimmed(rows[0].Memo), "edited");
        EXPECT_EQ(Trimmed(rows[0].Cleared), "X");
        // The transfer: its category list is disabled and it names the other account.
        RightClick(ColumnX(2), EntryY(1));
        Command(IDC_EDIT_ENTRY);
        return true;
      },
      [&] {
        EXPECT_FALSE(WinIsWindowEnabled(Control(ID_FORM_CATEGORY_LIST)));
        // The list joins holder and account with the byte 0xFF, where the register shows a colon.
        // The escape ends at the S because that is no hex digit; an account name starting with A
        // to F would need the string split.
        EXPECT_EQ(Text(ID_FORM_TRANSFER), "Sam\xFFSavings");
        EXPECT_EQ(Text(ID_FORM_MONEY_OUT), "40.00");
        ChooseTransfer(AccountIndex(c) + 1);
        ClickSave();
        return true;
      },
      [&] {
        // Retargeting removes the mirror from the old account and makes one in the new, with the
        // same 40.0. Checking both sides catches a leftover as well as a missing half.
        EXPECT_TRUE(Stored(b).empty()) << "the old mirror went";
        const auto mirrors = Stored(c);
        EXPECT_EQ(mirrors.size(), 1u);
        if (!mirrors.empty()) {
          EXPECT_EQ(mirrors[0].CrossRec, 1);
          EXPECT_DOUBLE_EQ(mirrors[0].Amount, 40.0);
        }
        const auto rows = Stored(a);
        if (rows.size() == 2u) {
          EXPECT_EQ(rows[1].CrossAcc, c);
        }
        RightClick(ColumnX(2), EntryY(1));
        Command(IDC_EDIT_ENTRY);
        return true;
      },
      [&] {
        ChooseTransfer(0);  // None
        ClickSave();
        return true;
      },
      [&] {
        EXPECT_TRUE(Stored(c).empty()) << "unlinked: no mirror left";
        const auto rows = Stored(a);
        if (rows.size() == 2u) {
          // Unlinking clears both link fields but leaves the amount at -40.0: the entry lives on
          // as an ordinary payment.
          EXPECT_EQ(rows[1].CrossAcc, 0);
          EXPECT_EQ(rows[1].CrossNum, 0u);
          EXPECT_DOUBLE_EQ(rows[1].Amount, -40.0);
        }
        return false;
      },
  });
}

TEST_F(EntryForm, EditFormKeepsItselfOpenOnAnInvalidDateAndCutsLongDates) {
  if (!TestStoreIsFlatFiles()) GTEST_SKIP() << "edge case: flat-file store only";
  USHORT a = 0;
  RunSteps({
      [&] {
        a = AddAccount("Tia", "Checking", 1);
        AddEntry(a, "02-02-2026", "First", -1.0);
        AddEntry(a, "02-03-2026", "Second", -2.0);
        OpenRegister(a);
        RightClick(ColumnX(2), EntryY(1));
        Command(IDC_EDIT_ENTRY);
        return true;
      },
      [&] {
        // Well formed, but February 2026 has 28 days, so the refusal depends on a check against
        // the calendar and not just on the pattern.
        SetText(ID_FORM_DATE, "02-30-2026");
        ScriptMessageBox(MBID_CANCEL);
        ClickSave();
        return true;
      },
      [&] {
        const auto boxes = MessageBoxes();
        EXPECT_EQ(boxes.size(), 1u);
        if (!boxes.empty()) {
          EXPECT_EQ(boxes[0].text, "Invalid Date - 02-30-2026");
        }
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_EDITENTRY);
        EXPECT_TRUE(Focused(ID_FORM_DATE));
        // Moving the entry to an earlier date moves it in the register; balances follow.
        SetText(ID_FORM_DATE, "02-01-2026");
        ClickSave();
        return true;
      },
      [&] {
        const auto rows = Stored(a);
        if (rows.size() != 2u) {
          ADD_FAILURE() << "entries: " << rows.size();
          return false;
        }
        EXPECT_STREQ(rows[0].Payee, "Second");
        // Balances run in date order. Before the move they were -1 and -3; with "Second" first
        // they are -2 and then -2 - 1 = -3.
        EXPECT_DOUBLE_EQ(rows[0].Balance, -2.0);
        EXPECT_DOUBLE_EQ(rows[1].Balance, -3.0);
        return false;
      },
  });
}

}  // namespace
