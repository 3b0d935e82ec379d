// The new-account wizard's Save when the store refuses part of it: the store's entry points
// are wrapped at link time (--wrap) so a test can make one call fail and let the others
// through. Flat-file store only.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "accountformsfixture.h"

namespace finance {

extern "C" {
LONG __real_DBInsertAccount(ACCOUNT* Account);
LONG __real_DBSelectAccountRecNum(ACCOUNT* Account);
LONG __real_DBInsertAccountInfo(ACC_INFO* Acc_Info, BOOL bUpdate, PSZ pszError);
const char* __real_DBInsertRefusal(void);
}

namespace {

// The store call that fails next (once), with its result and, for the entry's insert, its
// error text.
enum class Call { None, InsertAccount, SelectRecNum, InsertEntry };
struct Fault {
  Call call = Call::None;
  LONG rc = 0;
  const char* text = "";  // the entry's error text, or the account's refusal in words
  bool Hit(Call c) {
    if (call != c) return false;
    call = Call::None;
    return true;
  }
};
Fault fault;
const char* refusal = nullptr;  // what DBInsertRefusal answers after a refused account

}  // namespace

extern "C" {
LONG __wrap_DBInsertAccount(ACCOUNT* Account) {
  refusal = nullptr;
  if (!fault.Hit(Call::InsertAccount)) return __real_DBInsertAccount(Account);
  refusal = fault.text;
  return fault.rc;
}
const char* __wrap_DBInsertRefusal(void) {
  return refusal != nullptr ? refusal : __real_DBInsertRefusal();
}
LONG __wrap_DBSelectAccountRecNum(ACCOUNT* Account) {
  return fault.Hit(Call::SelectRecNum) ? fault.rc : __real_DBSelectAccountRecNum(Account);
}
LONG __wrap_DBInsertAccountInfo(ACC_INFO* Acc_Info, BOOL bUpdate, PSZ pszError) {
  if (fault.Hit(Call::InsertEntry)) {
    if (pszError != nullptr) std::strcpy(pszError, fault.text);
    return fault.rc;
  }
  return __real_DBInsertAccountInfo(Acc_Info, bUpdate, pszError);
}
}

namespace {

using platform::pm::test::MessageBoxes;
using platform::pm::test::ScriptMessageBox;

class WizardFaults : public AccountForms {
 protected:
  void SetUp() override {
    AccountForms::SetUp();
    fault = Fault{};
    refusal = nullptr;
  }
  // Steps to page 3 of an account "Gus" / "Savings" with an initial balance of 40.
  static std::vector<std::function<bool()>> ToSave() {
    return WizardTo3(1, {"Gus", "Savings", "", "", "", "", "2/1/2026", "40"});
  }
  static void SaveWith(Fault f) {
    EXPECT_EQ(Screen(), SCREEN_WIZARD3);
    fault = f;
    ScriptMessageBox(MBID_CANCEL);
    ClickSave();
  }
  static std::string OnlyBoxText() {
    const auto boxes = MessageBoxes();
    EXPECT_EQ(boxes.size(), 1u);
    if (boxes.empty()) return "";
    EXPECT_EQ(boxes[0].title, "Database Error");
    return boxes[0].text;
  }
};

// The account's insert refused: the box says so, nothing is stored, page 2 comes back with what
// was typed, and saving again once the store takes it stores the account with its entry.
TEST_F(WizardFaults, ARefusedAccountIsShownAndCanBeSavedAgain) {
  auto steps = ToSave();
  steps.push_back([] {
    SaveWith(Fault{Call::InsertAccount, 112});
    return true;
  });
  steps.push_back([] {
    EXPECT_EQ(OnlyBoxText(), "The account could not be added: the disk is full (store code 112)");
    EXPECT_EQ(Screen(), SCREEN_WIZARD2);
    char text[60] = "";
    WinQueryWindowText(Field(0), sizeof text, text);
    EXPECT_STREQ(text, "Gus");
    WinQueryWindowText(Field(7), sizeof text, text);
    EXPECT_STREQ(text, "40");
    EXPECT_TRUE(Accounts().empty());
    ClickSave();  // Next
    return true;
  });
  steps.push_back([] {
    SaveWith(Fault{});
    return true;
  });
  steps.push_back([] {
    EXPECT_EQ(Screen(), SCREEN_ACCOUNTS);
    EXPECT_EQ(MessageBoxes().size(), 1u) << "no box for the save that went through";
    const auto all = OnlyAccount();
    if (!all) return false;
    EXPECT_EQ(Trimmed(all->Account_Holder), "Gus");
    const auto reg = Register(all->Record_Number);
    EXPECT_EQ(reg.size(), 1u);
    if (!reg.empty()) {
      EXPECT_DOUBLE_EQ(reg[0].Amount, 40.0);
    }
    return false;
  });
  RunSteps(std::move(steps));
}

// A store that answers its refusals with one code (100) and keeps the reason in words: the box
// gives the reason, not the code.
TEST_F(WizardFaults, ARefusalIsShownInTheStoresOwnWords) {
  auto steps = ToSave();
  steps.push_back([] {
    SaveWith(Fault{Call::InsertAccount, 100,
                   "The database holds the most accounts it can number (65,535)."});
    return true;
  });
  steps.push_back([] {
    EXPECT_EQ(OnlyBoxText(), "The account could not be added: The database holds the most "
                             "accounts it can number (65,535).");
    EXPECT_EQ(Screen(), SCREEN_WIZARD2);
    EXPECT_TRUE(Accounts().empty());
    return false;
  });
  RunSteps(std::move(steps));
}

// A failure after the account's insert keeps the account (listed, committed) and says what is
// missing; an entry never goes in without its account's number.
struct LaterFault {
  Fault fault;
  const char* boxHas[2];
  size_t entries;  // in the new account's register afterwards
};

class WizardLaterFaults : public WizardFaults, public ::testing::WithParamInterface<LaterFault> {};

TEST_P(WizardLaterFaults, KeepTheAccountAndSayWhatIsMissing) {
  const LaterFault c = GetParam();
  auto steps = ToSave();
  steps.push_back([c] {
    SaveWith(c.fault);
    return true;
  });
  steps.push_back([c] {
    const std::string text = OnlyBoxText();
    for (const char* part : c.boxHas)
      EXPECT_NE(text.find(part), std::string::npos) << text;
    EXPECT_EQ(Screen(), SCREEN_ACCOUNTS);
    EXPECT_EQ(MainWindowData->pAccountForm, nullptr);
    EXPECT_EQ(MainWindowData->AccountsList.ulDisplayCount, 1u) << "the new account is listed";
    const auto all = OnlyAccount();
    if (!all) return false;
    EXPECT_EQ(Trimmed(all->Account_Name), "Savings");
    EXPECT_EQ(Register(all->Record_Number).size(), c.entries);
    for (USHORT other = 0; other <= 2; ++other) {
      if (other != all->Record_Number) {
        EXPECT_TRUE(Register(other).empty()) << other;
      }
    }
    return false;
  });
  RunSteps(std::move(steps));
}

INSTANTIATE_TEST_SUITE_P(
    Save, WizardLaterFaults,
    ::testing::Values(
        LaterFault{{Call::SelectRecNum, 100},
                   {"could not be read back (error 100)", "initial balance and tax forms were not"},
                   0},
        LaterFault{{Call::InsertEntry, 112, "The disk is full."},
                   {"initial balance could not be (error 112)", "The disk is full."},
                   0}));

}  // namespace

}  // namespace finance
