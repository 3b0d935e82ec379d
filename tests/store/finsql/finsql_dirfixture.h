// A fresh embedded-SQL database in a temporary folder of its own for each test: the store is
// started and connected in SetUp, disconnected and the folder removed in TearDown.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "store.h"

class FinsqlDirTest : public ::testing::Test {
 protected:
  // prefix names the temporary folder ("cvl_finsql_limits"), so a left-over one is known.
  explicit FinsqlDirTest(const char* prefix) : prefix_(prefix) {}

  void SetUp() override {
    std::string tmpl = ::testing::TempDir() + prefix_ + "_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    setenv("CVL_FINANCE_DIR", dir_.c_str(), 1);
    DBStart();
    Connect();
  }
  void TearDown() override {
    DBDisconnect();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  void Connect() {
    char error[256] = "";
    ASSERT_EQ(DBConnectFinance(const_cast<PSZ>(""), error), 0) << error;
  }
  std::string dir_;

 private:
  std::string prefix_;
};
