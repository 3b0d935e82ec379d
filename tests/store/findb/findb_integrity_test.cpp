// A damaged FLATDB is refused at the connect, named with the file and what is wrong with it,
// and left exactly as it was: files cut short, offsets past the end of the data, indexes out
// of order. What the store's own writes can leave opens, counters set again where needed.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "doserror.h"
#include "findb_fixture.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

void Cut(const char* name, size_t by) {
  fs::resize_file(std::string("FLATDB/") + name, ReadDbFile(name).size() - by);
}

class IntegrityTest : public FlatDbTest {
 protected:
  // A store of two accounts with entries (one deleted, so its slot is on the free stack), a
  // category with a budget, a split line and an image, closed.
  void SetUp() override {
    FlatDbTest::SetUp();
    const USHORT a = AddAccount("Pat", "Cash", "11");
    AddAccount("Pat", "Card", "22");
    AddEntry(a, "01-01-2021", 5);
    const ULONG second = AddEntry(a, "01-02-2021", 7);
    AddEntry(a, "01-03-2021", -2);
    const ULONG fourth = AddEntry(a, "01-04-2021", 1);
    ACC_INFO gone = Stored(fourth);
    ASSERT_EQ(DBDeleteAccountInfo(&gone), 0);
    CATEGORY c = MakeCategory(0, "Food");
    ASSERT_EQ(DBInsertCategory(&c), 0);
    ASSERT_EQ(DBSelectCategoryName(&c), 0);
    AddBudget(c.Record_Number, 1, 2021, 50);
    SPLIT_INFO s;
    std::memset(&s, 0, sizeof s);
    s.Account_Ref = second;
    s.Category = c.Record_Number;
    s.Amount = 7;
    ASSERT_EQ(DBInsertSplitInfo(&s), 0);
    std::ofstream("check.jpg", std::ios::binary) << std::string(300, 'j');
    ASSERT_EQ(DBInsertChkImg(const_cast<char*>("check.jpg"), 300, second), 0);
    ASSERT_EQ(DBCommit(), 0);
    DBDisconnect();
  }
};

// Sets the value of a counter whose file holds the slot of its value in CvLDB.dat.
void SetPointerCounter(const char* name, uint32_t value) {
  const std::string slot = ReadDbFile(name);
  ASSERT_EQ(slot.size(), 4u);
  uint32_t at;
  std::memcpy(&at, slot.data(), 4);
  std::fstream f("FLATDB/CvLDB.dat", std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(at);
  f.write(reinterpret_cast<const char*>(&value), 4);
}

// Flips one bit of the register index entry i (field at offset `field`).
void FlipRegisterKey(size_t i, size_t field, uint32_t bit) {
  std::string idx = ReadDbFile("AInfRefD.idx");
  uint32_t v;
  std::memcpy(&v, idx.data() + i * 16 + field, 4);
  v ^= bit;
  std::memcpy(idx.data() + i * 16 + field, &v, 4);
  WriteDbFile("AInfRefD.idx", idx);
}

// The numbers of the entries stored so far (1 to 3, 4 deleted) are never given again, and the
// store opens again after the insert.
void NextEntryIsNew() {
  const ULONG n = AddEntry(1, "01-05-2021", 3);
  EXPECT_EQ(n, 5u) << "entry 4 was given before; its freed record still says so";
  ASSERT_EQ(DBCommit(), 0);
  DBDisconnect();
  char err[256] = "";
  ASSERT_EQ(DBConnectFinance(const_cast<char*>(""), err), 0) << err;
  EXPECT_EQ(LoadRegister(1).size(), 4u);
}

void NextAccountIsNew() { EXPECT_EQ(AddAccount("Kim", "Purse"), 3); }

void NextCategoryIsNew() {
  CATEGORY c = MakeCategory(0, "Rent");
  ASSERT_EQ(DBInsertCategory(&c), 0);
  EXPECT_EQ(c.Record_Number, 2u);
}

// Each damage that would make a read go wrong and cannot be derived again makes the connect
// fail with the damage named; nothing is changed, and the store stays closed. What the
// store's own writes can leave (an image shorter than its stored length) opens; a member of
// an index pair missing, short or damaged is built again from its partner and every row
// shows; a counter missing, empty or behind is set again from the records.
TEST_F(IntegrityTest, TheConnectRefusesOnlyWhatWouldMakeAReadGoWrong) {
  struct Case {
    const char* name;
    std::function<void()> damage;
    const char* what;  // "" for a store that opens
    size_t entries;    // register rows of account 1 once open
    std::function<void()> then;
  } cases[] = {
      {"as it was", [] {}, "", 3, [] {}},
      {"CvLDB.dat truncated", [] { Cut("CvLDB.dat", ReadDbFile("CvLDB.dat").size() / 2); },
       "names an entry at byte"},
      // The last record begins inside the file and runs past its end: its length is named.
      {"CvLDB.dat short by one byte", [] { Cut("CvLDB.dat", 1); }, " bytes), which holds "},
      {"CvLDB.dat emptied", [] { WriteDbFile("CvLDB.dat", ""); },
       "AccNum.idx names its counter at byte"},
      {"a counter cut short", [] { Cut("AccNum.idx", 1); }, "AccNum.idx holds 3 bytes, not 4"},
      {"a free slot past the end",
       [] {
         Bytes b;
         b.U32(0, 0x7FFFFFF0u);
         WriteDbFile("AcctInfo.del", b.b);
       },
       "AcctInfo.del names a free slot at byte 2147483632"},
      {"an image beginning past the end of ChkImg.dat", [] { Cut("ChkImg.dat", 300); },
       "ChkImg.idx names an image at byte 0 of ChkImg.dat, which holds 0 bytes"},
      {"a budget index cut", [] { Cut("Budgets.idx", 2); },
       "Budgets.idx holds 14 bytes, not whole 16-byte entries"},
      {"a split index cut", [] { Cut("SplInfo.idx", 5); },
       "SplInfo.idx holds 3 bytes, not whole 8-byte entries"},
      // Both members of an index pair damaged: neither can be built from the other.
      {"both register indexes cut inside an entry",
       [] {
         Cut("AccInfo.idx", 3);
         Cut("AInfRefD.idx", 3);
       },
       "AccInfo.idx holds 21 bytes, not whole 8-byte entries, and AInfRefD.idx holds 45 "
       "bytes"},
      {"both account indexes without their accounts",
       [] {
         fs::remove("FLATDB/Accounts.idx");
         fs::remove("FLATDB/AccountNum.idx");
       },
       "AccNum.idx has given out account numbers up to 2, but Accounts.idx and AccountNum.idx "
       "list none above 0"},
      // (The last entry given out is the deleted one on the free stack, which explains the
      // counter: the free stack is taken away with the indexes.)
      {"both register indexes without their entries",
       [] {
         fs::remove("FLATDB/AccInfo.idx");
         fs::remove("FLATDB/AInfRefD.idx");
         fs::remove("FLATDB/AcctInfo.del");
       },
       "AccInNum.idx has given out entry numbers up to 4, but AccInfo.idx and AInfRefD.idx "
       "list none above 0 and no freed record holds it"},
      // A member of an index pair short or damaged: built again from its partner and the
      // records, every row shows.
      {"AccInfo.idx one entry short of the register index", [] { Cut("AccInfo.idx", 8); }, "",
       3, [] {}},
      {"the register index one entry short", [] { Cut("AInfRefD.idx", 16); }, "", 3, [] {}},
      {"an index cut inside an entry", [] { Cut("AccInfo.idx", 3); }, "", 3, [] {}},
      {"an account index entry at another account's record",
       [] {
         std::string idx = ReadDbFile("Accounts.idx");
         std::swap_ranges(idx.begin(), idx.begin() + 4, idx.begin() + 92);  // the two slots
         WriteDbFile("Accounts.idx", idx);
       },
       "", 3, NextAccountIsNew},
      {"register numbers out of order",
       [] {
         std::string idx = ReadDbFile("AccInfo.idx");
         std::swap_ranges(idx.begin(), idx.begin() + 8, idx.begin() + 8);
         WriteDbFile("AccInfo.idx", idx);
       },
       "", 3, NextEntryIsNew},
      {"a flipped bit in a register day", [] { FlipRegisterKey(0, 8, 1u << 20); }, "", 3,
       NextEntryIsNew},
      {"a flipped bit in a register account", [] { FlipRegisterKey(1, 4, 1u << 3); }, "", 3,
       NextEntryIsNew},
      {"CatTName.idx without the category", [] { fs::remove("FLATDB/CatTName.idx"); }, "", 3,
       NextCategoryIsNew},
      {"AccountNum.idx one account short", [] { Cut("AccountNum.idx", 52); }, "", 3,
       NextAccountIsNew},
      {"an image longer than ChkImg.dat holds", [] { Cut("ChkImg.dat", 1); }, "", 3,
       [] {
         EXPECT_EQ(DBGetChkImg(2, const_cast<char*>("out.jpg")), 0);
         std::ifstream f("out.jpg", std::ios::binary);
         EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), std::string(299, 'j'));
       }},
      // Counters set again from the records.
      {"AccInNum.idx missing", [] { fs::remove("FLATDB/AccInNum.idx"); }, "", 3, NextEntryIsNew},
      {"AccInNum.idx empty", [] { WriteDbFile("AccInNum.idx", ""); }, "", 3, NextEntryIsNew},
      {"the entry counter behind", [] { SetPointerCounter("AccInNum.idx", 1); }, "", 3,
       NextEntryIsNew},
      {"AccNum.idx missing", [] { fs::remove("FLATDB/AccNum.idx"); }, "", 3, NextAccountIsNew},
      {"CatRecNo.idx empty", [] { Cut("CatRecNo.idx", 4); }, "", 3, NextCategoryIsNew},
  };
  const std::string keep = dir_ + "/keep";
  fs::copy("FLATDB", keep, fs::copy_options::recursive);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all("FLATDB");
    fs::copy(keep, "FLATDB", fs::copy_options::recursive);
    c.damage();
    const auto before = Files();
    const std::string journal = Read("CvLDB.jnl");
    char err[256] = "";
    const LONG rc = DBConnectFinance(const_cast<char*>(""), err);
    if (c.what[0] == '\0') {
      EXPECT_EQ(rc, 0) << err;
      if (rc != 0) continue;
      EXPECT_EQ(isDBConnected(), 1);
      EXPECT_EQ(LoadRegister(1).size(), c.entries);
      c.then();
      DBDisconnect();
      continue;
    }
    EXPECT_EQ(rc, LONG(ERROR_NOT_DOS_DISK));
    if (rc == 0) DBDisconnect();
    EXPECT_THAT(err, StartsWith("The database FLATDB is damaged: "));
    EXPECT_THAT(err, HasSubstr(c.what));
    EXPECT_EQ(isDBConnected(), 0);
    EXPECT_EQ(Files(), before) << "a refused store is left as it is";
    EXPECT_EQ(Read("CvLDB.jnl"), journal);
  }
  fs::remove_all("FLATDB");
  fs::copy(keep, "FLATDB", fs::copy_options::recursive);
  Connect();  // for the fixture's teardown
}

// A file that cannot be read at all (a folder in its place) names the file and the reason in
// words.
TEST_F(IntegrityTest, AFileThatCannotBeReadIsNamedInWords) {
  fs::rename("FLATDB/Accounts.idx", "FLATDB/Accounts.keep");
  fs::create_directory("FLATDB/Accounts.idx");
  char err[256] = "";
  EXPECT_EQ(DBConnectFinance(const_cast<char*>(""), err), LONG(ERROR_ACCESS_DENIED));
  EXPECT_STREQ(err,
               "The database file FLATDB/Accounts.idx is a folder, not a regular file of the "
               "store. Put the store's own file back in its place (or move it away) to open the "
               "database.");
  EXPECT_EQ(isDBConnected(), 0);
  fs::remove("FLATDB/Accounts.idx");
  fs::rename("FLATDB/Accounts.keep", "FLATDB/Accounts.idx");
  Connect();
}

}  // namespace
