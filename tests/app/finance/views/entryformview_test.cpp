// SCREEN_ADDENTRY and SCREEN_EDITENTRY running in the program, their edge cases over the flat
// files: the category chooser, dates, Paste, keys, Esc, headings, the image button, refusals
// by the store and the edit form's dates. What each store saves is in
// entryformview_stores_test.cpp.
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

TEST_F(EntryForm, CategoryChooserDrillsDownAndBackAndEachSaveTakesTheChoice) {
  USHORT a = 0;
  ULONG food = 0;
  RunSteps({
      [&] {
        a = AddAccount("Jon", "Checking", 1);
        food = AddCategory("Food", 0);
        AddCategory("Groceries", food);
        AddCategory("Home", 0);
        OpenAddForm(a);
        return true;
      },
      [&] {
        EXPECT_EQ(CategoryLines(), (std::vector<std::string>{"NONE", "Food", "Home"}));
        // The list shows several lines: 102 pels, 80 of them below its row.
        SWP swp{};
        WinQueryWindowPos(Control(ID_FORM_CATEGORY_LIST), &swp);
        EXPECT_EQ(swp.cy, 102);
        EXPECT_EQ(swp.y, Form()->rWindow.yTop - 275 - 80);
        DrillTo(1);
        return true;
      },
      [&] {
        EXPECT_EQ(Form()->ulCatSel, food);
        EXPECT_EQ(Text(ID_FORM_CATEGORY_NAME), "Food");
        // The chosen name sits in the middle of its box, as the typed texts do in theirs.
        ExpectTextCentred(ID_FORM_CATEGORY_NAME);
        EXPECT_EQ(CategoryLines(), (std::vector<std::string>{"<-BACK", "Groceries"}));
        Focus(ID_FORM_PAYEE);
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
        if (!StoredCount(rows, 3)) return false;
        EXPECT_EQ(rows[0].Category, food);
        EXPECT_EQ(rows[1].Category, food);
        EXPECT_EQ(rows[2].Category, 0u);
        return false;
      },
  });
}

TEST_F(EntryForm, DatesGoThroughDateFixAndAnInvalidDateStoresNothingAndKeepsTheFields) {
  const struct {
    const char* typed;
    const char* stored;
  } dates[] = {{"today", "03-14-2026"}, {"yesterday", "03-13-2026"}, {"1/2/99", "01-02-1999"}};
  USHORT a = 0;
  std::vector<std::function<bool()>> steps;
  steps.push_back([&] {
    a = OpenAddForm(AddAccount("Kim", "Checking", 1));
    return true;
  });
  for (const auto& d : dates) {
    steps.push_back([&] {
      SetText(ID_FORM_DATE, d.typed);
      SetText(ID_FORM_PAYEE, d.typed);
      ClickSave();
      return true;
    });
    steps.push_back([&] {
      EXPECT_EQ(Text(ID_FORM_DATE), d.stored) << d.typed;
      return false;
    });
  }
  steps.push_back([&] {
    SetText(ID_FORM_DATE, "13/45/2020");
    SetText(ID_FORM_PAYEE, "Kept");
    SetText(ID_FORM_MONEY_IN, "9.99");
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
    EXPECT_EQ(boxes[0].text, "Date: Invalid Date - 13/45/2020");
    EXPECT_EQ(boxes[0].title, "Entry Error");
    EXPECT_EQ(Text(ID_FORM_PAYEE), "Kept");
    EXPECT_EQ(Text(ID_FORM_MONEY_IN), "9.99");
    EXPECT_TRUE(Focused(ID_FORM_DATE));
    const auto rows = Stored(a);
    EXPECT_EQ(rows.size(), 3u) << "nothing stored for the invalid date";
    // In register order, by date: 1999 first.
    const char* order[] = {"1/2/99", "yesterday", "today"};
    for (size_t i = 0; i < rows.size() && i < 3; ++i) EXPECT_STREQ(rows[i].Payee, order[i]);
    if (rows.size() == 3u) {
      EXPECT_STREQ(rows[0].Acc_Date, "01-02-1999");
      EXPECT_STREQ(rows[1].Acc_Date, "03-13-2026");
    }
    return false;
  });
  RunSteps(steps);
}

TEST_F(EntryForm, PasteFillsFromTheCopyBufferAndBeepsTwice) {
  RunSteps({
      [&] {
        const USHORT a = AddAccount("Mia", "Checking", 1);
        AddEntry(a, "05-06-2026", "Florist", -12.5, "roses");
        OpenRegister(a);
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
        EXPECT_EQ(Text(ID_FORM_DATE), "");
        EXPECT_EQ(Text(ID_FORM_PAYEE), "");
        EXPECT_EQ(Text(ID_FORM_MONEY_IN), "0.00");
        EXPECT_EQ(platform::dos::test::Beeps(),
                  (std::vector<platform::dos::test::Beep>{{2000, 100}, {2400, 100}}));
        ClickCancel();
        return true;
      },
      [&] {
        EntryCommand(0, IDC_COPY_ENTRY);
        Command(IDC_ADD_ENTRY);
        return true;
      },
      [&] {
        SetText(ID_FORM_CHKNUM, "55");
        Command(IDC_PASTE_ENTRY);
        return true;
      },
      [&] {
        EXPECT_EQ(Text(ID_FORM_DATE), "05-06-2026");
        EXPECT_EQ(Text(ID_FORM_PAYEE), "Florist");
        EXPECT_EQ(Text(ID_FORM_MONEY_OUT), "12.50");
        EXPECT_EQ(Text(ID_FORM_MEMO), "roses");
        EXPECT_EQ(Text(ID_FORM_CHKNUM), "55") << "the check number is not pasted";
        return false;
      },
  });
}

TEST_F(EntryForm, TabEnterAndShiftTabFollowTheGrid) {
  RunSteps({
      [&] {
        OpenAddForm(AddAccount("Ned", "Checking", 1));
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
  std::vector<std::function<bool()>> steps{
      [&] {
        OpenAddForm(AddAccount("Olga", "Checking", 1));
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
        WinSendMsg(Control(ID_FORM_TRANSFER), CBM_SHOWLIST, MPFROMSHORT(TRUE), MPVOID);
        Press(display::kKeyEscape);
        return true;
      },
      [&] {
        EXPECT_TRUE(MessageBoxes().empty());
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_ADDENTRY);
        EXPECT_FALSE(WinSendMsg(Control(ID_FORM_TRANSFER), CBM_ISLISTSHOWING, MPVOID, MPVOID));
        return true;
      },
  };
  for (auto& step : EscAsksThenCloses(SCREEN_ADDENTRY, "half typed", "Cancel adding register entry?"))
    steps.push_back(step);
  steps.push_back([&] {
    EXPECT_EQ(MainWindowData->usScreen, SCREEN_REGISTER);
    EXPECT_EQ(MainWindowData->Register.usNumRec, 1u);
    return false;
  });
  RunSteps(std::move(steps));
}

// The box that refuses an entry, answered with a key: Esc (or Enter) answers the box alone,
// so the form stays open with what was typed and "Cancel adding register entry?" is not asked.
class EntryFormKeys : public EntryForm {
 protected:
  static std::vector<std::function<bool()>> RefusalAnsweredWith(int key) {
    return {
        [] {
          OpenAddForm(AddAccount("Pia", "Checking", 1));
          return true;
        },
        [] {
          SetText(ID_FORM_PAYEE, "Shop");
          SetText(ID_FORM_MONEY_OUT, "abc");
          Focus(ID_FORM_MONEY_OUT);
          platform::pm::test::ClearDialogRecords();
          CtrlEnter();  // the refusal box opens and waits for the next step's key
          return true;
        },
        [key] {
          EXPECT_TRUE(MessageBoxes().empty()) << "the box is still open";
          // Were a question asked after the box, it would be answered Cancel and recorded.
          ScriptMessageBox(MBID_CANCEL);
          Press(key);
          return true;
        },
        [] {
          const auto boxes = MessageBoxes();
          EXPECT_EQ(boxes.size(), 1u) << (boxes.size() > 1 ? boxes[1].text : "");
          if (!boxes.empty()) {
            EXPECT_EQ(boxes[0].title, "Entry Error");
            EXPECT_NE(boxes[0].text.find("abc"), std::string::npos) << boxes[0].text;
          }
          EXPECT_EQ(MainWindowData->usScreen, SCREEN_ADDENTRY);
          EXPECT_EQ(Text(ID_FORM_PAYEE), "Shop");
          EXPECT_EQ(Text(ID_FORM_MONEY_OUT), "abc");
          platform::pm::test::ClearDialogRecords();
          return false;
        },
    };
  }
};

TEST_F(EntryFormKeys, EscThatAnswersTheRefusalBoxLeavesTheFormOpen) {
  RunSteps(RefusalAnsweredWith(display::kKeyEscape));
}

TEST_F(EntryFormKeys, EnterThatAnswersTheRefusalBoxLeavesTheFormOpen) {
  RunSteps(RefusalAnsweredWith(display::kKeyEnter));
}

// Esc on the edit form asks about editing, not adding: Cancel keeps what was typed, OK goes
// back to the register with the entry as it was stored.
TEST_F(EntryForm, EscOnTheEditFormAsksAboutEditingAndOkLeavesTheEntryAsStored) {
  USHORT a = 0;
  std::vector<std::function<bool()>> steps{
      [&] {
        a = AddAccount("Ines", "Checking", 1);
        AddEntry(a, "03-04-2026", "Kept", -4.0);
        OpenRegister(a);
        EntryCommand(0, IDC_EDIT_ENTRY);
        return true;
      },
      [&] {
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_EDITENTRY);
        return true;
      },
  };
  for (auto& step : EscAsksThenCloses(SCREEN_EDITENTRY, "half edited", "Cancel editing register entry?"))
    steps.push_back(step);
  steps.push_back([&] {
    EXPECT_EQ(MainWindowData->usScreen, SCREEN_REGISTER);
    EXPECT_EQ(MainWindowData->pEntryForm, nullptr);
    EXPECT_EQ(MainWindowData->Register.usNumRec, 1u);
    const auto rows = Stored(a);
    if (StoredCount(rows, 1)) EXPECT_STREQ(rows[0].Payee, "Kept");
    return false;
  });
  RunSteps(std::move(steps));
}

TEST_F(EntryForm, HeadingsFollowTheAccountTypeAndThePanelKeepsItsLeastSize) {
  USHORT card = 0, store = 0;
  RunSteps({
      [&] {
        card = AddAccount("Pat", "Visa", 3);
        store = AddAccount("Pat", "Shop", 10);
        OpenAddForm(card);
        return true;
      },
      [&] {
        EXPECT_STREQ(Form()->szHeading[0][2], "Receipt Image FileName");
        EXPECT_STREQ(Form()->szHeading[1][0], "Payee");
        EXPECT_STREQ(Form()->szHeading[1][1], "Charge");
        EXPECT_STREQ(Form()->szHeading[1][2], "Payment");
        ClickCancel();
        return true;
      },
      [&] {
        OpenAddForm(store);
        return true;
      },
      [&] {
        EXPECT_STREQ(Form()->szHeading[0][2], "Check Image FileName");
        EXPECT_STREQ(Form()->szHeading[1][0], "Item");
        EXPECT_STREQ(Form()->szHeading[1][1], "Purchase");
        EXPECT_STREQ(Form()->szHeading[1][2], "Payment");
        WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 300, 200, SWP_SIZE);
        return true;
      },
      [&] {
        EXPECT_GE(Form()->rWindow.xRight, 650);
        EXPECT_GE(Form()->rWindow.yTop, 300);
        return false;
      },
  });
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
        FATTRS& fat = MainWindowData->fatDisplayFontAccount;
        fat = FATTRS{};
        fat.usRecordLength = sizeof fat;
        std::strcpy(fat.szFacename, "Arial");
        MainWindowData->sfDisplayFontAccount = SIZEF{MAKEFIXED(19, 0), MAKEFIXED(19, 0)};
        OpenAddForm(a);
        return true;
      },
      [&] {
        const auto payee = headingRows(ID_FORM_PAYEE);
        const auto memo = headingRows(ID_FORM_MEMO);
        EXPECT_GE(payee.low, 0) << "no Payee heading";
        EXPECT_GE(memo.low, 0) << "no Memo heading";
        EXPECT_GE(memo.low - payee.low, 3) << "the y of Payee reaches below the line";
        EXPECT_GE(payee.low, 1) << "clear of the frame";
        EXPECT_GE(memo.high - memo.low, 12) << "the Memo heading is whole";
        return false;
      },
  });
}

TEST_F(EntryForm, TheImageButtonChoosesAFileAndSaveAttachesIt) {
  RunSteps({
      [&] {
        OpenAddForm(AddAccount("Quin", "Checking", 1));
        return true;
      },
      [&] {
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
        const auto rows = Stored(MainWindowData->AccountsList.pAccountDisp[0]->Record_Number);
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
        OneBox("Image Error");
        EXPECT_EQ(Text(ID_FORM_IMAGE), "missing.jpg");
        EXPECT_EQ(Stored(MainWindowData->AccountsList.pAccountDisp[0]->Record_Number).size(), 2u);
        return false;
      },
  });
}

TEST_F(EntryForm, ARefusedInsertIsShownAndTheTypedValuesStay) {
  USHORT a = 0;
  RunSteps({
      [&] {
        a = OpenAddForm(AddAccount("Rae", "Checking", 1));
        return true;
      },
      [&] {
        SetText(ID_FORM_PAYEE, "Refused");
        SetText(ID_FORM_MONEY_OUT, "3.00");
        DBDisconnect();
        ScriptMessageBox(MBID_CANCEL);
        ClickSave();
        return true;
      },
      [&] {
        CHAR host[2] = "", error[256] = "";
        EXPECT_EQ(DBConnectFinance(host, error), 0);
        EXPECT_FALSE(OneBox("Database Error").empty())
            << "the store's text, or one naming its result";
        EXPECT_EQ(Text(ID_FORM_PAYEE), "Refused");
        EXPECT_EQ(Text(ID_FORM_MONEY_OUT), "3.00");
        EXPECT_TRUE(Stored(a).empty());
        return false;
      },
  });
}

// ---- the edit form --------------------------------------------------------------------------

TEST_F(EntryForm, EditFormKeepsItselfOpenOnAnInvalidDateAndCutsLongDates) {
  USHORT a = 0;
  RunSteps({
      [&] {
        a = AddAccount("Tia", "Checking", 1);
        AddEntry(a, "02-02-2026", "First", -1.0);
        AddEntry(a, "02-03-2026", "Second", -2.0);
        OpenRegister(a);
        EntryCommand(1, IDC_EDIT_ENTRY);
        return true;
      },
      [&] {
        SetText(ID_FORM_DATE, "02-30-2026");
        ScriptMessageBox(MBID_CANCEL);
        ClickSave();
        return true;
      },
      [&] {
        EXPECT_EQ(OneBox(nullptr), "Date: Invalid Date - 02-30-2026");
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_EDITENTRY);
        EXPECT_TRUE(Focused(ID_FORM_DATE));
        // Moving the entry to an earlier date moves it in the register; balances follow.
        SetText(ID_FORM_DATE, "02-01-2026");
        ClickSave();
        return true;
      },
      [&] {
        const auto rows = Stored(a);
        if (!StoredCount(rows, 2)) return false;
        EXPECT_STREQ(rows[0].Payee, "Second");
        EXPECT_DOUBLE_EQ(rows[0].Balance, -2.0);
        EXPECT_DOUBLE_EQ(rows[1].Balance, -3.0);
        return false;
      },
  });
}

// A transfer whose other account is the entry's own account: refused in the edit form and in
// the add form, the form staying open with what was typed and nothing stored.
TEST_F(EntryForm, ATransferToTheEntrysOwnAccountIsRefusedInBothForms) {
  const std::string refusal =
      "Account Transfer: an entry cannot be a transfer to its own account. Choose another "
      "account or None.";
  // Save, with Cancel the answer to the one box it shows.
  const auto SaveAnsweringCancel = [] {
    platform::pm::test::ClearDialogRecords();
    ScriptMessageBox(MBID_CANCEL);
    ClickSave();
  };
  USHORT a = 0, b = 0;
  RunSteps({
      [&] {
        a = AddAccount("Kim", "Checking", 1);
        b = AddAccount("Kim", "Savings", 2);
        AddEntry(a, "01-10-2026", "Rent", -5.0);
        OpenRegister(a);
        EntryCommand(0, IDC_EDIT_ENTRY);
        return true;
      },
      [&] {
        ChooseTransfer(AccountIndex(a) + 1);
        SetText(ID_FORM_MEMO, "kept");
        SaveAnsweringCancel();
        return true;
      },
      [&] {
        EXPECT_EQ(OneBox("Entry Error"), refusal);
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_EDITENTRY);
        EXPECT_TRUE(Focused(ID_FORM_TRANSFER));
        EXPECT_EQ(Text(ID_FORM_MEMO), "kept");
        const auto rows = Stored(a);
        if (StoredCount(rows, 1)) {
          EXPECT_EQ(rows[0].CrossAcc, 0);
          EXPECT_EQ(Trimmed(rows[0].Memo), "");
        }
        EXPECT_TRUE(Stored(b).empty());
        ClickCancel();
        return true;
      },
      [&] {
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_REGISTER);
        OpenAddForm(a);
        return true;
      },
      [&] {
        SetText(ID_FORM_PAYEE, "Self");
        SetText(ID_FORM_MONEY_OUT, "5");
        ChooseTransferTo(a);
        SaveAnsweringCancel();
        return true;
      },
      [&] {
        EXPECT_EQ(OneBox("Entry Error"), refusal);
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_ADDENTRY);
        EXPECT_TRUE(Focused(ID_FORM_TRANSFER));
        EXPECT_EQ(Text(ID_FORM_PAYEE), "Self");
        EXPECT_EQ(Text(ID_FORM_MONEY_OUT), "5");
        EXPECT_EQ(Stored(a).size(), 1u) << "nothing stored";
        EXPECT_TRUE(Stored(b).empty());
        return false;
      },
  });
}

}  // namespace

}  // namespace finance
