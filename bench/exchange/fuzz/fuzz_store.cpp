/*
 * Keeps one store and one temporary directory for the whole process and hands them to each fuzz
 * input. FuzzStoreReady must run first, because FuzzWriteFile writes relative to the directory it
 * makes current.
 */
#include "fuzz_store.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "globals.h"
#include "store.h"

namespace {
int g_runs = 0;
bool g_connected = false;
}  // namespace

ACCOUNT FuzzTarget() {
  ACCOUNT a;
  std::memset(&a, 0, sizeof a);
  std::strcpy(a.Account_Holder, "Fuzz");
  std::strcpy(a.Account_Name, "Target");
  return a;
}

void FuzzStoreReady() {
  static std::string dir = [] {
    std::string t = std::filesystem::temp_directory_path().string() + "/cvl_fuzz_XXXXXX";
    if (!mkdtemp(t.data())) std::abort();
    return t;
  }();
  if (chdir(dir.c_str()) != 0) std::abort();
  // The first call connects without counting. The next 299 return here, and the one after that
  // rebuilds the store.
  if (g_connected && ++g_runs % 300 != 0) return;
  if (g_connected) DBDisconnect();
  std::error_code ec;
  std::filesystem::remove_all("FLATDB", ec);
  char err[256] = "";
  if (DBConnectFinance(const_cast<char*>(""), err) != 0) std::abort();
  lDBConnected = 0;
  g_connected = true;
  ACCOUNT a = FuzzTarget();
  DBInsertAccount(&a);
  DBCommit();
}

void FuzzWriteFile(const char* name, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(name, "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}
