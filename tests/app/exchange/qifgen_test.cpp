// The QIF test-data generator: same seed same file, the shape of the file, what the
// settings switch off, limits, and the file read back by the QIF reader.
#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "datehelpers.h"
#include "dosclock.h"
#include "exchange_fixture.h"
#include "qifgen.h"
#include "qifreader.h"

namespace {

// Exercises the QIF generator by pinning the clock, generating into the working directory and
// checking the text that comes back. A settings record filled here goes by value to the fixture's
// run helper, which fixes the minute and second, calls the generator and returns the file's
// contents. Most tests then pass that text to a small section parser, which splits it into
// categories, accounts, the register account and its entries, so checks compare parts rather than
// bytes. One test feeds the file to the importer and looks at the store, and the last checks
// category path building on its own.
GENERATE_STRUCT Settings(const char* file, const char* entries, const char* cats,
                         const char* accs) {
  GENERATE_STRUCT g;
  // Zeroing first gives every field not set below a known value, so two runs with equal settings
  // start from equal records.
  std::memset(&g, 0, sizeof g);
  std::snprintf(g.szNum, sizeof g.szNum, "%s", entries);
  std::snprintf(g.szFileName, sizeof g.szFileName, "%s", file);
  std::snprintf(g.Cat.szNumMax, sizeof g.Cat.szNumMax, "%s", cats);
  std::snprintf(g.Cat.szNameMinLen, sizeof g.Cat.szNameMinLen, "3");
  std::snprintf(g.Cat.szNameMaxLen, sizeof g.Cat.szNameMaxLen, "26");
  g.Cat.sHeader = 1;
  std::snprintf(g.Acc.szNumMax, sizeof g.Acc.szNumMax, "%s", accs);
  std::snprintf(g.Acc.szNameMinLen, sizeof g.Acc.szNameMinLen, "3");
  std::snprintf(g.Acc.szNameMaxLen, sizeof g.Acc.szNameMaxLen, "26");
  g.Acc.sHeader = 1;
  std::snprintf(g.szStartDate, sizeof g.szStartDate, "01/01/1990");
  std::snprintf(g.szEndDate, sizeof g.szEndDate, "12/31/2009");
  return g;
}

// Splits at CR LF pairs only. A bare LF stays inside its line, which then fails the exact
// comparisons in Parse. Text that ends in CR LF gives no empty last element, because p has already
// reached the size.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  size_t p = 0;
  while (p < text.size()) {
    size_t e = text.find("\r\n", p);
    if (e == std::string::npos) {
      out.push_back(text.substr(p));  // a line without CR LF: shows up as a failure below
      break;
    }
    out.push_back(text.substr(p, e - p));
    p = e + 2;
  }
  return out;
}

// The parts of a generated file.
struct Parsed {
  // Being a set, this drops repeated paths and serves lookups only; use the vectors where order or
  // number matters.
  std::set<std::string> categories;  // N lines of the category list
  std::vector<std::string> accounts;  // N lines of the account list
  std::string registerAccount;        // N line of the register account's header
  std::vector<std::vector<std::string>> entries;  // lines of each entry, without "^"
  bool catHeader = false, accHeader = false;
};

// Walks the lines with one state, the current section, since an N line means a category, a listed
// account or the register's account depending on the heading before it.
Parsed Parse(const std::string& text) {
  Parsed p;
  enum { kNone, kCat, kList, kHeader, kReg } section = kNone;
  std::vector<std::string> cur;
  for (const std::string& l : Lines(text)) {
    // Has to come before the general "!Type:" test below, which would also match this heading and
    // start the register.
    if (l == "!Type:Cat") {
      section = kCat, p.catHeader = true;
    } else if (l == "!Option:AutoSwitch") {
      p.accHeader = true;
    } else if (l == "!Account") {
      // The same heading opens both the account list and the register's header. It means the list
      // only at the start or after the categories. With the list switched off, "!Clear:AutoSwitch"
      // has already set kHeader, so the register's account isn't mistaken for a list item.
      section = section == kNone || section == kCat ? kList : kHeader;
    } else if (l == "!Clear:AutoSwitch") {
      section = kHeader;
    } else if (l.rfind("!Type:", 0) == 0) {
      section = kReg;
    } else if (section == kCat && l[0] == 'N') {
      p.categories.insert(l.substr(1));
    } else if (section == kList && l[0] == 'N') {
      p.accounts.push_back(l.substr(1));
    } else if (section == kHeader && l[0] == 'N') {
      p.registerAccount = l.substr(1);
    } else if (section == kReg) {
      // An entry is stored only when its "^" arrives, so an unterminated last entry is missing
      // from the count.
      if (l == "^") {
        p.entries.push_back(cur);
        cur.clear();
      } else {
        cur.push_back(l);
      }
    }
  }
  return p;
}

class QifGenTest : public ExchangeTest {
 protected:
  // The fixed time is set outside the fixture object, so it must be undone here or it would carry
  // over into later tests.
  void TearDown() override {
    platform::clock::UseSystem();
    ExchangeTest::TearDown();
  }
  // Generates with the clock at mm:ss and answers the file's text.
  std::string Run(GENERATE_STRUCT g, int minute, int second) {
    platform::clock::SetFixed(2024, 5, 6, 10, minute, second);
    // EXPECT, because ASSERT macros can't be used in a function that returns a value. Generate
    // works on this function's copy, so callers can reuse their settings.
    EXPECT_EQ(Generate(&g), 0);
    return ReadFile(g.szFileName);
  }
};

TEST_F(QifGenTest, TheSeedIsMinutesTimesSecondsAndDecidesTheFile) {
  GENERATE_STRUCT g = Settings("a.qif", "200", "40", "20");
  std::string first = Run(g, 7, 9);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(Run(g, 7, 9), first);
  EXPECT_EQ(Run(g, 3, 21), first);  // 3 x 21 = 7 x 9
  // The product is now 70 instead of 63.
  EXPECT_NE(Run(g, 7, 10), first);
}

TEST_F(QifGenTest, FileIsWellFormed) {
  GENERATE_STRUCT g = Settings("g.qif", "3000", "120", "30");
  std::string text = Run(g, 12, 34);
  EXPECT_EQ(text.find('Z'), std::string::npos);
  Parsed p = Parse(text);
  EXPECT_TRUE(p.catHeader);
  EXPECT_TRUE(p.accHeader);
  ASSERT_EQ(p.entries.size(), 3000u);
  EXPECT_THAT(p.accounts, ::testing::Contains(p.registerAccount));

  const LONG lStart = NumberDate("01/01/1990"), lEnd = NumberDate("12/31/2009");
  int transfers = 0, categorised = 0, subcategorised = 0;
  for (const auto& e : p.entries) {
    // The fatal check guards the fixed indexes 0 to 2 used below.
    ASSERT_GE(e.size(), 4u);
    // "D" plus ten characters of date, as in "D01/01/1990".
    ASSERT_EQ(e[0].size(), 11u) << e[0];
    const LONG day = NumberDate(e[0].c_str() + 1);
    EXPECT_GE(day, lStart) << e[0];
    // The range is half open: the start date may occur, the end date may not.
    EXPECT_LT(day, lEnd) << e[0];
    EXPECT_EQ(e[1].substr(1), e[2].substr(1));  // U and T
    for (const std::string& l : e) {
      if (l[0] != 'L') continue;
      std::string v = l.substr(1);
      if (v[0] == '[') {
        ++transfers;
        // Drops both brackets: "[Savers]" has 8 characters, so 6 are taken from position 1. The
        // continue below matters because account names can hold a colon, which would otherwise be
        // counted as a category level.
        std::string inner = v.substr(1, v.size() - 2);
        EXPECT_THAT(p.accounts, ::testing::Contains(inner));
        continue;
      }
      ++categorised;
      // The category and every level above it are in the category list.
      EXPECT_TRUE(p.categories.count(v)) << v;
      // Cuts at each colon in turn: "A:B:C" looks up "A", then "A:B", and adds two to the counter.
      for (size_t c = v.find(':'); c != std::string::npos; c = v.find(':', c + 1)) {
        ++subcategorised;
        EXPECT_TRUE(p.categories.count(v.substr(0, c))) << v;
      }
    }
  }
  // Without these three, a file lacking such lines would pass the loop with nothing checked.
  EXPECT_GT(transfers, 0);
  EXPECT_GT(categorised, 0);
  EXPECT_GT(subcategorised, 0);
}

TEST_F(QifGenTest, HeadingsSwitchedOffLeaveTheirBlocksOut) {
  struct Case {
    SHORT cat, acc;
  } cases[] = {{0, 1}, {1, 0}, {0, 0}};
  for (const Case& c : cases) {
    GENERATE_STRUCT g = Settings("h.qif", "50", "20", "10");
    g.Cat.sHeader = c.cat;
    g.Acc.sHeader = c.acc;
    std::string text = Run(g, 5, 5);
    EXPECT_EQ(text.find("!Type:Cat") != std::string::npos, c.cat == 1);
    EXPECT_EQ(text.find("!Option:AutoSwitch") != std::string::npos, c.acc == 1);
    // The register's own account header stays whichever lists are switched off.
    EXPECT_NE(text.find("!Clear:AutoSwitch\r\n!Account\r\nN"), std::string::npos);
    EXPECT_EQ(Parse(text).entries.size(), 50u);
  }
}

TEST_F(QifGenTest, LimitsAreClamped) {
  // No accounts asked for: the register still has its account.
  GENERATE_STRUCT g = Settings("c.qif", "20", "0", "0");
  Parsed p = Parse(Run(g, 1, 2));
  EXPECT_FALSE(p.registerAccount.empty());
  EXPECT_EQ(p.entries.size(), 20u);
  // With no categories to choose from, any L line left must be a transfer, which the loop below
  // checks.
  EXPECT_TRUE(p.categories.empty());
  for (const auto& e : p.entries)
    for (const std::string& l : e) EXPECT_TRUE(l[0] != 'L' || l[1] == '[') << l;

  // Names longer than their fields: cut to the fields.
  g = Settings("c.qif", "-5", "5", "5");
  std::snprintf(g.Cat.szNameMinLen, sizeof g.Cat.szNameMinLen, "999");
  std::snprintf(g.Cat.szNameMaxLen, sizeof g.Cat.szNameMaxLen, "999");
  // Only the minimum is raised, so it lies above the maximum, which is still 26.
  std::snprintf(g.Acc.szNameMinLen, sizeof g.Acc.szNameMinLen, "80");
  p = Parse(Run(g, 1, 2));
  EXPECT_TRUE(p.entries.empty());
  for (const std::string& a : p.accounts) {
    size_t colon = a.find(':');
    ASSERT_NE(colon, std::string::npos) << a;
    // Between the longest name (26) and the shortest asked for, cut to the field (39).
    EXPECT_GE(colon, 26u);
    EXPECT_LE(colon, 39u);
    // The part after the colon; the extra 1 is the colon itself.
    EXPECT_GE(a.size() - colon - 1, 26u);
    EXPECT_LE(a.size() - colon - 1, 39u);
  }
}

TEST_F(QifGenTest, CategoryNamesFillTheirFieldAtMost) {
  GENERATE_STRUCT g = Settings("n.qif", "300", "30", "5");
  std::snprintf(g.Cat.szNameMinLen, sizeof g.Cat.szNameMinLen, "999");
  std::snprintf(g.Cat.szNameMaxLen, sizeof g.Cat.szNameMaxLen, "999");
  Parsed p = Parse(Run(g, 1, 2));
  ASSERT_FALSE(p.categories.empty());
  for (const std::string& path : p.categories) {
    // The limit holds for each level, not for the joined path: two full levels make 255 + 1 + 255
    // = 511 characters.
    std::stringstream parts(path);
    std::string part;
    while (std::getline(parts, part, ':')) EXPECT_EQ(part.size(), 255u);
  }
}

TEST_F(QifGenTest, AFileThatCannotBeWrittenIsReported) {
  GENERATE_STRUCT g = Settings("missing/g.qif", "10", "5", "5");
  EXPECT_NE(Generate(&g), 0);
  EXPECT_FALSE(std::filesystem::exists("missing"));
  WriteFile("old.qif", "keep");
  // A directory holding the name makes the write fail even though the parent directory exists.
  std::filesystem::create_directory("dir.qif");
  g = Settings("dir.qif", "10", "5", "5");
  EXPECT_NE(Generate(&g), 0);
  EXPECT_EQ(ReadFile("old.qif"), "keep");
}

TEST_F(QifGenTest, FileImportsBackWithTheEntriesAskedFor) {
  GENERATE_STRUCT g = Settings("back.qif", "400", "40", "12");
  Parsed p = Parse(Run(g, 9, 41));
  ASSERT_EQ(p.entries.size(), 400u);
  InsertAccount("Gen", "Target");
  ACCOUNT target = AccountKey("Gen", "Target");
  ULONG d = 0, w = 0, i = 0;
  ASSERT_EQ(ImportQIF("back.qif", &target, &d, &w, &i, NULLHANDLE, 0, 0, 0), 0);
  EXPECT_EQ(d + w, 400);
  size_t colon = p.registerAccount.find(':');
  std::string holder = p.registerAccount.substr(0, colon);
  // A name without a colon is all holder, and the account name is then empty.
  std::string name = colon == std::string::npos ? "" : p.registerAccount.substr(colon + 1);
  ACCOUNT reg;
  // Must be fatal, since reg is uninitialised unless the lookup fills it. This test inserts only
  // the target, yet the entries belong in the account named by the file, and the target stays
  // empty.
  ASSERT_TRUE(FindAccount(holder.c_str(), name.c_str(), &reg)) << p.registerAccount;
  EXPECT_EQ(Register(reg.Record_Number).size(), 400u);
  EXPECT_TRUE(Register(target.Record_Number).empty());
}

TEST(GetCatParentName, JoinsTheChainOfSubcategories) {
  CATEGORY1_STRUCT cats[4];
  std::memset(cats, 0, sizeof cats);
  const char* names[] = {"A", "B", "C", "D"};
  // A set flag puts an entry beneath the one before it: B under A, C under B, while D starts a new
  // chain.
  const BOOL parent[] = {0, 1, 1, 0};
  for (int k = 0; k < 4; ++k) {
    std::snprintf(cats[k].sName, sizeof cats[k].sName, "%s", names[k]);
    cats[k].bParent = parent[k];
  }
  const char* expected[] = {"A", "A:B", "A:B:C", "D"};
  for (int k = 0; k < 4; ++k) {
    // The path is appended to what the string already holds, so index 2 turns "L" into "LA:B:C".
    std::string path = "L";
    GetCatParentName(cats, k, &path);
    EXPECT_EQ(path, std::string("L") + expected[k]);
  }
}

}  // namespace
