// The fixture of the PostgreSQL store's own tests: a fresh database "FINANCE" per test, the
// store connected to it, a connection of the test's own for looking inside, and a private
// temporary directory for files.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pg_testdb.h"
#include "store.h"
#include "storerecords.h"  // records, inserts and register reads

class PelmontTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Connects the store to FINANCE; answers DBConnectFinance's result.
  LONG Connect();
  // A path inside the test's temporary directory.
  std::string TempPath(const std::string& name) const { return dir_ + "/" + name; }

  pgtest::Admin& admin() { return *admin_; }

 private:
  std::string dir_;
  std::unique_ptr<pgtest::Admin> admin_;
};

// Writes bytes to a file; false on failure.
bool WriteFile(const std::string& path, const std::string& bytes);
// The whole content of a file ("" when it cannot be read).
std::string ReadFile(const std::string& path);

