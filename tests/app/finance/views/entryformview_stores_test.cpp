// SCREEN_ADDENTRY and SCREEN_EDITENTRY running in the program over each store: entries and a
// transfer pair saved and shown by the register, amounts stored as meant or refused, and the
// edit form changing an entry, retargeting and unlinking its transfer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "commandids.h"
#include "ctltest.h"
#include "dosclock.h"
#include "dostest.h"
#include "entryform.h"
#include "entryformfixture.h"
#include "pmctl.h"
#include "pressfeedback.h"
#include "registerfixture.h"
#include "registerparts.h"
#include "registerview.h"
#include "resources.h"

namespace finance {

namespace {

namespace display = platform::display;
using platform::pm::test::MessageBoxes;
using platform::pm::test::Press;
using platform::pm::test::ScriptMessageBox;
using platform::pm::test::Type;

// The add form stays open from one save to the next, and the register behind it is filled only
// when the form closes. The signs come from the field used: 12.34 typed as a payment is stored as
// -12.34. A transfer is stored as two entries, one in each account.
TEST_F(EntryForm, AddFormSavesEntriesAndATransferPairThatTheRegisterShowsWhenClosed) {
  USHORT a = 0, b = 0;
  RunSteps({
      [&] {
        std::tie(a, b) = OpenTransferForm("Ivy");
        return true;
      },
      [&] {
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_ADDENTRY);
        // The register's scroll bar is a window of its own and would show through the form if it
        // weren't hidden; it has to be back once the form is closed.
        EXPECT_FALSE(WinIsWindowVisible(MainWindowData->Register.hwndScroll));
        EXPECT_EQ(Text(ID_FORM_DATE), "03-14-2026") << "today";
        EXPECT_TRUE(Focused(ID_FORM_PAYEE));
        Type("Grocer");
        // Tab goes from the payee straight to the payment field, so the amount typed next lands
        // there without a click.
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
        // The rows are indexed below, so the step stops here unless exactly one is stored.
        if (!StoredCount(rows, 1)) return false;
        EXPECT_EQ(Dashed(rows[0].Acc_Date), "03-14-2026");
        EXPECT_EQ(Trimmed(rows[0].Payee), "Grocer");
        EXPECT_DOUBLE_EQ(rows[0].Amount, -12.34);
        EXPECT_EQ(rows[0].CrossAcc, 0);
        EXPECT_EQ(Text(ID_FORM_PAYEE), "");
        EXPECT_EQ(Text(ID_FORM_MONEY_OUT), "");
        EXPECT_EQ(Text(ID_FORM_DATE), "03-14-2026") << "the date stays for the next entry";
        EXPECT_TRUE(Focused(ID_FORM_PAYEE));
        EXPECT_EQ(MainWindowData->Register.usNumRec, 0u) << "the register waits for the close";
        // A transfer of 50.00 to the savings account, saved with Ctrl+Enter.
        ChooseTransferTo(b);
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
        const ACC_INFO& first = rowsA[1];
        const ACC_INFO& mirror = rowsB[0];
        EXPECT_DOUBLE_EQ(first.Amount, -50.0);
        // The two halves point at each other by account and record number, so that a change to one
        // can find the other. CrossRec is 1 on the mirror, the half posted into the other account,
        // and the edit form refuses to open that one.
        EXPECT_EQ(first.CrossAcc, b);
        EXPECT_EQ(first.CrossNum, mirror.Record_Number);
        EXPECT_EQ(first.Category, 0u);
        EXPECT_DOUBLE_EQ(mirror.Amount, 50.0);
        EXPECT_EQ(mirror.CrossRec, 1);
        EXPECT_EQ(mirror.CrossAcc, a);
        EXPECT_EQ(mirror.CrossNum, first.Record_Number);
        EXPECT_EQ(Trimmed(mirror.Payee), "Move");
        EXPECT_EQ(Text(ID_FORM_TRANSFER), "") << "the transfer choice is cleared";
        // Cancel after a save only closes the form: both entries saved before it are kept, as the
        // register's count of 2 shows.
        ClickCancel();
        return true;
      },
      [&] {
        const RegisterState& r = MainWindowData->Register;
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_REGISTER);
        // The form's state is gone together with its screen, so nothing may use pEntryForm once
        // the register is back.
        EXPECT_EQ(MainWindowData->pEntryForm, nullptr);
        EXPECT_EQ(r.usNumRec, 2u);
        EXPECT_TRUE(WinIsWindowVisible(r.hwndScroll));
        if (r.usNumRec == 2u) {
          EXPECT_EQ(TransferOrCategoryText(r.pEntries[1]), "[Ivy:Savings]");
        }
        return false;
      },
  });
}

// The money fields of the add form: each row is typed into a checking account's form and
// saved; it is stored with its amount, or refused with an "Entry Error" box naming the field
// while every typed value stays and nothing is stored.
TEST_F(EntryForm, MoneyFieldsAreStoredAsMeantOrRefusedNamingTheField) {
  // For a refused row the amount isn't looked at and is just 0. "1e308" and "nan" are in the table
  // because a plain conversion to double would accept them both.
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
  // Counts the rows accepted so far. The steps share it by reference, so a refused row can be
  // checked to leave the count as it was.
  size_t stored = 0;
  std::vector<std::function<bool()>> steps;
  steps.push_back([&] {
    a = OpenAddForm(AddAccount("Lee", "Checking", 1));
    return true;
  });
  for (const Case& c : cases) {
    // The steps are only collected here and run later in RunSteps. Capturing c by reference is
    // sound because it names an element of cases, which lives until the test ends.
    steps.push_back([&] {
      // Boxes from an earlier row would otherwise be counted as this row's.
      platform::pm::test::ClearDialogRecords();
      SetText(ID_FORM_PAYEE, "Typed");
      // Both amount fields are set for each row, even to an empty text, because a refused row
      // leaves its values in the form.
      SetText(ID_FORM_MONEY_OUT, c.out);
      SetText(ID_FORM_MONEY_IN, c.in);
      // An answer is scripted only where a box is expected, so none is left over for a later row.
      if (c.refusal) ScriptMessageBox(MBID_CANCEL);
      ClickSave();
      return true;
    });
    steps.push_back([&] {
      SCOPED_TRACE(std::string(c.out) + " / " + c.in);
      const auto rows = Stored(a);
      if (c.refusal == nullptr) {
        EXPECT_TRUE(MessageBoxes().empty());
        // The count goes up inside the check; the macro evaluates its argument once, so the
        // comparison below sees the new value.
        EXPECT_EQ(rows.size(), ++stored);
        if (rows.size() == stored) {
          EXPECT_DOUBLE_EQ(rows.back().Amount, c.amount);
          // A payment is stored negated, and negating 0 gives -0.0. EXPECT_DOUBLE_EQ takes that as
          // equal to 0.0, so the sign bit is looked at separately.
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
      // The focus goes to the payment field only when that alone is filled. With "5" and "7" both
      // typed, it goes to the deposit field.
      EXPECT_TRUE(Focused(c.out[0] && !c.in[0] ? ID_FORM_MONEY_OUT : ID_FORM_MONEY_IN));
      return false;
    });
  }
  steps.push_back([&] {
    ACCOUNT acc;
    std::memset(&acc, 0, sizeof acc);
    acc.Record_Number = a;
    EXPECT_EQ(DBSelectAccountFromNumber(&acc), 0);
    // The expected figure is the sum of the table's accepted amounts, 9999989.49, to which the row
    // with both fields empty adds nothing. An accepted row added to the table has to be added here
    // too.
    EXPECT_NEAR(double(acc.Account_Balance), -5 + 7 - 12.5 + 9999999.99, 0.001);
    return false;
  });
  RunSteps(steps);
}

// One entry of amount 0 and one transfer of -40.00 are taken through the edit form. The transfer's
// mirror is first in the savings account, then moves to the third account, and is gone when the
// link is removed; the entry in the checking account stays throughout.
TEST_F(EntryForm, EditFormChangesAnEntryRetargetsAndUnlinksItsTransferAndRefusesAMirror) {
  USHORT a = 0, b = 0, c = 0;
  RunSteps({
      [&] {
        a = AddAccount("Sam", "Checking", 1);
        b = AddAccount("Sam", "Savings", 2);
        c = AddAccount("Sam", "Trip", 2);
        AddEntry(a, "01-10-2026", "Zero", 0.0);
        AddTransfer(a, b, "01-11-2026", "Move", -40.0);
        // The savings account holds nothing but the mirror of the transfer, so its entry 0 is the
        // one that must not be edited.
        OpenRegister(b);
        RightClick(ColumnX(2), EntryY(0));
        ScriptMessageBox(MBID_CANCEL);
        Command(IDC_EDIT_ENTRY);
        return true;
      },
      [&] {
        EXPECT_EQ(OneBox("Edit Error"),
                  "This record was posted from another account and can not be edited");
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_REGISTER);
        OpenRegister(a);
        EntryCommand(0, IDC_EDIT_ENTRY);
        return true;
      },
      [&] {
        // Amount 0 opens with both amount fields empty; filling both is refused, the form
        // staying open with what was typed.
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_EDITENTRY);
        EXPECT_TRUE(Focused(ID_FORM_DATE));
        // The sign decides which field an amount opens in, and 0 has none, so neither field is
        // filled.
        EXPECT_EQ(Text(ID_FORM_MONEY_OUT), "");
        EXPECT_EQ(Text(ID_FORM_MONEY_IN), "");
        EXPECT_EQ(Text(ID_FORM_TRANSFER), "");
        SetText(ID_FORM_CATEGORY_NAME, "Food:Groceries");
        SetText(ID_FORM_MONEY_OUT, "4");
        SetText(ID_FORM_MONEY_IN, "6");
        SetText(ID_FORM_MEMO, "edited");
        // Drops the "Edit Error" box from the first step, so that the next OneBox finds just the
        // new refusal.
        platform::pm::test::ClearDialogRecords();
        ScriptMessageBox(MBID_CANCEL);
        ClickSave();
        return true;
      },
      [&] {
        EXPECT_EQ(OneBox("Entry Error"), "Both Payment and Deposit are filled in. An entry is one "
                                         "or the other: empty one of them.");
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_EDITENTRY);
        EXPECT_EQ(Text(ID_FORM_MONEY_OUT), "4");
        EXPECT_EQ(Text(ID_FORM_MEMO), "edited");
        // With the payment emptied, only the deposit of 6 is left, and the entry is stored as
        // +6.00.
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
        if (!StoredCount(rows, 2)) return false;
        EXPECT_DOUBLE_EQ(rows[0].Amount, 6.0);
        EXPECT_EQ(Trimmed(rows[0].Memo), "edited");
        EXPECT_EQ(Trimmed(rows[0].Cleared), "X");
        // The transfer: its category list is disabled and it names the other account.
        EntryCommand(1, IDC_EDIT_ENTRY);
        return true;
      },
      [&] {
        EXPECT_FALSE(WinIsWindowEnabled(Control(ID_FORM_CATEGORY_LIST)));
        // The field parts owner and account with the byte 0xFF, where the register writes a colon.
        // The escape ends before the S, which is no hex digit; an account name starting with A to
        // F or a digit would need the literal split in two.
        EXPECT_EQ(Text(ID_FORM_TRANSFER), "Sam\xFFSavings");
        // The field shows the amount without its sign, as being a payment already says that -40.00
        // goes out.
        EXPECT_EQ(Text(ID_FORM_MONEY_OUT), "40.00");
        // Item 0 of the transfer list is "None", so each account stands one place after its index.
        ChooseTransfer(AccountIndex(c) + 1);
        ClickSave();
        return true;
      },
      [&] {
        // Saving with another account has to remove the old mirror as well as post a new one, or
        // the 40.00 would count in two accounts.
        EXPECT_TRUE(Stored(b).empty()) << "the old mirror went";
        const auto mirrors = Stored(c);
        EXPECT_EQ(mirrors.size(), 1u);
        if (!mirrors.empty()) {
          EXPECT_EQ(mirrors[0].CrossRec, 1);
          EXPECT_DOUBLE_EQ(mirrors[0].Amount, 40.0);
        }
        const auto rows = Stored(a);
        // The size is tested, not assumed, because rows[1] would be read past the end if the save
        // had lost the entry.
        if (rows.size() == 2u) {
          EXPECT_EQ(rows[1].CrossAcc, c);
        }
        EntryCommand(1, IDC_EDIT_ENTRY);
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
          // Both link fields go back to 0, while the entry itself and its amount stay.
          EXPECT_EQ(rows[1].CrossAcc, 0);
          EXPECT_EQ(rows[1].CrossNum, 0u);
          EXPECT_DOUBLE_EQ(rows[1].Amount, -40.0);
        }
        return false;
      },
  });
}

// Texts typed into the empty check number and memo fields of the edit form, key by key, are
// what Save stores, whatever form the store gives the entry's texts back in.
TEST_F(EntryForm, EditFormKeepsWhatIsTypedIntoEmptyFields) {
  USHORT a = 0;
  RunSteps({
      [&] {
        a = AddAccount("Uma", "Checking", 1);
        AddEntry(a, "01-10-2026", "Bakery", -3.0);
        OpenRegister(a);
        EntryCommand(0, IDC_EDIT_ENTRY);
        return true;
      },
      [&] {
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_EDITENTRY);
        // The fields must be really empty. Blanks handed back by a store that pads its texts would
        // otherwise stay in the field beside what is typed.
        EXPECT_EQ(Text(ID_FORM_CHKNUM), "");
        EXPECT_EQ(Text(ID_FORM_MEMO), "");
        EXPECT_EQ(Text(ID_FORM_PAYEE), "Bakery");
        Focus(ID_FORM_CHKNUM);
        Type("1043");
        return true;
      },
      [&] {
        // Each field gets its own step, so the keys typed into one are taken in before the focus
        // moves to the next.
        Focus(ID_FORM_MEMO);
        Type("Rye loaf");
        return true;
      },
      [&] {
        Focus(ID_FORM_PAYEE);
        // End puts the cursor behind "Bakery", so that the typed text is added to the payee and
        // doesn't land in front of it or replace it.
        Press(display::kKeyEnd);
        Type(" Ltd");
        return true;
      },
      [&] {
        // The texts are checked in the form before the save and in the store after it, which tells
        // a fault in typing from one in storing.
        EXPECT_EQ(Text(ID_FORM_CHKNUM), "1043");
        EXPECT_EQ(Text(ID_FORM_MEMO), "Rye loaf");
        EXPECT_EQ(Text(ID_FORM_PAYEE), "Bakery Ltd");
        ClickSave();
        return true;
      },
      [&] {
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_REGISTER);
        const auto rows = Stored(a);
        if (!StoredCount(rows, 1)) return false;
        EXPECT_EQ(Trimmed(rows[0].Chk_Num), "1043");
        EXPECT_EQ(Trimmed(rows[0].Memo), "Rye loaf");
        EXPECT_EQ(Trimmed(rows[0].Payee), "Bakery Ltd");
        // The amount wasn't touched, yet it goes through the payment field as text and back, and
        // must return with its sign.
        EXPECT_DOUBLE_EQ(rows[0].Amount, -3.0);
        return false;
      },
  });
}

}  // namespace

}  // namespace finance
