// Posting a statement into an account without its preview, over each store: the date range
// taken whole with both its days, what is left out counted or named, check images stored
// or told through the sink (never a box), and the account found again by its number.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "ofxpost.h"
#include "ofxviewfixture.h"

namespace finance {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Keeps what the posting says in one list, in order of arrival, with a prefix telling by which
// call it came. Progress is dropped, so a count of the notes counts messages only, and a question
// is answered with no.
struct RecordingSink : exchange::ImportSink {
  std::vector<std::string> notes;  // "title: text"
  void Progress(ULONG) override {}
  void Status(const std::string& text) override { notes.push_back("status: " + text); }
  void Note(const std::string& text, const std::string& title, exchange::NoteKind) override {
    notes.push_back(title + ": " + text);
  }
  bool Ask(const std::string& text, const std::string& title) override {
    notes.push_back("ask " + title + ": " + text);
    return false;
  }
  void Tell(const std::string& text, const std::string& title, exchange::NoteKind) override {
    notes.push_back("tell " + title + ": " + text);
  }
};

// The memset leaves every field not set here an empty string. The copies are unbounded, so each
// argument must fit its field with the closing zero.
STMTTRN_STRUCT Row(const char* date, const char* amount, const char* check, const char* name) {
  STMTTRN_STRUCT t;
  std::memset(&t, 0, sizeof t);
  std::strcpy(t.TRNTYPE, "DEBIT");
  std::strcpy(t.DTPOSTED, date);
  std::strcpy(t.TRNAMT, amount);
  std::strcpy(t.CHECKNUM, check);
  std::strcpy(t.NAME, name);
  return t;
}

// The preview's helpers, for a posting without the preview.
class OfxPost : public OfxView {};

TEST_F(OfxPost, PostingTakesTheRangeWithBothDaysAndCountsWhatItLeftOut) {
  fs::create_directory(dir_ / "77.jpeg");  // a folder: refused as an image
  WriteFile(dir_ / "78.jpeg", "JPEG-78");
  STMTTRN_STRUCT rows[] = {
      Row("20240301", "-1", "", "Before"),
      Row("20240302", "-2.50", "77  ", "First day"),
      Row("20240310", "4", "78", "Last day"),
      Row("20240311", "5", "", "After"),
      Row("", "1", "", "Undated"),
      Row("20240305", "abc", "", "No amount"),
      Row("20240305", "0", "", "Nothing"),
  };
  // The step below takes s by reference, and s points through list into rows, so all three must
  // live until RunSteps returns.
  STMTTRN_STRUCT* list[std::size(rows)];
  for (size_t i = 0; i < std::size(rows); ++i) list[i] = &rows[i];
  OfxStatement s;
  std::memset(&s, 0, sizeof s);
  s.StmtTrn = list;
  s.usStmtCount = ULONG(std::size(rows));
  std::snprintf(s.szFileName, sizeof s.szFileName, "%s", (dir_ / "mar.ofx").c_str());

  RunSteps({[&] {
    const USHORT number = AddAccount("Ann", "Checking", "1");
    ACCOUNT account;
    LONG rc = -1;
    // Only one account was added, so a number 100 higher belongs to none and must answer kGone.
    EXPECT_EQ(FindOfxAccount(USHORT(number + 100), &account, &rc), OfxAccountLookup::kGone);
    STEP_REQUIRE(EQ, FindOfxAccount(number, &account, &rc), OfxAccountLookup::kFound);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(account.Record_Number, number);

    RecordingSink sink;
    // Of the seven rows, 1 and 11 March fall outside, two are refused and three are stored: -2.50
    // as the withdrawal, 4 as the deposit and the zero amount as neither. The refused rows do not
    // count as outside.
    const OfxPostResult r =
        PostOfxStatement(s, account, OfxDayNumber("20240302"), OfxDayNumber("20240310"), sink);
    EXPECT_EQ(r.lCommit, 0);
    EXPECT_EQ(r.ulDeposits, 1u);
    EXPECT_EQ(r.ulWithdrawals, 1u) << "a zero amount is stored but is neither";
    EXPECT_EQ(r.ulImages, 1u);
    EXPECT_EQ(r.ulOutside, 2u);
    // Rows are named by their place in the statement counted from 1: the undated one is rows[4],
    // so "row 5".
    EXPECT_THAT(r.refused, ElementsAre(HasSubstr("row 5: no date"), HasSubstr("row 6: ")));
    // Check 78 has a readable image and adds no note, so the one note is about 77. The size is
    // required first because notes[0] is read next.
    STEP_REQUIRE(EQ, sink.notes.size(), 1u);
    EXPECT_THAT(sink.notes[0], HasSubstr("Import File Error: Import of Image failed."));
    EXPECT_TRUE(pmt::MessageBoxes().empty()) << "posting shows no box itself";
    EXPECT_EQ(OfxResultsText(r),
              "1 File Imported\r\n1 Deposits\r\n1 Withdrawals\r\n1 Check image(s)\r\n"
              "2 Rows outside the dates\r\n2 Rows refused");

    std::vector<std::string> payees;
    for (const ACC_INFO& e : Register(number)) payees.push_back(Trimmed(e.Payee));
    // Sorted, so the check does not depend on the order in which the register gives its entries.
    std::sort(payees.begin(), payees.end());
    EXPECT_THAT(payees, ElementsAre("First day", "Last day", "Nothing"));
    return false;
  }});
}

}  // namespace

}  // namespace finance
