// The new-account wizard (SCREEN_WIZARD1-3) and the account form (SCREEN_EDITACCOUNT) driven
// with mouse and keys on the headless desktop; the store is checked afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "accounteditview.h"
#include "commandids.h"
#include "ctltest.h"
#include "dostest.h"
#include "globals.h"
#include "mainwindowdata.h"
#include "pmctl.h"
#include "pmdlg.h"
#include "pmtest.h"
#include "pressfeedback.h"
#include "programfixture.h"
#include "store.h"
#include "teststore.h"
#include "wizardview.h"

namespace {

namespace t = platform::pm::test;
namespace d = platform::display;

// Drives the new-account wizard and the account form through lists of steps that RunSteps carries
// out in order, then reads the store back to see what was kept. Posted commands, clicks and key
// presses go in at one step and their effect is checked in a later one. WizardTo3 builds the
// common path through the wizard, and a test appends, inserts or drops steps before running it.
// The steps share the program's globals, so F and Field give something usable only while a wizard
// page or the form is open. Accounts and Register read through the store's own cursors, not from
// the screen.
class AccountForms : public ProgramTest {
 protected:
  // WinPostMsg only queues the command and returns, so its effect can't be checked in the same
  // step. CMDSRC_MENU with FALSE makes it look like a menu choice made by key rather than by
  // mouse.
  static void Command(USHORT id) {
    WinPostMsg(hwndClient, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
  }
  static void ClickAt(LONG x, LONG y) {
    t::PumpFor(1000);  // never a double click
    POINTL p{x, y};
    // Callers give points in client coordinates, while the click is made in desktop coordinates.
    WinMapWindowPoints(hwndClient, HWND_DESKTOP, &p, 1);
    t::Click(1, p.x, p.y);
  }
  static void ClickButton(const RECTL& r) { ClickAt((r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2); }
  // Dereferences pAccNew without a check. The pointer is null again once the wizard or form has
  // closed, so use this only between opening and closing.
  static ACCOUNT_NEW& F() { return *MainWindowData->pAccNew; }
  static USHORT Screen() { return MainWindowData->usScreen; }
  // Index 0 is the first field of page 2 and 8 the last. The result is NULLHANDLE once the page
  // has been left.
  static HWND Field(int i) { return WinWindowFromID(hwndClient, ID_WIZARD_FIELD0 + i); }

  // Steps that open the wizard, choose the type at position typeIndex (or none) and press
  // Next, type the fields (Tab between them) and press Next on page 2.
  static std::vector<std::function<bool()>> WizardTo3(int typeIndex,
                                                      std::vector<std::string> fields) {
    // Pressing Next on page 2 is kept as the last step of its own. Tests rely on that: they insert
    // a step at end() - 1 to prepare for the press, or call pop_back to stay on page 2.
    return {
        [] {
          Command(IDC_ACCOUNTS);
          return true;
        },
        [] {
          Command(IDC_NEW_ACCOUNT);
          return true;
        },
        [typeIndex] {
          EXPECT_EQ(Screen(), SCREEN_WIZARD1);
          // The position counts from 0 while the stored type counts from 1, so 4 here is saved as
          // type 5. A negative value leaves the list without a choice.
          if (typeIndex >= 0)
            WinSendMsg(F().hwndDropDown, LM_SELECTITEM, MPFROMSHORT(typeIndex), MPFROMSHORT(TRUE));
          ClickButton(SaveButtonRect(F().rWindow));
          return true;
        },
        [fields] {
          EXPECT_EQ(Screen(), SCREEN_WIZARD2);
          for (size_t i = 0; i < fields.size(); ++i) {
            // Texts go to fields by position: 0 holder, 1 name, 4 phone, 6 date, 7 initial
            // balance, 8 interest rate. An empty text still uses up its Tab, so later texts land
            // in the right field. A shorter list leaves the remaining fields untouched.
            if (!fields[i].empty()) t::Type(fields[i]);
            t::Press(d::kKeyTab);
          }
          return true;
        },
        [] {
          ClickButton(SaveButtonRect(F().rWindow));
          return true;
        },
    };
  }

  // A text without the blanks a store may pad it with.
  static std::string Trimmed(const char* text) {
    std::string s = text;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  // A date's month, day and year digits, whatever separator the store writes back.
  static std::string DateDigits(const char* date) {
    std::string out;
    // Only separators are dropped and the order of the digits stays, so "03-05-2024" and
    // "03/05/2024" both give "03052024", but a year-first date would not match.
    for (const char* c = date; *c != '\0'; ++c)
      if (*c >= '0' && *c <= '9') out += *c;
    return out;
  }

  static std::vector<ACCOUNT> Accounts() {
    std::vector<ACCOUNT> out;
    // A cursor that can't be opened gives an empty list, the same result as a store without
    // accounts.
    if (DBOpenAllAccountCursor() != 0) return out;
    ACCOUNT a;
    std::memset(&a, 0, sizeof a);
    while (DBFetchAllAccountsCursor(&a) == 0) {
      out.push_back(a);
      // Cleared before each fetch so that nothing of the previous account remains in the next
      // record.
      std::memset(&a, 0, sizeof a);
    }
    DBCloseAllAccountCursor();
    return out;
  }
  static std::vector<ACC_INFO> Register(USHORT account) {
    std::vector<ACC_INFO> out;
    ACC_INFO e;
    std::memset(&e, 0, sizeof e);
    // The open call takes the account to list from this field, so it must be set beforehand.
    e.Account_Ref = account;
    if (DBOpenAccount_InfoCursor(&e) != 0) return out;
    while (DBFetchAccount_InfoCursor(&e) == 0) out.push_back(e);
    DBCloseAccount_InfoCursor();
    return out;
  }
};

TEST_F(AccountForms, WizardSavesTheAccountWithItsInitialBalanceEntry) {
  // Type position 4 and a date without leading zeros: the checks below expect type 5 and the
  // digits 03052024.
  std::vector<std::function<bool()>> steps =
      WizardTo3(4, {"Ann", "Checking", "12-34", "Joe", "555-1234", "Main account", "3/5/2024",
                    "125.50", "1.5"});
  steps.push_back([] {
    EXPECT_EQ(Screen(), SCREEN_WIZARD3);
    ClickButton(SaveButtonRect(F().rWindow));
    return true;
  });
  steps.push_back([] {
    EXPECT_EQ(Screen(), SCREEN_ACCOUNTS);
    EXPECT_EQ(MainWindowData->pAccNew, nullptr);
    // The list on screen has been filled again after the save and already counts the new account.
    EXPECT_EQ(MainWindowData->AccData.ulDisplayCount, 1u);
    const std::vector<ACCOUNT> all = Accounts();
    EXPECT_EQ(all.size(), 1u);
    // EXPECT_EQ doesn't stop the step, so this return keeps all[0] from being read out of an empty
    // vector.
    if (all.empty()) return false;
    const ACCOUNT& a = all[0];
    EXPECT_EQ(a.Account_Type, 5) << "the fifth type";
    EXPECT_EQ(Trimmed(a.Account_Holder), "Ann");
    EXPECT_EQ(Trimmed(a.Account_Name), "Checking");
    EXPECT_EQ(DateDigits(a.Active_From), "03052024");
    // The one date typed in the wizard fills both ends of the account's active period.
    EXPECT_EQ(DateDigits(a.Active_To), "03052024");
    const std::vector<ACC_INFO> reg = Register(a.Record_Number);
    EXPECT_EQ(reg.size(), 1u);
    if (reg.empty()) return false;
    EXPECT_EQ(Trimmed(reg[0].Payee), "Initial Balance");
    EXPECT_DOUBLE_EQ(reg[0].Amount, 125.50);
    EXPECT_EQ(DateDigits(reg[0].Acc_Date), "03052024");
    EXPECT_EQ(reg[0].CrossAcc, 0);
    // The remaining values are compared only when the test store is the flat files; the checks
    // above hold for every store.
    if (!TestStoreIsFlatFiles()) return false;
    EXPECT_DOUBLE_EQ(a.Interest_Rate, 1.5);
    EXPECT_STREQ(a.Phone, "555-1234");
    EXPECT_DOUBLE_EQ(a.Account_Balance, 125.50) << "the balance comes from the entry";
    return false;
  });
  RunSteps(std::move(steps));
}

TEST_F(AccountForms, EmptyDateTakesTodayAndEmptyBalanceStillAddsTheEntry) {
  if (!TestStoreIsFlatFiles()) GTEST_SKIP();
  // Only holder and name are typed; the seven empty texts just move the focus on, leaving date and
  // balance blank.
  std::vector<std::function<bool()>> steps = WizardTo3(0, {"Bea", "Cash", "", "", "", "", "", "", ""});
  steps.push_back([] {
    ClickButton(SaveButtonRect(F().rWindow));
    return true;
  });
  steps.push_back([] {
    const std::vector<ACCOUNT> all = Accounts();
    EXPECT_EQ(all.size(), 1u);
    if (all.empty()) return false;
    EXPECT_STREQ(all[0].Active_From, "03-14-2026") << "the fixed clock's day";
    const std::vector<ACC_INFO> reg = Register(all[0].Record_Number);
    EXPECT_EQ(reg.size(), 1u);
    if (!reg.empty()) {
      EXPECT_DOUBLE_EQ(reg[0].Amount, 0.0);
    }
    return false;
  });
  RunSteps(std::move(steps));
}

TEST_F(AccountForms, NoTypeChosenBeepsAndAsks) {
  if (!TestStoreIsFlatFiles()) GTEST_SKIP();
  RunSteps({
      [] {
        Command(IDC_ACCOUNTS);
        return true;
      },
      [] {
        Command(IDC_NEW_ACCOUNT);
        return true;
      },
      [] {
        // Drops beeps recorded while the wizard was opening, so the count below covers this click
        // alone.
        platform::dos::test::ClearRecords();
        // The answer must be queued before the click, since the box opens during the click's
        // handling and needs one to close.
        t::ScriptMessageBox(MBID_CANCEL);
        ClickButton(SaveButtonRect(F().rWindow));
        return true;
      },
      [] {
        // No type was selected in the list, so Next must not have moved on to page 2.
        EXPECT_EQ(Screen(), SCREEN_WIZARD1);
        const auto boxes = t::MessageBoxes();
        EXPECT_EQ(boxes.size(), 1u);
        if (!boxes.empty()) {
          EXPECT_EQ(boxes[0].text, "Please Select an Account Type");
          EXPECT_EQ(boxes[0].title, "User Error");
        }
        const auto beeps = platform::dos::test::Beeps();
        EXPECT_EQ(beeps.size(), 1u);
        if (!beeps.empty()) {
          EXPECT_EQ(beeps[0].frequency, 1200u);
        }
        // "~Close" of the page's pop-up goes back to the list.
        Command(IDC_CLOSE_ACCOUNTS);
        return true;
      },
      [] {
        EXPECT_EQ(Screen(), SCREEN_ACCOUNTS);
        EXPECT_EQ(MainWindowData->pAccNew, nullptr);
        EXPECT_EQ(WinWindowFromID(hwndClient, ID_WIZARD_TYPES), NULLHANDLE);
        EXPECT_TRUE(WinIsWindowVisible(MainWindowData->AccData.hwndScroll));
        return false;
      },
  });
}

TEST_F(AccountForms, InvalidDateIsRefusedOnPageTwoWithTheTypedValuesKept) {
  if (!TestStoreIsFlatFiles()) GTEST_SKIP();
  // The seventh text goes to the date field; month 13 and day 45 are both out of range.
  std::vector<std::function<bool()>> steps = WizardTo3(0, {"Cy", "Loan", "", "", "", "", "13/45/2024"});
  // Goes in before the final step, so the box's answer is ready when Next is pressed.
  steps.insert(steps.end() - 1, [] {
    t::ScriptMessageBox(MBID_CANCEL);
    return false;
  });
  steps.push_back([] {
    EXPECT_EQ(Screen(), SCREEN_WIZARD2);
    const auto boxes = t::MessageBoxes();
    EXPECT_EQ(boxes.size(), 1u);
    if (!boxes.empty()) {
      EXPECT_EQ(boxes[0].title, "Entry Error");
      EXPECT_EQ(boxes[0].text, "Invalid Date - 13/45/2024");
    }
    char text[60] = "";
    WinQueryWindowText(Field(0), sizeof text, text);
    EXPECT_STREQ(text, "Cy");
    EXPECT_TRUE(Accounts().empty());
    // Esc leaves the page: fields and list go, the accounts list shows.
    t::Press(d::kKeyEscape);
    return true;
  });
  steps.push_back([] {
    EXPECT_EQ(Screen(), SCREEN_ACCOUNTS);
    EXPECT_EQ(Field(0), NULLHANDLE);
    EXPECT_EQ(WinWindowFromID(hwndClient, ID_WIZARD_TAXFORMS), NULLHANDLE);
    EXPECT_EQ(MainWindowData->pAccNew, nullptr);
    EXPECT_TRUE(Accounts().empty());
    return false;
  });
  RunSteps(std::move(steps));
}

TEST_F(AccountForms, TabStopsAtTheLastFieldAndShiftTabAtTheFirst) {
  if (!TestStoreIsFlatFiles()) GTEST_SKIP();
  // With no texts no Tab is pressed either, so the focus is still where page 2 put it on opening.
  std::vector<std::function<bool()>> steps = WizardTo3(0, {});
  steps.pop_back();  // stay on page 2
  steps.push_back([] {
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), Field(0));
    t::Press(d::kKeyTab, d::kModShift);
    return true;
  });
  steps.push_back([] {
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), Field(0));
    // Eight Tabs lead from field 0 to field 8 and the other four must change nothing. If the focus
    // wrapped round the nine fields, twelve Tabs would end on field 3 instead.
    for (int i = 0; i < 12; ++i) t::Press(d::kKeyTab);
    return true;
  });
  steps.push_back([] {
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), Field(8));
    // Moving from 8 to 7 shows that Shift+Tab does work, so staying on field 0 earlier was the
    // stop at the first field and not an ignored key.
    t::Press(d::kKeyTab, d::kModShift);
    return true;
  });
  steps.push_back([] {
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), Field(7));
    t::Press(d::kKeyEscape);
    return true;
  });
  RunSteps(std::move(steps));
}

TEST_F(AccountForms, EditingOnlyTheNameKeepsEverythingElse) {
  USHORT rec = 0;
  ACCOUNT before{};
  RunSteps({
      [&] {
        ACCOUNT a;
        std::memset(&a, 0, sizeof a);
        std::strcpy(a.Account_Holder, "Dee");
        std::strcpy(a.Account_Name, "Old name");
        // A text of 99 characters shows whether passing through the form's comment field shortens
        // it.
        std::strcpy(a.Comments, std::string(99, 'c').c_str());
        std::strcpy(a.Active_From, "01-01-2024");
        std::strcpy(a.Active_To, "01-01-2024");
        std::strcpy(a.Expired, " ");
        a.Account_Limit = 500;
        a.Account_Type = 3;
        EXPECT_EQ(DBInsertAccount(&a), 0);
        // Reads the account back for its Record_Number, which the register entry below needs as
        // its Account_Ref.
        EXPECT_EQ(DBSelectAccountRecNum(&a), 0);
        rec = a.Record_Number;
        ACC_INFO e;
        std::memset(&e, 0, sizeof e);
        e.Account_Ref = rec;
        std::strcpy(e.Acc_Date, "01-02-2024");
        e.Amount = 42;
        char err[512] = "";
        EXPECT_EQ(DBInsertAccountInfo(&e, 1, err), 0);
        EXPECT_EQ(DBCommit(), 0);
        // Taken from the store after the entry is in, not from the local record, so it holds any
        // padding and the balance as the store keeps them.
        before = Accounts().at(0);
        Command(IDC_ACCOUNTS);
        return true;
      },
      [&] {
        const ACCOUNT_DATA& a = MainWindowData->AccData;
        // Window coordinates grow upwards, so the first row is the highest one and this is its
        // middle. With 10 lines of 20 pels above a bottom of 30, y is 9.5 * 20 + 30 = 220, halfway
        // up the row from 210 to 230.
        ClickAt(a.rAccount.xLeft + 40, LONG((a.MaxLines - 0.5) * a.dHeight + a.rAccount.yBottom));
        return true;
      },
      [&] {
        Command(IDC_EDIT_ACCOUNT);
        return true;
      },
      [&] {
        EXPECT_EQ(Screen(), SCREEN_EDITACCOUNT);
        HWND name = WinWindowFromID(hwndClient, ID_EDIT_NAME);
        HWND types = WinWindowFromID(hwndClient, ID_EDIT_TYPES);
        // Stored type 3 is position 2 in the list. The cast to SHORT makes an answer of LIT_NONE
        // read as -1 rather than 65535.
        EXPECT_EQ(SHORT(SHORT1FROMMR(WinSendMsg(types, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID))), 2)
            << "the account's type is selected";
        WinSetWindowText(name, "New name");
        ClickButton(SaveButtonRect(F().rWindow));
        return true;
      },
      [&] {
        EXPECT_EQ(Screen(), SCREEN_ACCOUNTS);
        EXPECT_EQ(MainWindowData->pAccNew, nullptr);
        EXPECT_EQ(WinWindowFromID(hwndClient, ID_EDIT_NAME), NULLHANDLE);
        const std::vector<ACCOUNT> all = Accounts();
        EXPECT_EQ(all.size(), 1u);
        if (all.empty()) return false;
        const ACCOUNT& a = all[0];
        EXPECT_EQ(Trimmed(a.Account_Name), "New name");
        // Compared exactly, without Trimmed, because both records were read from the same store
        // and carry the same padding.
        EXPECT_STREQ(a.Account_Holder, before.Account_Holder);
        EXPECT_STREQ(a.Comments, before.Comments) << "a long comment is kept whole";
        EXPECT_DOUBLE_EQ(a.Account_Balance, before.Account_Balance);
        EXPECT_DOUBLE_EQ(a.Account_Limit, before.Account_Limit);
        EXPECT_STREQ(a.Active_From, before.Active_From);
        EXPECT_STREQ(a.Active_To, before.Active_To);
        EXPECT_STREQ(a.Expired, before.Expired);
        EXPECT_EQ(a.Account_Type, before.Account_Type);
        EXPECT_EQ(Register(rec).size(), 1u) << "the register keeps its entries";
        // The list's own copy in memory must also still count the entry, not just the store.
        EXPECT_EQ(MainWindowData->AccData.pAccountDisp[0]->Entries, 1u);
        return false;
      },
  });
}

}  // namespace
