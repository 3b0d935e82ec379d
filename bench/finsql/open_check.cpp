// What the check of the database at connect costs (filecheck.h in platform/sqlrt), against the
// open of a register: a small driver.
//   bench_finsql_open_check make <dir> <entries>   makes FINANCE.db in <dir>: one account with
//                                                  <entries> register entries
//   bench_finsql_open_check measure <dir> [times]  prints, best of times (default 5):
//     digest      reading the whole file for the clean-close mark (the check after a clean close)
//     quick_check PRAGMA quick_check (the check after an unclean close)
//     connect     DBConnectFinance after a clean close (mark: digest) and after an unclean
//                 one (no mark: quick_check)
//     disconnect  DBDisconnect (writes the mark: a digest, no sync)
//     register    the first read of register 1 after connecting (count, open, fetch all, close)
// The register to compare with is made by "make <dir> 100000"; the file is read from the page
// cache (run once before measuring to warm it).
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench_util.h"
#include "filecheck.h"
#include "register_maker.h"
#include "store.h"

namespace {

std::string g_dir;

double Ms(const std::function<void()>& f) {
  const auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void ReadRegister() {
  ACC_INFO e;
  std::memset(&e, 0, sizeof e);
  e.Account_Ref = 1;
  if (DBSelectAccount_InfoCount(&e) != 0) std::exit(1);
  const ULONG counted = e.Record_Number;
  e.Account_Ref = 1;
  if (DBOpenAccount_InfoCursor(&e) != 0) std::exit(1);
  ULONG read = 0;
  while (read < counted && DBFetchAccount_InfoCursor(&e) == 0) ++read;
  DBCloseAccount_InfoCursor();
  if (read != counted) std::exit(1);
}

void QuickCheck(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) std::exit(1);
  sqlite3_exec(db, "PRAGMA cache_size=-32768", nullptr, nullptr, nullptr);
  std::string result;
  sqlite3_exec(
      db, "PRAGMA quick_check(1)",
      [](void* out, int, char** v, char**) {
        *static_cast<std::string*>(out) = v[0] ? v[0] : "";
        return 0;
      },
      &result, nullptr);
  sqlite3_close(db);
  if (result != "ok") {
    std::fprintf(stderr, "quick_check: %s\n", result.c_str());
    std::exit(1);
  }
}

int Measure(int times) {
  const std::string path = g_dir + "/FINANCE.db";
  const std::string mark = path + "-check";
  ConnectOrExit();  // warms the page cache and leaves a clean close behind
  ReadRegister();
  DBDisconnect();
  uint64_t digest = 0, size = 0;
  sqlrt::DigestFile(path, &digest, &size);
  double best_digest = 1e30, best_quick = 1e30, best_clean = 1e30, best_unclean = 1e30,
         best_disconnect = 1e30, best_register = 1e30;
  for (int i = 0; i < times; ++i) {
    best_digest = std::min(best_digest, Ms([&] { sqlrt::DigestFile(path, &digest, &size); }));
    best_quick = std::min(best_quick, Ms([&] { QuickCheck(path); }));
    best_clean = std::min(best_clean, Ms([] { ConnectOrExit(); }));
    best_register = std::min(best_register, Ms([] { ReadRegister(); }));
    best_disconnect = std::min(best_disconnect, Ms([] { DBDisconnect(); }));
    unlink(mark.c_str());  // as after an unclean close: the full check runs
    best_unclean = std::min(best_unclean, Ms([] { ConnectOrExit(); }));
    DBDisconnect();
  }
  std::printf("file %.1f MiB, best of %d\n", double(size) / (1 << 20), times);
  std::printf("  digest                      %8.1f ms\n", best_digest);
  std::printf("  quick_check                 %8.1f ms\n", best_quick);
  std::printf("  connect after clean close   %8.1f ms\n", best_clean);
  std::printf("  connect after unclean close %8.1f ms\n", best_unclean);
  std::printf("  disconnect (writes mark)    %8.1f ms\n", best_disconnect);
  std::printf("  first register read         %8.1f ms\n", best_register);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s make <dir> <entries> | measure <dir> [times]\n", argv[0]);
    return 2;
  }
  g_dir = argv[2];
  ::setenv("CVL_FINANCE_DIR", argv[2], 1);
  DBStart();
  if (std::strcmp(argv[1], "make") == 0 && argc > 3) return MakeRegister(std::atoi(argv[3]));
  if (std::strcmp(argv[1], "measure") == 0) {
    return Measure(argc > 3 ? std::max(1, std::atoi(argv[3])) : 5);
  }
  return 2;
}
