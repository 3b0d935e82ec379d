// The new-account wizard and the account form over each store: an account saved with its
// initial balance entry, a second account of the same holder and name refused, and an edit of
// the name alone keeping everything else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "accountformsfixture.h"
#include "actionsteps.h"
#include "dostest.h"
#include "teststore.h"

namespace finance {

namespace {

namespace t = platform::pm::test;
namespace d = platform::display;

// The balance typed on page 2 ends up as an entry in the new account's register, so after Save the
// test looks at the account row and the register separately. The values passed to WizardTo3 go
// into the page's fields in order: Field(0) is the holder, Field(1) the name and Field(7) the
// initial balance.
TEST_F(AccountForms, WizardSavesTheAccountWithItsInitialBalanceEntry) {
  std::vector<std::function<bool()>> steps =
      WizardTo3(4, {"Ann", "Checking", "12-34", "Joe", "555-1234", "Main account", "3/5/2024",
                    "125.50", "1.5"});
  steps.push_back([] {
    EXPECT_EQ(Screen(), SCREEN_WIZARD3);
    ClickSave();
    return true;
  });
  steps.push_back([] {
    EXPECT_EQ(Screen(), SCREEN_ACCOUNTS);
    EXPECT_EQ(MainWindowData->pAccountForm, nullptr);
    EXPECT_EQ(MainWindowData->AccountsList.ulDisplayCount, 1u);
    const auto all = OnlyAccount();
    if (!all) return false;
    const ACCOUNT& a = *all;
    // The list index is zero-based and the stored type one-based: index 4 passed to WizardTo3 is
    // stored as 5.
    EXPECT_EQ(a.Account_Type, 5) << "the fifth type";
    EXPECT_EQ(Trimmed(a.Account_Holder), "Ann");
    EXPECT_EQ(Trimmed(a.Account_Name), "Checking");
    // The date was typed as 3/5/2024; month and day come back padded to two digits. The single
    // typed date fills both Active_From and Active_To, and also dates the opening entry.
    EXPECT_EQ(DateDigits(a.Active_From), "03052024");
    EXPECT_EQ(DateDigits(a.Active_To), "03052024");
    const std::vector<ACC_INFO> reg = Register(a.Record_Number);
    EXPECT_EQ(reg.size(), 1u);
    // EXPECT_EQ records a failure but goes on, so an empty register has to leave here before
    // reg[0] is read.
    if (reg.empty()) return false;
    EXPECT_EQ(Trimmed(reg[0].Payee), "Initial Balance");
    EXPECT_DOUBLE_EQ(reg[0].Amount, 125.50);
    EXPECT_EQ(DateDigits(reg[0].Acc_Date), "03052024");
    EXPECT_EQ(reg[0].CrossAcc, 0);
    // What was checked up to here holds for every store. The interest rate, phone and balance are
    // compared only where the store says it keeps them.
    if (!TestStore().keeps_account_details) return false;
    EXPECT_DOUBLE_EQ(a.Interest_Rate, 1.5);
    EXPECT_STREQ(a.Phone, "555-1234");
    EXPECT_DOUBLE_EQ(a.Account_Balance, 125.50) << "the balance comes from the entry";
    return false;
  });
  RunSteps(std::move(steps));
}

// A second account with the holder and name of an existing one is refused, in every edition:
// its opening entry would land in the first account, which is found by holder and name.
TEST_F(AccountForms, ASecondAccountOfTheSameHolderAndNameIsRefused) {
  std::vector<std::function<bool()>> steps =
      WizardTo3(1, {"Bob", "Savings", "", "", "", "", "", "1000.00"});
  steps.push_back(SaveStep());
  for (auto& s : WizardTo3(1, {"Bob", "Savings", "", "", "", "", "", "7.00"})) {
    steps.push_back(s);
    // The count covers the first wizard pass, its save step and the second pass so far, so 7 has
    // to change if WizardTo3 or SaveStep gives a different number of steps. The step added here
    // makes the count 8, so the condition holds only once. The box's answer must be in place
    // before Next, because the refusal appears during that click.
    if (steps.size() == 7) steps.push_back([] {  // before page 2's Next
      t::ClearDialogRecords();
      t::ScriptMessageBox(MBID_CANCEL);
      return false;
    });
  }
  steps.push_back([] {
    // The second pass ended with page 2's Next, which was refused, so page 3 never opened and
    // nothing of the second account was stored.
    EXPECT_EQ(Screen(), SCREEN_WIZARD2);
    ExpectOneBox("Entry Error", "Account Holder Bob already has an account named Savings.");
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), Field(0));
    const auto all = OnlyAccount();
    if (!all) return false;
    const std::vector<ACC_INFO> reg = Register(all->Record_Number);
    EXPECT_EQ(reg.size(), 1u) << "the first account keeps its own entry only";
    if (!reg.empty()) EXPECT_DOUBLE_EQ(reg[0].Amount, 1000.0);
    // Another name for the same holder goes through to page 3; an account of that holder and
    // name made meanwhile is refused at Save, back on page 2 with what was typed.
    WinSetWindowText(Field(1), "Trip");
    // On page 2 this same button is Next. Only the name changed, so the holder is still Bob and
    // the balance still 7.00.
    ClickSave();
    return true;
  });
  steps.push_back([] {
    EXPECT_EQ(Screen(), SCREEN_WIZARD3);
    // Bob/Trip goes straight into the store while the wizard stands on page 3. The check at page
    // 2's Next has already passed, so only a check made at Save can catch the duplicate.
    ACCOUNT a;
    std::memset(&a, 0, sizeof a);
    std::strcpy(a.Account_Holder, "Bob");
    std::strcpy(a.Account_Name, "Trip");
    a.Account_Type = 1;
    EXPECT_EQ(DBInsertAccount(&a), 0);
    DBCommit();
    // Drops the record of the earlier refusal, so the single box expected in the next step can
    // only come from this Save.
    t::ClearDialogRecords();
    t::ScriptMessageBox(MBID_CANCEL);
    ClickSave();
    return true;
  });
  steps.push_back([] {
    EXPECT_EQ(Screen(), SCREEN_WIZARD2);
    const auto boxes = t::MessageBoxes();
    EXPECT_EQ(boxes.size(), 1u);
    if (!boxes.empty())
      EXPECT_EQ(boxes[0].text, "Account Holder Bob already has an account named Trip.");
    char text[60] = "";
    WinQueryWindowText(Field(7), sizeof text, text);
    EXPECT_STREQ(text, "7.00");
    // The two are Savings and the Trip inserted directly; the wizard added none. That Trip was
    // made without an entry, so anything in its register would be the wizard's 7.00 put in the
    // wrong account.
    EXPECT_EQ(Accounts().size(), 2u);
    for (const ACCOUNT& a : Accounts())
      if (Trimmed(a.Account_Name) == "Trip") EXPECT_TRUE(Register(a.Record_Number).empty());
    return false;
  });
  RunSteps(std::move(steps));
}

TEST_F(AccountForms, EditingOnlyTheNameKeepsEverythingElse) {
  // The steps capture these two by reference, so they must all have run before the test returns.
  USHORT rec = 0;
  ACCOUNT before{};
  RunSteps({
      [&] {
        ACCOUNT a;
        std::memset(&a, 0, sizeof a);
        std::strcpy(a.Account_Holder, "Dee");
        std::strcpy(a.Account_Name, "Old name");
        std::strcpy(a.Comments, std::string(99, 'c').c_str());
        std::strcpy(a.Active_From, "01-01-2024");
        std::strcpy(a.Active_To, "01-01-2024");
        std::strcpy(a.Expired, " ");
        a.Account_Limit = 500;
        a.Account_Type = 3;
        EXPECT_EQ(DBInsertAccount(&a), 0);
        // Looks up the number of the account just inserted; the entry below needs it in
        // Account_Ref to belong to this account.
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
        // Taken after the entry is committed, so the snapshot already holds whatever balance the
        // store reports with that entry in place.
        before = Accounts().at(0);
        Command(IDC_ACCOUNTS);
        return true;
      },
      [&] {
        const AccountsListState& a = MainWindowData->AccountsList;
        // Window y runs upwards from the bottom, so the first row is the highest. With MaxLines
        // 10, dHeight 20 and yBottom 30 the click lands at 9.5 * 20 + 30 = 220, the middle of the
        // row from 210 to 230.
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
        // Type 3 is list index 2. The cast to SHORT keeps the sign, so a list with no selection
        // would read as -1.
        EXPECT_EQ(SHORT(SHORT1FROMMR(WinSendMsg(types, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID))), 2)
            << "the account's type is selected";
        WinSetWindowText(name, "New name");
        ClickSave();
        return true;
      },
      [&] {
        EXPECT_EQ(Screen(), SCREEN_ACCOUNTS);
        EXPECT_EQ(MainWindowData->pAccountForm, nullptr);
        EXPECT_EQ(WinWindowFromID(hwndClient, ID_EDIT_NAME), NULLHANDLE);
        const auto all = OnlyAccount();
        if (!all) return false;
        const ACCOUNT& a = *all;
        EXPECT_EQ(Trimmed(a.Account_Name), "New name");
        // Compared with the snapshot and not with the literals above, so padding or reformatting
        // done by the store at insert does not count as a change.
        EXPECT_STREQ(a.Account_Holder, before.Account_Holder);
        EXPECT_STREQ(a.Comments, before.Comments) << "a long comment is kept whole";
        EXPECT_DOUBLE_EQ(a.Account_Balance, before.Account_Balance);
        EXPECT_DOUBLE_EQ(a.Account_Limit, before.Account_Limit);
        EXPECT_STREQ(a.Active_From, before.Active_From);
        EXPECT_STREQ(a.Active_To, before.Active_To);
        EXPECT_STREQ(a.Expired, before.Expired);
        EXPECT_EQ(a.Account_Type, before.Account_Type);
        EXPECT_EQ(Register(rec).size(), 1u) << "the register keeps its entries";
        EXPECT_EQ(MainWindowData->AccountsList.pAccountDisp[0]->Entries, 1u);
        return false;
      },
  });
}

// The account form refuses the holder and name of another account as the wizard does, the
// form staying with what was typed; another name goes through.
TEST_F(AccountForms, TheAccountFormRefusesTheHolderAndNameOfAnotherAccount) {
  // Sorted, so the comparisons do not depend on the order in which the store returns its accounts.
  auto names = [] {
    std::vector<std::string> out;
    for (const ACCOUNT& a : Accounts())
      out.push_back(Trimmed(a.Account_Holder) + "/" + Trimmed(a.Account_Name));
    std::sort(out.begin(), out.end());
    return out;
  };
  RunSteps(actions::Join({
      {[] {
        actions::SeedAccount("Ann", "Cash");
        actions::SeedAccount("Bob", "Savings");
        return false;
      }},
      actions::OpenAccountFormOnFirstRow(),
      {[] {
         EXPECT_EQ(Screen(), SCREEN_EDITACCOUNT);
         // The steps below rely on this row: it is Ann/Cash that must turn into Bob/Trip.
         EXPECT_EQ(Trimmed(MainWindowData->AccountsList.pAccountDisp[0]->Account_Holder), "Ann")
             << "the form is open on Ann's account";
         WinSetWindowText(WinWindowFromID(hwndClient, ID_EDIT_HOLDER), "Bob");
         WinSetWindowText(WinWindowFromID(hwndClient, ID_EDIT_NAME), "Savings");
         t::ClearDialogRecords();
         t::ScriptMessageBox(MBID_CANCEL);
         ClickSave();
         return true;
       },
       [names] {
         EXPECT_EQ(Screen(), SCREEN_EDITACCOUNT);
         ExpectOneBox("Entry Error", "Account Holder Bob already has an account named Savings.");
         char text[60] = "";
         WinQueryWindowText(WinWindowFromID(hwndClient, ID_EDIT_NAME), sizeof text, text);
         EXPECT_STREQ(text, "Savings") << "what was typed stays";
         EXPECT_EQ(names(), (std::vector<std::string>{"Ann/Cash", "Bob/Savings"}));
         // The holder field still says Bob from the refused try, so this save asks for Bob/Trip.
         // Sharing a holder is allowed; only the pair of holder and name must be unique.
         WinSetWindowText(WinWindowFromID(hwndClient, ID_EDIT_NAME), "Trip");
         t::ClearDialogRecords();
         ClickSave();
         return true;
       },
       [names] {
         EXPECT_EQ(Screen(), SCREEN_ACCOUNTS);
         EXPECT_TRUE(t::MessageBoxes().empty());
         // Still two accounts: the form changed Ann/Cash in place and added no third.
         EXPECT_EQ(names(), (std::vector<std::string>{"Bob/Savings", "Bob/Trip"}));
         return false;
       }},
  }));
}

}  // namespace

}  // namespace finance
