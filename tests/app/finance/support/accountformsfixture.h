// The fixture of the tests of the new-account wizard (SCREEN_WIZARD1-3) and the account form
// (SCREEN_EDITACCOUNT): the whole program on the headless desktop, with steps that drive the
// forms and helpers that read the store back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "accounteditview.h"
#include "actionsteps.h"
#include "commandids.h"
#include "ctltest.h"
#include "globals.h"
#include "mainwindowdata.h"
#include "pmctl.h"
#include "pmdlg.h"
#include "pmtest.h"
#include "pressfeedback.h"
#include "programfixture.h"
#include "store.h"
#include "wizardview.h"

namespace finance {

class AccountForms : public ProgramTest {
 protected:
  static void ClickAt(LONG x, LONG y) {
    platform::pm::test::PumpFor(1000);  // never a double click
    ClickClient(x, y);
  }
  static void ClickButton(const RECTL& r) { ClickAt((r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2); }
  static AccountFormState& F() { return *MainWindowData->pAccountForm; }
  static USHORT Screen() { return MainWindowData->usScreen; }
  static HWND Field(int i) { return WinWindowFromID(hwndClient, ID_WIZARD_FIELD0 + i); }
  // Presses Save (Next on the wizard's second page) of the form shown.
  static void ClickSave() { ClickButton(SaveButtonRect(F().rWindow)); }
  static std::function<bool()> SaveStep() {
    return [] {
      ClickSave();
      return true;
    };
  }
  // Exactly one message box was shown, titled `title` and reading `text`.
  static void ExpectOneBox(const std::string& title, const std::string& text) {
    const auto boxes = platform::pm::test::MessageBoxes();
    EXPECT_EQ(boxes.size(), 1u);
    if (boxes.empty()) return;
    EXPECT_EQ(boxes[0].title, title);
    EXPECT_EQ(boxes[0].text, text);
  }

  // Steps that open the wizard, choose the type at position typeIndex (or none) and press
  // Next, type the fields (Tab between them) and press Next on page 2.
  static std::vector<std::function<bool()>> WizardTo3(int typeIndex,
                                                      std::vector<std::string> fields) {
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
          if (typeIndex >= 0)
            WinSendMsg(F().hwndDropDown, LM_SELECTITEM, MPFROMSHORT(typeIndex), MPFROMSHORT(TRUE));
          ClickButton(SaveButtonRect(F().rWindow));
          return true;
        },
        [fields] {
          EXPECT_EQ(Screen(), SCREEN_WIZARD2);
          for (size_t i = 0; i < fields.size(); ++i) {
            if (!fields[i].empty()) platform::pm::test::Type(fields[i]);
            platform::pm::test::Press(platform::display::kKeyTab);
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
    for (const char* c = date; *c != '\0'; ++c)
      if (*c >= '0' && *c <= '9') out += *c;
    return out;
  }

  static std::vector<ACCOUNT> Accounts() {
    std::vector<ACCOUNT> out;
    if (DBOpenAllAccountCursor() != 0) return out;
    ACCOUNT a;
    std::memset(&a, 0, sizeof a);
    while (DBFetchAllAccountsCursor(&a) == 0) {
      out.push_back(a);
      std::memset(&a, 0, sizeof a);
    }
    DBCloseAllAccountCursor();
    return out;
  }
  // The store's one account; none (a failure) where the store holds none.
  static std::optional<ACCOUNT> OnlyAccount() {
    const std::vector<ACCOUNT> all = Accounts();
    EXPECT_EQ(all.size(), 1u);
    if (all.empty()) return std::nullopt;
    return all[0];
  }
  static std::vector<ACC_INFO> Register(USHORT account) { return actions::EntriesOf(account); }
};

}  // namespace finance
