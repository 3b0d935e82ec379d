// The whole program on a database FINANCE that lost one of its tables: the start-up refuses
// it as damaged, naming the table, and the program ends with exit status 1 without making the
// table anew.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "programfixture.h"
#include "store.h"
#include "storerecords.h"

namespace {

using FinsqlDamagedProgramTest = ProgramTest;

TEST_F(FinsqlDamagedProgramTest, ADroppedRegisterTableEndsTheProgramWithOne) {
  DBStart();
  char error[256] = "";
  ASSERT_EQ(DBConnectFinance(const_cast<PSZ>(""), error), 0) << error;
  const USHORT acc = AddAccount("Pat", "Checking");
  AddEntry(acc, "01/02/2024", 12.0);
  ASSERT_EQ(DBDisconnect(), 0);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir_ / "FINANCE.db").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "DROP TABLE ACC_INFO", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  SetLogoTime("0");
  bool window = false;
  const int rc = Run({}, [&] {
    window = true;
    PressF3();
    return true;
  });
  EXPECT_EQ(rc, 1);
  EXPECT_FALSE(window);

  ASSERT_EQ(sqlite3_open((dir_ / "FINANCE.db").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'ACC_INFO'",
                               -1, &stmt, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(stmt, 0), 0) << "the register table was made anew";
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

}  // namespace
