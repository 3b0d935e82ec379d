// A damaged FLATDB is refused at the connect, named with the file and what is wrong with it,
// and left exactly as it was: files cut short, files shortened by whole entries, a counter
// gone, indexes that disagree with each other or point past the end of the data.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "doserror.h"
#include "findb_fixture.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

void WriteDbFile(const char* name, const std::string& bytes) {
  std::ofstream(std::string("FLATDB/") + name, std::ios::binary | std::ios::trunc) << bytes;
}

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

// Each damage makes the connect fail with the damage named; nothing is changed, and the store
// stays closed. The store as it was opens.
TEST_F(IntegrityTest, ADamagedStoreIsRefusedWithWhatIsWrongAndLeftAsItIs) {
  struct Case {
    const char* name;
    std::function<void()> damage;
    const char* what;  // "" for a store that opens
  } cases[] = {
      {"as it was", [] {}, ""},
      {"CvLDB.dat truncated", [] { Cut("CvLDB.dat", ReadDbFile("CvLDB.dat").size() / 2); },
       "names an entry at byte"},
      // The last record begins inside the file and runs past its end: its length is named.
      {"CvLDB.dat short by one byte", [] { Cut("CvLDB.dat", 1); }, " bytes), which holds "},
      {"CvLDB.dat emptied", [] { WriteDbFile("CvLDB.dat", ""); },
       "AccNum.idx names its counter at byte"},
      {"an index cut inside an entry", [] { Cut("AccInfo.idx", 3); },
       "AccInfo.idx holds 21 bytes, not whole 8-byte entries"},
      {"an index shortened by a whole entry", [] { Cut("AccInfo.idx", 8); },
       "AccInfo.idx and AInfRefD.idx list 2 and 3 entries"},
      {"the register index shortened", [] { Cut("AInfRefD.idx", 16); },
       "AccInfo.idx and AInfRefD.idx list 3 and 2 entries"},
      {"a counter gone", [] { fs::remove("FLATDB/AccNum.idx"); },
       "but AccNum.idx gave out 0"},
      {"a counter cut short", [] { Cut("AccNum.idx", 1); }, "AccNum.idx holds 3 bytes, not 4"},
      {"a category counter cut short", [] { Cut("CatRecNo.idx", 4); },
       "CatName.idx names category 1, but CatRecNo.idx gave out 0"},
      {"one of two category indexes emptied", [] { fs::remove("FLATDB/CatTName.idx"); },
       "CatName.idx and CatTName.idx list 1 and 0 entries"},
      {"the account number index shortened", [] { Cut("AccountNum.idx", 52); },
       "Accounts.idx and AccountNum.idx list 2 and 1 entries"},
      {"a free slot past the end",
       [] {
         Bytes b;
         b.U32(0, 0x7FFFFFF0u);
         WriteDbFile("AcctInfo.del", b.b);
       },
       "AcctInfo.del names a free slot at byte 2147483632"},
      {"an account index entry at another account's record",
       [] {
         std::string idx = ReadDbFile("Accounts.idx");
         std::swap_ranges(idx.begin(), idx.begin() + 4, idx.begin() + 92);  // the two slots
         WriteDbFile("Accounts.idx", idx);
       },
       "Accounts.idx names account 2 at byte"},
      {"register numbers out of order",
       [] {
         std::string idx = ReadDbFile("AccInfo.idx");
         std::swap_ranges(idx.begin(), idx.begin() + 8, idx.begin() + 8);
         WriteDbFile("AccInfo.idx", idx);
       },
       "AccInfo.idx lists entry 1 after entry 2"},
      {"the image file truncated", [] { Cut("ChkImg.dat", 1); },
       "ChkImg.idx names an image at byte 0 of ChkImg.dat (300 bytes), which holds 299 bytes"},
      {"a budget index cut", [] { Cut("Budgets.idx", 2); },
       "Budgets.idx holds 14 bytes, not whole 16-byte entries"},
      {"a split index cut", [] { Cut("SplInfo.idx", 5); },
       "SplInfo.idx holds 3 bytes, not whole 8-byte entries"},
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
      EXPECT_EQ(isDBConnected(), 1);
      EXPECT_EQ(LoadRegister(1).size(), 3u);
      DBDisconnect();
      continue;
    }
    EXPECT_EQ(rc, LONG(ERROR_NOT_DOS_DISK));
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

// A file that cannot be read at all names the file and the reason in words.
TEST_F(IntegrityTest, AFileThatCannotBeReadIsNamedInWords) {
  fs::rename("FLATDB/Accounts.idx", "FLATDB/Accounts.keep");
  fs::create_directory("FLATDB/Accounts.idx");
  char err[256] = "";
  EXPECT_EQ(DBConnectFinance(const_cast<char*>(""), err), LONG(ERROR_ACCESS_DENIED));
  EXPECT_STREQ(err,
               "The database FLATDB cannot be opened: Accounts.idx cannot be read: access denied.");
  EXPECT_EQ(isDBConnected(), 0);
  fs::remove("FLATDB/Accounts.idx");
  fs::rename("FLATDB/Accounts.keep", "FLATDB/Accounts.idx");
  Connect();
}

}  // namespace
