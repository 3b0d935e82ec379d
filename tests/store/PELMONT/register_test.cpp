// Register upkeep, numbering, images as large objects, edits as one unit, categories and
// cursors of the PostgreSQL store.
#include <cstring>
#include <string>
#include <vector>

#include "pelmont_fixture.h"

namespace {

std::string Image(size_t size, char seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = (i % 7 == 0) ? '\0' : static_cast<char>(seed + i);
  return bytes;
}

const char kLargeObjects[] = "SELECT COUNT(*) FROM pg_largeobject_metadata";

}  // namespace

TEST_F(PelmontTest, InsertAndDeleteKeepOrdinalsAndRunningBalances) {
  USHORT acc = AddAccount("Holder", "Checking");
  ULONG jan5 = AddEntry(acc, "01-05-2024", 100);
  ULONG jan10 = AddEntry(acc, "01-10-2024", 50);
  ULONG jan20 = AddEntry(acc, "01-20-2024", 20);
  EXPECT_EQ(jan5, 1u);
  EXPECT_EQ(Stored(jan5).Balance, 100);

  ACC_INFO e = MakeEntry(acc, "01/10/2024", -30);
  char error[512];
  ASSERT_EQ(DBInsertAccountInfo(&e, 1, error), 0) << error;
  EXPECT_EQ(e.Trans_Num, 2);
  EXPECT_DOUBLE_EQ(e.Balance, 120);
  EXPECT_DOUBLE_EQ(Stored(jan20).Balance, 140);
  EXPECT_DOUBLE_EQ(AccountBalance(acc), 140);

  // Deleting takes the stored amount off, whatever the caller's record says.
  ACC_INFO del = MakeEntry(acc, "", 999);
  del.Record_Number = jan10;
  ASSERT_EQ(DBDeleteAccountInfo(&del), 0);
  EXPECT_DOUBLE_EQ(del.Amount, 50);
  EXPECT_DOUBLE_EQ(Stored(e.Record_Number).Balance, 70);
  EXPECT_DOUBLE_EQ(Stored(jan20).Balance, 90);
  EXPECT_DOUBLE_EQ(AccountBalance(acc), 90);
  EXPECT_EQ(DBDeleteAccountInfo(&del), 100);

  // After the first entry of a date goes, a new one still comes last on that date.
  ACC_INFO f = MakeEntry(acc, "01-10-2024", 1);
  ASSERT_EQ(DBInsertAccountInfo(&f, 1, error), 0) << error;
  EXPECT_EQ(f.Trans_Num, 3);

  // Re-inserting under a number in use is refused and changes nothing.
  ACC_INFO dup = MakeEntry(acc, "01-01-2024", 5);
  dup.Record_Number = jan5;
  EXPECT_EQ(DBInsertAccountInfo(&dup, 0, error), 100);
  EXPECT_DOUBLE_EQ(AccountBalance(acc), 91);
}

TEST_F(PelmontTest, ImageWithNulBytesRoundTripsAndReplacingLeavesNoOrphan) {
  USHORT acc = AddAccount("Holder", "Checking");
  ULONG n = AddEntry(acc, "01-05-2024", -10);
  std::string first = Image(200 * 1024, 'a');
  ASSERT_TRUE(WriteFile(TempPath("check.jpg"), first));
  ASSERT_EQ(DBInsertChkImg(const_cast<PSZ>(TempPath("check.jpg").c_str()), 0, n), 0);
  std::string out = TempPath("out.jpg");
  ASSERT_EQ(DBGetChkImg(n, const_cast<PSZ>(out.c_str())), 0);
  EXPECT_TRUE(ReadFile(out) == first);

  // Replacing through an edit keeps exactly one image and one large object.
  std::string second = Image(1000, 'q');
  ASSERT_TRUE(WriteFile(TempPath("new.jpg"), second));
  ACC_INFO loaded = Stored(n);
  ACC_INFO edited = loaded;
  ASSERT_EQ(DBUpdateAccountInfo(&loaded, &edited, const_cast<PSZ>(TempPath("new.jpg").c_str())), 0);
  USHORT count = 0;
  EXPECT_EQ(DBGetChkCount(n, &count), 0);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(DBCommit(), 0);  // what others see of the server
  EXPECT_EQ(admin().Number(kLargeObjects), 1);
  ASSERT_EQ(DBGetChkImg(n, const_cast<PSZ>(out.c_str())), 0);
  EXPECT_TRUE(ReadFile(out) == second);

  // A new image that cannot be read leaves the stored one in place.
  loaded = Stored(n);
  ASSERT_EQ(DBUpdateAccountInfo(&loaded, &edited, const_cast<PSZ>(TempPath("missing.jpg").c_str())), 0);
  EXPECT_EQ(Stored(n).ChkImg, 1);

  // Two images, both removed with their large objects.
  ASSERT_EQ(DBInsertChkImg(const_cast<PSZ>(TempPath("check.jpg").c_str()), 0, n), 0);
  ASSERT_EQ(DBCommit(), 0);
  EXPECT_EQ(admin().Number(kLargeObjects), 2);
  EXPECT_EQ(DBDeleteChkImage(n), 0);
  ASSERT_EQ(DBCommit(), 0);
  EXPECT_EQ(admin().Number(kLargeObjects), 0);
  EXPECT_EQ(DBDeleteChkImage(n), 100);
  EXPECT_EQ(DBGetChkImg(n, const_cast<PSZ>(TempPath("none.jpg").c_str())), 100);
  EXPECT_EQ(ReadFile(TempPath("none.jpg")), "");

  // A file that is not there, or not a regular file, stores nothing.
  EXPECT_EQ(DBInsertChkImg(const_cast<PSZ>(TempPath("missing.jpg").c_str()), 0, n), 100);
  EXPECT_EQ(DBInsertChkImg(const_cast<PSZ>("/dev/null"), 0, n), 100);
  ASSERT_EQ(DBCommit(), 0);
  EXPECT_EQ(admin().Number("SELECT COUNT(*) FROM CHECKIMG"), 0);
}

TEST_F(PelmontTest, NewEntryNeverInheritsADeletedHighestEntrysImageSplitOrAddress) {
  USHORT acc = AddAccount("Holder", "Checking");
  AddEntry(acc, "01-05-2024", -10);
  ULONG last = AddEntry(acc, "01-06-2024", -20);
  ASSERT_TRUE(WriteFile(TempPath("check.jpg"), "JPEG"));
  ASSERT_EQ(DBInsertChkImg(const_cast<PSZ>(TempPath("check.jpg").c_str()), 4, last), 0);
  ACC_INFO del = MakeEntry(acc, "", 0);
  del.Record_Number = last;
  ASSERT_EQ(DBDeleteAccountInfo(&del), 0);

  ULONG next = AddEntry(acc, "01-07-2024", -30);
  EXPECT_GT(next, last);
  USHORT count = 9;
  EXPECT_EQ(DBGetChkCount(next, &count), 0);
  EXPECT_EQ(count, 0);

  // Likewise for a split line and an address line left behind by a deleted entry.
  SPLIT_INFO s;
  std::memset(&s, 0, sizeof s);
  s.Account_Ref = next + 1;
  ASSERT_EQ(DBInsertSplitInfo(&s), 0);
  ACC_ADDRESS addr;
  std::memset(&addr, 0, sizeof addr);
  addr.Info_Rec_Num = next + 2;
  ASSERT_EQ(DBInsertAcc_Address(&addr), 0);
  EXPECT_EQ(AddEntry(acc, "01-08-2024", -1), next + 3);
}

TEST_F(PelmontTest, EditIsOneUnitAndTheSameDayInAnotherFormIsNoMove) {
  USHORT a = AddAccount("Holder", "Checking");
  USHORT b = AddAccount("Holder", "Savings");
  ULONG first = AddEntry(a, "01-05-2024", -100, "Transfer");
  AddEntry(a, "01-05-2024", -5, "Coffee");
  ACC_INFO mirror = MakeEntry(b, "01-05-2024", 100, "Transfer");
  mirror.CrossRec = 1;
  mirror.CrossAcc = a;
  mirror.CrossNum = first;
  char error[512];
  ASSERT_EQ(DBInsertAccountInfo(&mirror, 1, error), 0) << error;
  ACC_INFO link = Stored(first);
  link.CrossAcc = b;
  link.CrossNum = mirror.Record_Number;
  ASSERT_EQ(DBUpdateAccountInfoCross(&link), 0);

  // An amount the columns cannot hold fails the whole edit: the payee change goes too.
  ACC_INFO loaded = Stored(first);
  ACC_INFO edited = loaded;
  std::snprintf(edited.Payee, sizeof edited.Payee, "Renamed");
  edited.Amount = 1e12;
  const ACC_INFO before = loaded;
  EXPECT_EQ(DBUpdateAccountInfo(&loaded, &edited, const_cast<PSZ>("")), 100);
  EXPECT_EQ(std::memcmp(&loaded, &before, sizeof loaded), 0);
  EXPECT_EQ(std::string(Stored(first).Payee).substr(0, 8), "Transfer");
  EXPECT_EQ(std::string(Stored(mirror.Record_Number).Payee).substr(0, 8), "Transfer");

  // The date as the form writes it (01-05-2024 against the stored 01/05/2024) is no change:
  // the entry keeps its place before the coffee.
  loaded = Stored(first);
  edited = loaded;
  std::snprintf(edited.Acc_Date, sizeof edited.Acc_Date, "01-05-2024");
  edited.Amount = -150;
  ASSERT_EQ(DBUpdateAccountInfo(&loaded, &edited, const_cast<PSZ>("")), 0);
  std::vector<ACC_INFO> reg = LoadRegister(a);
  ASSERT_EQ(reg.size(), 2u);
  EXPECT_EQ(reg[0].Record_Number, first);
  EXPECT_DOUBLE_EQ(reg[0].Balance, -150);
  EXPECT_DOUBLE_EQ(reg[1].Balance, -155);
  EXPECT_DOUBLE_EQ(AccountBalance(a), -155);
  EXPECT_DOUBLE_EQ(Stored(mirror.Record_Number).Amount, 150);
  EXPECT_DOUBLE_EQ(AccountBalance(b), 150);
  EXPECT_DOUBLE_EQ(loaded.Amount, -150);

  // A real date change moves both entries behind those already on the new date.
  loaded = Stored(first);
  edited = loaded;
  std::snprintf(edited.Acc_Date, sizeof edited.Acc_Date, "02-01-2024");
  ASSERT_EQ(DBUpdateAccountInfo(&loaded, &edited, const_cast<PSZ>("")), 0);
  reg = LoadRegister(a);
  ASSERT_EQ(reg.size(), 2u);
  EXPECT_EQ(reg[1].Record_Number, first);
  EXPECT_STREQ(reg[1].Acc_Date, "02/01/2024");
  EXPECT_STREQ(Stored(mirror.Record_Number).Acc_Date, "02/01/2024");
  EXPECT_DOUBLE_EQ(reg[1].Balance, -155);
}

// The register cursor reads its rows at open and holds no transaction of its own: work done
// inside the fetch loop belongs to the unit of work and is seen by others once committed. A
// failed open leaves nothing behind that would keep the next unit from committing.
TEST_F(PelmontTest, CursorsHoldNoTransactionAndAFailedOpenLeavesNoneBehind) {
  USHORT acc = AddAccount("Holder", "Checking");
  AddEntry(acc, "01-05-2024", 1);
  ACC_INFO e = MakeEntry(acc, "", 0);
  ASSERT_EQ(DBOpenAccount_InfoCursor(&e), 0);
  ASSERT_EQ(DBFetchAccount_InfoCursor(&e), 0);
  AddEntry(acc, "01-06-2024", 2);  // inside the fetch loop
  EXPECT_EQ(DBFetchAccount_InfoCursor(&e), 100);  // the rows were read at open
  EXPECT_EQ(DBCloseAccount_InfoCursor(), 0);
  EXPECT_EQ(admin().Number("SELECT COUNT(*) FROM ACC_INFO"), 0);  // not committed yet
  ASSERT_EQ(DBCommit(), 0);
  EXPECT_EQ(admin().Number("SELECT COUNT(*) FROM ACC_INFO"), 2);

  ASSERT_TRUE(admin().Run("ALTER TABLE ACC_INFO RENAME TO ACC_INFO_AWAY"));
  EXPECT_EQ(DBOpenAccount_InfoCursor(&e), 100);
  EXPECT_EQ(DBFetchAccount_InfoCursor(&e), 100);
  EXPECT_EQ(DBCloseAccount_InfoCursor(), 0);
  ASSERT_TRUE(admin().Run("ALTER TABLE ACC_INFO_AWAY RENAME TO ACC_INFO"));
  EXPECT_EQ(AddEntry(acc, "01-07-2024", 3), 3u);
  EXPECT_EQ(DBCommit(), 0);
  EXPECT_EQ(admin().Number("SELECT COUNT(*) FROM ACC_INFO"), 3);
}

TEST_F(PelmontTest, CategoriesNumberPastEveryReferenceAndRefuseCycles) {
  CATEGORY top;
  std::memset(&top, 0, sizeof top);
  std::snprintf(top.Name, sizeof top.Name, "Auto   ");
  ASSERT_EQ(DBInsertCategory(&top), 0);
  CATEGORY mid = top;
  mid.Parent = top.Record_Number;
  std::snprintf(mid.Name, sizeof mid.Name, "Fuel");
  ASSERT_EQ(DBInsertCategory(&mid), 0);
  CATEGORY leaf = top;
  leaf.Parent = mid.Record_Number;
  std::snprintf(leaf.Name, sizeof leaf.Name, "Diesel");
  ASSERT_EQ(DBInsertCategory(&leaf), 0);
  EXPECT_EQ(leaf.Record_Number, 3u);

  char name[255];
  CATEGORY walk = leaf;
  ASSERT_EQ(DBMakeCategoryName(&walk, name), 0);
  EXPECT_STREQ(name, "Auto:Fuel:Diesel");

  // Making the top a child of its own grandchild is refused.
  CATEGORY cycle = top;
  cycle.Parent = leaf.Record_Number;
  EXPECT_EQ(DBChangeCategory(&cycle), 100);
  CATEGORY self = top;
  self.Parent = top.Record_Number;
  EXPECT_EQ(DBChangeCategory(&self), 100);
  walk = leaf;
  ASSERT_EQ(DBMakeCategoryName(&walk, name), 0);
  EXPECT_STREQ(name, "Auto:Fuel:Diesel");

  // A damaged chain in the database still ends.
  ASSERT_EQ(DBCommit(), 0);
  ASSERT_TRUE(admin().Run("UPDATE CATEGORY SET PARENT = 3 WHERE RECORD_NUMBER = 1"));
  walk = leaf;
  EXPECT_EQ(DBMakeCategoryName(&walk, name), 0);
  EXPECT_LT(std::strlen(name), 255u);
  ASSERT_TRUE(admin().Run("UPDATE CATEGORY SET PARENT = 0 WHERE RECORD_NUMBER = 1"));

  // The deleted highest category's budgets are not handed to the next category.
  BUDGET b;
  std::memset(&b, 0, sizeof b);
  b.Category = leaf.Record_Number;
  b.Month = 3;
  b.Year = 2024;
  b.Amount = 40;
  ASSERT_EQ(DBInsertBudget(&b), 0);
  ASSERT_EQ(DBDeleteCategory(&leaf), 0);
  CATEGORY next = mid;
  std::snprintf(next.Name, sizeof next.Name, "Petrol");
  ASSERT_EQ(DBInsertCategory(&next), 0);
  EXPECT_EQ(next.Record_Number, 4u);
}

TEST_F(PelmontTest, OtherRecordsKeepTheirDefaultsAndImportTimes) {
  MEMORIZED m;
  std::memset(&m, 0, sizeof m);
  m.Trans_Type = 2;
  std::snprintf(m.Payee, sizeof m.Payee, "Rent");
  m.AmortInterest = 5.125;
  ASSERT_EQ(DBInsertMemorized(&m), 0);
  EXPECT_EQ(m.Record_Number, 1u);
  EXPECT_STREQ(m.Amort1PayDate, "1-1-1990");
  MEMORIZED found;
  std::memset(&found, 0, sizeof found);
  found.Trans_Type = 2;
  std::snprintf(found.Payee, sizeof found.Payee, "Rent");
  ASSERT_EQ(DBSelectMemorized(&found), 0);
  EXPECT_STREQ(found.Amort1PayDate, "01/01/1990");
  EXPECT_DOUBLE_EQ(found.AmortInterest, 5.125);

  IMPORTFILE f;
  std::memset(&f, 0, sizeof f);
  f.Account_Ref = 1;
  std::snprintf(f.File_Name, sizeof f.File_Name, "C:\\Statements\\O'Neil 2024.qif");
  EXPECT_EQ(DBSelectImportFile(&f), 100);
  ASSERT_EQ(DBInsertImportFile(&f), 0);
  ASSERT_EQ(DBSelectImportFile(&f), 0);
  EXPECT_EQ(std::strlen(f.Import_Date), 10u);
  EXPECT_EQ(f.Import_Date[2], '/');
  EXPECT_EQ(std::string(f.Import_Timestamp).substr(0, 10), f.Import_Date);
  EXPECT_EQ(f.Import_Time[2], ':');
}
