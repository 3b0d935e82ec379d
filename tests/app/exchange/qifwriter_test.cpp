// The QIF writer over the flat-file store: the file it writes, byte for byte; date ranges;
// files that cannot be written.
#include <gmock/gmock.h>
#include <sys/stat.h>

#include <filesystem>

#include "csvfile.h"
#include "exchange_fixture.h"
#include "export_fixture.h"
#include "qifwriter.h"

namespace {

const char kGolden[] =
    "!Type:Cat\r\n"
    "NGifts\r\nI\r\n^\r\n"
    "NSalary\r\nI\r\n^\r\n"
    "NAuto\r\nDCar costs\r\nE\r\n^\r\n"
    "NAuto:Fuel\r\nE\r\n^\r\n"
    "NAuto:Fuel:Diesel\r\nE\r\n^\r\n"
    "NAuto:Repairs\r\nE\r\n^\r\n"
    "!Option:AutoSwitch\r\n"
    "!Account\r\n"
    "NHome:Visa\r\nTCCard\r\nL 50.00\r\n^\r\n"
    "NSavers\r\nTOth A\r\n^\r\n"  // the accounts its transfers name, in register order
    "NHome:Checking\r\nTBank\r\n^\r\n"
    "!Clear:AutoSwitch\r\n"
    "!Account\r\n"
    "NHome:Visa\r\nTCCard\r\nL50.00\r\n^\r\n"
    "!Type:CCard\r\n"
    "D03/15/98\r\nU-20.00\r\nT-20.00\r\nCX\r\nN101\r\nPGarage\r\nMbrakes\r\nLAuto:Repairs\r\n^\r\n"
    "D12/31/99\r\nU-45.50\r\nT-45.50\r\nPFuel Stop\r\nLAuto:Fuel:Diesel\r\n^\r\n"
    "D01/01'00\r\nU-50.00\r\nT-50.00\r\nP\r\nL[Savers]\r\n^\r\n"
    "D01/02'04\r\nU1200.00\r\nT1200.00\r\nPEmployer\r\nMpay\r\nLSalary\r\n^\r\n"
    "D02/10'04\r\nU300.00\r\nT300.00\r\nPCard payment\r\nL[Home:Checking]\r\n^\r\n";

class QifWriterTest : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    f_ = exporttest::BuildFixture();
  }
  ACCOUNT Visa() {
    ACCOUNT a;
    std::memset(&a, 0, sizeof a);
    a.Record_Number = f_.visa;
    return a;
  }
  // Names of the files in the current directory (FLATDB left out).
  static std::vector<std::string> Files() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator("."))
      if (e.path().filename() != "FLATDB") out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  exporttest::Fixture f_;
};

TEST_F(QifWriterTest, WholeRegisterMatchesTheGoldenFile) {
  ACCOUNT a = Visa();
  ASSERT_EQ(ExportQIF("out.qif", &a, "", "01-01-1990"), 0);
  EXPECT_EQ(ReadFile("out.qif"), kGolden);
  // The record is refilled from the store.
  EXPECT_STREQ(a.Account_Name, "Visa");
  EXPECT_EQ(a.Account_Type, 3);
}

TEST_F(QifWriterTest, DateRangeKeepsBothEnds) {
  struct Case {
    const char* start;
    const char* end;
    std::vector<std::string> dates;
  } cases[] = {
      {"12-31-1999", "01-01-2000", {"D12/31/99", "D01/01'00"}},
      {"01-01-1980", "12-31-2079", {"D03/15/98", "D12/31/99", "D01/01'00", "D01/02'04",
                                    "D02/10'04"}},
      {"01-03-2004", "02-09-2004", {}},
      {"02-10-2004", "02-10-2004", {"D02/10'04"}},
      {"02/10/2004", "12/31/2004", {"D02/10'04"}},  // slashes read as well
  };
  for (const Case& c : cases) {
    ACCOUNT a = Visa();
    ASSERT_EQ(ExportQIF("range.qif", &a, c.start, c.end), 0);
    std::string text = ReadFile("range.qif");
    std::vector<std::string> dates;
    size_t reg = text.find("!Type:CCard");
    ASSERT_NE(reg, std::string::npos);
    for (size_t p = text.find("\r\nD", reg); p != std::string::npos; p = text.find("\r\nD", p + 2))
      dates.push_back(text.substr(p + 2, text.find("\r\n", p + 2) - p - 2));
    EXPECT_EQ(dates, c.dates) << c.start << " - " << c.end;
  }
}

TEST_F(QifWriterTest, TypeWordsAreThoseTheReaderMapsBack) {
  const std::pair<ULONG, const char*> table[] = {
      {1, "Bank"},  {2, "Bank"},  {3, "CCard"},  {4, "Cash"},   {5, "Invst"},  {6, "Oth L"},
      {7, "Oth A"}, {8, "Invst"}, {9, "Oth A"}, {10, "Oth L"}, {11, "Oth L"}, {12, "Oth L"},
      {0, "Bank"},  {13, "Bank"},
  };
  for (const auto& [type, word] : table) EXPECT_STREQ(QIFTypeWord(type), word) << type;
}

TEST_F(QifWriterTest, FailuresLeaveNoFileAndAreReported) {
  ACCOUNT a = Visa();
  // A directory that does not exist.
  EXPECT_NE(ExportQIF("missing/out.qif", &a, "", ""), 0);
  // A directory under the name.
  std::filesystem::create_directory("taken.qif");
  EXPECT_NE(ExportQIF("taken.qif", &a, "", ""), 0);
  EXPECT_TRUE(std::filesystem::is_directory("taken.qif"));
  // An account the store does not have: nothing is written, an old file stays as it was.
  WriteFile("old.qif", "keep me");
  ACCOUNT none;
  std::memset(&none, 0, sizeof none);
  none.Record_Number = 999;
  EXPECT_EQ(ExportQIF("old.qif", &none, "", ""), 100);
  EXPECT_EQ(ReadFile("old.qif"), "keep me");
  EXPECT_EQ(ExportCSV("old.qif", &none, "", ""), 100);
  EXPECT_EQ(ReadFile("old.qif"), "keep me");
  EXPECT_NE(ExportCSV("missing/out.csv", &a, "", ""), 0);
  // No temporary file is left behind.
  EXPECT_EQ(Files(), (std::vector<std::string>{"old.qif", "taken.qif"}));
  // A successful export replaces the old file whole.
  ASSERT_EQ(ExportQIF("old.qif", &a, "", ""), 0);
  EXPECT_EQ(ReadFile("old.qif"), kGolden);
  EXPECT_EQ(Files(), (std::vector<std::string>{"old.qif", "taken.qif"}));
}

TEST_F(QifWriterTest, WrittenFileCanBeReadBackByTheUser) {
  ACCOUNT a = Visa();
  ASSERT_EQ(ExportQIF("perm.qif", &a, "", ""), 0);
  struct stat st;
  ASSERT_EQ(stat("perm.qif", &st), 0);
  mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

}  // namespace
