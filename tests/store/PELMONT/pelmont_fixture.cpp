/*
 * Gives each test a newly created database, a connected store, a temporary directory and a second
 * connection that looks at the data from outside the store. TearDown also runs after a skipped or
 * half-finished SetUp, so it has to cope with members that were never filled.
 */
#include "pelmont_fixture.h"

#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

void PelmontTest::SetUp() {
  std::string why;
  if (!pgtest::ServerConfigured(&why)) GTEST_SKIP() << why;
  ASSERT_TRUE(pgtest::RecreateFinance(&why)) << why;
  char tmpl[] = "/tmp/pelmont-test.XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  dir_ = tmpl;
  ASSERT_EQ(Connect(), 0);
  admin_ = std::make_unique<pgtest::Admin>();
  ASSERT_TRUE(admin_->ok());
}

void PelmontTest::TearDown() {
  admin_.reset();
  DBDisconnect();
  // Empty when SetUp ended before mkdtemp succeeded.
  if (!dir_.empty()) std::filesystem::remove_all(dir_);
}

LONG PelmontTest::Connect() {
  char error[256] = "";
  LONG rc = DBConnectFinance(const_cast<PSZ>(""), error);
  EXPECT_EQ(rc, 0) << error;
  return rc;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f);
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}


