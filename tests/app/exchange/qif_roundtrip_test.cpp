// An account exported as QIF and read back by the QIF reader into a fresh store: the same
// entries, categories, account types and transfers. Built once per store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "export_fixture.h"
#include "fixture.h"
#include "globals.h"
#include "qifreader.h"
#include "qifwriter.h"

namespace {

using exporttest::EntryView;

class QifRoundTrip : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    lDBConnected = 0;
  }
  void TearDown() override {
    lDBConnected = -1;
    StoreTest::TearDown();
  }
};

USHORT TypeOf(const char* holder, const char* name) {
  ACCOUNT a;
  if (exporttest::FindAccount(holder, name, &a) == 0) return 0;
  return a.Account_Type;
}

TEST_F(QifRoundTrip, ExportedAccountReadsBackIntoAFreshStore) {
  const exporttest::Fixture f = exporttest::BuildFixture();
  const std::vector<EntryView> visa = exporttest::RegisterOf(f.visa);
  const std::vector<EntryView> savers = exporttest::RegisterOf(f.savers);
  const std::vector<EntryView> checking = exporttest::RegisterOf(f.checking);
  const auto categories = exporttest::Categories();
  ASSERT_EQ(visa.size(), 5u);
  ASSERT_EQ(categories.size(), 6u);

  std::string dir, why;
  ASSERT_TRUE(MakeTempDir("cvl_qifrt_", &dir, &why)) << why;
  const std::string file = dir + "/visa.qif";
  ACCOUNT a;
  std::memset(&a, 0, sizeof a);
  a.Record_Number = f.visa;
  ASSERT_EQ(ExportQIF(file.c_str(), &a, "", ""), 0);
  // Every store's file names the accounts linked by transfers in its account list, also a
  // store that cannot list them through the cross-account cursor (the flat-file store): the
  // register names them.
  {
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("NSavers\r\nTOth A\r\n^\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("NHome:Checking\r\nTBank\r\n^\r\n"), std::string::npos) << text;
  }

  CloseStore();
  ASSERT_TRUE(OpenFreshStore(&why)) << why;
  exporttest::AddAccount("Import", "Target", 1, 0.0);
  ACCOUNT target;
  exporttest::FindAccount("Import", "Target", &target);
  ULONG d = 0, w = 0, i = 0;
  ASSERT_EQ(ImportQIF(file.c_str(), &target, &d, &w, &i, NULLHANDLE, 0, 0, 0), 0);
  EXPECT_EQ(d, 2);
  EXPECT_EQ(w, 3);

  ACCOUNT back;
  ASSERT_NE(exporttest::FindAccount("Home", "Visa", &back), 0);
  EXPECT_EQ(back.Account_Type, 3);
  EXPECT_EQ(exporttest::RegisterOf(back.Record_Number), visa);
  EXPECT_EQ(exporttest::Categories(), categories);
  ACCOUNT other;
  ASSERT_NE(exporttest::FindAccount("Savers", "", &other), 0);
  EXPECT_EQ(exporttest::RegisterOf(other.Record_Number), savers);
  ASSERT_NE(exporttest::FindAccount("Home", "Checking", &other), 0);
  EXPECT_EQ(exporttest::RegisterOf(other.Record_Number), checking);
  // The linked accounts come back with their types, whichever store wrote the file.
  EXPECT_EQ(TypeOf("Savers", ""), 7);
  EXPECT_EQ(TypeOf("Home", "Checking"), 1);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
