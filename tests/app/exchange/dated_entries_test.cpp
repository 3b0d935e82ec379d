// The date order the readers store a file's entries in: which date texts it sorts, how the
// others fence it, and the packed entries it holds meanwhile.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "datedentries.h"
#include "records.h"

namespace {

using exchange::DatedEntries;
using exchange::DateOrder;
using exchange::SortableDay;

// An accepted text becomes the number year * 10000 + month * 100 + day, so plain integer
// comparison is date order: "1/5/2004", month first, gives 20040105. A result of 0 means the text
// is not sortable. That covers impossible days, years outside 1980 to 2079, two-digit years, stray
// blanks or digits, and separators other than / and -.
TEST(SortableDay, ReadsOnlyDatesEveryStoreReadsAlike) {
  const struct {
    const char* date;
    ULONG day;
  } kCases[] = {
      {"01/05/2004", 20040105}, {"1/5/2004", 20040105},  {"01-05-2004", 20040105},
      {"12-31-2079", 20791231}, {"02/29/2000", 20000229}, {"01/01/1980", 19800101},
      {"02/29/1900", 0},        {"02/30/2004", 0},        {"13/05/2004", 0},
      {"12/31/1979", 0},        {"01/01/2080", 0},        {"1/5/04", 0},
      {" 1/ 5/2004", 0},        {"01/05/2004 ", 0},       {"001/05/2004", 0},
      {"", 0},                  {"JAN 5 2004", 0},        {"01.05.2004", 0},
  };
  for (const auto& c : kCases) EXPECT_EQ(SortableDay(c.date), c.day) << c.date;
}

TEST(DateOrder, StableByDayWithFencesKeepingTheirPlace) {
  // Days as they come; 0 is a date the stores may read differently.
  const std::vector<ULONG> days = {30, 10, 20, 10, 0, 5, 40, 5, 0, 0, 2, 1};
  // Positions, not days. The 0 at position 4 splits off 30, 10, 20, 10, which sort to 1, 3, 2, 0
  // with the equal tens in arrival order. Then 5, 40, 5 give 5, 7, 6, the zeros at 8 and 9 stay
  // put, and 2, 1 swap to 11, 10. Nothing crosses a zero.
  const std::vector<size_t> want = {1, 3, 2, 0, 4, 5, 7, 6, 8, 9, 11, 10};
  EXPECT_EQ(DateOrder(days), want);
  EXPECT_TRUE(DateOrder({}).empty());
}

TEST(DatedEntries, HandsBackWhatWasPutInDateOrderAndStopsWhenAsked) {
  DatedEntries pending;
  const char* const dates[] = {"03/01/2004", "01/01/2004", "02/01/2004", "01/01/2004"};
  for (int i = 0; i < 4; ++i) {
    ACC_INFO e;
    // Clears padding and unused text bytes too, because the record is later compared whole with
    // memcmp.
    std::memset(&e, 0, sizeof e);
    std::strcpy(e.Acc_Date, dates[i]);
    std::snprintf(e.Payee, sizeof e.Payee, "Payee %d", i);
    e.Amount = -1.25 * i;
    e.Record_Number = 0xffffffffu;
    // Begin opens an entry under its date. The number, record and text that follow must be taken
    // out in the same order they were put in.
    pending.Begin(e.Acc_Date);
    pending.PutNumber(ULONG(1000000 * i));
    pending.PutRecord(&e, sizeof e);
    pending.PutText(std::string(i * 100, 'x'));  // 300 characters for the last
  }
  EXPECT_EQ(pending.size(), 4u);

  std::vector<int> seen;
  pending.Drain([&](DatedEntries::Entry& in) {
    const int i = int(in.GetNumber() / 1000000);
    ACC_INFO e;
    // A nonzero fill makes any byte that GetRecord fails to write show up as a difference.
    std::memset(&e, 0x5a, sizeof e);
    in.GetRecord(&e, sizeof e);
    ACC_INFO want;
    std::memset(&want, 0, sizeof want);
    std::strcpy(want.Acc_Date, dates[i]);
    std::snprintf(want.Payee, sizeof want.Payee, "Payee %d", i);
    want.Amount = -1.25 * i;
    want.Record_Number = 0xffffffffu;
    EXPECT_EQ(std::memcmp(&e, &want, sizeof e), 0) << i;
    EXPECT_EQ(in.GetText(), std::string(i * 100, 'x'));
    seen.push_back(i);
    return true;
  });
  // Entries 1 and 3 share January 1 and keep the order they were put in, then come February (2)
  // and March (0).
  EXPECT_EQ(seen, (std::vector<int>{1, 3, 2, 0}));
  EXPECT_TRUE(pending.empty());

  // The drained object is filled again, so this also checks that it can be reused.
  for (const char* date : dates) {
    pending.Begin(date);
    pending.PutText(date);
  }
  seen.clear();
  pending.Drain([&](DatedEntries::Entry& in) {
    // Character 1 is the second digit of the month, so "01/01/2004" gives 1.
    seen.push_back(int(in.GetText()[1] - '0'));
    // Returns false at the second entry, which ends the drain before February and March are handed
    // out.
    return seen.size() < 2;
  });
  EXPECT_EQ(seen, (std::vector<int>{1, 1}));
  EXPECT_TRUE(pending.empty());  // the rest were dropped
}

}  // namespace
