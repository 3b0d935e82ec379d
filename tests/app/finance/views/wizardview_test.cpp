// The new-account wizard (SCREEN_WIZARD1-3) and the account form (SCREEN_EDITACCOUNT) driven
// with mouse and keys on the headless desktop, their edge cases over the flat files; the store
// is checked afterwards. What each store keeps is in wizardview_stores_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "accountformsfixture.h"
#include "actionsteps.h"
#include "dostest.h"
#include "gpitest.h"

namespace finance {

namespace {

namespace t = platform::pm::test;
namespace d = platform::display;

TEST_F(AccountForms, EmptyDateTakesTodayAndEmptyBalanceStillAddsTheEntry) {
  std::vector<std::function<bool()>> steps = WizardTo3(0, {"Bea", "Cash", "", "", "", "", "", "", ""});
  steps.push_back(SaveStep());
  steps.push_back([] {
    const auto all = OnlyAccount();
    if (!all) return false;
    EXPECT_STREQ(all->Active_From, "03-14-2026") << "the fixed clock's day";
    const std::vector<ACC_INFO> reg = Register(all->Record_Number);
    EXPECT_EQ(reg.size(), 1u);
    if (!reg.empty()) {
      EXPECT_DOUBLE_EQ(reg[0].Amount, 0.0);
    }
    return false;
  });
  RunSteps(std::move(steps));
}

TEST_F(AccountForms, NoTypeChosenBeepsAndAsks) {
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
        platform::dos::test::ClearRecords();
        t::ScriptMessageBox(MBID_CANCEL);
        ClickSave();
        return true;
      },
      [] {
        EXPECT_EQ(Screen(), SCREEN_WIZARD1);
        ExpectOneBox("User Error", "Please Select an Account Type");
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
        EXPECT_EQ(MainWindowData->pAccountForm, nullptr);
        EXPECT_EQ(WinWindowFromID(hwndClient, ID_WIZARD_TYPES), NULLHANDLE);
        EXPECT_TRUE(WinIsWindowVisible(MainWindowData->AccountsList.hwndScroll));
        return false;
      },
  });
}

TEST_F(AccountForms, InvalidDateIsRefusedOnPageTwoWithTheTypedValuesKept) {
  std::vector<std::function<bool()>> steps = WizardTo3(0, {"Cy", "Loan", "", "", "", "", "13/45/2024"});
  steps.insert(steps.end() - 1, [] {
    t::ScriptMessageBox(MBID_CANCEL);
    return false;
  });
  steps.push_back([] {
    EXPECT_EQ(Screen(), SCREEN_WIZARD2);
    ExpectOneBox("Entry Error", "Creation Date: Invalid Date - 13/45/2024");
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
    EXPECT_EQ(MainWindowData->pAccountForm, nullptr);
    EXPECT_TRUE(Accounts().empty());
    return false;
  });
  RunSteps(std::move(steps));
}

// A holder or an account name of blanks only is refused like Add Account refuses it: the box
// names the field, the focus goes to it, the page keeps everything typed, nothing is stored.
TEST_F(AccountForms, EmptyHolderOrNameIsRefusedNamingTheField) {
  struct Case {
    const char* holder;
    const char* name;
    int field;
    const char* box;
  } cases[] = {
      {"", "Fund", 0, "Account Holder: an account needs the name of its holder."},
      {"   ", "Fund", 0, "Account Holder: an account needs the name of its holder."},
      {"Di", "", 1, "Account Name: an account needs a name."},
      {"", "", 0, "Account Holder: an account needs the name of its holder."},
  };
  std::vector<std::function<bool()>> steps = WizardTo3(0, {"Di", "Fund"});
  steps.pop_back();  // stay on page 2
  for (const Case& c : cases) {
    steps.push_back([&] {
      t::ClearDialogRecords();
      WinSetWindowText(Field(0), c.holder);
      WinSetWindowText(Field(1), c.name);
      WinSetWindowText(Field(2), "12-34");
      t::ScriptMessageBox(MBID_CANCEL);
      ClickSave();
      return true;
    });
    steps.push_back([&] {
      SCOPED_TRACE(std::string(c.holder) + "/" + c.name);
      EXPECT_EQ(Screen(), SCREEN_WIZARD2);
      ExpectOneBox("Entry Error", c.box);
      EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), Field(c.field));
      char text[60] = "";
      WinQueryWindowText(Field(0), sizeof text, text);
      EXPECT_STREQ(text, c.holder);
      WinQueryWindowText(Field(1), sizeof text, text);
      EXPECT_STREQ(text, c.name);
      WinQueryWindowText(Field(2), sizeof text, text);
      EXPECT_STREQ(text, "12-34");
      EXPECT_TRUE(Accounts().empty());
      return false;
    });
  }
  RunSteps(std::move(steps));
}

// The refusal of an empty account name answered with Esc or Enter: the key answers the box
// alone, so the wizard stays on its second page with what was typed and the focus on the name.
class AccountFormKeys : public AccountForms {
 protected:
  static std::vector<std::function<bool()>> RefusalAnsweredWith(int key) {
    std::vector<std::function<bool()>> steps = WizardTo3(0, {"Di", "", "12-34"});
    steps.insert(steps.end() - 1, [] {
      t::ClearDialogRecords();
      return false;
    });
    // The last step pressed Next: the box is open and waits for a key.
    steps.push_back([key] {
      EXPECT_TRUE(t::MessageBoxes().empty()) << "the box is still open";
      t::Press(key);
      return true;
    });
    steps.push_back([] {
      EXPECT_EQ(Screen(), SCREEN_WIZARD2);
      ExpectOneBox("Entry Error", "Account Name: an account needs a name.");
      EXPECT_NE(MainWindowData->pAccountForm, nullptr);
      char text[60] = "";
      WinQueryWindowText(Field(0), sizeof text, text);
      EXPECT_STREQ(text, "Di");
      WinQueryWindowText(Field(2), sizeof text, text);
      EXPECT_STREQ(text, "12-34");
      EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), Field(1));
      EXPECT_TRUE(Accounts().empty());
      t::ClearDialogRecords();
      return false;
    });
    return steps;
  }
};

TEST_F(AccountFormKeys, EscThatAnswersTheRefusalBoxLeavesTheWizardOpen) {
  RunSteps(RefusalAnsweredWith(d::kKeyEscape));
}

TEST_F(AccountFormKeys, EnterThatAnswersTheRefusalBoxLeavesTheWizardOpen) {
  RunSteps(RefusalAnsweredWith(d::kKeyEnter));
}

// The second page's number fields by the amount rule: each refused text gets an "Entry
// Error" box naming the field, the page stays with everything typed and nothing is stored; an
// accepted one is stored as meant.
TEST_F(AccountForms, NumberFieldsAreTakenAsMeantOrRefusedNamingTheField) {
  struct Case {
    int field;  // 7 Initial Balance, 8 Interest Rate
    const char* typed;
    const char* box;
  } refused[] = {
      {7, "1,234.56", "Initial Balance: \"1,234.56\" is not an amount. Type a number such as 1234.56 or -12.50."},
      {7, "abc", "Initial Balance: \"abc\" is not an amount. Type a number such as 1234.56 or -12.50."},
      {7, "1e308", "Initial Balance: \"1e308\" is not an amount. Type a number such as 1234.56 or -12.50."},
      {7, "10000000", "Initial Balance: \"10000000\" is beyond 9,999,999.99."},
      {8, "nan", "Interest Rate: \"nan\" is not an amount. Type a number such as 1234.56 or -12.50."},
      {8, "5%", "Interest Rate: \"5%\" is not an amount. Type a number such as 1234.56 or -12.50."},
  };
  std::vector<std::function<bool()>> steps = WizardTo3(0, {"Di", "Fund"});
  steps.pop_back();  // stay on page 2
  for (const Case& c : refused) {
    steps.push_back([&] {
      t::ClearDialogRecords();
      WinSetWindowText(Field(7), c.field == 7 ? c.typed : "");
      WinSetWindowText(Field(8), c.field == 8 ? c.typed : "");
      t::ScriptMessageBox(MBID_CANCEL);
      ClickSave();
      return true;
    });
    steps.push_back([&] {
      SCOPED_TRACE(c.typed);
      EXPECT_EQ(Screen(), SCREEN_WIZARD2);
      ExpectOneBox("Entry Error", c.box);
      char text[60] = "";
      WinQueryWindowText(Field(c.field), sizeof text, text);
      EXPECT_STREQ(text, c.typed);
      WinQueryWindowText(Field(0), sizeof text, text);
      EXPECT_STREQ(text, "Di");
      EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), Field(c.field));
      EXPECT_TRUE(Accounts().empty());
      return false;
    });
  }
  steps.push_back([] {
    WinSetWindowText(Field(7), " -9999999.99 ");
    WinSetWindowText(Field(8), "2.25");
    ClickSave();
    return true;
  });
  steps.push_back([] {
    EXPECT_EQ(Screen(), SCREEN_WIZARD3);
    ClickSave();
    return true;
  });
  steps.push_back([] {
    const auto all = OnlyAccount();
    if (!all) return false;
    EXPECT_DOUBLE_EQ(all->Interest_Rate, 2.25);
    EXPECT_DOUBLE_EQ(all->Account_Balance, -9999999.99);
    return false;
  });
  RunSteps(std::move(steps));
}

TEST_F(AccountForms, TabStopsAtTheLastFieldAndShiftTabAtTheFirst) {
  std::vector<std::function<bool()>> steps = WizardTo3(0, {});
  steps.pop_back();  // stay on page 2
  steps.push_back([] {
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), Field(0));
    t::Press(d::kKeyTab, d::kModShift);
    return true;
  });
  steps.push_back([] {
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), Field(0));
    for (int i = 0; i < 12; ++i) t::Press(d::kKeyTab);
    return true;
  });
  steps.push_back([] {
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), Field(8));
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

// A shorter window on page 2: the fields that no longer fit above the buttons are hidden and
// the tax-form list moves down to 65 pels above the form's bottom; a taller one brings them
// back, with what was typed.
// The account types' drop-down on the first page, with more types than its list can show:
// every type drawn lies whole inside the list, the first ones when it drops and the last one
// once End has chosen it.
TEST_F(AccountForms, TheTypeListShowsItsTypesWhole) {
  namespace gt = platform::gpi::test;
  // What the dropped list draws; each text must lie inside the list's frame.
  auto drawn = [] {
    const HWND list = WinQueryWindow(F().hwndDropDown, QW_TOP);
    SWP swp{};
    WinQueryWindowPos(list, &swp);
    RECTL frame{0, 0, swp.cx, swp.cy};
    WinMapWindowPoints(list, HWND_DESKTOP, reinterpret_cast<POINTL*>(&frame), 2);
    std::vector<std::string> shown;
    for (const gt::DrawnText& d : gt::TakeDrawnTexts()) {
      if (d.box.xLeft < frame.xLeft || d.box.xRight > frame.xRight) continue;
      if (d.box.yTop <= frame.yBottom || d.box.yBottom >= frame.yTop) continue;
      EXPECT_GE(d.bottom, frame.yBottom + 2) << "\"" << d.text << "\" cut at the list's foot";
      EXPECT_LE(d.top, frame.yTop - 2) << "\"" << d.text << "\"";
      shown.push_back(d.text);
    }
    return shown;
  };
  std::string last;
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
        WinSetFocus(HWND_DESKTOP, F().hwndDropDown);
        gt::RecordDrawnTexts(true);
        WinSendMsg(F().hwndDropDown, CBM_SHOWLIST, MPFROMSHORT(TRUE), MPVOID);
        return true;
      },
      [&] {
        const std::vector<std::string> first = drawn();
        const LONG count = LONGFROMMR(WinSendMsg(F().hwndDropDown, LM_QUERYITEMCOUNT, 0, 0));
        EXPECT_FALSE(first.empty());
        EXPECT_LT(LONG(first.size()), count) << "every type fits: the list cannot show the fault";
        CHAR text[64] = "";
        WinSendMsg(F().hwndDropDown, LM_QUERYITEMTEXT, MPFROM2SHORT(count - 1, sizeof text), text);
        last = text;
        t::Press(d::kKeyEnd);
        return true;
      },
      [&] {
        const std::vector<std::string> end = drawn();
        gt::RecordDrawnTexts(false);
        EXPECT_FALSE(end.empty());
        if (!end.empty()) EXPECT_EQ(end.back(), last) << "the last type drawn whole at the foot";
        return false;
      },
  });
}

TEST_F(AccountForms, ResizingOnPageTwoHidesTheLowerFieldsAndMovesTheTaxFormList) {
  static LONG frameCx, frameCy, extraCy;
  std::vector<std::function<bool()>> steps = WizardTo3(0, {"Eve", "Resized"});
  steps.pop_back();  // stay on page 2
  steps.push_back([] {
    SWP frame{}, client{};
    WinQueryWindowPos(hwndFrame, &frame);
    WinQueryWindowPos(hwndClient, &client);
    frameCx = frame.cx;
    frameCy = frame.cy;
    extraCy = frame.cy - client.cy;
    // A client 300 pels high: the form spans 15 .. 285.
    WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 700, 300 + extraCy, SWP_SIZE);
    return true;
  });
  steps.push_back([] {
    SWP client{};
    WinQueryWindowPos(hwndClient, &client);
    EXPECT_EQ(client.cy, 300);
    EXPECT_EQ(F().rWindow.yBottom, 15);
    EXPECT_EQ(F().rWindow.yTop, 285);
    // Field bottoms 235, 205, ... 25, -5: shown while more than 50 above the form's bottom.
    for (int i = 0; i < ACCNEW_FIELDS; ++i)
      EXPECT_EQ(WinIsWindowVisible(Field(i)) != FALSE, i <= 5) << "field " << i;
    SWP list{};
    WinQueryWindowPos(WinWindowFromID(hwndClient, ID_WIZARD_TAXFORMS), &list);
    EXPECT_EQ(list.y, 15 + 65);
    EXPECT_EQ(list.cy, 285 - 80 - 25);
    EXPECT_EQ(list.x, F().rWindow.xLeft + 365);
    WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, frameCx, frameCy, SWP_SIZE);
    return true;
  });
  steps.push_back([] {
    EXPECT_EQ(Screen(), SCREEN_WIZARD2);
    for (int i = 0; i < ACCNEW_FIELDS; ++i)
      EXPECT_TRUE(WinIsWindowVisible(Field(i))) << "field " << i;
    SWP list{};
    WinQueryWindowPos(WinWindowFromID(hwndClient, ID_WIZARD_TAXFORMS), &list);
    EXPECT_EQ(list.y, F().rWindow.yTop - 330);
    EXPECT_EQ(list.cy, 300);
    char text[60] = "";
    WinQueryWindowText(Field(1), sizeof text, text);
    EXPECT_STREQ(text, "Resized");
    t::Press(d::kKeyEscape);
    return true;
  });
  RunSteps(std::move(steps));
}

// The account form's Cancel: back to the list with nothing stored, the form's controls gone.
TEST_F(AccountForms, CancelLeavesTheAccountAsItWas) {
  static ACCOUNT before;
  RunSteps({
      [] {
        ACCOUNT a;
        std::memset(&a, 0, sizeof a);
        std::strcpy(a.Account_Holder, "Fay");
        std::strcpy(a.Account_Name, "Kept");
        std::strcpy(a.Expired, " ");
        a.Account_Type = 2;
        EXPECT_EQ(DBInsertAccount(&a), 0);
        EXPECT_EQ(DBCommit(), 0);
        before = Accounts().at(0);
        Command(IDC_ACCOUNTS);
        return true;
      },
      [] {
        const AccountsListState& a = MainWindowData->AccountsList;
        ClickAt(a.rAccount.xLeft + 40, LONG((a.MaxLines - 0.5) * a.dHeight + a.rAccount.yBottom));
        return true;
      },
      [] {
        Command(IDC_EDIT_ACCOUNT);
        return true;
      },
      [] {
        EXPECT_EQ(Screen(), SCREEN_EDITACCOUNT);
        EXPECT_FALSE(WinIsWindowVisible(MainWindowData->AccountsList.hwndScroll));
        WinSetWindowText(WinWindowFromID(hwndClient, ID_EDIT_NAME), "Changed");
        WinSendMsg(WinWindowFromID(hwndClient, ID_EDIT_TYPES), LM_SELECTITEM, MPFROMSHORT(5),
                   MPFROMSHORT(TRUE));
        ClickButton(CancelButtonRect(F().rWindow));
        return true;
      },
      [] {
        EXPECT_EQ(Screen(), SCREEN_ACCOUNTS);
        EXPECT_EQ(MainWindowData->pAccountForm, nullptr);
        for (USHORT id : {ID_EDIT_HOLDER, ID_EDIT_COMMENTS, ID_EDIT_NAME, ID_EDIT_TYPES,
                          ID_EDIT_CONTACT, ID_EDIT_PHONE, ID_EDIT_NUMBER})
          EXPECT_EQ(WinWindowFromID(hwndClient, id), NULLHANDLE) << id;
        EXPECT_TRUE(WinIsWindowVisible(MainWindowData->AccountsList.hwndScroll));
        const auto all = OnlyAccount();
        if (!all) return false;
        EXPECT_STREQ(all->Account_Name, before.Account_Name);
        EXPECT_EQ(all->Account_Type, before.Account_Type);
        EXPECT_STREQ(MainWindowData->AccountsList.pAccountDisp[0]->Account_Name, "Kept");
        // The selection still names the account: the form opens again on it.
        Command(IDC_EDIT_ACCOUNT);
        return true;
      },
      [] {
        EXPECT_EQ(Screen(), SCREEN_EDITACCOUNT);
        char text[60] = "";
        WinQueryWindowText(WinWindowFromID(hwndClient, ID_EDIT_NAME), sizeof text, text);
        EXPECT_STREQ(text, "Kept");
        return false;
      },
  });
}

}  // namespace

}  // namespace finance
