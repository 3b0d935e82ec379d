// Split lines and the records only some stores keep: memorized transactions, classes,
// address lines and import history.
#include <cstring>

#include "fixture.h"

namespace {

using OtherRecordsTest = StoreTest;

TEST_F(OtherRecordsTest, SplitLinesAreStored) {
  USHORT a = AddAccount("Pat", "Checking");
  ULONG e = AddEntry(a, "01-01-2021", -30);
  for (int i = 0; i < 3; ++i) {
    SPLIT_INFO s;
    std::memset(&s, 0, sizeof s);
    // Despite its name, this field takes the number of the register entry being split, not that of
    // the account.
    s.Account_Ref = e;
    s.Category = ULONG(i + 1);
    s.Amount = -10;
    std::strcpy(s.Memo, "part");
    EXPECT_EQ(DBInsertSplitInfo(&s), 0);
  }
  // The interface cannot read split lines back, so the case checks the answers of the inserts and
  // that three parts of -10 did not become register entries beside the -30 they divide.
  EXPECT_EQ(LoadRegister(a).size(), 1u);
}

TEST_F(OtherRecordsTest, MemorizedWhereKept) {
  if (!traits().keeps_memorized) GTEST_SKIP() << "memorized transactions not kept";
  MEMORIZED m;
  std::memset(&m, 0, sizeof m);
  m.Trans_Type = 5;
  std::strcpy(m.Payee, "Grocer");
  m.Amount = -12;
  ASSERT_EQ(DBInsertMemorized(&m), 0);
  EXPECT_NE(m.Record_Number, 0u);
  MEMORIZED s;
  std::memset(&s, 0, sizeof s);
  // Type and payee together are the search key; the amount stays 0 here, so the -12 below must
  // come from the store.
  s.Trans_Type = 5;
  std::strcpy(s.Payee, "Grocer");
  ASSERT_EQ(DBSelectMemorized(&s), 0);
  EXPECT_DOUBLE_EQ(s.Amount, -12);
  std::strcpy(s.Payee, "Other");
  EXPECT_EQ(DBSelectMemorized(&s), 100);
}

TEST_F(OtherRecordsTest, ClassesWhereKept) {
  if (!traits().keeps_classes) GTEST_SKIP() << "classes not kept";
  CLASS c;
  std::memset(&c, 0, sizeof c);
  std::strcpy(c.Name, "Biz");
  std::strcpy(c.Descrip, "Business");
  ASSERT_EQ(DBInsertClass(&c), 0);
  CLASS s;
  std::memset(&s, 0, sizeof s);
  std::strcpy(s.Name, "Biz");
  ASSERT_EQ(DBSelectClassName(&s), 0);
  EXPECT_EQ(Text(s.Descrip), "Business");
  // The start of a stored name must not match, so the lookup has to compare whole names.
  std::strcpy(s.Name, "Bi");
  EXPECT_EQ(DBSelectClassName(&s), 100);
}

TEST_F(OtherRecordsTest, ImportHistoryWhereKept) {
  if (!traits().keeps_import_history) GTEST_SKIP() << "import history not kept";
  USHORT a = AddAccount("Pat", "Checking");
  IMPORTFILE f;
  std::memset(&f, 0, sizeof f);
  f.Account_Ref = a;
  std::strcpy(f.File_Name, "/home/pat/bank.qif");
  // Before the insert the file is unknown, which is how a caller can tell a first import from a
  // repeated one.
  EXPECT_EQ(DBSelectImportFile(&f), 100);
  ASSERT_EQ(DBInsertImportFile(&f), 0);
  ASSERT_EQ(DBSelectImportFile(&f), 0);
  // The case never sets this date, so the text in it was supplied by the store.
  EXPECT_NE(f.Import_Date[0], '\0');
}

TEST_F(OtherRecordsTest, AddressLinesWhereKept) {
  if (!traits().keeps_addresses) GTEST_SKIP() << "address lines not kept";
  USHORT a = AddAccount("Pat", "Checking");
  ULONG e = AddEntry(a, "01-01-2021", -30);
  ACC_ADDRESS ad;
  std::memset(&ad, 0, sizeof ad);
  // The address line belongs to a register entry, so it carries the entry's number.
  ad.Info_Rec_Num = e;
  std::strcpy(ad.Info_Address, "1 Main St");
  EXPECT_EQ(DBInsertAcc_Address(&ad), 0);
}

}  // namespace
