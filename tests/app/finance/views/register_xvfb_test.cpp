// The real CVL program on a virtual X display, driven with real X input (xdotool): two
// accounts come in through the start-up batch import list; the first account's register is
// opened from the accounts list with a double click; an entry and a transfer to the second
// account are added through the add form, two entries are changed in the edit form and one is
// deleted, all through the register's pop-up menu, the mouse and the keyboard. Both registers
// are read from the store afterwards, and the picture of the register stays in the output
// folder (xvfb_output/register_view.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "programdriver.h"

namespace finance {

namespace {

namespace fs = std::filesystem;
using namespace e2e;

// Colours the views paint.
constexpr uint32_t kRegisterMargin = 0xDCDC80;
constexpr uint32_t kEntryRule = 0x666E50;     // foot of each register entry
constexpr uint32_t kButtonFill = 0xBF8042;    // the forms' drawn Save and Cancel

// Client 760 x 524: the accounts list's rows lie in 65..695 x 131..444; the register's inner
// area in 41..718 x 78..456 with its close box at the top right; the forms' panel spans
// 38..722 x 26..497 with Cancel centred at (98, 56) and Save at (642, 56).
constexpr LONG kInnerTop = 456, kInnerBottom = 78;
constexpr LONG kPayeeX = 300;

bool RegisterShown(const Surface& s) {
  return ClientPel(s, 28, 300) == kRegisterMargin && !AccountsListShown(s);
}
bool FormShown(const Surface& s) { return ClientPel(s, 600, 45) == kButtonFill; }

// Client y of the middle of the upper line of register entry j as the picture shows it.
LONG EntryY(size_t j) {
  const std::vector<LONG> feet =
      RulesInColumn(Picture(), kPayeeX, kInnerTop - 1, kInnerBottom + 1, kEntryRule);
  EXPECT_GT(feet.size(), j);
  if (feet.size() <= j) return kInnerTop - 10;
  const LONG top = j == 0 ? kInnerTop : feet[j - 1];
  return feet[j] + (top - feet[j]) * 3 / 4;
}

// Right click on register entry j (or, with no entry, on the last band), then the pop-up
// menu's item with mnemonic `key`.
void RegisterMenu(size_t j, const std::string& key) {
  Xdotool("mousemove " + At(kPayeeX, LONG(EntryY(j))) + " click 3");
  Xdotool("key " + key);
}

void TypeInto(const std::string& text) { Xdotool("type --delay 20 " + Quote(text)); }
void ClearField() { Xdotool("key End key --repeat 70 BackSpace"); }

void DriveProgram(const fs::path& work, const fs::path& keep) {
  StartProgram(work, {"-IMPORT=seed.lst"});
  std::string row;
  ASSERT_NO_FATAL_FAILURE(OpenAccountsList(&row));

  // Double click on the first row (Ann's account): the panel slides away, the register opens.
  Xdotool("mousemove " + row + " click --repeat 2 --delay 80 1");
  ASSERT_TRUE(WaitForPicture(RegisterShown)) << "the register did not open";
  ASSERT_GE(RulesInColumn(Picture(), kPayeeX, kInnerTop - 1, kInnerBottom + 1, kEntryRule).size(),
            4u);

  // Add: an ordinary entry saved with Ctrl+Enter, then a transfer to Bob's account saved with
  // the Save button; Cancel closes the form.
  RegisterMenu(3, "a");
  ASSERT_TRUE(WaitForPicture(FormShown)) << "the add form did not open";
  TypeInto("Bookshop");            // the payee field has the focus
  Xdotool("key Tab");              // money out
  TypeInto("12.34");
  Xdotool("key Tab Tab");          // money in, memo
  TypeInto("Novel");
  Xdotool("key ctrl+Return");
  TypeInto("To savings");          // the focus is back on the payee field
  Xdotool("key Tab");
  TypeInto("50");
  Xdotool("key Tab Tab");
  TypeInto("Move");
  Xdotool("key Tab Down Down");    // the transfer list: Ann's account, then Bob's
  Xdotool("mousemove " + At(642, 56) + " click 1");
  Xdotool("mousemove " + At(98, 56) + " click 1");
  ASSERT_TRUE(WaitForPicture(RegisterShown)) << "the add form did not close";

  // Edit the second entry (Grocer): new payee and amount.
  RegisterMenu(1, "e");
  ASSERT_TRUE(WaitForPicture(FormShown)) << "the edit form did not open";
  Xdotool("key Tab Tab Tab");      // date, check number, image name, payee
  ClearField();
  TypeInto("Supermarket");
  Xdotool("key Tab");              // money out
  ClearField();
  TypeInto("47.10");
  Xdotool("mousemove " + At(642, 56) + " click 1");
  ASSERT_TRUE(WaitForPicture(RegisterShown)) << "the edit form did not close";

  // Edit the first entry (Paycheck): its empty check number and memo take what is typed.
  RegisterMenu(0, "e");
  ASSERT_TRUE(WaitForPicture(FormShown)) << "the edit form did not open";
  Xdotool("key Tab");              // check number
  TypeInto("7");
  Xdotool("key Tab Tab Tab Tab Tab");  // image name, payee, money out, money in, memo
  TypeInto("Salary");
  Xdotool("key ctrl+Return");
  ASSERT_TRUE(WaitForPicture(RegisterShown)) << "the edit form did not close";

  // Delete the third entry (Gas Station), confirmed with OK.
  RegisterMenu(2, "d");
  ASSERT_TRUE(WaitForPicture([](const Surface& s) { return !MainActive(s); }))
      << "no \"Delete Record Message\" box";
  Xdotool("key Return");
  ASSERT_TRUE(WaitForPicture([](const Surface& s) { return MainActive(s) && RegisterShown(s); }));
  ASSERT_TRUE(WaitForPicture([](const Surface& s) {
    return RulesInColumn(s, kPayeeX, kInnerTop - 1, kInnerBottom + 1, kEntryRule).size() >= 4;
  }));
  KeepPicture(keep);

  // The close box takes the register back to the accounts list.
  Xdotool("mousemove " + At(734, 470) + " click 1");
  ASSERT_TRUE(WaitForPicture(AccountsListShown)) << "the register did not close";
  EndProgram();
}

// Both registers as the program left them.
void CheckStore(const fs::path& work) {
  StoreIn store(work);
  const std::vector<ACCOUNT> accounts = store.Accounts();
  ASSERT_EQ(accounts.size(), 2u);
  const ACCOUNT& ann = accounts[0];
  const ACCOUNT& bob = accounts[1];
  ASSERT_STREQ(ann.Account_Holder, "Ann");
  ASSERT_STREQ(bob.Account_Holder, "Bob");
  const std::vector<ACC_INFO> a = store.Entries(ann.Record_Number);
  const std::vector<ACC_INFO> b = store.Entries(bob.Record_Number);
  std::vector<std::string> payees;
  std::vector<double> amounts;
  for (const ACC_INFO& e : a) {
    payees.push_back(e.Payee);
    amounts.push_back(double(e.Amount));
  }
  EXPECT_EQ(payees,
            (std::vector<std::string>{"Paycheck", "Supermarket", "Bookshop", "To savings"}));
  EXPECT_EQ(amounts, (std::vector<double>{1000.00, -47.10, -12.34, -50.00}));
  ASSERT_EQ(a.size(), 4u);
  EXPECT_STREQ(a[0].Chk_Num, "7") << "typed into the empty field";
  EXPECT_STREQ(a[0].Memo, "Salary") << "typed into the empty field";
  EXPECT_STREQ(a[1].Chk_Num, "1042") << "the edit keeps what it did not change";
  EXPECT_STREQ(a[1].Memo, "Weekly food");
  EXPECT_STREQ(a[2].Memo, "Novel");
  EXPECT_NEAR(double(a.back().Balance), 890.56, 1e-9);
  EXPECT_NEAR(double(ann.Account_Balance), 890.56, 1e-9);

  // The transfer: linked both ways, the mirror in Bob's register.
  ASSERT_EQ(b.size(), 2u);
  const ACC_INFO& first = a[3];
  const ACC_INFO& mirror = b[1];
  EXPECT_EQ(ULONG(first.CrossAcc), ULONG(bob.Record_Number));
  EXPECT_EQ(ULONG(first.CrossNum), ULONG(mirror.Record_Number));
  EXPECT_EQ(ULONG(first.CrossRec), 0u);
  EXPECT_EQ(ULONG(mirror.CrossRec), 1u);
  EXPECT_EQ(ULONG(mirror.CrossAcc), ULONG(ann.Record_Number));
  EXPECT_EQ(ULONG(mirror.CrossNum), ULONG(first.Record_Number));
  EXPECT_DOUBLE_EQ(double(mirror.Amount), 50.00);
  EXPECT_STREQ(mirror.Memo, "Move");
  EXPECT_DOUBLE_EQ(double(bob.Account_Balance), 250.00);
}

TEST(RegisterXvfb, EntriesAddedEditedDeletedAndATransferMadeInTheRealWindow) {
  if (DroveAsDisplayChild(DriveProgram)) return;
  fs::path work;
  ASSERT_NO_FATAL_FAILURE(SeededRunUnderXvfb(
      "RegisterXvfb.*", "register_view.png", "register_output.txt", "cvl_e2e_reg",
      {{"ann.qif",
        "!Type:Bank\r\n"
        "D01/05/2026\r\nT1000.00\r\nPPaycheck\r\n^\r\n"
        "D01/10/2026\r\nT-45.25\r\nN1042\r\nPGrocer\r\nMWeekly food\r\n^\r\n"
        "D01/12/2026\r\nT-30.00\r\nPGas Station\r\n^\r\n"},
       {"bob.qif", "!Type:Bank\r\nD01/02/2026\r\nT200.00\r\nPOpening\r\n^\r\n"},
       {"seed.lst", "ann.qif,Ann,Checking,0,0\r\nbob.qif,Bob,Savings,0,0\r\n"}},
      &work));

  CheckStore(work);
  std::error_code ec;
  fs::remove_all(work, ec);
}

}  // namespace

}  // namespace finance
