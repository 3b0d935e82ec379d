// Reads one account's register through the store's register cursor, the way a register view
// loads it: count, open, fetch every entry, close. A small driver for the memory a read
// needs (run it under /usr/bin/time -v and read the maximum resident size).
//   bench_finsql_register_read make <dir> <entries>   makes the register in <dir>
//   bench_finsql_register_read read <dir> [times]     reads it (once, or times over on one
//                                                     connection) and prints each time taken
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_util.h"
#include "register_maker.h"
#include "store.h"

namespace {

// One read of the register: count, open, fetch every entry, close; prints the time taken.
int ReadOnce() {
  ACC_INFO e;
  std::memset(&e, 0, sizeof e);
  e.Account_Ref = 1;
  const auto t0 = std::chrono::steady_clock::now();
  if (DBSelectAccount_InfoCount(&e) != 0) return 1;
  const ULONG counted = e.Record_Number;
  e.Account_Ref = 1;
  if (DBOpenAccount_InfoCursor(&e) != 0) return 1;
  ULONG read = 0;
  double sum = 0;
  while (read < counted && DBFetchAccount_InfoCursor(&e) == 0) {
    sum += e.Amount;
    ++read;
  }
  DBCloseAccount_InfoCursor();
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  std::printf("read %lu of %lu entries in %.1f ms (sum %.1f)\n", static_cast<unsigned long>(read),
              static_cast<unsigned long>(counted), ms, sum);
  return read == counted ? 0 : 1;
}

// The first read after connecting, then times - 1 more on the same connection.
int Read(int times) {
  ConnectOrExit();
  int rc = 0;
  for (int i = 0; i < times && rc == 0; ++i) rc = ReadOnce();
  DBDisconnect();
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s make <dir> <entries> | read <dir> [times]\n", argv[0]);
    return 2;
  }
  ::setenv("CVL_FINANCE_DIR", argv[2], 1);
  if (std::strcmp(argv[1], "make") == 0 && argc > 3) return MakeRegister(std::atoi(argv[3]));
  if (std::strcmp(argv[1], "read") == 0) return Read(argc > 3 ? std::max(1, std::atoi(argv[3])) : 1);
  return 2;
}
