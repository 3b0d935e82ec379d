// Connecting to a large flat-file store, as one command per measurement (timed whole by hyperfine).
//
//   bench_findb_connect make DIR [ENTRIES]   makes DIR/FLATDB: 10 accounts, ENTRIES register
//                                            entries (default 100,000) spread over them, 200
//                                            categories with a budget each, a split line on
//                                            every 10th entry and an image on every 1000th
//   bench_findb_connect connect DIR [TIMES]  connects to DIR/FLATDB and disconnects, TIMES
//                                            times (default 20)
//   bench_findb_connect open DIR [TIMES]     the same, each time also reading what the first
//                                            screens read: every account with its entry count,
//                                            and the whole register of the first account
//
// Only the store interface is used, so the same source builds against any checkout.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "store.h"

namespace {

void Die(const char* what) {
  std::fprintf(stderr, "bench_findb_connect: %s\n", what);
  std::exit(1);
}

void Connect() {
  char err[256] = "";
  if (DBConnectFinance(const_cast<char*>(""), err) != 0) Die(err[0] ? err : "connect failed");
}

void Make(long entries) {
  Connect();
  for (int a = 1; a <= 10; ++a) {
    ACCOUNT acc;
    std::memset(&acc, 0, sizeof acc);
    std::snprintf(acc.Account_Holder, sizeof acc.Account_Holder, "Holder %d", a % 3);
    std::snprintf(acc.Account_Name, sizeof acc.Account_Name, "Account %d", a);
    std::snprintf(acc.Account_Number, sizeof acc.Account_Number, "%d", 1000 + a);
    acc.Account_Type = USHORT(1 + a % 12);
    if (DBInsertAccount(&acc) != 0) Die("account");
  }
  for (int c = 1; c <= 200; ++c) {
    CATEGORY cat;
    std::memset(&cat, 0, sizeof cat);
    cat.Parent = c > 20 ? ULONG(1 + c % 20) : 0;
    std::snprintf(cat.Name, sizeof cat.Name, "Category %d", c);
    cat.Cat_Type = ULONG(c % 2);
    if (DBInsertCategory(&cat) != 0) Die("category");
    BUDGET b;
    std::memset(&b, 0, sizeof b);
    b.Category = ULONG(c);
    b.Month = SHORT(1 + c % 12);
    b.Year = 2020;
    b.Amount = 10.0 * c;
    if (DBInsertBudget(&b) != 0) Die("budget");
  }
  DBCommit();
  const char image[] = "bench_image.jpg";
  if (FILE* f = std::fopen(image, "wb")) {
    for (int i = 0; i < 4096; ++i) std::fputc(i & 0xff, f);
    std::fclose(f);
  }
  for (long i = 0; i < entries; ++i) {
    ACC_INFO e;
    std::memset(&e, 0, sizeof e);
    e.Account_Ref = USHORT(1 + i % 10);
    const long day = i / 40;  // oldest first, a few entries per account and day
    std::snprintf(e.Acc_Date, sizeof e.Acc_Date, "%02ld-%02ld-%04ld", 1 + day / 28 % 12,
                  1 + day % 28, 1990 + day / 336);
    e.Amount = double(i % 200) - 100;
    std::snprintf(e.Payee, sizeof e.Payee, "Payee %ld", i % 500);
    e.Category = ULONG(i % 200);
    char err[512];
    if (DBInsertAccountInfo(&e, 1, err) != 0) Die("entry");
    if (i % 10 == 0) {
      SPLIT_INFO s;
      std::memset(&s, 0, sizeof s);
      s.Account_Ref = e.Record_Number;
      s.Category = ULONG(1 + i % 200);
      s.Amount = e.Amount;
      if (DBInsertSplitInfo(&s) != 0) Die("split");
    }
    if (i % 1000 == 0 && DBInsertChkImg(const_cast<char*>(image), 4096, e.Record_Number) != 0)
      Die("image");
    if (i % 1000 == 999) DBCommit();
  }
  DBCommit();
  DBDisconnect();
  std::remove(image);
}

// What the accounts list and the first register read.
void OpenScreens() {
  ULONG count = 0;
  if (DBNumAccounts(&count) != 0) Die("count accounts");
  if (DBOpenAllAccountCursor() != 0) Die("accounts cursor");
  ACCOUNT a;
  ULONG fetched = 0;
  while (DBFetchAllAccountsCursor(&a) == 0) {
    ++fetched;
    ACC_INFO n;
    std::memset(&n, 0, sizeof n);
    n.Account_Ref = a.Record_Number;
    DBSelectAccount_InfoCount(&n);
  }
  DBCloseAllAccountCursor();
  if (fetched != count) Die("accounts");
  ACC_INFO e;
  std::memset(&e, 0, sizeof e);
  e.Account_Ref = 1;
  if (DBOpenAccount_InfoCursor(&e) != 0) Die("register cursor");
  long rows = 0;
  while (DBFetchAccount_InfoCursor(&e) == 0) ++rows;
  DBCloseAccount_InfoCursor();
  if (rows == 0) Die("register");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) Die("usage: make DIR [ENTRIES] | connect DIR [TIMES] | open DIR [TIMES]");
  const std::string mode = argv[1];
  if (chdir(argv[2]) != 0) Die("no such directory");
  const long n = argc > 3 ? std::atol(argv[3]) : (mode == "make" ? 100000 : 20);
  DBStart();
  if (mode == "make") {
    Make(n);
  } else if (mode == "connect" || mode == "open") {
    for (long i = 0; i < n; ++i) {
      Connect();
      if (mode == "open") OpenScreens();
      DBDisconnect();
    }
  } else {
    Die("unknown mode");
  }
  return 0;
}
