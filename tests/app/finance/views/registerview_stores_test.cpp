// SCREEN_REGISTER running in the program over each store: opening on an account's entries with
// their balances, transfers and category names, the viewer's file, and Delete of a transfer
// pair.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <vector>
#include <utility>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "commandids.h"
#include "ctltest.h"
#include "dostest.h"
#include "imageviewer.h"
#include "pmctl.h"
#include "registerfixture.h"
#include "registerparts.h"
#include "registerview.h"
#include "registerviewfixture.h"
#include "resources.h"

namespace finance {

namespace {

using platform::pm::test::MessageBoxes;
using platform::pm::test::ScriptMessageBox;

TEST_F(RegisterView_, OpensOnTheAccountsEntriesWithBalancesTransfersAndCategoryNames) {
  USHORT checking = 0, savings = 0;
  ULONG fruit = 0;
  RunSteps({
      [&] {
        checking = AddAccount("Alice", "Checking", 1);
        savings = AddAccount("Alice", "Savings", 2);
        const ULONG food = AddCategory("Food", 0);
        const ULONG groceries = AddCategory("Groceries", food);
        // Each category is given the number of the one above it, 0 for the top. The entry stores
        // only the number of the lowest one, and the names above it have to be found from there to
        // give "Food:Groceries:Fruit".
        fruit = AddCategory("Fruit", groceries);
        AddEntry(checking, "01-02-2026", "Opening", 100.0);
        // The amount takes the running balance below zero: 100 - 150 = -50, and the transfer of
        // -25 makes it -75. The blanks after the payee are there to be trimmed on opening.
        AddEntry(checking, "01-03-2026", "Market  ", -150.0, "apples", "", fruit);
        AddTransfer(checking, savings, "01-04-2026", "To savings", -25.0);
        OpenRegister(checking);
        return true;
      },
      [&] {
        const RegisterState& r = MainWindowData->Register;
        EXPECT_EQ(MainWindowData->usScreen, SCREEN_REGISTER);
        EXPECT_TRUE(WinIsWindowVisible(r.hwndScroll));
        // Entries 1 and 2 are read below, so a short load must end the step here and not run past
        // the array.
        if (r.usNumRec != 3u) {
          ADD_FAILURE() << "entries loaded: " << r.usNumRec;
          return false;
        }
        EXPECT_STREQ(r.pEntries[1].Payee, "Market") << "trailing blanks removed on opening";
        EXPECT_DOUBLE_EQ(r.pEntries[1].Balance, -50.0);
        EXPECT_DOUBLE_EQ(r.pEntries[2].Balance, -75.0);
        EXPECT_EQ(TransferOrCategoryText(r.pEntries[1]), "Food:Groceries:Fruit");
        EXPECT_EQ(TransferOrCategoryText(r.pEntries[2]), "[Alice:Savings]");
        EXPECT_EQ(RangeLast(), 0) << "fewer entries than lines: nothing to scroll";
        // The negative balances are drawn in red, the ending balance too.
        const LONG x6 = Inner().xLeft + r.usPositions[6], x7 = Inner().xLeft + r.usPositions[7];
        // Boundaries 6 and 7 enclose the balance column. The strip reaches 6 pels to each side of
        // the middle of the entry's upper line, which keeps it clear of the neighbouring entries.
        EXPECT_TRUE(AnyPel(RECTL{x6, EntryY(1) - 6, x7, EntryY(1) + 6}, 0xFF0000));
        EXPECT_TRUE(AnyPel(RECTL{x6, r.rWindow.yBottom + 2, x7, r.rWindow.yBottom + 24}, 0xFF0000));
        EXPECT_FALSE(AnyPel(RECTL{x6, EntryY(0) - 6, x7, EntryY(0) + 6}, 0xFF0000))
            << "a positive balance is not red";
        // The mirror shows the first account in its own register.
        OpenRegister(savings);
        return true;
      },
      [&] {
        const RegisterState& r = MainWindowData->Register;
        if (r.usNumRec != 1u) {
          ADD_FAILURE() << "entries loaded: " << r.usNumRec;
          return false;
        }
        // CrossRec 1 marks the side that was posted from another account. Its amount has the
        // opposite sign, so the -25 taken from checking arrives as 25.
        EXPECT_EQ(r.pEntries[0].CrossRec, 1);
        EXPECT_DOUBLE_EQ(r.pEntries[0].Amount, 25.0);
        EXPECT_EQ(TransferOrCategoryText(r.pEntries[0]), "[Alice:Checking]");
        return false;
      },
  });
}

// The viewer's file lies in the program's own folder, whatever the current folder holds under
// the same name (a link, a pipe), and viewing again replaces it whole. Every store writes it
// the same way.
TEST_F(RegisterView_, TheViewersFileIsWrittenInTheProgramsFolderAndReplacedWhole) {
  // From here a program start is only written to a list, so the test can read the arguments
  // without having a viewer installed.
  platform::dos::test::RecordProgramsOnly(true);
  setenv("CVL_IMAGE_VIEWER", "my-viewer", 1);
  const std::string jpeg = "\xFF\xD8\xFF\xE0JPEGDATA";
  USHORT account = 0;
  auto read = [](const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  RunSteps({
      [&] {
        account = AddAccount("Dan", "Checking", 1);
        std::ofstream("scan.jpg", std::ios::binary) << jpeg;
        std::ofstream("target.txt", std::ios::binary) << "keep";
        std::filesystem::create_symlink("target.txt", "11.jpg");
        // The names 11.jpg and 22.jpg are those the two check numbers lead to. A write into the
        // current folder would go through the link into target.txt, or block on the pipe, which
        // has no reader.
        EXPECT_EQ(::mkfifo("22.jpg", 0600), 0);
        for (const char* check : {"11", "22"}) {
          const ULONG n = AddEntry(account, "03-01-2026", "Payee", -1.0, "", check);
          EXPECT_EQ(DBInsertChkImg(const_cast<PSZ>("scan.jpg"), LONG(jpeg.size()), n), 0);
          DBCommit();
        }
        OpenRegister(account);
        return true;
      },
      [&] {
        EntryCommand(0, IDC_VIEW_IMAGE, 1);
        return true;
      },
      [&] {
        EntryCommand(1, IDC_VIEW_IMAGE, 1);
        return true;
      },
      [&] {
        const auto started = platform::dos::test::StartedPrograms();
        // Each start must consist of two strings, the viewer and the file's path, before index 1
        // is used as a path here and in the next step.
        if (started.size() != 2u || started[0].size() != 2u) {
          ADD_FAILURE() << "viewers started: " << started.size();
          return false;
        }
        // The planted text has 27 bytes and the image 12. If the next view wrote over the file
        // without cutting it first, 15 old bytes would remain behind the image and the comparison
        // would fail.
        std::ofstream(started[0][1], std::ios::binary) << "an older, longer image file";
        EntryCommand(0, IDC_VIEW_IMAGE, 1);
        return true;
      },
      [&] {
        const auto started = platform::dos::test::StartedPrograms();
        if (started.size() != 3u) {
          ADD_FAILURE() << "viewers started: " << started.size();
          return false;
        }
        const std::filesystem::path first = started[0][1], second = started[1][1];
        EXPECT_EQ(first.filename(), "11.jpg");
        EXPECT_EQ(second.filename(), "22.jpg");
        EXPECT_EQ(first.parent_path(), second.parent_path());
        EXPECT_NE(first.parent_path(), dir_);
        EXPECT_EQ(started[2][1], started[0][1]);
        EXPECT_EQ(read(first), jpeg) << "replaced whole";
        EXPECT_EQ(read(second), jpeg);
        // The link, its target and the pipe must all be as they were planted: replacing the link
        // with a regular file would be as wrong as writing through it.
        EXPECT_TRUE(std::filesystem::is_symlink("11.jpg"));
        EXPECT_EQ(read("target.txt"), "keep");
        EXPECT_TRUE(std::filesystem::is_fifo("22.jpg"));
        EXPECT_TRUE(MessageBoxes().empty());
        return false;
      },
  });
  // The environment and the recording switch belong to the whole process, so both are put back for
  // the tests that follow.
  unsetenv("CVL_IMAGE_VIEWER");
  platform::dos::test::RecordProgramsOnly(false);
}

TEST_F(RegisterView_, DeleteRemovesATransferPairMirrorFirstAndRefusesTheMirror) {
  USHORT a = 0, b = 0;
  ULONG mirror = 0;
  RunSteps({
      [&] {
        a = AddAccount("Eve", "Checking", 1);
        b = AddAccount("Eve", "Savings", 2);
        AddEntry(a, "01-01-2026", "Salary", 500.0);
        AddTransfer(a, b, "01-05-2026", "Move", -50.0, &mirror);
        OpenRegister(b);
        return true;
      },
      [&] {
        // The mirror cannot be deleted from its own register.
        ScriptMessageBox(MBID_CANCEL);
        // The register of b holds nothing but the mirror, so entry 0 is the one that was posted
        // from a.
        EntryCommand(0, IDC_DELETE_ENTRY);
        return true;
      },
      [&] {
        EXPECT_EQ(OneBox("Delete Error"),
                  "This record was posted from another account and can not be deleted");
        EXPECT_EQ(Stored(b).size(), 1u);
        OpenRegister(a);
        // Cancel keeps the entry.
        ScriptMessageBox(MBID_CANCEL);
        // Entries stand in date order, so in this register the salary is entry 0 and the transfer
        // entry 1.
        EntryCommand(1, IDC_DELETE_ENTRY);
        return true;
      },
      [&] {
        EXPECT_EQ(Stored(a).size(), 2u);
        ScriptMessageBox(MBID_OK);
        EntryCommand(1, IDC_DELETE_ENTRY);
        return true;
      },
      [&] {
        const auto boxes = MessageBoxes();
        // The same question was already asked once and cancelled, so the latest box is the one to
        // read, whether or not the list still holds the earlier one.
        if (!boxes.empty()) {
          EXPECT_EQ(boxes.back().title, "Delete Record Message");
          EXPECT_EQ(boxes.back().text, "Delete Move for -50.00?");
        }
        EXPECT_EQ(Stored(a).size(), 1u);
        EXPECT_TRUE(Stored(b).empty()) << "the mirror went with its entry";
        EXPECT_EQ(MainWindowData->Register.usNumRec, 1u) << "the register was reloaded";
        // Deleting the only entry leaves an empty register.
        ScriptMessageBox(MBID_OK);
        EntryCommand(0, IDC_DELETE_ENTRY);
        return true;
      },
      [&] {
        EXPECT_TRUE(Stored(a).empty());
        EXPECT_EQ(MainWindowData->Register.usNumRec, 0u);
        ACCOUNT acc{};
        acc.Record_Number = a;
        EXPECT_EQ(DBSelectAccountFromNumber(&acc), 0);
        // Both deletions must have been taken off the account: 500 - 50 = 450 before them, 450 +
        // 50 = 500 after the transfer went, and 500 - 500 = 0 after the salary.
        EXPECT_DOUBLE_EQ(acc.Account_Balance, 0.0);
        return false;
      },
  });
}

}  // namespace

}  // namespace finance
