// The flat-file store at the ends of its numbers: an insert that would need a number beyond
// what the store or a record field holds is refused with the reason in words, and nothing of
// it is stored. The counters are set near their ends in the files, so no test inserts tens of
// thousands of records.
#include <gmock/gmock.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "doserror.h"
#include "findb_fixture.h"

namespace {

using ::testing::HasSubstr;

// Sets the value of a counter whose file holds the slot of its value in CvLDB.dat.
void SetPointerCounter(const char* name, uint32_t value) {
  const std::string slot = ReadDbFile(name);
  ASSERT_EQ(slot.size(), 4u) << name;
  uint32_t at;
  std::memcpy(&at, slot.data(), 4);
  std::fstream f("FLATDB/CvLDB.dat", std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(at);
  f.write(reinterpret_cast<const char*>(&value), 4);
}

void SetOwnCounter(const char* name, uint32_t value) {
  std::ofstream(std::string("FLATDB/") + name, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(&value), 4);
}

// The Trans_Num of the stored entry at the slot AccInfo.idx names for its first entry.
void SetFirstEntryTransNum(uint16_t trans) {
  const std::string idx = ReadDbFile("AccInfo.idx");
  uint32_t slot;
  std::memcpy(&slot, idx.data(), 4);
  std::fstream f("FLATDB/CvLDB.dat", std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(slot + 110);  // Trans_Num
  f.write(reinterpret_cast<const char*>(&trans), 2);
}

class LimitsTest : public FlatDbTest {};

TEST_F(LimitsTest, AnInsertPastTheLastNumberIsRefusedInWordsAndStoresNothing) {
  struct Case {
    const char* name;
    std::function<void()> near_end;  // on the closed store
    std::function<LONG(std::string*)> insert;
    const char* words;  // in the insert's own text, where it has one
  } cases[] = {
      {"the 65,536th account", [] { SetPointerCounter("AccNum.idx", 65535); },
       [](std::string*) {
         ACCOUNT a = MakeAccount("Kim", "Over");
         return DBInsertAccount(&a);
       },
       ""},
      {"an entry past the 32-bit numbers", [] { SetPointerCounter("AccInNum.idx", 0xFFFFFFFFu); },
       [](std::string* text) {
         ACC_INFO e = MakeEntry(1, "03-01-2021", 5);
         char err[512] = "x";
         const LONG rc = DBInsertAccountInfo(&e, 1, err);
         *text = err;
         return rc;
       },
       "The database holds the most entries it can number (4,294,967,295)."},
      {"the 65,537th entry of one account on one date", [] { SetFirstEntryTransNum(65535); },
       [](std::string* text) {
         ACC_INFO e = MakeEntry(1, "01-01-2021", 5);
         char err[512] = "x";
         const LONG rc = DBInsertAccountInfo(&e, 1, err);
         *text = err;
         return rc;
       },
       "Account 1 holds the most entries one date can hold (65,536 on 01-01-2021)."},
      {"the 32,768th category", [] { SetOwnCounter("CatRecNo.idx", 32767); },
       [](std::string*) {
         CATEGORY c = MakeCategory(0, "Over");
         return DBInsertCategory(&c);
       },
       ""},
  };
  // One account with an entry on 01-01-2021 and a category: every counter exists.
  AddAccount("Pat", "Cash");
  AddEntry(1, "01-01-2021", 1);
  CATEGORY c = MakeCategory(0, "Food");
  ASSERT_EQ(DBInsertCategory(&c), 0);
  ASSERT_EQ(DBCommit(), 0);
  DBDisconnect();
  const std::string keep = dir_ + "/keep";
  std::filesystem::copy("FLATDB", keep, std::filesystem::copy_options::recursive);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::filesystem::remove_all("FLATDB");
    std::filesystem::copy(keep, "FLATDB", std::filesystem::copy_options::recursive);
    k.near_end();
    Connect();
    const auto before = Files();
    std::string text;
    EXPECT_EQ(k.insert(&text), LONG(ERROR_OUT_OF_STRUCTURES));
    EXPECT_EQ(text, k.words);
    EXPECT_EQ(Files(), before) << "nothing of the refused insert is stored";
    ASSERT_EQ(DBCommit(), 0);
    DBDisconnect();
  }
  EXPECT_STREQ(DosErrorWords(ERROR_OUT_OF_STRUCTURES),
               "the database holds the most records it can number");
  Connect();
}

// One below the end the last number is still given, once.
TEST_F(LimitsTest, TheLastNumberIsGiven) {
  AddAccount("Pat", "Cash");
  AddEntry(1, "01-01-2021", 1);
  CATEGORY c = MakeCategory(0, "Food");
  ASSERT_EQ(DBInsertCategory(&c), 0);
  DBDisconnect();
  SetPointerCounter("AccNum.idx", 65534);
  SetOwnCounter("CatRecNo.idx", 32766);
  SetFirstEntryTransNum(65534);
  Connect();
  EXPECT_EQ(AddAccount("Kim", "Last"), 65535);
  CATEGORY last = MakeCategory(0, "Last");
  ASSERT_EQ(DBInsertCategory(&last), 0);
  EXPECT_EQ(last.Record_Number, 32767u);
  AddEntry(1, "01-01-2021", 2);
  const auto rows = LoadRegister(1);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].Trans_Num, 65535);
  ACCOUNT over = MakeAccount("Kim", "Over");
  EXPECT_EQ(DBInsertAccount(&over), LONG(ERROR_OUT_OF_STRUCTURES));
}

}  // namespace
