// A statement file's entries stored in date order: the file newest first, the file oldest
// first and the same entries inserted one by one as the file lists them give the same
// registers (dates, amounts, balances, Trans_Nums, transfers) and account balances. Built
// once per store.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "csvfile.h"
#include "export_fixture.h"
#include "fixture.h"
#include "globals.h"
#include "qifreader.h"

namespace {

// One entry of the file: section 0 is the register of Test:Target, section 1 that of
// Test:Other; a transfer goes to the other section's account.
struct Row {
  int section;
  const char* date;
  double amount;
  const char* payee;
  bool transfer;
};

// Oldest first within each section: one entry a day, several on 01/06 (a transfer among
// them), transfers both ways, and dates written with and without leading zeros.
const Row kRows[] = {
    {0, "01/03/2004", 100.00, "Opening", false},
    {0, "01/04/2004", -12.50, "Fourth", false},
    {0, "1/5/2004", -20.00, "Fifth", false},
    {0, "01/06/2004", -1.00, "Same day A", false},
    {0, "01/06/2004", -2.00, "Same day B", true},
    {0, "01/06/2004", -3.00, "Same day C", false},
    {0, "01/07/2004", -30.00, "To other", true},
    {0, "02/01/2004", 55.00, "Last", false},
    {1, "01/02/2004", 500.00, "Other opening", false},
    {1, "01/06/2004", -40.00, "Back A", true},
    {1, "1/6/2004", -41.00, "Back B", false},
    {1, "01/08/2004", -42.00, "Back C", true},
};

long Day(const char* date) {
  int m = 0, d = 0, y = 0;
  std::sscanf(date, "%d/%d/%d", &m, &d, &y);
  return long(y) * 400 + m * 32 + d;
}

// The rows in the order a file lists them: each section oldest or newest first, the entries
// of one day in the same order either way.
std::vector<Row> FileOrder(bool newestFirst) {
  std::vector<Row> out;
  for (int section = 0; section < 2; ++section) {
    std::vector<Row> rows;
    for (const Row& r : kRows)
      if (r.section == section) rows.push_back(r);
    if (newestFirst)
      std::stable_sort(rows.begin(), rows.end(),
                       [](const Row& a, const Row& b) { return Day(a.date) > Day(b.date); });
    out.insert(out.end(), rows.begin(), rows.end());
  }
  return out;
}

std::string QifFile(const std::vector<Row>& rows) {
  std::string out;
  int section = -1;
  char buf[256];
  for (const Row& r : rows) {
    if (r.section != section) {
      section = r.section;
      out += std::string("!Account\r\nNTest:") + (section == 0 ? "Target" : "Other") +
             "\r\nTBank\r\n^\r\n!Type:Bank\r\n";
    }
    std::snprintf(buf, sizeof buf, "D%s\r\nT%.2f\r\nP%s\r\n", r.date, r.amount, r.payee);
    out += buf;
    if (r.transfer) out += std::string("L[Test:") + (section == 0 ? "Other" : "Target") + "]\r\n";
    out += "^\r\n";
  }
  return out;
}

// What a register holds, record numbers left out (they follow the order of the inserts).
using Line = std::tuple<std::string, double, double, int, std::string, int, int>;

std::vector<Line> Lines(USHORT account) {
  std::vector<Line> out;
  for (const ACC_INFO& e : LoadRegister(account))
    out.emplace_back(Text(e.Acc_Date), double(e.Amount), double(e.Balance), int(e.Trans_Num),
                     Text(e.Payee), int(e.CrossAcc), int(e.CrossRec));
  return out;
}

struct Registers {
  std::vector<Line> target, other;
  double targetBalance = 0, otherBalance = 0;
};

class ImportOrder : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    if (IsSkipped()) return;
    lDBConnected = 0;
    std::string why;
    ASSERT_TRUE(MakeTempDir("cvl_order_", &dir_, &why)) << why;
  }
  void TearDown() override {
    lDBConnected = -1;
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    StoreTest::TearDown();
  }

  // Empties the store and adds the two accounts (the same numbers every time).
  void Fresh() {
    CloseStore();
    std::string why;
    ASSERT_TRUE(OpenFreshStore(&why)) << why;
    target_ = exporttest::AddAccount("Test", "Target", 1, 0.0);
    other_ = exporttest::AddAccount("Test", "Other", 1, 0.0);
  }

  Registers Read() {
    ExpectRegisterConsistent(target_);
    ExpectRegisterConsistent(other_);
    return {Lines(target_), Lines(other_), AccountBalance(target_), AccountBalance(other_)};
  }

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  LONG ImportQif(const std::string& path) {
    ACCOUNT a;
    exporttest::FindAccount("Test", "Target", &a);
    ULONG d = 0, w = 0, i = 0;
    return ImportQIF(path.c_str(), &a, &d, &w, &i, NULLHANDLE, 0, 0, 0);
  }

  std::string dir_;
  USHORT target_ = 0, other_ = 0;
};

void ExpectSame(const Registers& a, const Registers& b, const char* what) {
  EXPECT_EQ(a.target, b.target) << what;
  EXPECT_EQ(a.other, b.other) << what;
  EXPECT_DOUBLE_EQ(a.targetBalance, b.targetBalance) << what;
  EXPECT_DOUBLE_EQ(a.otherBalance, b.otherBalance) << what;
}

TEST_F(ImportOrder, QifNewestFirstOldestFirstAndAsListedGiveTheSameRegisters) {
  const std::vector<Row> newest = FileOrder(true);
  const std::string newestFile = Write("newest.qif", QifFile(newest));
  const std::string oldestFile = Write("oldest.qif", QifFile(FileOrder(false)));

  // The entries of the newest-first file inserted one by one as it lists them, each
  // transfer with its mirror and link, as the reader stored them when read.
  Fresh();
  for (const Row& r : newest) {
    const USHORT own = r.section == 0 ? target_ : other_;
    ACC_INFO e = exporttest::Entry(own, r.date, r.amount, r.payee);
    if (r.transfer)
      exporttest::InsertTransfer(&e, r.section == 0 ? other_ : target_);
    else
      exporttest::Insert(&e);
  }
  const Registers listed = Read();
  ASSERT_EQ(listed.target.size(), 10u);
  ASSERT_EQ(listed.other.size(), 6u);

  Fresh();
  ASSERT_EQ(ImportQif(newestFile), 0);
  const Registers fromNewest = Read();
  ExpectSame(listed, fromNewest, "newest first");

  Fresh();
  ASSERT_EQ(ImportQif(oldestFile), 0);
  ExpectSame(listed, Read(), "oldest first");

  // The entries of 01/06 in the target: its own in the file's order, then the mirror of
  // the other account's transfer, numbered one after another.
  std::vector<std::string> payees;
  std::vector<int> numbers;
  for (const Line& l : fromNewest.target)
    if (exporttest::DayOf(std::get<0>(l)) == exporttest::DayOf("01/06/2004")) {
      payees.push_back(std::get<4>(l));
      numbers.push_back(std::get<3>(l));
    }
  const int f = traits().first_trans_num;
  EXPECT_EQ(payees, (std::vector<std::string>{"Same day A", "Same day B", "Same day C", "Back A"}));
  EXPECT_EQ(numbers, (std::vector<int>{f, f + 1, f + 2, f + 3}));
}

TEST_F(ImportOrder, QifEntriesOfOneDayKeepTheFilesOrder) {
  // The same day's entries listed C, A, B between later and earlier days.
  Fresh();
  const std::string file = Write("day.qif",
                                 "!Type:Bank\r\n"
                                 "D03/09/2010\r\nT-9\r\nPLater\r\n^\r\n"
                                 "D03/08/2010\r\nT-3\r\nPC\r\n^\r\n"
                                 "D03/08/2010\r\nT-1\r\nPA\r\n^\r\n"
                                 "D03/07/2010\r\nT-7\r\nPEarlier\r\n^\r\n"
                                 "D03/08/2010\r\nT-2\r\nPB\r\n^\r\n");
  ASSERT_EQ(ImportQif(file), 0);
  std::vector<std::string> payees;
  for (const Line& l : Lines(target_)) payees.push_back(std::get<4>(l));
  EXPECT_EQ(payees, (std::vector<std::string>{"Earlier", "C", "A", "B", "Later"}));
  // They were stored in that order: each at the end of the register.
  const std::vector<ACC_INFO> rows = LoadRegister(target_);
  for (size_t i = 1; i < rows.size(); ++i)
    EXPECT_GT(rows[i].Record_Number, rows[i - 1].Record_Number) << rows[i].Payee;
  ExpectRegisterConsistent(target_);
  EXPECT_DOUBLE_EQ(AccountBalance(target_), -22.0);
}

TEST_F(ImportOrder, CsvNewestFirstAndOldestFirstGiveTheSameRegister) {
  auto csv = [](bool newestFirst) {
    std::string out;
    for (const Row& r : FileOrder(newestFirst)) {
      if (r.section != 0) continue;
      char buf[160];
      std::snprintf(buf, sizeof buf, "%s,%s,,%.2f\r\n", r.date, r.payee, -r.amount);
      out += buf;
    }
    return out;
  };
  std::vector<Line> registers[2];
  for (int newestFirst = 0; newestFirst < 2; ++newestFirst) {
    Fresh();
    const std::string path = Write("file.csv", csv(newestFirst != 0));
    ACCOUNT a;
    exporttest::FindAccount("Test", "Target", &a);
    ULONG d = 0, w = 0, i = 0;
    ASSERT_EQ(ImportCSV(path.c_str(), &a, &d, &w, &i, NULLHANDLE, 0, 0), 0);
    ExpectRegisterConsistent(target_);
    registers[newestFirst] = Lines(target_);
  }
  ASSERT_EQ(registers[0].size(), 8u);
  EXPECT_EQ(registers[0], registers[1]);
  EXPECT_EQ(std::get<4>(registers[1][3]), "Same day A");
  EXPECT_EQ(std::get<4>(registers[1][5]), "Same day C");
}

}  // namespace
