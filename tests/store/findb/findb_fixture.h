// A fresh FLATDB in a temporary directory of its own, made the current directory.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "store.h"
#include "storerecords.h"  // records, inserts and register reads

// The whole of one file of FLATDB in the current directory (empty when it is missing).
inline std::string ReadDbFile(const char* name) {
  std::ifstream f(std::string("FLATDB/") + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}
// Sets one file of FLATDB in the current directory to bytes (made when missing).
inline void WriteDbFile(const char* name, const std::string& bytes) {
  std::ofstream(std::string("FLATDB/") + name, std::ios::binary | std::ios::trunc) << bytes;
}

class FlatDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = ::testing::TempDir() + "cvl_findb_own_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    home_ = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    Connect();
  }
  void TearDown() override {
    DBDisconnect();
    if (chdir(home_.c_str()) != 0) return;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  void Connect() {
    char err[256] = "";
    ASSERT_EQ(DBConnectFinance(const_cast<char*>(""), err), 0);
  }
  void Reconnect() {
    DBDisconnect();
    Connect();
  }

  // Every file of FLATDB but the rollback journal, by name.
  static std::map<std::string, std::string> Files() {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::directory_iterator("FLATDB")) {
      std::string name = e.path().filename().string();
      if (name == "CvLDB.jnl") continue;
      std::ifstream f(e.path(), std::ios::binary);
      out[name] = std::string(std::istreambuf_iterator<char>(f), {});
    }
    return out;
  }
  static bool Exists(const char* name) {
    return std::filesystem::exists(std::string("FLATDB/") + name);
  }
  static std::string Read(const char* name) { return ReadDbFile(name); }

  std::string dir_, home_;
};

// Little-endian byte building at explicit offsets.
struct Bytes {
  std::string b;
  explicit Bytes(size_t n = 0) : b(n, '\0') {}
  void Grow(size_t n) {
    if (b.size() < n) b.resize(n, '\0');
  }
  void U16(size_t at, uint32_t v) {
    Grow(at + 2);
    b[at] = char(v & 0xff);
    b[at + 1] = char((v >> 8) & 0xff);
  }
  void U32(size_t at, uint32_t v) {
    Grow(at + 4);
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xff);
  }
  void F64(size_t at, double d) {
    uint64_t v;
    std::memcpy(&v, &d, 8);
    Grow(at + 8);
    for (int i = 0; i < 8; ++i) b[at + i] = char((v >> (8 * i)) & 0xff);
  }
  void Text(size_t at, const char* s) {
    Grow(at + std::strlen(s) + 1);
    std::memcpy(&b[at], s, std::strlen(s));
  }
  void Put(size_t at, const Bytes& other) {
    Grow(at + other.b.size());
    std::memcpy(&b[at], other.b.data(), other.b.size());
  }
};
