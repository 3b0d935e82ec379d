// The whole program on a database FINANCE that lost one of its tables: the start-up refuses
// it as damaged, naming the table, and the program ends with exit status 1 without making the
// table anew.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "ctltest.h"
#include "pmtest.h"
#include "programfixture.h"
#include "store.h"
#include "storerecords.h"

namespace {

using FinsqlDamagedProgramTest = finance::ProgramTest;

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
  int calls = 0;
  testing::internal::CaptureStderr();
  const int rc = Run({}, [&] {
    if (++calls > 1) return false;
    platform::pm::test::Press(platform::display::kKeyEscape);  // answers the box
    return true;
  });
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(rc, 1);
  auto boxes = platform::pm::test::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u) << err;
  EXPECT_EQ(boxes[0].title, "Database Error");
  EXPECT_EQ(boxes[0].text,
            "The database FINANCE cannot be opened: the database is damaged: the table ACC_INFO "
            "is missing (SQL code -204)");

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
