// The real CVL program on a virtual X display, driven with real X input (xdotool): two
// accounts come in through the start-up batch import list (one entry with a category, one a
// transfer to the other account); the first account is exported through the accounts list's
// pop-up menu (Export > QIF) and the export dialog, where "All Transactions" is checked and a
// file name typed. The written file is then read back by the QIF reader into a fresh store
// and gives the same register. The picture of the filled-in dialog stays in the output folder
// (xvfb_output/export_dialog.png).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "globals.h"
#include "programdriver.h"
#include "qifreader.h"
#include "storerecords.h"

namespace finance {

namespace {

namespace fs = std::filesystem;
using namespace e2e;


void DriveProgram(const fs::path& work, const fs::path& keep) {
  StartProgram(work, {"-IMPORT=seed.lst"});
  std::string row;
  ASSERT_NO_FATAL_FAILURE(OpenAccountsList(&row));

  // Select the first row (Ann's account), then its pop-up menu: E~xport > ~QIF.
  Xdotool("mousemove " + row + " click 1");
  Xdotool("mousemove " + row + " click 3");
  Xdotool("key x");
  Xdotool("key q");
  ASSERT_TRUE(WaitForPicture([](const Surface& s) { return !MainActive(s); }))
      << "the export dialog did not open";

  // The starting date has the focus: on to "All Transactions", checked with the space bar,
  // then to the file name.
  Xdotool("key Tab Tab space");
  Xdotool("key Tab Tab");
  Xdotool("type --delay 20 ann_export");
  KeepPicture(keep);
  // Enter presses the default button, "Export QIF", which closes the dialog.
  Xdotool("key Return");
  ASSERT_TRUE(
      WaitForPicture([](const Surface& s) { return MainActive(s) && AccountsListShown(s); }))
      << "the export dialog did not close";
  EndProgram();
}

// One register entry as the user sees it: date, payee, amount, memo, and the category's full
// name or the other account of a transfer.
struct Seen {
  std::string date, payee, memo, other;
  double amount;
  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Seen& e) {
  return os << e.date << " " << e.payee << " " << e.amount << " " << e.memo << " " << e.other;
}

std::vector<Seen> RegisterOf(const StoreIn& store, const char* holder, const char* name) {
  std::vector<Seen> out;
  for (const ACCOUNT& a : store.Accounts()) {
    if (std::strcmp(a.Account_Holder, holder) != 0 || std::strcmp(a.Account_Name, name) != 0)
      continue;
    for (const ACC_INFO& e : store.Entries(a.Record_Number)) {
      Seen s{e.Acc_Date, e.Payee, e.Memo, "", double(e.Amount)};
      if (e.CrossAcc != 0) {
        ACCOUNT other;
        std::memset(&other, 0, sizeof other);
        other.Record_Number = e.CrossAcc;
        if (DBSelectAccountFromNumber(&other) == 0)
          s.other = std::string("[") + other.Account_Holder + ":" + other.Account_Name + "]";
      } else if (e.Category != 0) {
        CATEGORY c;
        std::memset(&c, 0, sizeof c);
        c.Record_Number = e.Category;
        char full[256] = "";
        if (DBSelectCategory(&c) == 0 && DBMakeCategoryName(&c, full) == 0) s.other = full;
      }
      out.push_back(s);
    }
  }
  return out;
}

TEST(ExportXvfb, AccountExportedThroughThePopupMenuReadsBack) {
  if (DroveAsDisplayChild(DriveProgram)) return;
  fs::path work;
  ASSERT_NO_FATAL_FAILURE(SeededRunUnderXvfb(
      "ExportXvfb.*", "export_dialog.png", "export_output.txt", "cvl_e2e_exp",
      {{"ann.qif",
        "!Type:Cat\r\nNFood\r\nE\r\n^\r\nNFood:Groceries\r\nE\r\n^\r\n"
        "!Type:Bank\r\n"
        "D12/30/1999\r\nT1000.00\r\nPPaycheck\r\n^\r\n"
        "D01/10/2026\r\nT-45.25\r\nPGrocer\r\nMWeekly food\r\nLFood:Groceries\r\n^\r\n"
        "D01/12/2026\r\nT-30.00\r\nPTo savings\r\nL[Bob:Savings]\r\n^\r\n"},
       {"bob.qif", "!Type:Bank\r\nD01/02/2026\r\nT200.00\r\nPOpening\r\n^\r\n"},
       {"seed.lst", "bob.qif,Bob,Savings,0,0\r\nann.qif,Ann,Checking,0,0\r\n"}},
      &work));

  // The register as the program holds it.
  std::vector<Seen> original;
  {
    StoreIn store(work);
    original = RegisterOf(store, "Ann", "Checking");
  }
  ASSERT_EQ(original.size(), 3u);
  EXPECT_EQ(original[1].other, "Food:Groceries");
  EXPECT_EQ(original[2].other, "[Bob:Savings]");

  // The file, read back into a fresh store, gives the same register.
  const fs::path file = work / "ann_export.qif";
  ASSERT_TRUE(fs::exists(file)) << "no file written under the typed name";
  {
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("NAnn:Checking\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("D12/30/99\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("D01/12'26\r\n"), std::string::npos) << text;
  }
  const fs::path fresh = work / "readback";
  fs::create_directories(fresh);
  {
    StoreIn store(fresh);
    ACCOUNT target = AccountKey("Read", "Back");
    ASSERT_EQ(DBInsertAccount(&target), 0);
    DBCommit();
    lDBConnected = 0;
    ULONG d = 0, w = 0, i = 0;
    EXPECT_EQ(ImportQIF(file.c_str(), &target, &d, &w, &i, NULLHANDLE, 0, 0, 0), 0);
    lDBConnected = -1;
    EXPECT_EQ(d, 1);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(RegisterOf(store, "Ann", "Checking"), original);
  }
  std::error_code ec;
  fs::remove_all(work, ec);
}

}  // namespace

}  // namespace finance
