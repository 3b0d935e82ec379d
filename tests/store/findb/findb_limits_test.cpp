// The flat-file store at the ends of its numbers: an insert that would need a number beyond
// what the store or a record field holds is refused with the reason in words, and nothing of
// it is stored. The counters are set near their ends in the files, so no test inserts tens of
// thousands of records.
#include <gmock/gmock.h>

#include <cstdio>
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

// A counter ahead of every record the indexes list must be explained, or the store is refused
// at connect (records lost from both indexes): a freed record of that number on the free
// stack explains it, as a deleted one would.
void FreeRecordNumbered(const char* stack, size_t size, uint32_t number, size_t number_size) {
  std::fstream f("FLATDB/CvLDB.dat", std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(0, std::ios::end);
  const uint32_t slot = uint32_t(f.tellp());
  std::string rec(size, '\0');
  std::memcpy(rec.data(), &number, number_size);
  f.write(rec.data(), std::streamsize(rec.size()));
  std::ofstream(std::string("FLATDB/") + stack, std::ios::binary | std::ios::app)
      .write(reinterpret_cast<const char*>(&slot), 4);
}

void SetAccountCounter(uint32_t value) {
  SetPointerCounter("AccNum.idx", value);
  FreeRecordNumbered("Account.del", 392, value, 2);
}

void SetEntryCounter(uint32_t value) {
  SetPointerCounter("AccInNum.idx", value);
  FreeRecordNumbered("AcctInfo.del", 300, value, 4);
}

// Categories are never freed: the store is given categories up to `value` ("C00002" ...,
// top level, expenses), written straight into CvLDB.dat and both name indexes, in front of
// the one category "Food" the store holds.
void SetCategoryCounter(uint32_t value) {
  std::fstream f("FLATDB/CvLDB.dat", std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(0, std::ios::end);
  uint32_t slot = uint32_t(f.tellp());
  std::string records, index;
  for (uint32_t n = 2; n <= value; ++n, slot += 104) {
    char name[41] = {};
    std::snprintf(name, sizeof name, "C%05u", unsigned(n));
    std::string rec(104, '\0');
    const uint32_t type = 1;
    std::memcpy(&rec[0], &n, 4);
    std::memcpy(&rec[8], name, 41);
    std::memcpy(&rec[92], &type, 4);
    records += rec;
    std::string e(56, '\0');
    std::memcpy(&e[0], &slot, 4);
    std::memcpy(&e[4], &n, 4);
    std::memcpy(&e[12], name, 41);
    index += e;
  }
  f.write(records.data(), std::streamsize(records.size()));
  for (const char* file : {"CatName.idx", "CatTName.idx"}) {
    std::string food = ReadDbFile(file);
    std::string all = index;
    if (std::string(file) == "CatTName.idx")
      for (size_t i = 0; i < all.size(); i += 56) all[i + 8] = 1;  // the type
    WriteDbFile(file, all + food);
  }
  SetOwnCounter("CatRecNo.idx", value);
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
      {"the 65,536th account", [] { SetAccountCounter(65535); },
       [](std::string*) {
         ACCOUNT a = MakeAccount("Kim", "Over");
         return DBInsertAccount(&a);
       },
       ""},
      {"an entry past the 32-bit numbers", [] { SetEntryCounter(0xFFFFFFFFu); },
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
      {"the 32,768th category", [] { SetCategoryCounter(32767); },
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
  SetAccountCounter(65534);
  SetCategoryCounter(32766);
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
