// The entry forms and the register when the store refuses part of their work: the store's
// entry points are wrapped at link time (--wrap) so a test can make one call fail and let the
// others through. Flat-file store only.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>

#include "commandids.h"
#include "ctltest.h"
#include "dosclock.h"
#include "entryform.h"
#include "pmctl.h"
#include "pressfeedback.h"
#include "entryformfixture.h"
#include "registerfixture.h"

namespace finance {

extern "C" {
LONG __real_DBInsertAccountInfo(ACC_INFO* Acc_Info, BOOL bUpdate, PSZ pszError);
LONG __real_DBUpdateAccountInfo(ACC_INFO* Acc_Info1, ACC_INFO* Acc_Info2, PSZ pszChkImg);
LONG __real_DBUpdateAccountInfoCross(ACC_INFO* Acc_Info);
LONG __real_DBFetchAccount_InfoCursor(ACC_INFO* Acc_Info);
}

namespace {

// The n-th call from now (1 the next one) fails with rc and, for inserts, text; 0: none fails.
struct Fault {
  int after = 0;
  LONG rc = 0;
  const char* text = "";
  // The countdown reaches zero once: with after = 2 the next call leaves 1 and goes through, the
  // one after it leaves 0 and fails, and from then on after > 0 is false, so later calls pass
  // until a test arms the fault again. Testing after first keeps an idle fault from counting below
  // zero.
  bool Hit() { return after > 0 && --after == 0; }
};
// Shared by the wrappers and the tests. A test assigns a new Fault just before the action it aims
// at, because each call that reaches the wrapper from then on is counted, whoever makes it.
Fault insertFault, updateFault, crossFault, fetchFault;

}  // namespace

extern "C" {
LONG __wrap_DBInsertAccountInfo(ACC_INFO* Acc_Info, BOOL bUpdate, PSZ pszError) {
  // A refused insert returns before the real function is called, so nothing reaches the store and
  // a test can expect the row to be absent.
  if (insertFault.Hit()) {
    if (pszError) std::strcpy(pszError, insertFault.text);
    return insertFault.rc;
  }
  return __real_DBInsertAccountInfo(Acc_Info, bUpdate, pszError);
}
LONG __wrap_DBUpdateAccountInfo(ACC_INFO* Acc_Info1, ACC_INFO* Acc_Info2, PSZ pszChkImg) {
  // The stored row stays as it was, because the real update is skipped and not undone afterwards.
  if (updateFault.Hit()) return updateFault.rc;
  return __real_DBUpdateAccountInfo(Acc_Info1, Acc_Info2, pszChkImg);
}
LONG __wrap_DBUpdateAccountInfoCross(ACC_INFO* Acc_Info) {
  if (crossFault.Hit()) return crossFault.rc;
  return __real_DBUpdateAccountInfoCross(Acc_Info);
}
// A failing fetch has filled the record before it fails, as a row that breaks off part way.
LONG __wrap_DBFetchAccount_InfoCursor(ACC_INFO* Acc_Info) {
  // The store is called first and the fault counted after it, so the caller is left with a filled
  // record and a failing code together. The calls before the chosen one return the store's own
  // result.
  const LONG rc = __real_DBFetchAccount_InfoCursor(Acc_Info);
  return fetchFault.Hit() ? fetchFault.rc : rc;
}
}

namespace {

using platform::pm::test::MessageBoxes;
using platform::pm::test::ScriptMessageBox;

class StoreFaults : public EntryForm {
 protected:
  void SetUp() override {
    EntryForm::SetUp();
    // A fault that was armed but never reached would otherwise fire in a later test of the same
    // process, since the four objects are global.
    insertFault = updateFault = crossFault = fetchFault = Fault{};
  }
};

TEST_F(StoreFaults, ARefusedMirrorLeavesTheEntryUnlinkedAndIsReported) {
  USHORT a = 0, b = 0;
  RunSteps({
      [&] {
        std::tie(a, b) = OpenTransferForm("Uma");
        return true;
      },
      [&] {
        ChooseTransferTo(b);
        SetText(ID_FORM_PAYEE, "Half");
        SetText(ID_FORM_MONEY_OUT, "20");
        // Saving a transfer inserts twice, the entry in a and then its mirror in b. Counting to 2
        // lets the entry through and refuses the mirror, so a holds one row, b none, and the entry
        // must carry no cross reference.
        insertFault = Fault{2, 112, "The disk is full."};
        ScriptMessageBox(MBID_CANCEL);
        ClickSave();
        return true;
      },
      [&] {
        const auto rows = Stored(a);
        EXPECT_TRUE(Stored(b).empty());
        // The row count is checked before rows[0] is touched, as a failed EXPECT alone would not
        // stop the step.
        if (!StoredCount(rows, 1)) return false;
        EXPECT_EQ(rows[0].CrossAcc, 0) << "no transfer that points nowhere";
        EXPECT_EQ(rows[0].CrossNum, 0u);
        const std::string text = OneBox("Database Error");
        EXPECT_NE(text.find("transfer could not be made"), std::string::npos);
        EXPECT_NE(text.find("The disk is full."), std::string::npos);
        return false;
      },
  });
}

TEST_F(StoreFaults, ARegisterReadThatBreaksOffEndsAtTheEntriesReadAndSaysSo) {
  RunSteps({
      [&] {
        const USHORT a = AddAccount("Yun", "Checking", 1);
        AddEntry(a, "01/02/2024", "First", -1.0);
        AddEntry(a, "01/03/2024", "Second", -2.0);
        AddEntry(a, "01/04/2024", "Third", -3.0);
        // Armed after the entries are added, so the count starts with the register's own reads:
        // the first returns "First", the second fills a record with "Second" and then fails with
        // -181. One entry is therefore the whole result, and "Third" must not appear.
        fetchFault = Fault{2, -181, ""};
        ScriptMessageBox(MBID_CANCEL);
        OpenRegister(a);
        return true;
      },
      [&] {
        const RegisterState& r = MainWindowData->Register;
        // Without this check an empty register would make the reads of pEntries below go through a
        // null pointer.
        if (r.pEntries == nullptr || r.usNumRec == 0) {
          ADD_FAILURE() << "the entries read before the failure are shown";
          return false;
        }
        EXPECT_STREQ(r.pEntries[0].Payee, "First");
        // The register ends at the entry read, and says that it is not whole.
        EXPECT_EQ(ULONG{r.usNumRec}, 1u);
        EXPECT_STREQ(r.pEntries[1].Payee, "") << "the half-read slot is blank again";
        EXPECT_EQ(ULONG{r.pEntries[1].Record_Number}, 0u);  // packed: read by value
        const auto boxes = MessageBoxes();
        EXPECT_EQ(boxes.size(), 1u);
        if (!boxes.empty()) {
          EXPECT_NE(boxes[0].text.find("Not every entry of the register could be read"),
                    std::string::npos)
              << boxes[0].text;
          EXPECT_EQ(boxes[0].title, "Database Error");
        }
        return false;
      },
  });
}

TEST_F(StoreFaults, AFailedLinkRemovesTheMirrorAgain) {
  USHORT a = 0, b = 0;
  RunSteps({
      [&] {
        std::tie(a, b) = OpenTransferForm("Val");
        return true;
      },
      [&] {
        ChooseTransferTo(b);
        SetText(ID_FORM_PAYEE, "Unlinked");
        SetText(ID_FORM_MONEY_IN, "8");
        // Both inserts succeed here and the first call that links them fails, so the mirror
        // already exists when the error comes and has to be taken out again, while the entry
        // itself stays.
        crossFault = Fault{1, 5, ""};
        ScriptMessageBox(MBID_CANCEL);
        ClickSave();
        return true;
      },
      [&] {
        EXPECT_TRUE(Stored(b).empty()) << "no mirror left that no one can delete";
        const auto rows = Stored(a);
        EXPECT_EQ(rows.size(), 1u);
        if (!rows.empty()) {
          EXPECT_EQ(rows[0].CrossAcc, 0);
        }
        EXPECT_EQ(MessageBoxes().size(), 1u);
        return false;
      },
  });
}

TEST_F(StoreFaults, ARefusedInsertShowsTheStoresTextAndKeepsTheTypedValues) {
  USHORT a = 0;
  RunSteps({
      [&] {
        a = OpenAddForm(AddAccount("Wes", "Checking", 1));
        return true;
      },
      [&] {
        SetText(ID_FORM_PAYEE, "Typed payee");
        SetText(ID_FORM_MEMO, "typed memo");
        SetText(ID_FORM_CHKNUM, "12");
        // Counting to 1 hits the entry's own insert, so unlike the refused mirror this leaves no
        // row at all.
        insertFault = Fault{1, 112, "The disk is full."};
        ScriptMessageBox(MBID_CANCEL);
        ClickSave();
        return true;
      },
      [&] {
        EXPECT_EQ(OneBox("Database Error"), "The disk is full.");
        EXPECT_EQ(Text(ID_FORM_PAYEE), "Typed payee");
        EXPECT_EQ(Text(ID_FORM_MEMO), "typed memo");
        EXPECT_EQ(Text(ID_FORM_CHKNUM), "12");
        EXPECT_TRUE(Stored(a).empty());
        return false;
      },
  });
}

TEST_F(StoreFaults, ARefusedEditIsShownAndTheFormStaysWithItsValues) {
  USHORT a = 0;
  RunSteps({
      [&] {
        a = AddAccount("Xia", "Checking", 1);
        AddEntry(a, "06-01-2026", "Before", -5.0);
        OpenRegister(a);
        EntryCommand(0, IDC_EDIT_ENTRY);
        return true;
      },
      [&] {
        SetText(ID_FORM_PAYEE, "After");
        // An update has no text buffer, only a return code, so the box can be recognised only by
        // the number -911 in its text.
        updateFault = Fault{1, -911, ""};
        ScriptMessageBox(MBID_CANCEL);
        ClickSave();
        return true;
      },
      [&] {
        const std::string text = OneBox("Database Error");
        EXPECT_NE(text.find("-911"), std::string::npos) << text;
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_EDITENTRY);
        EXPECT_EQ(Text(ID_FORM_PAYEE), "After");
        const auto rows = Stored(a);
        // The payee in the store is compared only if a row came back, since indexing an empty list
        // is undefined.
        if (!rows.empty()) {
          EXPECT_STREQ(rows[0].Payee, "Before");
        }
        return false;
      },
  });
}

}  // namespace

}  // namespace finance
